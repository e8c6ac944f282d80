/*
 * Paints a selection card with a name, a short bar and an optional detail line between an optional
 * badge and a forward arrow. The setters store a value and ask for a repaint, and paintEvent works
 * out the geometry anew from the widget size and the current scale, so there is no layout to keep
 * in step. nameFont, nameBox and shownNameLines supply the text part of the painting, so the lines
 * they report are the lines drawn. Layout direction flips the boxes through mirrored, while _rtl
 * concerns only the text and the side it keeps to.
 */
#include "special_banks/type_card.h"

#include "question_views/wrapped_lines.h"
#include "theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// Design units.
constexpr double kPadding = 18;
constexpr double kRadius = 14;
constexpr double kBadge = 56;
constexpr double kNameFont = 19;
constexpr double kDetailFont = 15;
constexpr double kArrow = 22;
constexpr double kBarWidth = 30;
constexpr double kBarHeight = 4;
constexpr double kFaintSymbol = 84;

} // namespace

TypeCard::TypeCard(const QString& name, const TypeCardLook& look, bool withBadge, QWidget* parent)
    : QWidget(parent), _name(name), _look(look), _badge(withBadge) {
    // The card only draws; mouse events pass through to the widget that contains it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(name);
}

void TypeCard::setName(const QString& name) {
    _name = name;
    setToolTip(name);
    update();
}

void TypeCard::setNameRightToLeft(bool rightToLeft) {
    _rtl = rightToLeft;
    update();
}

void TypeCard::setDetail(const QString& detail) {
    _detail = detail;
    update();
}

void TypeCard::setDimmed(bool dimmed) {
    if (_dimmed == dimmed)
        return;
    _dimmed = dimmed;
    update();
}

QFont TypeCard::nameFont() const {
    return theme::font(font(), kNameFont, QFont::Bold);
}

// Leaves room for the badge on one side and the arrow on the other. At a scale of 1, a card 300
// wide with a badge has left = 18 + 56 + 18 = 92 and right = 300 - 18 - 22 - 9 = 251, so the name
// gets 159. Very small cards still give a box of at least 1 × 1.
QRectF TypeCard::nameBox() const {
    const qreal pad = theme::scaledExact(kPadding);
    qreal left = pad;
    if (_badge)
        left += theme::scaledExact(kBadge) + pad;
    const qreal right = width() - pad - theme::scaledExact(kArrow) - pad / 2;
    return mirrored(QRectF(left, pad, qMax<qreal>(1, right - left), qMax<qreal>(1, height() - 2 * pad)));
}

// Boxes are worked out for a left-to-right card and flipped here. In a card 300 wide, a box from
// 92 to 251 moves to 49 to 208; height and size stay the same.
QRectF TypeCard::mirrored(const QRectF& box) const {
    if (layoutDirection() != Qt::RightToLeft)
        return box;
    return QRectF(width() - box.right(), box.top(), box.width(), box.height());
}

QStringList TypeCard::shownNameLines() const {
    return wrapLines(_name, nameFont(), nameBox().width(), 2, _rtl);
}

void TypeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (_dimmed)
        p.setOpacity(0.5);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = theme::scaledExact(kRadius);

    // White into a breath of the card's colour, with a border of it at 40 %.
    QLinearGradient background(card.topLeft(), card.bottomRight());
    const QColor& ground = theme::color::card;
    background.setColorAt(0, ground);
    // Moves each channel 5 % of the way from the card colour to the main colour: 1.0 towards 0.2
    // gives 0.96.
    background.setColorAt(1,
                          QColor::fromRgbF(ground.redF() - (ground.redF() - _look.main.redF()) * 0.05,
                                           ground.greenF() - (ground.greenF() - _look.main.greenF()) * 0.05,
                                           ground.blueF() - (ground.blueF() - _look.main.blueF()) * 0.05));
    QColor border = _look.main;
    border.setAlphaF(0.4);
    p.setPen(QPen(border, qMax<qreal>(1, theme::scaledExact(1.5))));
    p.setBrush(background);
    p.drawRoundedRect(card, radius, radius);

    // The symbol, large and faint, in the top-right corner (clipped by the card).
    p.save();
    // The symbol sticks out by a fifth of its size at the top and at the side. The clip follows
    // the rounded corners, and the restore after it frees the later drawing from it.
    QPainterPath clip;
    clip.addRoundedRect(card, radius, radius);
    p.setClipPath(clip);
    QColor faint = _look.main;
    faint.setAlphaF(0.12);
    const qreal big = theme::scaledExact(kFaintSymbol);
    paintSymbol(p, mirrored(QRectF(card.right() - big * 0.8, card.top() - big * 0.2, big, big)), _look.symbol,
                faint);
    p.restore();

    const qreal pad = theme::scaledExact(kPadding);
    if (_badge) {
        const qreal side = theme::scaledExact(kBadge);
        const QRectF badge = mirrored(QRectF(pad, (height() - side) / 2, side, side));
        QLinearGradient fill(badge.topLeft(), badge.bottomRight());
        fill.setColorAt(0, _look.light);
        fill.setColorAt(1, _look.main);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(badge, side * 0.25, side * 0.25);
        paintSymbol(p, badge.adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2), _look.symbol,
                    theme::color::onColour);
    }

    // Name, bar and detail, as one block centred in the card's height.
    const QRectF box = nameBox();
    const QFont nameF = nameFont();
    const QFont detailF = theme::font(font(), kDetailFont, QFont::Normal);
    const QStringList lines = shownNameLines();
    const qreal lineH = QFontMetricsF(nameF).height();
    const qreal barGap = theme::scaledExact(8);
    const qreal barH = qMax<qreal>(1, theme::scaledExact(kBarHeight));
    // Includes the gap above the detail, so an empty detail adds no height at all. The drawing
    // below takes the gap off again to get the text height.
    const qreal detailH = _detail.isEmpty() ? 0 : QFontMetricsF(detailF).height() + barGap;
    const qreal block = lines.size() * lineH + barGap + barH + detailH;
    // A block higher than the box starts at its top instead of above it, so an overflow goes
    // downwards and the first line stays visible.
    qreal y = box.top() + qMax<qreal>(0, (box.height() - block) / 2);
    // The text keeps to the card's leading side: the right in a right-to-left layout or for a
    // right-to-left name.
    const bool toRight = _rtl || layoutDirection() == Qt::RightToLeft;
    // AlignAbsolute stops Qt from swapping left and right for right-to-left text, because toRight
    // has already settled the side.
    const Qt::Alignment align =
        toRight ? (Qt::AlignRight | Qt::AlignAbsolute) : (Qt::AlignLeft | Qt::AlignAbsolute);
    p.setPen(theme::color::text);
    p.setFont(nameF);
    for (const QString& line : lines) {
        QTextOption option(align | Qt::AlignVCenter);
        // The direction comes from the name and not from the layout, so a right-to-left name keeps
        // its reading order in a left-to-right app.
        option.setTextDirection(_rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(QRectF(box.left(), y, box.width(), lineH), line, option);
        y += lineH;
    }
    y += barGap;
    const qreal barW = theme::scaledExact(kBarWidth);
    // The bar starts at the edge the text is aligned to.
    const qreal barX = toRight ? box.right() - barW : box.left();
    QLinearGradient barFill(QPointF(barX, 0), QPointF(barX + barW, 0));
    barFill.setColorAt(0, _look.main);
    barFill.setColorAt(1, _look.light);
    p.setPen(Qt::NoPen);
    p.setBrush(barFill);
    p.drawRoundedRect(QRectF(barX, y, barW, barH), barH / 2, barH / 2);
    y += barH;
    if (!_detail.isEmpty()) {
        y += barGap;
        p.setPen(_look.main);
        p.setFont(detailF);
        p.drawText(QRectF(box.left(), y, box.width(), detailH - barGap), int(align | Qt::AlignVCenter),
                   _detail);
    }

    // The forward arrow in a soft circle at the trailing end (pointing left in a right-to-left layout).
    const qreal arrow = theme::scaledExact(kArrow);
    const QRectF arrowBox = mirrored(QRectF(width() - pad - arrow, (height() - arrow) / 2, arrow, arrow));
    QColor soft = _look.main;
    soft.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    // The circle is 1.5 times the arrow's size: 33 for 22 at a scale of 1. It reaches 5.5 beyond
    // the arrow, within the 9 that nameBox leaves free beside it.
    p.drawEllipse(arrowBox.adjusted(-arrow * 0.25, -arrow * 0.25, arrow * 0.25, arrow * 0.25));
    paintSymbol(p, arrowBox, Symbol::forward, _look.main, layoutDirection() == Qt::RightToLeft);
}
