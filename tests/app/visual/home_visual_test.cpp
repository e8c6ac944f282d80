// Pictures of the home screen against the reference server (build/screenshots/home_*.png) at 1280 x 720,
// 1920 x 1080 and 2560 x 1440: each tab selected, the page in Uyghur and in the dark theme, the user menu
// open, and the vehicle chooser with the server's list, with the local category file's list, and when
// neither can be had.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "home/home_page.h"
#include "home/vehicle_chooser_dialog.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class HomeVisualTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    QPointer<HomePage> home;
    QString suffix;

    void openHome(QSize size) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        // The stored session signs in at start: splash, then home.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>() && app->findChild<HomePage*>()->isVisible(),
                                 10000);
        home = app->findChild<HomePage*>();
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->questionCount() > 0, 5000);
    }

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 200); // transitions and counts settle
        const QString path = saveScreenshot(window.get(), QStringLiteral("home_") + name + suffix);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    // The window with the open menu drawn where it pops up (the menu is a window of its own).
    void shotWithMenu(const QString& name) {
        QTest::qWait(250);
        QMenu* menu = home->userMenu();
        QImage image = window->grab().toImage();
        QPainter p(&image);
        // The offscreen screen is smaller than the window: draw the menu where a real screen shows it.
        p.drawPixmap(window->mapFromGlobal(home->userMenuPosition()), menu->grab());
        p.end();
        const QString folder = QStringLiteral(DROVANA_BUILD_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/home_") + name + suffix + QStringLiteral(".png");
        QVERIFY(image.save(path));
    }

    VehicleChooserDialog* chooser() const { return app->findChild<VehicleChooserDialog*>(); }

    void closeChooser() {
        clickOn(chooser()->closeButton());
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("lihua"), QStringLiteral("mima12345")));
        useServer(server->baseUrl());
    }

    // Signed in with "remember me": every start of the application restores that session.
    void initPage() override {
        UserProvider users;
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("mima12345"), true)));
    }

private slots:
    void screens_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("2560x1440") << QSize(2560, 1440);
    }
    void screens() {
        QFETCH(QSize, size);
        Prefs::store().setValue("language", "CN");
        Prefs::store().setValue("dark_mode", false);
        openHome(size);
        shot(QStringLiteral("01_subject1"));
        clickOn(home->tabButton(HomePage::Tab::subject4));
        QTRY_COMPARE(home->roundButtonCount(), QString::number(home->controller()->questionCount()));
        shot(QStringLiteral("02_subject4"));
        clickOn(home->tabButton(HomePage::Tab::fullScore));
        QTRY_VERIFY(home->isTabSelected(HomePage::Tab::fullScore));
        shot(QStringLiteral("03_full_score"));
        clickOn(home->tabButton(HomePage::Tab::licenseRestore));
        shot(QStringLiteral("04_license_restore"));
        clickOn(home->tabButton(HomePage::Tab::subject1));

        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        shotWithMenu(QStringLiteral("05_user_menu"));
        home->userMenu()->close();

        // The vehicle chooser: the server's list.
        clickOn(home->vehicleButton());
        QTRY_VERIFY(chooser());
        QTRY_COMPARE(chooser()->state(), VehicleChooserDialog::State::list);
        QTest::qWait(VehicleChooserDialog::kServerDelayMs + 200);
        shot(QStringLiteral("06_chooser_server"));
        closeChooser();

        // The local category file while the server cannot be reached.
        QTemporaryDir root;
        QDir().mkpath(root.filePath("category"));
        QFile file(root.filePath("category/category.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([{"id":1,"type":"xiaoche","name":"小车","ug_name":"پىكاپ"},
                       {"id":2,"type":"huoche","name":"货车","ug_name":"يۈك ماشىنىسى"},
                       {"id":3,"type":"jiashizheng","name":"客车"},
                       {"id":4,"type":"motuoche","name":"摩托车","desc":"D/E/F"}])");
        file.close();
        app->configProvider()->setConfigRootForTest(root.path());
        app->configProvider()->updateLicenseTypeList({});
        useServer(QStringLiteral("http://127.0.0.1:9/"));
        clickOn(home->vehicleButton());
        QTRY_VERIFY(chooser());
        QTRY_COMPARE_WITH_TIMEOUT(chooser()->state(), VehicleChooserDialog::State::list, 5000);
        shot(QStringLiteral("07_chooser_local"));
        closeChooser();

        // Neither: the message and the retry.
        QFile::remove(root.filePath("category/category.json"));
        clickOn(home->vehicleButton());
        QTRY_VERIFY(chooser());
        QTRY_COMPARE_WITH_TIMEOUT(chooser()->state(), VehicleChooserDialog::State::failed, 5000);
        shot(QStringLiteral("08_chooser_failed"));
        closeChooser();
        app->configProvider()->setConfigRootForTest(QString());
        useServer(server->baseUrl());

        // Uyghur, then the dark theme.
        app->configProvider()->updateLan(QStringLiteral("UG"));
        QTRY_COMPARE(home->tabText(HomePage::Tab::subject1), QStringLiteral("1 - تۈر"));
        shot(QStringLiteral("09_uyghur"));
        app->configProvider()->updateLan(QStringLiteral("CN"));
        app->configProvider()->toggleTheme();
        shot(QStringLiteral("10_dark"));
        app->configProvider()->toggleTheme();
    }
};

QTEST_MAIN(HomeVisualTest)
#include "home_visual_test.moc"
