/*
 * The first paint fills the area and queues becomeReady, which sets the global scale, shows the
 * child and emits ready.
 */
#include "widgets/delayed_page_scale.h"

#include "theme.h"
#include "utils/screen_util.h"

#include <QPainter>
#include <QVBoxLayout>

DelayedPageScale::DelayedPageScale(double scale, QWidget* child, QWidget* parent)
    : QWidget(parent), _scale(scale), _child(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (_child) {
        layout->addWidget(_child);
        // Hidden explicitly, so showing this widget does not show the child too.
        _child->hide();
    }
}

DelayedPageScale::~DelayedPageScale() = default;

void DelayedPageScale::paintEvent(QPaintEvent* event) {
    if (!_ready) {
        QPainter painter(this);
        painter.fillRect(rect(), theme::color::surface);
    }
    QWidget::paintEvent(event);
    // Further paints before the queued call runs must not queue it again.
    if (!_scheduled) {
        _scheduled = true;
        // After this frame; the call is dropped when the view is gone by then.
        QMetaObject::invokeMethod(this, &DelayedPageScale::becomeReady, Qt::QueuedConnection);
    }
}

void DelayedPageScale::becomeReady() {
    // The scale has to be set before the child is shown.
    setGlobalScale(_scale);
    _ready = true;
    if (_child)
        _child->show();
    update();
    emit ready();
}
