/*
 * Computes the scale factors from one process-wide state. Both scale functions go through
 * getInstance(), which measures the root widget or the primary screen on each call but rebuilds
 * the cached instance only when a measurement changed or a reset was requested. The page factor
 * lives outside that instance, so changing it needs no rebuild.
 */
#include "utils/screen_util.h"

#include "utils/logger_util.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kDesignShortSide = 1080.0;
constexpr double kMinRate = 0.5;
constexpr double kMaxRate = 2.0;
constexpr double kMinGlobalScale = 0.3;
constexpr double kMaxGlobalScale = 3.0;

// Process-wide scaling state; touched only on the UI thread.
struct ScaleState {
    std::optional<ScreenUtil> instance;
    double lastRate = 1.0;
    double lastWidth = 0;
    double globalScale = 1.0;
    double testTextScale = 0;
    QPointer<QWidget> root;
};

ScaleState& state() {
    static ScaleState s;
    return s;
}

} // namespace

QString formatScaleNumber(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 1080 becomes "1080.0"; exponent forms, infinities and NaN stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

void ScreenUtil::setRootWidget(QWidget* root) {
    state().root = root;
}

QWidget* ScreenUtil::rootWidget() {
    return state().root.data();
}

void ScreenUtil::setTextScaleFactorForTest(double factor) {
    state().testTextScale = factor;
}

const ScreenUtil& ScreenUtil::getInstance() {
    ScaleState& s = state();
    double w = 0;
    double h = 0;
    if (const QWidget* root = s.root.data()) {
        w = root->width();
        h = root->height();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        w = screen->size().width(); // already logical: physical size / device pixel ratio
        h = screen->size().height();
    }
    const double t = s.testTextScale > 0 ? s.testTextScale : 1.0;

    // lastWidth is 0 after a reset and also while the measured width is 0, so a zero-width window
    // is rebuilt on each call.
    if (!s.instance || s.instance->width != w || s.instance->height != h ||
        s.instance->textScaleFactor != t || s.lastWidth == 0) {
        const double shorter = std::min(w, h);
        // A 1920x1080 window gives 1080 / 1080 = 1.0; 800x432 gives 0.4, raised to 0.5. An empty
        // size counts as 1.0 before clamping.
        const double rate = std::clamp(shorter > 0 ? shorter / kDesignShortSide : 1.0, kMinRate, kMaxRate);
        s.lastRate = rate;
        s.lastWidth = w;
        s.instance = ScreenUtil{w, h, rate, t};
        debugPrint(QStringLiteral("【ScreenUtil】重建实例: width=%1, height=%2, rate=%3, textScaleFactor=%4")
                       .arg(formatScaleNumber(w), formatScaleNumber(h), formatScaleNumber(rate),
                            formatScaleNumber(t)));
    }
    return *s.instance;
}

double scaleSize(double size) {
    return size * ScreenUtil::getInstance().rate * state().globalScale;
}

double scaleFontSize(double size) {
    const ScreenUtil& screen = ScreenUtil::getInstance();
    // Dividing cancels the text scaling: size 20 with both factors 1.0 and text scale 2 gives 10.
    // getInstance() stores only a positive text scale, so the divisor is not 0.
    return size * screen.rate * state().globalScale / screen.textScaleFactor;
}

void setGlobalScale(double scale) {
    state().globalScale = std::clamp(scale, kMinGlobalScale, kMaxGlobalScale);
}

double globalScale() {
    return state().globalScale;
}

void resetInstance() {
    ScaleState& s = state();
    debugPrint(QStringLiteral("【ScreenUtil】强制重置缓存，当前 _lastRate=") + formatScaleNumber(s.lastRate));
    s.instance.reset();
    s.lastWidth = 0;
}
