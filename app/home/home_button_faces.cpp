/*
 * Paints the visible surfaces of the home page: tabs, round count buttons, picture tiles, the
 * about band and the page ground. Setters store what is to be shown and ask for a repaint with
 * update(); each paintEvent then draws everything afresh from the stored values and the current
 * theme's colours. Lengths go through u(), so positions are in design units rather than pixels.
 * The tab, round and tile faces let mouse events pass through, so a click has to be handled by the
 * widget that holds them.
 */
#include "home/home_faces_p.h"

#include "home/home_paint_p.h"
#include "home/home_widgets_p.h"
#include "home/vehicle_icons.h"
#include "provider/config_provider.h"
#include "question_views/practice_icons.h"
#include "utils/registry.h"
#include "widgets/svg_cache.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace home_ui {

// ---------------------------------------------------------------- tabs and buttons

TabFace::TabFace(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TabFace::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

void TabFace::setSelected(bool selected) {
    if (_selected == selected)
        return;
    _selected = selected;
    update();
}

// The enabled state has no setter here: QWidget itself repaints when it changes, and the fading
// follows.
void TabFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) // while a session starts
        p.setOpacity(0.55);
    const Colors c = colors(dark());
    p.setFont(homeFont(this, 32, _selected ? QFont::Bold : QFont::Medium, _uyghur));
    p.setPen(_selected ? c.tabSelected : c.text);
    const QRectF r(rect());
    // The text box stops 10 units above the bottom so that the text sits clear of the bar. In a
    // face 80 units high the text is centred at 35 and the bar runs from 66 to 72. The box is the
    // same whether selected or not, so the text does not jump.
    drawLine(p, r.adjusted(u(8), 0, -u(8), -u(10)), _text, Qt::AlignCenter, _uyghur);
    if (_selected) {
        const QRectF bar(r.center().x() - u(36), r.bottom() - u(14), u(72), u(6));
        p.setPen(Qt::NoPen);
        p.setBrush(c.tabSelected);
        p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    }
}

RoundFace::RoundFace(QColor light, QColor deep, QWidget* parent)
    : QWidget(parent), _light(light), _deep(deep) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundFace::setTexts(const QString& caption, const QString& action, bool uyghur) {
    _caption = caption;
    _action = action;
    _uyghur = uyghur;
    update();
}

void RoundFace::setCount(int count) {
    _count = count;
    update();
}

void RoundFace::setDimmed(bool dimmed) {
    if (_dimmed == dimmed)
        return;
    _dimmed = dimmed;
    update();
}

void RoundFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_dimmed)
        p.setOpacity(0.55);
    // The disc is 24 units smaller than the shorter side and raised by 4, which leaves more room
    // for the shadow below. A 344-unit square gives a disc of 320 with 8 units above it and 16
    // below.
    const double side = qMin(width(), height()) - u(24);
    const QRectF disc((width() - side) / 2, (height() - side) / 2 - u(4), side, side);
    paintShadow(p, disc, side / 2, _deep, u(12), u(8));
    QLinearGradient g(disc.topLeft(), disc.bottomRight());
    g.setColorAt(0, _light);
    g.setColorAt(1, _deep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(disc);
    // A light inner ring.
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 70), qMax(1.0, u(3))));
    // Without this the ring would be filled with the gradient brush still set from the disc.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(u(16), u(16), -u(16), -u(16)));

    // Caption, number and pill are stacked at fixed distances from the disc's top: 58 to 104, 106
    // to 224 and 238 to 296 units. They do not shrink with the disc, so a change of the button's
    // size has to keep room for them.
    p.setPen(theme::color::onColour);
    p.setFont(homeFont(this, 32, QFont::Medium, _uyghur));
    drawLine(p, QRectF(disc.left() + u(30), disc.top() + u(58), disc.width() - u(60), u(46)), _caption,
             Qt::AlignCenter, _uyghur);
    p.setFont(homeFont(this, 96, QFont::Bold));
    drawLine(p, QRectF(disc.left(), disc.top() + u(106), disc.width(), u(118)), QString::number(_count),
             Qt::AlignCenter, false);
    // The same font measures and draws the action text, so the pill's width fits it. On a disc of
    // 320 units, a text of 150 gets a pill of 214; one of 230 would need 294 but is held to 320 -
    // 80 = 240, which leaves 216 for the text after the insets.
    const QFont pillFont = homeFont(this, 28, QFont::Bold, _uyghur);
    const double pillW =
        qMin(disc.width() - u(80), QFontMetrics(pillFont).horizontalAdvance(_action) + u(64));
    const QRectF pill(disc.center().x() - pillW / 2, disc.top() + u(238), pillW, u(58));
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::onColour);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setFont(pillFont);
    p.setPen(_deep);
    drawLine(p, pill.adjusted(u(12), 0, -u(12), 0), _action, Qt::AlignCenter, _uyghur);
}

