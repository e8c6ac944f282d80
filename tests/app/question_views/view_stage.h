#pragma once
// A 1280 x 720 window scaled the way the practice and exam screens scale themselves (page factor 2 ÷
// the window factor), with an overlay host for dialogs, and helpers to read what a learner sees.
#include "page_test_base.h"

#include "utils/fonts.h"
#include "utils/screen_util.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QHash>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace view_stage {

inline void useAppFonts() {
    installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("UkijTuzTom")));
}

struct Stage {
    QWidget window;
    QVBoxLayout* column;
    OverlayHost* host;

    explicit Stage(QSize size = QSize(1280, 720)) {
        window.resize(size);
        ScreenUtil::setRootWidget(&window);
        resetInstance();
        setGlobalScale(2.0 / ScreenUtil::getInstance().rate);
        column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        host = new OverlayHost(&window);
    }

    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Keys go where the keyboard focus is, as they do for a learner at the keyboard.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }
    // A click at the point of the window where `w` is drawn (whatever is on top there gets it).
    void clickOn(QWidget* w, QPoint at = {}) { mouseClickOn(w, at); }
    void clickAt(QPoint windowPoint) {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint);
    }
};

// Waits until no dialog is scaling in or out: before that its content is only a picture.
inline void settleDialogs() {
    QTest::qWait(DialogLayer::kTransitionMs + 60);
    const auto moving = [] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::any_of(widgets.cbegin(), widgets.cend(), [](QWidget* w) {
            auto* layer = qobject_cast<DialogLayer*>(w);
            return layer && layer->isVisible() && !layer->isClosing() && layer->progress() < 1.0;
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!moving(), 5000);
}

// A colour as it appears on white (translucent text colours blend with the card).
inline QColor onWhite(const QColor& c) {
    const double a = c.alphaF();
    const auto mix = [a](int v) { return int(std::lround(v * a + 255 * (1 - a))); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

// How many pixels of `w` (as drawn on screen) have exactly `color`, give or take `tolerance` per channel.
inline int pixelsOf(QWidget* w, const QColor& color, int tolerance = 2) {
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) <= tolerance &&
                std::abs(p.green() - color.green()) <= tolerance &&
                std::abs(p.blue() - color.blue()) <= tolerance)
                ++count;
        }
    return count;
}

} // namespace view_stage
