#include "page_test_base.h"

#include "services/study_lists.h"

#include "test_env.h"

#include "generated/intl/l10n.h"
#include "services/net.h"
#include "services/study_history.h"
#include "services/upgrade_service.h"
#include "theme.h"
#include "update/upgrade_banner.h"
#include "utils/app_settings.h"
#include "utils/prefs.h"
#include "utils/screen_util.h"
#include "utils/study_clock.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSettings>

void PageTest::resetAppState(const QString& serverUrl, const QString& token) {
    Prefs::store().clear();
    connectTo(serverUrl, token);
    // The scale: no root widget (the screen until an app root comes), no text scaling, page factor 1,
    // and the window measure taken afresh.
    ScreenUtil::setRootWidget(nullptr);
    ScreenUtil::setTextScaleFactorForTest(0);
    setGlobalScale(1.0);
    resetInstance();
    S::load(AppLocale::zhCN());
    theme::setDark(false);
    study_clock::setForTest({});
    StudyHistory::closeCurrent();
    UpgradeBannerHost::setAutoStartInTests(false);
    UpgradeService::setVersionReader(nullptr);
}

void PageTest::connectTo(const QString& serverUrl, const QString& token) {
    AppSettings::setServerBaseUrl(serverUrl);
    Net::reset(); // after the address: the new client is made for it
    if (!token.isEmpty())
        Net::session().setToken(token);
}

void PageTest::useServer(const QString& url) {
    _serverUrl = url;
    connectTo(url, Net::session().token());
}

void PageTest::useToken(const QString& token) {
    _token = token;
    if (token.isEmpty())
        Net::session().clear();
    else
        Net::session().setToken(token);
}

void PageTest::drainDeferredDeletes() {
    // Deleting a page can queue the deletion of its dialogs and helpers: a few rounds.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

AppRoot* PageTest::openApp(QSize size) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    app = new AppRoot(window.get());
    app->resize(size);
    window->show();
    return app;
}

void PageTest::closeApp() {
    // Saves a page left running in the background end first: the next test's saves of the same list
    // would otherwise wait behind them.
    // (The app lives in the window: a test that let the window go has no app any more.)
    if (window && app) {
        const QPointer<AppRoot> root(app);
        QTest::qWaitFor([&root] { return !root || root->studyLists()->savesUnderWay() == 0; }, 10000);
    }
    window.reset();
    app = nullptr;
}

AppRoot* PageTest::restartApp(QSize size) {
    closeApp();
    drainDeferredDeletes();
    Net::session().clear();
    return openApp(size);
}

void PageTest::clickOn(QWidget* w, QPoint at) {
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(w);
            break;
        }
    mouseClickOn(w, at);
}

void mouseClickOn(QWidget* w, QPoint at) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      w->mapTo(top, at.isNull() ? w->rect().center() : at));
}

void PageTest::press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (w) {
        QTest::keyClick(w, key, modifiers);
        return;
    }
    QVERIFY(window);
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

Navigator* PageTest::navigator() const {
    return app ? app->navigator() : Navigator::root();
}

QWidget* PageTest::currentPage() const {
    Navigator* n = navigator();
    return n ? n->currentPage() : nullptr;
}

void PageTest::initTestCase() {
    TestEnv::isolate();
    QApplication::setQuitOnLastWindowClosed(false);
    resetAppState();
    initSuite();
    _suiteServerUrl = _serverUrl;
    _suiteToken = _token;
}

void PageTest::init() {
    _serverUrl = _suiteServerUrl;
    _token = _suiteToken;
    resetAppState(_serverUrl, _token);
    initPage();
}

void PageTest::cleanup() {
    closeApp();
    drainDeferredDeletes();
    cleanupPage();
}

void PageTest::cleanupTestCase() {
    cleanupSuite();
    closeApp();
    drainDeferredDeletes();
}