TileFace::TileFace(const QString& picture, QColor color, QWidget* parent)
    : QWidget(parent), _picture(picture), _color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Records whether the picture had no renderer at construction; paintEvent asks the cache again
    // rather than relying on this flag.
    _fallback = !svg_cache::renderer(picture);
}

void TileFace::setName(const QString& name, bool uyghur) {
    _name = name;
    _uyghur = uyghur;
    update();
}

void TileFace::setDimmed(bool dimmed) {
    if (_dimmed == dimmed)
        return;
    _dimmed = dimmed;
    update();
}

void TileFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Colors c = colors(dark());
    if (_dimmed)
        p.setOpacity(0.55);
    // Counted from the card's top, the picture starts at 46 units and the name box ends at 46 +
    // 150 + 38 + 46 = 280. With the 4-unit inset on both sides, the tile needs a height of at
    // least 288.
    const QRectF card = QRectF(rect()).adjusted(u(4), u(4), -u(4), -u(4));
    p.setPen(QPen(c.cardBorder, qMax(1.0, u(1))));
    p.setBrush(c.card);
    p.drawRoundedRect(card, u(24), u(24));

    const double side = u(150);
    const QRectF image(card.center().x() - side / 2, card.top() + u(46), side, side);
    const double radius = u(30);
    QColor shadow = _color;
    shadow.setAlphaF(0.9f);
    paintShadow(p, image, radius, shadow, u(14), u(10));
    QPainterPath clip;
    clip.addRoundedRect(image, radius, radius);
    // The clip rounds the picture's corners and must be undone by restore() before the name is
    // drawn, since the name lies below the picture and would be clipped away.
    p.save();
    p.setClipPath(clip);
    if (QSvgRenderer* svg = svg_cache::renderer(_picture)) {
        svg->render(&p, image);
    } else {
        // With no renderer for the picture, the tile's own colour and a book symbol take its place
        // under the same clip.
        p.fillRect(image, _color);
        paintBookSymbol(p, image);
    }
    p.restore();

    // A long name (Uyghur names are longer) gets a smaller font before it is cut.
    const QRectF nameBox(card.left() + u(12), image.bottom() + u(38), card.width() - u(24), u(46));
    // Tries 30, 28, 26, 24 and 22 units and stops at 22 even if the name is still too wide. In a
    // box 200 pixels wide, a name measuring 199 goes down a size and one of 198 stays.
    double units = 30;
    // Measured as the cut measures it (whole pixels, with a pixel to spare).
    while (units > 22 && QFontMetrics(homeFont(this, units, QFont::Bold, _uyghur)).horizontalAdvance(_name) >=
                             int(nameBox.width()) - 1)
        units -= 2;
    p.setFont(homeFont(this, units, QFont::Bold, _uyghur));
    p.setPen(c.text);
    drawLine(p, nameBox, _name, Qt::AlignCenter, _uyghur);
}

// ---------------------------------------------------------------- about band and canvas

AboutBand::AboutBand(QWidget* parent) : QWidget(parent) {}

void AboutBand::setLines(const QString& name, const QString& address) {
    _name = name;
    _address = address;
    update();
}

void AboutBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colors(dark()).aboutBand);
    if (dark()) // the band would melt into the dark page without an edge
        p.fillRect(QRect(0, 0, width(), qMax(1, qRound(u(2)))), colors(true).cardBorder);
    const double side = u(80);
    // Each text gets half the width less the side margin and 20 units, so the two boxes cannot
    // meet. At a width of 1000 they run from 80 to 480 and from 520 to 920, with a gap of 40.
    const double half = width() / 2.0 - side - u(20);
    p.setPen(theme::color::onColour);
    p.setFont(homeFont(this, 24));
    const QRectF left(side, 0, half, height());
    const QRectF right(width() - side - half, 0, half, height());
    drawLine(p, left, _name, Qt::AlignLeft | Qt::AlignVCenter, false);
    drawLine(p, right, _address, Qt::AlignRight | Qt::AlignVCenter, false);
}

HomeCanvas::HomeCanvas(QWidget* parent) : QWidget(parent) {}

// The strip is in the canvas's own coordinates, so it has to be set again whenever the tabs move
// or change size.
void HomeCanvas::setTabStrip(const QRect& strip) {
    _tabStrip = strip;
    update();
}

void HomeCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(dark());
    p.fillRect(rect(), c.page);
    // An empty rectangle, such as a default QRect, is not valid, and then only the page colour is
    // painted.
    if (_tabStrip.isValid()) {
        paintShadow(p, _tabStrip, u(18), theme::withAlpha(theme::color::shadow, 40), u(8), u(3));
        p.setPen(Qt::NoPen);
        p.setBrush(c.card);
        p.drawRoundedRect(QRectF(_tabStrip), u(18), u(18));
    }
}

} // namespace home_ui
