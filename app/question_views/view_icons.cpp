/*
 * Paints a few icons as vector shapes on a 24-unit grid, so one set of coordinates serves every
 * size. IconView is a fixed square that passes its kind, colour and layout direction to paintIcon
 * when it paints. paintIcon can also be called with any painter and box, as paintSymbol does for
 * the torn picture, and leaves the painter's state as it found it.
 */
#include "question_views/view_icons.h"

#include <QPainter>
#include <QPainterPath>

IconView::IconView(Kind kind, QColor color, QWidget* parent) : QWidget(parent), _kind(kind), _color(color) {
    // The icon takes no clicks itself; they reach the control it sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSide(16);
}

void IconView::setSide(int pixels) {
    setFixedSize(pixels, pixels);
    update();
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintIcon(p, QRectF(rect()), _kind, _color, layoutDirection() == Qt::RightToLeft);
}

namespace {

// A picture frame with a hill and a sun, on a 24-unit grid.
void pictureFrame(QPainterPath& path) {
    // Only adds to the path, so the caller chooses pen and brush. The hill is an open line and
    // needs painting without a brush to stay one.
    path.addRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
    path.addEllipse(QPointF(9, 9.5), 1.8, 1.8);
    path.moveTo(5, 18);
    path.lineTo(10, 13);
    path.lineTo(13, 16);
    path.lineTo(16, 12.5);
    path.lineTo(19, 16);
}

} // namespace

void paintIcon(QPainter& painter, const QRectF& box, IconView::Kind kind, const QColor& color,
               bool mirrored) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(box.width(), box.height());
    // Read from the last call back: the grid's middle (12, 12) moves to the origin, is flipped if
    // mirrored, scaled, then placed on the box centre. Reordering these calls would shift the icon
    // or flip it out of its box.
    painter.translate(box.center());
    painter.scale(side / 24.0, side / 24.0);
    if (mirrored)
        painter.scale(-1, 1);
    painter.translate(-12, -12);
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    switch (kind) {
    case IconView::Kind::back: {
        QPainterPath path;
        path.moveTo(20, 12);
        path.lineTo(5, 12);
        path.moveTo(11, 5.5);
        path.lineTo(4.5, 12);
        path.lineTo(11, 18.5);
        painter.drawPath(path);
        break;
    }
    case IconView::Kind::replay: {
        const QRectF ring(4.5, 4.5, 15, 15);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc runs from 100 to 250 degrees and the next from 280 to 430, that is 70, leaving
        // two gaps of 30 degrees.
        painter.drawArc(ring, 100 * 16, 150 * 16);
        painter.drawArc(ring, 280 * 16, 150 * 16);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        // Arrow heads at the end of each arc, pointing along it.
        painter.drawPolygon(QPolygonF({QPointF(3.0, 14.5), QPointF(8.5, 14.5), QPointF(4.6, 19.2)}));
        // The first head turned by 180 degrees about (12, 12): (3, 14.5) becomes (21, 9.5). Change
        // both heads together.
        painter.drawPolygon(QPolygonF({QPointF(21.0, 9.5), QPointF(15.5, 9.5), QPointF(19.4, 4.8)}));
        break;
    }
    case IconView::Kind::pictureUnavailable: {
        QPainterPath path;
        pictureFrame(path);
        painter.drawPath(path);
        // The slash is drawn after the frame and reaches one unit past its left and right edges.
        painter.drawLine(QPointF(2, 2), QPointF(22, 22));
        break;
    }
    case IconView::Kind::pictureBroken: {
        // The frame in two halves with a jagged gap between them.
        QPainterPath left;
        // The torn edges of the two halves run in parallel, 3.5 units apart (3 at the top). The
        // gap must stay wider than the 2-unit pen, or the halves would merge.
        left.moveTo(11, 4);
        left.lineTo(5, 4);
        // Rounds the corner over 2 units, like the corners of the whole frame.
        left.quadTo(3, 4, 3, 6);
        left.lineTo(3, 18);
        left.quadTo(3, 20, 5, 20);
        left.lineTo(9, 20);
        left.lineTo(11, 16);
        left.lineTo(8.5, 12);
        left.lineTo(11, 8);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(14, 4);
        right.lineTo(19, 4);
        right.quadTo(21, 4, 21, 6);
        right.lineTo(21, 18);
        right.quadTo(21, 20, 19, 20);
        right.lineTo(12.5, 20);
        right.lineTo(14.5, 16);
        right.lineTo(12, 12);
        right.lineTo(14.5, 8);
        right.closeSubpath();
        painter.drawPath(left);
        painter.drawPath(right);
        // The sun and hill are smaller than in the whole picture, because both must fit inside the
        // left half.
        painter.drawEllipse(QPointF(7.5, 8.5), 1.4, 1.4);
        painter.drawPolyline(QPolygonF({QPointF(4.5, 17), QPointF(7.5, 14), QPointF(9.5, 16)}));
        break;
    }
    }
    painter.restore();
}
