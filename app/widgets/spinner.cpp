/*
 * Draws a 270-degree arc that a 16 ms timer turns by 8 degrees a tick, so a full turn takes 45
 * ticks, about 0.72 s. The timer starts on show and stops on hide, so a hidden spinner asks for no
 * repaints.
 */
#include "widgets/spinner.h"

#include <QPainter>

Spinner::Spinner(QColor color, int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), _color(color), _diameter(diameter), _stroke(strokeWidth) {
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 8) % 360;
        update();
    });
}

void Spinner::setDiameter(int diameter) {
    _diameter = qMax(1, diameter);
    setFixedSize(_diameter, _diameter);
    update();
}

void Spinner::setColor(QColor color) {
    _color = color;
    update();
}

void Spinner::showEvent(QShowEvent*) {
    _timer.start();
}
void Spinner::hideEvent(QHideEvent*) {
    _timer.stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the pen's width falls outside the arc's path, so a stroke of 4 needs 2.5 pixels per
    // side to stay unclipped.
    const qreal m = _stroke / 2 + 0.5;
    const QRectF r = QRectF(rect()).adjusted(m, m, -m, -m);
    // Angles are in sixteenths of a degree, counter-clockwise; the minus sign makes the growing
    // angle turn clockwise.
    p.drawArc(r, -_angle * 16, 270 * 16);
}
