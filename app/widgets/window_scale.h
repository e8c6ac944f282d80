#pragma once
// The page factor of a page drawn at a number of design units per window unit (`units` / the window's
// rate): remembers the factor in force when the page opened, sets its own at the page's first frame,
// again when the page becomes the current page once more (a page on top set its own) and, a moment
// after the window changed size, for the new size; and puts the remembered factor back once when the
// page goes, unless another page has set its own since (that page restores its own).
//
// Console lines carry the page's tag, e.g. "【模拟考试页】".
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QWidget;

class WindowScale : public QObject {
    Q_OBJECT
public:
    static constexpr int kResizeDelayMs = 50;

    // A child of `page`; remembers the factor in force now.
    WindowScale(QWidget* page, double units, QString logTag);
    ~WindowScale() override;

    double savedScale() const { return _savedScale; }
    // The factor for the window as it was when the page opened (what its first frame is drawn at).
    double targetScale() const { return _targetScale; }
    // The factor this page set last; none before its first frame.
    std::optional<double> appliedScale() const { return _appliedScale; }
    bool isRestored() const { return _restored; }

    // Asked before the factor is set again on a return or after a resize (e.g. not while leaving).
    void setMayReapply(std::function<bool()> mayReapply) { _mayReapply = std::move(mayReapply); }

    // The page's first frame came, drawn at targetScale(): sets the factor for the window as it is now.
    // False when the page was left before (the factor just set is undone): it lays out nothing then.
    bool firstFrame();
    // Sets the factor for the window as it is now; false (and nothing set) before the first frame, once
    // restored or when the page may not.
    bool reapply();
    // The factor to put back when the page goes, when the page under it changed since it opened.
    void setSavedScale(double scale) { _savedScale = scale; }
    // Puts the remembered factor back (once), when the factor in force is still this page's.
    void restore();

signals:
    // The page became the current page again, before its factor is set again.
    void becameCurrent();
    // The factor was set again (on a return or after a resize): the page lays itself out anew.
    void reapplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double currentTarget() const;
    void set(double scale);
    void onResized();

    QPointer<QWidget> _page;
    QString _logTag;
    double _units;
    double _savedScale;
    double _targetScale;
    std::optional<double> _appliedScale;
    bool _restored = false;
    std::function<bool()> _mayReapply;
    QTimer _resizeTimer;
    QPointer<QWidget> _metricsSource;
    QSize _metricsSize;
};
