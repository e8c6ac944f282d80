/*
 * Paints the study screens' symbols from strokes and fills on a 24-unit grid, either into a
 * caller's painter or through a small square widget. SymbolView only keeps a symbol and a colour.
 * Its setters ask for a repaint, and paintEvent hands both to paintSymbol with the widget's
 * current layout direction. paintSymbol passes the torn picture on to paintIcon. For the rest it
 * sets up the grid, a 2-unit round pen and no brush, which the cases change as needed before the
 * saved state is restored.
 */
#include "question_views/symbol_icons.h"

#include "question_views/view_icons.h"

#include <QPainter>
#include <QPainterPath>

SymbolView::SymbolView(Symbol symbol, QColor color, QWidget* parent)
    : QWidget(parent), _symbol(symbol), _color(color) {
    // Mouse events pass to the widget underneath, so a symbol placed inside a button does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSide(16);
}

void SymbolView::setSymbol(Symbol symbol) {
    // Setting the symbol already shown costs no repaint, so callers may set it on every refresh.
    if (_symbol == symbol)
        return;
    _symbol = symbol;
    update();
}

void SymbolView::setColor(const QColor& color) {
    if (_color == color)
        return;
    _color = color;
    update();
}

void SymbolView::setSide(int pixels) {
    // A fixed size pins both minimum and maximum, so a layout cannot stretch the square.
    setFixedSize(pixels, pixels);
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The layout direction is read at each paint, so nothing about mirroring is stored in the
    // widget.
    paintSymbol(p, QRectF(rect()), _symbol, _color, layoutDirection() == Qt::RightToLeft);
}

namespace {

// Expects the painter to be on the 24-unit grid already: the 14-pixel font is then 14 grid units,
// or 28 pixels in a 48-pixel box. The changed font and pen stay set until paintSymbol restores the
// painter.
void drawLetter(QPainter& painter, const QRectF& box, const QString& letter, const QColor& color) {
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, letter);
}

// Adds an open check mark as its own subpath, scaled to a square of `size` at (x, y). With 7.5,
// 7.5 and 9 it runs from (7.5, 12) down to (10.92, 15.42) and up to (16.5, 8.4).
void checkMark(QPainterPath& path, qreal x, qreal y, qreal size) {
    path.moveTo(x, y + size * 0.5);
    path.lineTo(x + size * 0.38, y + size * 0.88);
    path.lineTo(x + size, y + size * 0.1);
}

} // namespace

