#include "widgets/window_scale.h"

#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"

#include <QEvent>
#include <QWidget>

WindowScale::WindowScale(QWidget* page, double units, QString logTag)
    : QObject(page), _page(page), _logTag(std::move(logTag)), _units(units), _savedScale(globalScale()) {
    const double rate = ScreenUtil::getInstance().rate;
    _targetScale = _units / rate;
    debugPrint(_logTag + QStringLiteral("进入时 rate=") + formatScaleNumber(rate) +
               QStringLiteral("，计算目标 _globalScale=") + formatScaleNumber(_targetScale));

    // The timer belongs to this object: it never fires once the page is gone.
    _resizeTimer.setSingleShot(true);
    _resizeTimer.setInterval(kResizeDelayMs);
    connect(&_resizeTimer, &QTimer::timeout, this, &WindowScale::onResized);
    if ((_metricsSource = ScreenUtil::rootWidget())) {
        _metricsSize = _metricsSource->size();
        _metricsSource->installEventFilter(this);
    }
    if (Navigator* nav = Navigator::root())
        connect(nav, &Navigator::currentPageChanged, this, [this](QWidget* current) {
            if (!_page || current != _page)
                return;
            emit becameCurrent();
            if (reapply())
                emit reapplied();
        });
}

WindowScale::~WindowScale() {
    _resizeTimer.stop();
    if (_metricsSource)
        _metricsSource->removeEventFilter(this);
}

double WindowScale::currentTarget() const {
    return _units / ScreenUtil::getInstance().rate;
}

void WindowScale::set(double scale) {
    setGlobalScale(scale);
    _appliedScale = globalScale();
}

bool WindowScale::firstFrame() {
    if (_restored) { // left before the first frame: the factor just set is undone at once
        setGlobalScale(_savedScale);
        return false;
    }
    // The window may have changed size since the page opened.
    const double wanted = currentTarget();
    if (wanted != _targetScale)
        setGlobalScale(wanted);
    _appliedScale = globalScale();
    return true;
}

bool WindowScale::reapply() {
    if (_restored || !_appliedScale || (_mayReapply && !_mayReapply()))
        return false;
    set(currentTarget());
    return true;
}

bool WindowScale::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _metricsSource && event->type() == QEvent::Resize &&
        _metricsSource->size() != _metricsSize) {
        _metricsSize = _metricsSource->size();
        debugPrint(_logTag + QStringLiteral("窗口大小改变，重新计算 _globalScale"));
        resetInstance();
        _resizeTimer.start();
    }
    return QObject::eventFilter(watched, event);
}

void WindowScale::onResized() {
    if (!_page || !Navigator::isShown(_page) || _restored || !_appliedScale ||
        (_mayReapply && !_mayReapply()))
        return;
    const double rate = ScreenUtil::getInstance().rate;
    debugPrint(_logTag + QStringLiteral("新 rate=") + formatScaleNumber(rate) +
               QStringLiteral("，新 _globalScale=") + formatScaleNumber(_units / rate));
    set(_units / rate);
    emit reapplied();
}

void WindowScale::restore() {
    if (_restored)
        return;
    _restored = true;
    _resizeTimer.stop();
    // Only this page's own factor is undone: when another page set one since (a page removed together
    // with this one), that page restores its own.
    if (_appliedScale && globalScale() == *_appliedScale)
        setGlobalScale(_savedScale);
}
