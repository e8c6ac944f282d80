#include "question_views/tap_button.h"

#include <QKeyEvent>

TapButton::TapButton(QWidget* child, std::function<void()> onClick, QWidget* parent)
    : TVWidget(child, std::move(onClick), true, parent) {}

void TapButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!event->isAutoRepeat() && event->modifiers() == Qt::NoModifier) {
            handleRemoteKey(TVWidget::enter);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    TVWidget::keyPressEvent(event);
}
