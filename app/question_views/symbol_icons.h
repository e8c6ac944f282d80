#pragma once
// The symbols of the study-mode, question-type, special-bank and traffic-sign screens, painted from
// paths on a 24-unit grid so that they stay sharp at the large page scales and take any colour.
#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

enum class Symbol {
    books,         // two books lying on each other
    timer,         // a stopwatch
    info,          // an "i" in a circle
    checkCircle,   // a check mark in a circle
    radioChecked,  // a ring with a dot: a chosen radio button
    checklist,     // three lines, each with a check mark
    image,         // a framed picture with a hill and a sun
    moreDots,      // three dots in a row
    forward,       // a chevron pointing on (mirrored right to left)
    backArrow,     // an arrow pointing back (mirrored right to left)
    previous,      // a large chevron pointing left
    next,          // a large chevron pointing right
    close,         // a cross
    warning,       // a warning triangle with "!"
    noEntry,       // a circle with a bar across
    infoSign,      // a rounded square with "i"
    direction,     // a signpost pointing right
    questionMark,  // a "?" in a circle
    trafficLight,  // three lamps in a housing
    pictureBroken, // a picture torn in two
};

// Draws `symbol` centred in `box` (square boxes look best).
void paintSymbol(QPainter& painter, const QRectF& box, Symbol symbol, const QColor& color,
                 bool mirrored = false);

// A square that shows one symbol; it ignores the mouse, so taps go to the control around it.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(Symbol symbol, QColor color, QWidget* parent = nullptr);
    Symbol symbol() const { return _symbol; }
    QColor color() const { return _color; }
    void setSymbol(Symbol symbol);
    void setColor(const QColor& color);
    // Square side in pixels.
    void setSide(int pixels);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Symbol _symbol;
    QColor _color;
};