void paintSymbol(QPainter& painter, const QRectF& box, Symbol symbol, const QColor& color, bool mirrored) {
    // Handled before save(), because paintIcon sets up its own grid and saves and restores the
    // painter itself.
    if (symbol == Symbol::pictureBroken) {
        paintIcon(painter, box, IconView::Kind::pictureBroken, color, mirrored);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The shorter side sets the scale, so the symbol keeps its proportions in an oblong box. In a
    // box 48 by 24 the scale is 1 and the grid covers x from 12 to 36.
    const qreal side = qMin(box.width(), box.height());
    painter.translate(box.center());
    painter.scale(side / 24.0, side / 24.0);
    // The flip happens about the box centre, since the grid is shifted by -12 only afterwards:
    // grid x becomes 24 - x, so 20 lands on 4. It applies to every symbol drawn below.
    if (mirrored)
        painter.scale(-1, 1);
    painter.translate(-12, -12);
    const QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    switch (symbol) {
    case Symbol::books: {
        // An open book: two pages meeting at the spine, with lines of text.
        QPainterPath pages;
        // One closed outline: from the top of the spine round the left page to the bottom, then
        // back up round the right page, whose points mirror the left ones about x = 12.
        pages.moveTo(12, 6.5);
        pages.cubicTo(9.5, 4.5, 6, 4.2, 2.5, 5);
        pages.lineTo(2.5, 18.5);
        pages.cubicTo(6, 17.7, 9.5, 18, 12, 20);
        pages.cubicTo(14.5, 18, 18, 17.7, 21.5, 18.5);
        pages.lineTo(21.5, 5);
        pages.cubicTo(18, 4.2, 14.5, 4.5, 12, 6.5);
        pages.closeSubpath();
        painter.drawPath(pages);
        painter.drawLine(QPointF(12, 6.5), QPointF(12, 19.5));
        // The text lines use a thinner pen than the outline and dip by 0.4 towards the spine,
        // following the pages' slope.
        painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
        for (const qreal y : {9.0, 12.0, 15.0}) {
            painter.drawLine(QPointF(5, y), QPointF(9.5, y + 0.4));
            painter.drawLine(QPointF(14.5, y + 0.4), QPointF(19, y));
        }
        break;
    }
    case Symbol::timer: {
        // The dial's top lies at 13.5 - 7.5 = 6, exactly where the stem drawn from y = 3 ends.
        // Moving or resizing the dial means moving the stem too.
        painter.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        painter.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        painter.drawLine(QPointF(12, 13.5), QPointF(15, 15.5));
        painter.drawLine(QPointF(9.5, 3), QPointF(14.5, 3));
        painter.drawLine(QPointF(12, 3), QPointF(12, 6));
        painter.drawLine(QPointF(18.5, 6), QPointF(20, 7.5));
        break;
    }
    case Symbol::info:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 17));
        // The dot is filled without a pen; the 2-unit outline would add one unit to its radius of
        // 1.3.
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
        break;
    case Symbol::checkCircle: {
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        QPainterPath path;
        checkMark(path, 7.5, 7.5, 9);
        painter.drawPath(path);
        break;
    }
    case Symbol::radioChecked:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        // Switching to fill only after the ring is drawn keeps the ring hollow. Its inner edge is
        // at radius 8, which leaves 3.5 units around the dot.
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        break;
    case Symbol::checklist: {
        QPainterPath path;
        for (int row = 0; row < 3; ++row) {
            // Rows start at 4, 10.5 and 17, and each line runs 2.5 below its row's start, at 6.5,
            // 13 and 19.5. Both parts begin with moveTo, so one path holds all rows without
            // joining them.
            const qreal y = 4 + row * 6.5;
            checkMark(path, 3, y, 4.5);
            path.moveTo(10.5, y + 2.5);
            path.lineTo(21, y + 2.5);
        }
        painter.drawPath(path);
        break;
    }
    case Symbol::image: {
        QPainterPath path;
        path.addRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        path.addEllipse(QPointF(9, 9.5), 1.8, 1.8);
        // The hill line stays open and shares the frame's path; with no brush set, only strokes
        // appear.
        path.moveTo(5, 18);
        path.lineTo(10, 13);
        path.lineTo(13, 16);
        path.lineTo(16, 12.5);
        path.lineTo(19, 16);
        painter.drawPath(path);
        break;
    }
    case Symbol::moreDots:
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        for (const qreal x : {5.0, 12.0, 19.0})
            painter.drawEllipse(QPointF(x, 12), 2.2, 2.2);
        break;
    case Symbol::forward:
        painter.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(16, 12), QPointF(9, 19)}));
        break;
    case Symbol::backArrow: {
        QPainterPath path;
        path.moveTo(20, 12);
        path.lineTo(5, 12);
        path.moveTo(11, 5.5);
        path.lineTo(4.5, 12);
        path.lineTo(11, 18.5);
        painter.drawPath(path);
        break;
    }
    case Symbol::previous:
        painter.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The same chevron as `next`, reflected about x = 12 (15.5 becomes 8.5 and 7 becomes 17).
        // Change the two together to keep them a matching pair.
        painter.drawPolyline(QPolygonF({QPointF(15.5, 3), QPointF(7, 12), QPointF(15.5, 21)}));
        break;
    case Symbol::next:
        painter.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(8.5, 3), QPointF(17, 12), QPointF(8.5, 21)}));
        break;
    case Symbol::close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Symbol::warning: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(21.5, 20);
        path.lineTo(2.5, 20);
        path.closeSubpath();
        painter.drawPath(path);
        // The stroke's round cap reaches y = 15 and the dot begins at 15.8, so the two parts of
        // the mark stay apart.
        painter.drawLine(QPointF(12, 9), QPointF(12, 14));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 17), 1.2, 1.2);
        break;
    }
    case Symbol::noEntry:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        // The round caps add 1.5 units at each end, so the bar spans x from 6 to 18, clear of the
        // ring's inner edge at 4 and 20.
        painter.setPen(QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        break;
    case Symbol::infoSign:
        painter.drawRoundedRect(QRectF(3, 3, 18, 18), 3, 3);
        painter.drawLine(QPointF(12, 11), QPointF(12, 17));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12, 7.5), 1.3, 1.3);
        break;
    case Symbol::direction: {
        QPainterPath path;
        path.moveTo(3, 5);
        path.lineTo(16, 5);
        path.lineTo(21, 9.5);
        path.lineTo(16, 14);
        path.lineTo(3, 14);
        path.closeSubpath();
        painter.drawPath(path);
        painter.drawLine(QPointF(8, 14), QPointF(8, 21));
        break;
    }
    case Symbol::questionMark:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        drawLetter(painter, QRectF(3, 3, 18, 18), QStringLiteral("?"), color);
        break;
    case Symbol::trafficLight:
        painter.drawRoundedRect(QRectF(7, 2, 10, 20), 3, 3);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        // Centres 5.5 apart with a radius of 2.2 leave 1.1 units between lamps; a larger radius
        // soon makes them touch.
        for (const qreal y : {6.5, 12.0, 17.5})
            painter.drawEllipse(QPointF(12, y), 2.2, 2.2);
        break;
    // Already returned above. The case stays so that the switch names every symbol without a
    // default, which lets compiler warnings point out a newly added one.
    case Symbol::pictureBroken:
        break;
    }
    painter.restore();
}
