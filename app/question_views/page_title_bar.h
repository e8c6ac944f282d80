#pragma once
// The title bar of the study screens (三力题库, 专项练习, 满分学习, 注销恢复, 交通图标技巧): a back button
// with an arrow and its text at the leading end (the left; the right in a right-to-left layout, the arrow
// pointing right), the title centred over the whole bar, and an optional pill at the other end (the chosen
// category). Blue gradient, white text; every size follows one height in design
// units, so each screen only says how tall its bar is.
#include <QWidget>

class ElidedLabel;
class QLabel;
class SymbolView;
class TapButton;

class PageTitleBar : public QWidget {
    Q_OBJECT
public:
    PageTitleBar(const QString& title, const QString& backText, double heightUnits,
                 QWidget* parent = nullptr);
    ~PageTitleBar() override;

    void setTitle(const QString& title);
    QString title() const;
    QString backText() const;
    void setBackText(const QString& text);
    // Empty hides the pill.
    void setPillText(const QString& text);
    QString pillText() const;
    bool isPillShown() const;
    TapButton* backButton() const { return _back; }
    double heightUnits() const { return _heightUnits; }

    // Sizes and fonts for the current window and page factor.
    void applyScale();

signals:
    void backClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    double _heightUnits;
    TapButton* _back;
    SymbolView* _backIcon;
    QLabel* _backText;
    ElidedLabel* _title;
    ElidedLabel* _pill;
};
