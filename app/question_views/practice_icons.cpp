/*
 * Draws small icons from lines, arcs and paths. paintPracticeIcon centres a square in the box,
 * sets a round pen and no brush, and hands over to one helper per shape; the helpers place their
 * points as shares of that square, so a shape scales with its box. Painter state is saved before
 * and restored after, which lets helpers change pen and brush. PracticeIconView holds one icon and
 * one colour and calls the same function when it paints.
 */
#include "question_views/practice_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QPen strokePen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void paintGrid(QPainter& p, const QRectF& b, double stroke) {
    const double gap = b.width() * 0.14;
    // Half the pen lies outside each cell, so the stroke is taken off the cell size. For width 100
    // and stroke 9 the gap is 14 and a cell is 86 / 2 - 9 = 34; the painted squares cover 0 to 43
    // and 57 to 100, filling the box exactly.
    const double cell = (b.width() - gap) / 2 - stroke;
    const double radius = cell * 0.22;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const QRectF r(b.left() + stroke / 2 + col * (cell + gap + stroke),
                           b.top() + stroke / 2 + row * (cell + gap + stroke), cell, cell);
            p.drawRoundedRect(r, radius, radius);
        }
}

void paintHeadphones(QPainter& p, const QRectF& b, double stroke, const QColor& color) {
    // The rectangle reaches below the box on purpose, since only its upper half is drawn. In a
    // square of 100 it spans y 10 to 130, so the band runs from its top at 10 down to the centre
    // line at 70.
    const QRectF arc = b.adjusted(b.width() * 0.1, b.height() * 0.1, -b.width() * 0.1, b.height() * 0.3);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half.
    p.drawArc(arc, 0, 180 * 16);
    const double cupW = b.width() * 0.2;
    const double cupH = b.height() * 0.34;
    // Starting half a stroke higher lets the cups cover the round ends of the band; their outer
    // sides are flush with the band's outer edge.
    const double cupTop = arc.center().y() - stroke / 2;
    const QRectF left(arc.left() - stroke / 2, cupTop, cupW, cupH);
    const QRectF right(arc.right() + stroke / 2 - cupW, cupTop, cupW, cupH);
    p.setBrush(color);
    p.drawRoundedRect(left, cupW * 0.35, cupW * 0.35);
    p.drawRoundedRect(right, cupW * 0.35, cupW * 0.35);
    p.setBrush(Qt::NoBrush);
}

// Heights are also shares of the width, which works because the caller passes a square.
void paintMicrophone(QPainter& p, const QRectF& b) {
    const double w = b.width();
    const QRectF capsule(b.left() + w * 0.34, b.top() + w * 0.06, w * 0.32, w * 0.5);
    p.drawRoundedRect(capsule, capsule.width() / 2, capsule.width() / 2);
    const QRectF cradle(b.left() + w * 0.2, b.top() + w * 0.2, w * 0.6, w * 0.52);
    // Starts at nine o'clock and runs anticlockwise through the bottom: the lower half, open
    // towards the capsule. The stem then begins at its lowest point.
    p.drawArc(cradle, 180 * 16, 180 * 16);
    const QPointF stemTop(b.center().x(), cradle.bottom());
    const QPointF stemBottom(b.center().x(), b.top() + w * 0.9);
    p.drawLine(stemTop, stemBottom);
    p.drawLine(QPointF(b.left() + w * 0.32, stemBottom.y()), QPointF(b.left() + w * 0.68, stemBottom.y()));
}

void paintText(QPainter& p, const QRectF& b) {
    const double w = b.width();
    // A capital T beside three lines of text.
    p.drawLine(QPointF(b.left() + w * 0.08, b.top() + w * 0.14),
               QPointF(b.left() + w * 0.56, b.top() + w * 0.14));
    p.drawLine(QPointF(b.left() + w * 0.32, b.top() + w * 0.14),
               QPointF(b.left() + w * 0.32, b.top() + w * 0.86));
    // The lines lie at 46%, 66% and 86% of the side, the last one level with the foot of the T.
    for (int i = 0; i < 3; ++i) {
        const double y = b.top() + w * (0.46 + i * 0.2);
        p.drawLine(QPointF(b.left() + w * 0.56, y), QPointF(b.left() + w * 0.92, y));
    }
}

