// Pictures of home with the server gone and coming back (build/screenshots/offline_*.png), in Chinese and
// in Uyghur, at 800 x 600 and 1280 x 720: the local bank's download under way, the 离线 pill, the user menu
// with the bank's disk use and the question before clearing it.
#include "coro_wait.h"
#include "counting_proxy.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "home/clear_bank_dialog.h"
#include "home/home_controller.h"
#include "home/home_page.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "services/local_bank.h"
#include "services/net.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QUrl>

class HomeOfflineVisualTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    std::unique_ptr<CountingProxy> proxy;
    QString suffix;

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 200);
        const QString path = saveScreenshot(window.get(), QStringLiteral("offline_") + name + suffix);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    // The window with the open menu drawn where it pops up (the menu is a window of its own).
    void shotWithMenu(HomePage* home, const QString& name) {
        QTest::qWait(250);
        QMenu* menu = home->userMenu();
        QImage image = window->grab().toImage();
        QPainter p(&image);
        p.drawPixmap(window->mapFromGlobal(home->userMenuPosition()), menu->grab());
        p.end();
        const QString folder = QStringLiteral(DROVANA_BUILD_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(image.save(folder + QStringLiteral("/offline_") + name + suffix + QStringLiteral(".png")));
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        server = std::make_unique<ReferenceServer>(
            QStringList{QStringLiteral("--synthetic"), QStringLiteral("600")});
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("lihua"), QStringLiteral("mima12345")));
        proxy = std::make_unique<CountingProxy>(quint16(QUrl(server->baseUrl()).port()));
        useServer(proxy->baseUrl());
    }

    // Signed in with "remember me": the start restores that session.
    void initPage() override {
        LocalBank::setEnabled(true); // off after every reset, so that other tests keep their own answers
        QVERIFY2(server->restart(), qPrintable(server->error()));
        proxy->releaseReplies();
        UserProvider users;
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("mima12345"), true)));
        LocalBank::current().clear();
    }

private slots:
    void screens_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("zh 800x600") << QStringLiteral("CN") << QSize(800, 600);
        QTest::newRow("zh 1280x720") << QStringLiteral("CN") << QSize(1280, 720);
        QTest::newRow("ug 800x600") << QStringLiteral("UG") << QSize(800, 600);
        QTest::newRow("ug 1280x720") << QStringLiteral("UG") << QSize(1280, 720);
    }
    void screens() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        Prefs::store().setValue("language", language);
        Prefs::store().setValue("dark_mode", false);
        suffix = QStringLiteral("_%1_%2x%3").arg(language.toLower()).arg(size.width()).arg(size.height());

        // The first download is cut after one page; the next waits for its second page in the proxy.
        LocalBank::current().setPageLimitForTest(1);
        openApp(size);
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>() && app->findChild<HomePage*>()->isVisible(),
                                 10000);
        HomePage* home = app->findChild<HomePage*>();
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled(), 8000);
        const BankScope scope = home->controller()->bankScope();
        QTRY_VERIFY_WITH_TIMEOUT(LocalBank::current().status(scope).downloaded > 0 &&
                                     !LocalBank::current().isRefreshing(scope),
                                 10000);
        LocalBank::current().setPageLimitForTest(0);
        proxy->holdReplies(QStringLiteral("/api/index/flutterQuestions"));
        home->controller()->refreshBank();
        QTRY_VERIFY_WITH_TIMEOUT(home->showsDownloadProgress(), 5000);
        shot(QStringLiteral("download_progress"));
        proxy->releaseReplies();
        QTRY_VERIFY_WITH_TIMEOUT(LocalBank::current().isComplete(scope) && !home->showsDownloadProgress(),
                                 15000);

        // The server gone: the pill with when the bank was last updated.
        server->stop();
        runTask(home->controller()->updateWrongAndCollectionQuestion());
        QTRY_VERIFY(home->showsOfflineBadge());
        shot(QStringLiteral("home_badge"));
        QVERIFY2(server->restart(), qPrintable(server->error()));

        // The user menu with the bank's disk use, and the question before clearing it.
        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        shotWithMenu(home, QStringLiteral("cache_setting"));
        home->userMenu()->close();
        home->userMenu()->findChild<QAction*>("menuClearBank")->trigger();
        QTRY_VERIFY(app->findChild<ClearBankDialog*>());
        shot(QStringLiteral("cache_confirm"));
        app->overlays()->closeAllDialogs();
    }
};

QTEST_MAIN(HomeOfflineVisualTest)
#include "home_offline_visual_test.moc"
