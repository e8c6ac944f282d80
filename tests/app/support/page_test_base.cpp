#include "page_test_base.h"

#include "home/home_controller.h"
#include "home/home_page.h"
#include "services/study_lists.h"
#include "sign_in/login_page.h"

#include "test_env.h"

#include "generated/intl/l10n.h"
#include "services/local_bank.h"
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
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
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
    // Tests of offline study turn the local bank on for themselves; elsewhere a bank kept from an
    // earlier test would answer in place of the test's server.
    LocalBank::setEnabled(false);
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
        // A save that never ends is the next test's to notice; nothing to report here.
        static_cast<void>(
            QTest::qWaitFor([&root] { return !root || root->studyLists()->savesUnderWay() == 0; }, 10000));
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

HomePage* PageTest::signInAs(const QString& account, const QString& password) {
    // The login page shown (one signed out of may linger until its deferred deletion).
    const auto shownLogin = [this]() -> LoginPage* {
        for (LoginPage* page : app->findChildren<LoginPage*>())
            if (page->isVisible())
                return page;
        return nullptr;
    };
    if (!QTest::qWaitFor([&] { return shownLogin() != nullptr; }, 8000))
        return nullptr;
    LoginPage* login = shownLogin();
    auto* accountField = login->findChild<QLineEdit*>(QStringLiteral("accountField"));
    auto* passwordField = login->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    accountField->clear();
    passwordField->clear();
    QTest::keyClicks(accountField, account);
    QTest::keyClicks(passwordField, password);
    QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    HomePage* home = waitForPage<HomePage>();
    if (home && !QTest::qWaitFor([home] { return home->controller()->isFilled(); }, 8000))
        return nullptr;
    return home;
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
