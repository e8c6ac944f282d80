#include "question_views/tap_button.h"

#include <QKeyEvent>

TapButton::TapButton(QWidget* child, std::function<void()> onClick, QWidget* parent)
    : FocusFrame(child, std::move(onClick), true, parent) {}

void TapButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The Enter of the number block comes with the keypad modifier; any other modifier means a
        // shortcut, not a press.
        if (!event->isAutoRepeat() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            handleRemoteKey(FocusFrame::enter);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    FocusFrame::keyPressEvent(event);
}