void paintGear(QPainter& p, const QRectF& b, const QColor& color) {
    const QPointF c = b.center();
    const double outer = b.width() * 0.48;
    const double inner = b.width() * 0.36;
    const int teeth = 8;
    QPainterPath gear;
    // 8 teeth of 4 points make 32 points, 11.25 degrees apart. Points 1 and 2 of each group lie on
    // the outer radius, 0 and 3 on the inner one, and the first point is at the top.
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: rise, top, fall, valley — a quarter of the tooth's angle each.
        const double angle = (i * 2 * M_PI) / (teeth * 4) - M_PI / 2;
        const bool high = (i % 4) == 1 || (i % 4) == 2;
        const double r = high ? outer : inner;
        const QPointF pt(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(c, b.width() * 0.15, b.width() * 0.15);
    // With the odd-even rule the circle inside the outline becomes a hole, so the background shows
    // through the hub.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.fillPath(gear, color);
}

void paintCheck(QPainter& p, const QRectF& b) {
    const double w = b.width();
    QPainterPath path;
    path.moveTo(b.left() + w * 0.16, b.top() + w * 0.52);
    path.lineTo(b.left() + w * 0.42, b.top() + w * 0.76);
    path.lineTo(b.left() + w * 0.86, b.top() + w * 0.26);
    // Drawn as one path so that the corner gets the pen's round join.
    p.drawPath(path);
}

void paintCross(QPainter& p, const QRectF& b) {
    const double w = b.width();
    p.drawLine(QPointF(b.left() + w * 0.22, b.top() + w * 0.22),
               QPointF(b.left() + w * 0.78, b.top() + w * 0.78));
    p.drawLine(QPointF(b.left() + w * 0.78, b.top() + w * 0.22),
               QPointF(b.left() + w * 0.22, b.top() + w * 0.78));
}

// A five-pointed star, outlined or filled.
void paintStar(QPainter& p, const QRectF& b, bool filled, const QColor& color) {
    // A star reaches less far below its centre than above it, so the centre is set a little low.
    // In a square of 100 the top tip is at 54 - 48 = 6 and the lower tips at about 54 + 39 = 93,
    // leaving similar margins.
    const QPointF centre(b.center().x(), b.top() + b.height() * 0.54);
    const double outer = b.width() * 0.48;
    const double inner = outer * 0.42;
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Even points are tips and odd points are notches, 36 degrees apart, starting with a tip
        // straight up.
        const double radius = i % 2 == 0 ? outer : inner;
        const double angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    if (filled)
        p.setBrush(color);
    p.drawPath(star);
    p.setBrush(Qt::NoBrush);
}

} // namespace

void paintPracticeIcon(QPainter& painter, const QRectF& box, PracticeIcon icon, const QColor& color) {
    const double side = qMin(box.width(), box.height());
    // A box of 40 by 20 gives a square of 20 that starts 10 from the left edge.
    const QRectF b(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // Check and cross get a heavier line than the others: 16 against 9 for a side of 100. The
    // floor of 1 keeps tiny icons visible: a side of 10 would give 0.9.
    const double stroke =
        qMax(1.0, side * (icon == PracticeIcon::check || icon == PracticeIcon::cross ? 0.16 : 0.09));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(strokePen(color, stroke));
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case PracticeIcon::grid:
        paintGrid(painter, b, stroke);
        break;
    case PracticeIcon::headphones:
        paintHeadphones(painter, b, stroke, color);
        break;
    case PracticeIcon::microphone:
        paintMicrophone(painter, b);
        break;
    case PracticeIcon::text:
        paintText(painter, b);
        break;
    case PracticeIcon::gear:
        paintGear(painter, b, color);
        break;
    case PracticeIcon::check:
        paintCheck(painter, b);
        break;
    case PracticeIcon::cross:
        paintCross(painter, b);
        break;
    case PracticeIcon::star:
    case PracticeIcon::starFilled:
        paintStar(painter, b, icon == PracticeIcon::starFilled, color);
        break;
    }
    painter.restore();
}

PracticeIconView::PracticeIconView(PracticeIcon icon, QColor color, QWidget* parent)
    : QWidget(parent), _icon(icon), _color(color) {
    // Clicks pass through to the widget beneath, so an icon can sit on a button without taking its
    // taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PracticeIconView::setColor(const QColor& color) {
    // An unchanged colour causes no repaint.
    if (color == _color)
        return;
    _color = color;
    update();
}

void PracticeIconView::setIcon(PracticeIcon icon) {
    if (icon == _icon)
        return;
    _icon = icon;
    update();
}

void PracticeIconView::setSide(int pixels) {
    // Fixes the widget's size, so a layout cannot stretch it.
    setFixedSize(pixels, pixels);
}

void PracticeIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPracticeIcon(p, QRectF(rect()), _icon, _color);
}
