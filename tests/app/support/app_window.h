#pragma once
// Opens a fresh app root in a 1280 x 720 window, the way the host does, for GUI tests.
#include "app.h"

#include <QWidget>
#include <memory>

inline AppRoot* openAppWindow(std::unique_ptr<QWidget>& window) {
    window = std::make_unique<QWidget>();
    window->resize(1280, 720);
    auto* app = new AppRoot(window.get());
    app->resize(1280, 720);
    window->show();
    return app;
}
