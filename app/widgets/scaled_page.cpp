#include "widgets/scaled_page.h"

#include "widgets/delayed_page_scale.h"
#include "widgets/navigator.h"

#include <QKeyEvent>
#include <QVBoxLayout>

ScaledPage::ScaledPage(PageScaleKeeper::Rules rules, QWidget* parent)
    : QWidget(parent), _keeper(new PageScaleKeeper(this, rules)) {
    connect(_keeper, &PageScaleKeeper::reapplied, this, &ScaledPage::relayout);
}

void ScaledPage::setDelayedContent(QWidget* content) {
    _scaler = new DelayedPageScale(_keeper->targetScale(), content, this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(_scaler);
    connect(_scaler, &DelayedPageScale::ready, this, [this] {
        _keeper->markApplied();
        relayout();
    });
}

bool ScaledPage::isReady() const {
    return !_scaler || _scaler->isReady();
}

void ScaledPage::relayout() {
    _scalePending = false;
    applyScale();
}

void ScaledPage::scheduleApplyScale() {
    if (_scalePending)
        return;
    _scalePending = true;
    QMetaObject::invokeMethod(this, &ScaledPage::relayout, Qt::QueuedConnection);
}

void ScaledPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The window factor follows the window's size.
    scheduleApplyScale();
}

void ScaledPage::leave() {
    // The factor goes back before the page under this one becomes current and sets its own.
    _keeper->restore();
    Navigator::popPage(this);
}

void ScaledPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
