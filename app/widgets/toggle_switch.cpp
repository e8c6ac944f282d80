/*
 * Paints the switch and turns clicks and keys into state changes. Mouse and keyboard both end in
 * flip(), which changes the state and emits toggled(), while setChecked() stays silent, so an
 * owner can set the state from a toggled() handler without a loop. Knob and focus ring are worked
 * out from the widget's size at each paint.
 */
#include "widgets/toggle_switch.h"

#include "theme.h"
#include "widgets/focus_frame.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(_track);
    setAccessibleDescription(QStringLiteral("switch"));
}

void ToggleSwitch::setChecked(bool checked) {
    if (checked == _checked)
        return;
    _checked = checked;
    update();
}

void ToggleSwitch::setTrackSize(QSize size) {
    _track = size;
    setFixedSize(size);
    update();
}

void ToggleSwitch::flip() {
    _checked = !_checked;
    update();
    emit toggled(_checked);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double radius = r.height() / 2;
    QPainterPath track;
    track.addRoundedRect(r, radius, radius);
    p.fillPath(track, _checked ? theme::color::primary : theme::color::outline);
    // At 44 x 24 the inset is 2.88 and the knob 18.24, so the knob starts at x = 2.88 when off and
    // 22.88 when on.
    const double inset = qMax(2.0, r.height() * 0.12);
    const double knob = r.height() - 2 * inset;
    const double x = _checked ? r.right() - inset - knob : r.left() + inset;
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::surface);
    p.drawEllipse(QRectF(x, r.top() + inset, knob, knob));
    if (hasFocus()) {
        const FrameDecoration focus = FocusFrame::defaultFocusedDecoration();
        const double w = qMax(1.0, inset * 0.8);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(focus.borderColor, w));
        // The pen is centred on the path, so the ring moves in by half its width, and its radius
        // shrinks as much, to stay inside the track.
        p.drawRoundedRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius - w / 2, radius - w / 2);
    }
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) {
    _pressed = true;
    event->accept();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // A press released outside the switch flips nothing, which lets the user cancel by dragging
    // away.
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = _pressed;
    _pressed = false;
    event->accept();
    if (wasPressed && inside)
        flip();
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // A held key flips once; its repeats go to the base class.
        if (!event->isAutoRepeat()) {
            flip();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ToggleSwitch::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus ring is drawn in paintEvent(), so a focus change needs a repaint.
    update();
}

void ToggleSwitch::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
