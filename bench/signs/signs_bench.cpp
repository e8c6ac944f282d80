// bench_signs API_URL TOKEN [ROUNDS]
// Opens the traffic-sign browser in a 1280 x 720 window on the offscreen platform and visits every
// category until each sign's picture is drawn: with an empty picture cache (memory and disk: a fresh
// installation) against a warm one (memory only emptied: as after a restart). Every request goes through
// a counting proxy in front of the server, so the picture requests of each kind of visit are counted on the
// wire. Prints medians, the ratio and the counts against the goals (warm: no picture requests, at most
// half the cold time).
#include "../page_stage.h"
#include "counting_proxy.h"

#include "services/image_loader.h"
#include "services/net.h"
#include "traffic_signs/sign_picture.h"
#include "traffic_signs/traffic_sign_page.h"
#include "utils/app_settings.h"
#include "utils/fonts.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Spins the event loop until `done` holds (checked whenever `source` emits `signal`, and every 1 ms).
template <typename Source, typename Signal>
bool waitFor(Source* source, Signal signal, const std::function<bool()>& done) {
    if (done())
        return true;
    QEventLoop loop;
    QObject::connect(source, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

struct Visit {
    double openMs = 0; // until the first category's pictures are drawn
    double allMs = 0;  // until every category's pictures have been drawn
    int drawn = 0;     // pictures on screen, over all categories
    int requests = 0;  // picture requests on the wire
};

// One visit: open the browser, show every category and draw its pictures, leave.
Visit visit(QWidget& window, Navigator& nav, CountingProxy& proxy) {
    proxy.clear();
    QElapsedTimer t;
    t.start();
    auto* page = new TrafficSignPage;
    nav.push(page);
    waitFor(page, &TrafficSignPage::stateChanged, [page] { return page->isReady() && !page->isLoading(); });
    Visit v;
    for (const TrafficSignType& type : page->categories()) {
        page->selectCategory(type.id);
        waitFor(page, &TrafficSignPage::picturesSettled, [page] { return page->arePicturesSettled(); });
        window.repaint();
        for (SignPicture* picture : page->gridPictures())
            v.drawn += picture->state() == SignPicture::State::loaded;
        if (v.openMs == 0)
            v.openMs = t.nsecsElapsed() / 1e6;
    }
    v.allMs = t.nsecsElapsed() / 1e6;
    v.requests = proxy.count(QStringLiteral("/uploads/"));
    page->leave();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return v;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_signs API_URL TOKEN [ROUNDS]\n");
        return 2;
    }
    const int rounds = std::max(3, args.value(3, QStringLiteral("15")).toInt());
    qInstallMessageHandler(quiet);
    installFontSubstitutions();

    CountingProxy proxy(quint16(QUrl(args[1]).port()));
    AppSettings::setServerBaseUrl(proxy.baseUrl());
    Net::reset();
    Net::session().setToken(args[2]);

    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* nav = new Navigator(&window);
    layout->addWidget(nav);
    Navigator::setRoot(nav);
    OverlayHost overlays(&window);
    OverlayHost::setRoot(&overlays);
    ScreenUtil::setRootWidget(&window);
    window.show();
    nav->push(new QWidget);

    // One of each first: connections, fonts and code paths warmed up.
    ImageLoader::shared().clearDiskCache();
    visit(window, *nav, proxy);
    std::vector<double> coldOpen, warmOpen, cold, warm;
    int coldRequests = 0, warmRequests = 0, coldDrawn = 0, warmDrawn = 0;
    for (int r = 0; r < rounds; ++r) {
        ImageLoader::shared().clearDiskCache();
        const Visit c = visit(window, *nav, proxy);
        ImageLoader::shared().clearMemoryCache();
        const Visit w = visit(window, *nav, proxy);
        coldOpen.push_back(c.openMs);
        warmOpen.push_back(w.openMs);
        cold.push_back(c.allMs);
        warm.push_back(w.allMs);
        coldRequests = std::max(coldRequests, c.requests);
        warmRequests = std::max(warmRequests, w.requests);
        coldDrawn = c.drawn;
        warmDrawn = w.drawn;
    }
    const double openRatio = median(warmOpen) / median(coldOpen);
    const double ratio = median(warm) / median(cold);
    std::printf("traffic-sign browser on the demo bank, 1280 x 720 (%d rounds, medians)\n", rounds);
    std::printf("                      open, first category drawn   every category drawn   pictures drawn   "
                "picture requests\n");
    std::printf("  cold cache          %10.2f ms                 %10.2f ms          %4d             %4d\n",
                median(coldOpen), median(cold), coldDrawn, coldRequests);
    std::printf("  warm cache          %10.2f ms                 %10.2f ms          %4d             %4d\n",
                median(warmOpen), median(warm), warmDrawn, warmRequests);
    std::printf("  warm / cold         %10.2f                    %10.2f\n", openRatio, ratio);
    std::printf("goals: no picture request when warm: %s; warm <= 0.50 x cold: %s\n",
                warmRequests == 0 ? "met" : "NOT met", ratio <= 0.5 ? "met" : "NOT met");
    return 0;
}
