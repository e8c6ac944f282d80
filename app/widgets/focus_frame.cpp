/*
 * Draws a rounded frame around an optional child and turns clicks and the select key into a call
 * of _onClick. Focus events go through onFocusChanged, which picks the decoration that paintEvent
 * then draws. The setters store an override for each state and apply it at once if that state is
 * the current one; an empty override means the default.
 */
#include "widgets/focus_frame.h"

#include "theme.h"
#include "utils/logger_util.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

FrameDecoration FocusFrame::defaultFocusedDecoration() {
    return {theme::color::focusFrame, 3, 10, Qt::transparent};
}
FrameDecoration FocusFrame::defaultNormalDecoration() {
    return {Qt::transparent, 3, 10, Qt::transparent};
}

FocusFrame::FocusFrame(QWidget* child, std::function<void()> onClick, bool focusable, QWidget* parent)
    : QWidget(parent), _child(child), _onClick(std::move(onClick)), _focusable(focusable) {
    setFocusPolicy(focusable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    _decoration = defaultNormalDecoration();
    // A control that draws itself (no child) needs no layout: grids of many such cells open faster.
    if (!child)
        return;
    auto* layout = new QVBoxLayout(this);
    // The margin keeps the child clear of the border. Both default decorations are 3 wide, so
    // switching between them on focus does not move the child.
    layout->setContentsMargins(_decoration.borderWidth, _decoration.borderWidth, _decoration.borderWidth,
                               _decoration.borderWidth);
    layout->setSpacing(0);
    layout->addWidget(child);
}

void FocusFrame::setFocusedDecoration(const std::optional<FrameDecoration>& d) {
    _focusedDecoration = d;
    // A control restyled while it has the focus (a choice highlighted from the keyboard) shows it at once.
    if (_focusable && hasFocus()) {
        _decoration = d.value_or(defaultFocusedDecoration());
        update();
    }
}

void FocusFrame::setNormalDecoration(const std::optional<FrameDecoration>& d) {
    _normalDecoration = d;
    if (!hasFocus()) {
        _decoration = d.value_or(defaultNormalDecoration());
        update();
    }
}

// The callback runs before the decoration is chosen, so a decoration it sets for the new state is
// already used here. A frame that is not focusable skips both steps, even if code gives it the
// focus.
void FocusFrame::onFocusChanged(bool hasFocus) {
    if (!_focusable)
        return;
    if (_onFocusChange)
        _onFocusChange(this, hasFocus);
    _decoration = hasFocus ? _focusedDecoration.value_or(defaultFocusedDecoration())
                           : _normalDecoration.value_or(defaultNormalDecoration());
    update();
}

void FocusFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    onFocusChanged(true);
}

void FocusFrame::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    onFocusChanged(false);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = _decoration.borderWidth / 2.0;
    // A pen is centred on its path, so the rectangle shrinks by half the border: 1.5 on each side
    // for a width of 3 keeps the whole stroke inside the widget.
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    if (_decoration.background.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(r, _decoration.radius, _decoration.radius);
        p.fillPath(path, _decoration.background);
    }
    if (_decoration.borderColor.alpha() > 0 && _decoration.borderWidth > 0) {
        p.setPen(QPen(_decoration.borderColor, _decoration.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, _decoration.radius, _decoration.radius);
    }
}

void FocusFrame::mousePressEvent(QMouseEvent* event) {
    _pressed = true;
    event->accept();
}

// A click needs both the press and the release inside the frame; dragging out before letting go
// cancels it. _pressed is cleared before _onClick runs, so the handler finds the frame at rest.
void FocusFrame::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = _pressed;
    _pressed = false;
    event->accept();
    if (wasPressed && inside && _onClick)
        _onClick();
}

// Centre and enter count as handled even when no click callback is set. The arrows are only logged
// and return false, which leaves moving the focus to the caller.
bool FocusFrame::handleRemoteKey(int code) {
    if (!hasFocus())
        return false;
    switch (code) {
    case centre:
    case enter:
        if (_onClick)
            _onClick();
        return true;
    case up:
        debugPrint(QStringLiteral("按下了 上"));
        return false;
    case down:
        debugPrint(QStringLiteral("按下了 下"));
        return false;
    case left:
        debugPrint(QStringLiteral("按下了 左"));
        return false;
    case right:
        debugPrint(QStringLiteral("按下了 右"));
        return false;
    default:
        return false;
    }
}

void FocusFrame::keyPressEvent(QKeyEvent* event) {
    debugPrint(QStringLiteral("按下了按钮事件： ") +
               (hasFocus() ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(" key=") +
               QString::number(event->key()));
    // Remote controls arrive as Qt::Key_Select (centre); the desktop keyboard keeps its default handling.
    if (event->key() == Qt::Key_Select && handleRemoteKey(centre)) {
        event->accept();
        return;
    }
    // The base class ignores keys it has no use for, so they travel on to the parent widget.
    QWidget::keyPressEvent(event);
}
