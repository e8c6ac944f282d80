#pragma once
// Everything shown over the pages of a window: modal dialogs over a barrier, snack bars and toasts.
// One host per window; overlays follow the window's size. An open dialog holds the keyboard focus, and
// snack bars and toasts are drawn above every dialog.
#include "theme.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

class DialogLayer;
class QLabel;
class QScrollArea;

class OverlayHost : public QObject {
    Q_OBJECT
public:
    // Overlays cover `surface` (the window's content widget).
    explicit OverlayHost(QWidget* surface);
    ~OverlayHost() override;

    // The host of the window that holds `context` (or the application's host when none does).
    static OverlayHost* of(QWidget* context);
    static OverlayHost* root();
    static void setRoot(OverlayHost* host);

    QWidget* surface() const { return _surface; }

    // Shows `content` modally; completes with the value it is closed with (invalid when dismissed).
    QCoro::Task<QVariant> showDialog(QWidget* content, bool barrierDismissible, QColor barrierColor);
    void closeAllDialogs();
    QList<DialogLayer*> dialogs() const;

    // A message bar at the bottom of the window; a new one replaces the one on screen.
    void showSnackBar(const QString& text, int durationMs = 4000);
    QString currentSnackBarText() const;
    // A short message in a rounded box near the bottom.
    void showToast(const QString& text, int durationMs = 2000);
    QString currentToastText() const;

    // Puts the overlays back on top of the page in their order: dialogs, then snack bar and toast.
    void raiseOverlays();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutOverlays();
    DialogLayer* topDialog() const;
    void onFocusChanged(QWidget* old, QWidget* now);
    void returnFocusFrom(DialogLayer* closing);

    QPointer<QWidget> _surface;
    QList<QPointer<DialogLayer>> _dialogs;
    QPointer<QWidget> _snackBar;
    QPointer<QLabel> _toast;
};

// Opens a modal dialog built by `builder` over a barrier of `barrierColor`; a tap on the barrier (or
// Escape) dismisses it when `barrierDismissible`. It scales in and out on an ease-in-out curve.
QCoro::Task<QVariant> showCustomDialog(QWidget* context, std::function<QWidget*()> builder,
                                       bool barrierDismissible = true,
                                       QColor barrierColor = theme::color::barrier);
// Closes the dialog that holds `inside` with `result`.
bool closeDialog(QWidget* inside, const QVariant& result = {});

// Snack bar and toast of the window that holds `context`.
void showSnackBar(QWidget* context, const QString& text, int durationMs = 4000);
void showToast(QWidget* context, const QString& text, int durationMs = 2000);

// One modal dialog: the barrier, the content centred on it and the scale transition. The content is
// shown at its preferred size within 90 % of each side of the window and scrolls when it is larger.
class DialogLayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    static constexpr int kTransitionMs = 200;

    DialogLayer(QWidget* surface, QWidget* content, bool barrierDismissible, QColor barrierColor);
    QWidget* content() const { return _content; }
    bool barrierDismissible() const { return _dismissible; }

    qreal progress() const { return _progress; }
    void setProgress(qreal p);

    void open();
    // Scales out, then emits closed(result) and deletes itself.
    void close(const QVariant& result, bool animated = true);
    bool isClosing() const { return _closing; }
    void relayout();

signals:
    // Emitted when closing starts, while the content is still on screen.
    void aboutToClose();
    void closed(QVariant result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class OverlayHost;

    void animateTo(qreal target, std::function<void()> done);
    // The controls Tab visits, in focus-chain order.
    QList<QWidget*> tabControls() const;
    // Gives the focus to the control that last had it in this dialog, else to the first control.
    void takeFocus();
    bool holds(const QWidget* w) const { return w && (w == this || isAncestorOf(w)); }

    QWidget* _content;
    QScrollArea* _scroller;
    bool _dismissible;
    QColor _barrier;
    qreal _progress = 0;
    bool _closing = false;
    bool _relayoutPending = false;
    QPixmap _snapshot;
    QPointer<QWidget> _returnFocus; // had the focus before this dialog opened
};
