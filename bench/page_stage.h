#pragma once
// What the page benchmarks share: the median of a run's figures, and a window set up as the app root
// sets it up (a page stack with overlays) for a page to be pushed onto.
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs deferred deletions and pending events, a few turns over.
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The window the page lives in, as the app root gives it: a page stack with overlays.
struct Stage {
    QWidget window;
    Navigator* navigator;
    Stage() {
        window.resize(1280, 720);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        new OverlayHost(&window);
        Navigator::setRoot(navigator);
        navigator->push(new QWidget); // the page under it (home)
        window.show();
        ScreenUtil::setRootWidget(navigator);
        settle();
    }
};
