#include "widgets/scaled_page.h"

#include "theme.h"
#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

// A plain area for the first frame; right after it, the page factor is set and the content shown.
class ScaledPage::FirstFrame : public QWidget {
public:
    FirstFrame(double scale, QWidget* content, std::function<void()> shown, QWidget* parent)
        : QWidget(parent), _scale(scale), _content(content), _shown(std::move(shown)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(_content);
        _content->hide();
    }

    bool isReady() const { return _ready; }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!_ready) {
            QPainter painter(this);
            painter.fillRect(rect(), theme::color::surface);
        }
        QWidget::paintEvent(event);
        if (!_scheduled) {
            _scheduled = true;
            // After this frame; the call is dropped when the page is gone by then.
            QMetaObject::invokeMethod(
                this, [this] { becomeReady(); }, Qt::QueuedConnection);
        }
    }

private:
    void becomeReady() {
        setGlobalScale(_scale);
        _ready = true;
        _content->show();
        update();
        _shown();
    }

    double _scale;
    QWidget* _content;
    std::function<void()> _shown;
    bool _scheduled = false;
    bool _ready = false;
};

ScaledPage::ScaledPage(Rules rules, QWidget* parent)
    : QWidget(parent), _rules(std::move(rules)), _savedScale(globalScale()) {
    if (followsWindow()) {
        const double rate = ScreenUtil::getInstance().rate;
        _targetScale = *_rules.windowUnits / rate;
        debugPrint(_rules.logTag + QStringLiteral("进入时 rate=") + formatScaleNumber(rate) +
                   QStringLiteral("，计算目标 _globalScale=") + formatScaleNumber(_targetScale));
        // The timer belongs to this page: it never fires once the page is gone.
        _resizeTimer.setSingleShot(true);
        _resizeTimer.setInterval(kResizeDelayMs);
        connect(&_resizeTimer, &QTimer::timeout, this, &ScaledPage::onWindowResized);
        if ((_window = ScreenUtil::rootWidget())) {
            _windowSize = _window->size();
            _window->installEventFilter(this);
        }
    } else {
        _targetScale = _rules.factor.value_or(_savedScale);
        // A page that keeps the factor it found has it in force from the start.
        if (!_rules.factor)
            _appliedScale = _targetScale;
    }
    if (_rules.atOnce && !_appliedScale) {
        setGlobalScale(_targetScale);
        _appliedScale = globalScale();
    }
    if (Navigator* nav = Navigator::root())
        connect(nav, &Navigator::currentPageChanged, this, &ScaledPage::onCurrentPageChanged);
}

ScaledPage::~ScaledPage() {
    _resizeTimer.stop();
    if (_window)
        _window->removeEventFilter(this);
    restoreScale();
}

void ScaledPage::setDelayedContent(QWidget* content) {
    _firstFrame = new FirstFrame(
        _targetScale, content, [this] { firstFrameShown(); }, this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(_firstFrame);
}

bool ScaledPage::isReady() const {
    return !_firstFrame || _firstFrame->isReady();
}

double ScaledPage::currentTarget() const {
    return followsWindow() ? windowUnits() / ScreenUtil::getInstance().rate : _targetScale;
}

void ScaledPage::setFactor(double scale) {
    setGlobalScale(scale);
    _appliedScale = globalScale();
}

void ScaledPage::firstFrameShown() {
    if (!followsWindow()) {
        if (!_restored)
            _appliedScale = globalScale();
        relayout();
        return;
    }
    if (_restored) { // left before the first frame: the factor just set is undone at once
        setGlobalScale(_savedScale);
        return;
    }
    // The window may have changed size since the page opened.
    const double wanted = currentTarget();
    if (wanted != _targetScale)
        setGlobalScale(wanted);
    _appliedScale = globalScale();
    onScaleReady();
}

bool ScaledPage::reapplyScale() {
    if (_restored || !_appliedScale || !mayReapplyScale())
        return false;
    setFactor(currentTarget());
    return true;
}

void ScaledPage::onCurrentPageChanged(QWidget* page) {
    if (page != this)
        return;
    onBecameCurrent();
    if (followsWindow()) {
        if (reapplyScale())
            applyScale();
        return;
    }
    if (!_appliedScale || _restored || !_rules.reapplyWhenCurrent || globalScale() == _targetScale)
        return;
    setFactor(_targetScale);
    // Laid out again once the page is on screen, with the factor in place.
    scheduleApplyScale();
}

bool ScaledPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && event->type() == QEvent::Resize && _window->size() != _windowSize) {
        _windowSize = _window->size();
        debugPrint(_rules.logTag + QStringLiteral("窗口大小改变，重新计算 _globalScale"));
        resetInstance();
        _resizeTimer.start();
    }
    return QWidget::eventFilter(watched, event);
}

void ScaledPage::onWindowResized() {
    if (!Navigator::isShown(this) || _restored || !_appliedScale || !mayReapplyScale())
        return;
    const double rate = ScreenUtil::getInstance().rate;
    debugPrint(_rules.logTag + QStringLiteral("新 rate=") + formatScaleNumber(rate) +
               QStringLiteral("，新 _globalScale=") + formatScaleNumber(windowUnits() / rate));
    setFactor(windowUnits() / rate);
    applyScale();
}

void ScaledPage::restoreScale() {
    if (_restored)
        return;
    _restored = true;
    _resizeTimer.stop();
    // Only this page's own factor is undone: when another page set one since (a page removed together
    // with this one), that page restores its own.
    if (_rules.restoreOnClose && _appliedScale && globalScale() == *_appliedScale)
        setGlobalScale(_savedScale);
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
    // A window-sized page follows the window a moment after it changed size; the others at once.
    if (!followsWindow())
        scheduleApplyScale();
}

void ScaledPage::leave() {
    // The factor goes back before the page under this one becomes current and sets its own.
    restoreScale();
    Navigator::popPage(this);
}

void ScaledPage::keyPressEvent(QKeyEvent* event) {
    if (_rules.leavesOnEscape && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            leave();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
