#pragma once
// One card of the question-type grids (专项练习, 满分学习, 注销恢复): the name (at most two lines), a
// short bar in the card's colour, an optional line under it ("120 题"), a forward arrow, and the card's
// symbol large and faint in the top-right corner; optionally a badge at the left with the symbol in
// white on the card's colours. Drawn in design units of the page factor in force; dimmed while its page
// loads. Tapping is the job of the TapButton around it.
#include "question_views/symbol_icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

struct TypeCardLook {
    QColor main;
    QColor light;
    Symbol symbol = Symbol::moreDots;
};

class TypeCard : public QWidget {
    Q_OBJECT
public:
    TypeCard(const QString& name, const TypeCardLook& look, bool withBadge, QWidget* parent = nullptr);

    QString name() const { return _name; }
    void setName(const QString& name);
    // Right-aligned, right-to-left name (a Uyghur name).
    void setNameRightToLeft(bool rightToLeft);
    bool isNameRightToLeft() const { return _rtl; }
    QString detail() const { return _detail; }
    void setDetail(const QString& detail);
    const TypeCardLook& look() const { return _look; }
    bool hasBadge() const { return _badge; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return _dimmed; }
    // The name as drawn at the current size: at most two lines, the second cut with "…".
    QStringList shownNameLines() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRectF nameBox() const;
    // `box` as drawn: mirrored across the card in a right-to-left layout.
    QRectF mirrored(const QRectF& box) const;
    QFont nameFont() const;

    QString _name;
    QString _detail;
    TypeCardLook _look;
    bool _badge;
    bool _rtl = false;
    bool _dimmed = false;
};
