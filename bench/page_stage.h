#pragma once
// What the page benchmarks share: the median of a run's figures, and a window set up as the app root
// sets it up (a page stack with overlays) for a page to be pushed onto.
#include "services/study_lists.h"
#include "utils/app_settings.h"
#include "utils/fonts.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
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

// The window the page lives in, as the app root gives it: a page stack with overlays, and the learner's
// lists.
struct Stage {
    StudyLists lists;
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

// The application as a page benchmark wants it, once the QApplication exists: the interface font, only
// critical console lines (the pages' own lines would drown the figures), and a server address nothing
// answers at (the pages' own requests fail at once, so what is timed is their own work).
inline void preparePageBench() {
    installFontSubstitutions();
    QApplication::setFont(interfaceFont(QStringLiteral("CN")));
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type >= QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    AppSettings::setServerBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
}
