// bench_home API_URL ACCOUNT PASSWORD [ROUNDS]
// In a 1280 x 720 window on the offscreen platform, against the reference server:
//  - the home page: from pushing it to its first complete frame (the question total and the wrong-book and
//    collection counts filled in, then the window drawn);
//  - the login page: from pushing it to its first complete frame (the registration switch answered by the
//    server, then the window drawn).
// Both pages are built fresh every round, in turns; prints the medians and their ratio.
#include "../page_stage.h"
#include "home/home_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "services/net.h"
#include "services/study_lists.h"
#include "services/vehicle_type_service.h"
#include "sign_in/login_page.h"
#include "utils/app_settings.h"
#include "utils/fonts.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The server's answer to the settings request has been read (Net prints every answer to the console).
bool& settingsAnswered() {
    static bool answered = false;
    return answered;
}

// The console lines are formatted as in the product but not written: a learner's window has no terminal.
void console(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QStringLiteral("------返回数据------")) &&
        message.contains(QLatin1String("register_enabled")))
        settingsAnswered() = true;
}

// Runs the event loop until `done` holds (or 10 s have passed); false on time-out.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

template <typename T> T runSync(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Pushes the page `make` builds, waits for `complete`, draws the window; milliseconds from push to drawn.
double firstCompleteFrame(QWidget* window, Navigator* nav, const std::function<QWidget*()>& make,
                          const std::function<bool(QWidget*)>& complete) {
    QElapsedTimer t;
    t.start();
    QWidget* page = make();
    nav->push(page);
    if (!waitUntil([&] { return complete(page); })) {
        std::fprintf(stderr, "the %s did not complete within 10 s\n", page->metaObject()->className());
        if (auto* home = qobject_cast<HomePage*>(page))
            std::fprintf(stderr, "home: total %d, filled %d\n", home->controller()->questionCount(),
                         int(home->controller()->isFilled()));
        std::exit(1);
    }
    window->repaint();
    const double ms = t.nsecsElapsed() / 1e6;
    nav->pop();
    // The popped page goes with its deferred deletion, outside the timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: bench_home API_URL ACCOUNT PASSWORD [ROUNDS]\n");
        return 2;
    }
    const int rounds = std::max(5, args.value(4, QStringLiteral("30")).toInt());
    qInstallMessageHandler(console);
    installFontSubstitutions();
    QApplication::setFont(interfaceFont(QStringLiteral("CN")));
    AppSettings::setServerBaseUrl(args[1]);
    Net::reset();

    ConfigProvider config;
    UserProvider users;
    Registry::put(&config);
    Registry::put(&users);
    // A signed-in learner with the server's vehicle types, as after the post-login page.
    if (!runSync(users.registerAccount(args[2], args[3], args[3])) &&
        !runSync(users.login(args[2], args[3], false))) {
        std::fprintf(stderr, "cannot sign in: %s\n", qPrintable(users.errorMessage()));
        return 1;
    }
    config.adoptVehicleTypes(runSync(VehicleTypeService::load()));

    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* nav = new Navigator(&window);
    layout->addWidget(nav);
    Navigator::setRoot(nav);
    OverlayHost overlays(&window);
    OverlayHost::setRoot(&overlays);
    ScreenUtil::setRootWidget(nav);
    nav->push(new QWidget); // the page under both
    window.show();
    QCoreApplication::processEvents();

    StudyLists lists;
    const auto makeHome = [&lists] { return new HomePage(&lists); };
    const auto homeComplete = [](QWidget* page) {
        const HomeController* controller = static_cast<HomePage*>(page)->controller();
        return controller->isFilled() && controller->questionCount() > 0;
    };
    const auto makeLogin = [] {
        settingsAnswered() = false;
        return new LoginPage;
    };
    const auto loginComplete = [](QWidget*) { return settingsAnswered(); };

    // One round of each warms the connection, the fonts and the pictures.
    firstCompleteFrame(&window, nav, makeHome, homeComplete);
    firstCompleteFrame(&window, nav, makeLogin, loginComplete);
    std::vector<double> home, login;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            home.push_back(firstCompleteFrame(&window, nav, makeHome, homeComplete));
            login.push_back(firstCompleteFrame(&window, nav, makeLogin, loginComplete));
        } else {
            login.push_back(firstCompleteFrame(&window, nav, makeLogin, loginComplete));
            home.push_back(firstCompleteFrame(&window, nav, makeHome, homeComplete));
        }
    }
    const double h = median(home), l = median(login);
    std::printf("home page, push to first complete frame (total and counts filled): %.2f ms (median of %d)\n",
                h, rounds);
    std::printf("login page, push to first complete frame (settings answered):      %.2f ms (median of %d)\n",
                l, rounds);
    std::printf("ratio home / login: %.2f (goal <= 1.5)\n", h / l);
    Registry::remove(&config);
    Registry::remove(&users);
    return 0;
}
