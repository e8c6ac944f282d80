#pragma once
// The detail dialog of the traffic-sign browser: one sign of a category at a time — its category in a
// green header band with a close mark, the position ("3 / 8"), the picture, the name, the code and the
// description — with arrows (and the ← → keys) to page through the category. Designed at 800 × 600 units
// of the page, it shrinks as a whole to fit 90 % of the window, so its close mark is always on screen.
// Escape and a click beside it close it too.
#include "models/traffic_sign_models.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class SignPicture;
class TapButton;

class SignDetailDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidthUnits = 800;
    static constexpr double kHeightUnits = 600;
    // Share of the window the dialog may take at most.
    static constexpr double kWindowShare = 0.9;
    static inline const QString kNoPictureText = QStringLiteral("暂无图片");
    static inline const QString kPictureFailedText = QStringLiteral("图片加载失败");

    // `signs` is not empty; `index` is the sign shown first.
    SignDetailDialog(QList<TrafficSign> signs, int index, QWidget* surface, QWidget* parent = nullptr);
    ~SignDetailDialog() override;

    int currentIndex() const { return _index; }
    const TrafficSign& currentSign() const { return _signs.at(_index); }
    // The shown texts.
    QString categoryText() const;
    QString positionText() const;
    QString nameText() const;
    // Empty (and hidden) when the sign has no code.
    QString codeText() const;
    bool isCodeShown() const;
    QString descriptionText() const;
    // "暂无图片" or "图片加载失败" under the picture's mark, else empty.
    QString pictureNoteText() const;

    TapButton* closeButton() const { return _close; }
    TapButton* previousButton() const { return _previous; }
    TapButton* nextButton() const { return _next; }
    SignPicture* picture() const { return _picture; }
    // Pixels per design unit: the page's, or less when the window is too small for the whole dialog.
    double unitFactor() const { return _unit; }

    void showPrevious();
    void showNext();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The dialog is built in these steps.
    void buildHeader();
    void buildArrows();
    QWidget* buildCentre();
    void showSign();
    void refreshPictureNote();
    void applyScale();
    int px(double units) const;

    QList<TrafficSign> _signs;
    int _index;
    QPointer<QWidget> _surface;
    double _unit = 1;

    QWidget* _header;
    QLabel* _category;
    TapButton* _close;
    QWidget* _previousSlot;
    QWidget* _nextSlot;
    TapButton* _previous;
    TapButton* _next;
    QLabel* _position;
    SignPicture* _picture;
    QLabel* _pictureNote;
    QLabel* _name;
    QLabel* _code;
    QScrollArea* _descriptionScroller;
    QLabel* _description;
};

// Opens the detail dialog over the window that holds `context` on sign `index` of `signs` (not empty);
// completes when it is closed.
QCoro::Task<void> showSignDetailDialog(QWidget* context, QList<TrafficSign> signs, int index);
