/*
 * Draws four unfilled circles whose centres follow the area's size while their radii stay fixed.
 */
#include "widgets/circle_pattern_painter.h"

#include "theme.h"

#include <QPainter>

void CirclePatternPainter::paint(QPainter& painter, const QSizeF& size) {
    const qreal w = size.width();
    const qreal h = size.height();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::color::onPrimary, 2));
    painter.setBrush(Qt::NoBrush);
    struct Circle {
        qreal x, y, r;
    };
    // On a 400 × 200 area the first circle is centred at (80, 60) with radius 40.
    for (const Circle c :
         {Circle{0.2, 0.3, 40}, Circle{0.8, 0.7, 60}, Circle{0.15, 0.8, 30}, Circle{0.85, 0.2, 50}})
        painter.drawEllipse(QPointF(c.x * w, c.y * h), c.r, c.r);
    painter.restore();
}
