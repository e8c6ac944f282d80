#pragma once
// The icons of the practice screen, painted from paths so that they stay sharp at the page's large scale
// and take any colour: the tools (answer card grid, star outlined or filled, headphones, microphone, text,
// gear) and the tally marks (check, cross).
#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

enum class PracticeIcon { grid, headphones, microphone, text, gear, check, cross, star, starFilled };

// Draws `icon` into `box` (square boxes look best).
void paintPracticeIcon(QPainter& painter, const QRectF& box, PracticeIcon icon, const QColor& color);

class PracticeIconView : public QWidget {
    Q_OBJECT
public:
    PracticeIconView(PracticeIcon icon, QColor color, QWidget* parent = nullptr);
    PracticeIcon icon() const { return _icon; }
    QColor color() const { return _color; }
    void setColor(const QColor& color);
    void setIcon(PracticeIcon icon);
    // Square side in pixels.
    void setSide(int pixels);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PracticeIcon _icon;
    QColor _color;
};
