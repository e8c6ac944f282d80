#pragma once
// The blue title bar of the practice and exam screens: a back button ("返回"), an optional subtitle
// beside it and the title centred over the whole bar. Server texts are shown as plain text, elided.
#include <QWidget>

class QLabel;
class TapButton;
class IconView;
class ElidedLabel;

class QuestionHeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightUnits = 32;

    explicit QuestionHeaderBar(const QString& title = {}, const QString& subtitle = {},
                               QWidget* parent = nullptr);
    ~QuestionHeaderBar() override;

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;
    TapButton* backButton() const { return _back; }
    // Sizes in design units follow the window and the page scale.
    void applyScale();

signals:
    void backClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void placeTitle();

    TapButton* _back;
    IconView* _backIcon;
    QLabel* _backText;
    QWidget* _brand;
    QLabel* _brandLogo;
    QLabel* _brandName;
    ElidedLabel* _subtitle;
    ElidedLabel* _title;
};

// One line of plain text that ends with "…" when it does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return _text; }
    // The text as drawn at the current width.
    QString shownText() const;
    void setAlignment(Qt::Alignment alignment);
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
    Qt::Alignment _alignment = Qt::AlignLeading | Qt::AlignVCenter;
    QColor _color;
};
