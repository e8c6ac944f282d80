#pragma once
// Painting helpers the home screen's faces share: the theme in force, design units, one-line texts, soft
// shadows and the small symbols drawn in several faces.
#include "home/home_widgets_p.h"
#include "provider/config_provider.h"
#include "theme.h"
#include "utils/registry.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace home_ui {

inline bool dark() {
    const auto* config = Registry::find<ConfigProvider>();
    return config && config->isDarkMode();
}

inline double u(double units) {
    return units * theme::scaledExact(1.0);
}

// Draws `text` in one line inside `box`, cut with an ellipsis, right to left when `rtl`.
inline void drawLine(QPainter& p, const QRectF& box, const QString& text, Qt::Alignment align, bool rtl) {
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width()));
    QTextOption option(align);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    p.drawText(box, shown, option);
}

// A soft shadow under a rounded shape: a few widening rounded rectangles, faint in `color`.
inline void paintShadow(QPainter& p, const QRectF& box, double radius, QColor color, double spread,
                        double drop) {
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 6;
    for (int i = steps; i >= 1; --i) {
        const double grow = spread * i / steps;
        QColor c = color;
        c.setAlphaF(color.alphaF() * 0.22 * (1.0 - double(i - 1) / steps));
        p.setBrush(c);
        p.drawRoundedRect(box.adjusted(-grow, -grow + drop, grow, grow + drop), radius + grow, radius + grow);
    }
    p.restore();
}

inline void paintArrowDown(QPainter& p, const QPointF& centre, double size, const QColor& color) {
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-size / 2, -size / 4));
    arrow.lineTo(centre + QPointF(size / 2, -size / 4));
    arrow.lineTo(centre + QPointF(0, size / 3));
    arrow.closeSubpath();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(arrow);
    p.restore();
}

inline void paintPerson(QPainter& p, const QRectF& box, const QColor& color) {
    const double s = box.width();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(box.center().x(), box.top() + s * 0.36), s * 0.17, s * 0.17);
    QPainterPath body;
    const QRectF shoulders(box.left() + s * 0.2, box.top() + s * 0.58, s * 0.6, s * 0.5);
    body.moveTo(shoulders.left(), box.top() + s * 0.8);
    body.cubicTo(shoulders.left(), shoulders.top(), shoulders.right(), shoulders.top(), shoulders.right(),
                 box.top() + s * 0.8);
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

// A white book filling `box`: the stand-in for a tile picture.
inline void paintBookSymbol(QPainter& painter, const QRectF& box) {
    const double s = qMin(box.width(), box.height());
    const QPointF c = box.center();
    painter.save();
    painter.setPen(QPen(theme::color::onColour, s * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Two open pages meeting at the spine.
    QPainterPath left, right;
    left.moveTo(c + QPointF(0, -s * 0.14));
    left.cubicTo(c + QPointF(-s * 0.1, -s * 0.2), c + QPointF(-s * 0.22, -s * 0.2),
                 c + QPointF(-s * 0.28, -s * 0.16));
    left.lineTo(c + QPointF(-s * 0.28, s * 0.2));
    left.cubicTo(c + QPointF(-s * 0.22, s * 0.16), c + QPointF(-s * 0.1, s * 0.16), c + QPointF(0, s * 0.22));
    left.closeSubpath();
    right.moveTo(c + QPointF(0, -s * 0.14));
    right.cubicTo(c + QPointF(s * 0.1, -s * 0.2), c + QPointF(s * 0.22, -s * 0.2),
                  c + QPointF(s * 0.28, -s * 0.16));
    right.lineTo(c + QPointF(s * 0.28, s * 0.2));
    right.cubicTo(c + QPointF(s * 0.22, s * 0.16), c + QPointF(s * 0.1, s * 0.16), c + QPointF(0, s * 0.22));
    right.closeSubpath();
    painter.drawPath(left);
    painter.drawPath(right);
    painter.restore();
}

} // namespace home_ui
