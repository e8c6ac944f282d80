// Pictures of the start-up and sign-in screens (build/screenshots/), taken from the real widgets.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "home/home_page.h"
#include "services/net.h"
#include "sign_in/login_page.h"
#include "sign_in/registration_dialog.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Photographs the start-up, login, registration and home screens, with a local HTTP fixture giving
// fixed replies in place of a server. Each test opens the app anew, waits for the login page,
// fills in fields or opens the registration dialog with simulated input, and saves numbered
// pictures on the way. The tests check that the expected widgets appear and that each picture was
// saved; how the screens look is left to whoever views the pictures. The fixture is set up once
// for the suite, and its replies do not depend on what was typed.
class ShellScreensVisualTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;

    // Sets one size on both the window and the app, so the app fills the window in the next
    // picture instead of keeping its former size.
    void resizeTo(QSize size) {
        window->resize(size);
        app->resize(size);
    }

    void waitForLoginPage() {
        // Start-up shows the splash first, so the login page may not exist yet; the pointer is
        // tested before isVisible is called on it.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(),
                                 5000);
        // Waited for separately because openRegistration clicks this button, and the page being
        // visible does not prove the button is.
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
    }

    void openRegistration() {
        // The button must already be visible, which waitForLoginPage makes sure of.
        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_VERIFY(app->findChild<RegistrationDialog*>() &&
                    app->findChild<RegistrationDialog*>()->isVisible());
    }

    void closeRegistration() {
        // Needs at least one open dialog, because first() on an empty list is not allowed. The key
        // goes to the dialog layer itself, so it does not matter which field has the focus.
        QTest::keyClick(app->overlays()->dialogs().first(), Qt::Key_Escape);
        // The list empties only after the dialog has closed, so waiting here keeps it out of the
        // next picture and away from the next click.
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
    }

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150); // let transitions settle
        const QString path = saveScreenshot(window.get(), name);
        // A missing file counts as size 0, so the limit of 1000 bytes catches a failed save as
        // well as a nearly empty image.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        // Logger start-up is asynchronous; runTask sees it through before the rest of the suite is
        // set up.
        runTask(LoggerUtil::instance().init());
        installFontSubstitutions(); // the app root sets the application font for the language
        server = std::make_unique<HttpFixture>();
        // Registration is reported as enabled, which the tests rely on when they wait for the
        // register button.
        server->on("/api/pcsettingapi/getSettings", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"register_enabled":1})");
        });
        // The handler ignores the request, so any account and password sign in and the user that
        // comes back is the same each time.
        server->on("/api/user/pcLogin", [](const RecordedRequest&) {
            return HttpFixture::envelope(
                1, R"({"token":"t","userInfo":{"username":"lihua","nickname":"李华"}})");
        });
        // A single vehicle category with Chinese and Uyghur names is all that the home screen gets
        // to work with.
        server->on("/api/index/flutterConfig", [](const RecordedRequest&) {
            return HttpFixture::envelope(
                1,
                R"({"categories":[{"id":1,"type":"xiaoche","name":"小车","ug_name":"پىكاپ","type_text":"C1/C2/C3"}]})");
        });
        // Comes after the handlers are registered, so the app's first requests already find their
        // replies.
        useServer(server->baseUrl());
    }

private slots:
    void chineseScreens() {
        openApp();
        // Taken straight after opening, before any wait for the login page, because the splash
        // gives way to it by itself.
        shot(QStringLiteral("01_splash"));
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(),
                                 5000);
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
        shot(QStringLiteral("02_login_zh"));

        // Both fields are still empty, so this press leaves the app on the login page, and the
        // picture shows how it answers.
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        shot(QStringLiteral("03_snackbar"));

        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_VERIFY(app->findChild<RegistrationDialog*>() &&
                    app->findChild<RegistrationDialog*>()->isVisible());
        // Only the account is typed, so the picture shows a filled field next to empty ones.
        QTest::keyClicks(app->findChild<QLineEdit*>("registerAccountField"), QStringLiteral("xuesheng"));
        shot(QStringLiteral("04_register_dialog"));
        QTest::keyClick(app->overlays()->dialogs().first(), Qt::Key_Escape);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());

        // The login form is filled in only after the dialog has gone, so the home picture follows
        // from a plain sign-in.
        QTest::keyClicks(app->findChild<QLineEdit*>("accountField"), QStringLiteral("lihua"));
        QTest::keyClicks(app->findChild<QLineEdit*>("passwordField"), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        // Home appears only after the login reply has been handled, hence the wait of up to 5
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
        shot(QStringLiteral("05_home"));
    }

    void uyghurLogin() {
        // Stored before the app opens, so the first login page is already in Uyghur; uyghurSwitch
        // covers the change while the app is running.
        Prefs::store().setValue("language", "UG");
        openApp();
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(),
                                 5000);
        shot(QStringLiteral("06_login_ug"));
    }

    // The sign-in screens in a small window, with a filled-in form and the keyboard focus on the eye.
    void smallWindow() {
        openApp();
        waitForLoginPage();
        // The typed text stays in the form through both resizes, so pictures 07, 08 and 10 show
        // the same filled form at three sizes.
        QTest::keyClicks(app->findChild<QLineEdit*>("accountField"), QStringLiteral("lihua2024"));
        QTest::keyClicks(app->findChild<QLineEdit*>("passwordField"), QStringLiteral("pa55word"));
        // The Tab reason makes this count as keyboard focus, which widgets may draw differently
        // from focus gained by a click.
        app->findChild<QWidget*>("visibilityToggle")->setFocus(Qt::TabFocusReason);
        shot(QStringLiteral("07_login_filled_1280x720"));
        resizeTo(QSize(800, 600));
        shot(QStringLiteral("08_login_800x600"));
        // Opened after the resize, so the dialog is laid out for 800 x 600 from the start.
        openRegistration();
        QTest::keyClicks(app->findChild<QLineEdit*>("registerAccountField"), QStringLiteral("xuesheng"));
        QTest::keyClicks(app->findChild<QLineEdit*>("registerPasswordField"), QStringLiteral("123456"));
        shot(QStringLiteral("09_register_dialog_800x600"));
        closeRegistration();
        // The dialog is closed by now, so the smallest size is tried on the login page alone.
        resizeTo(QSize(640, 480));
        shot(QStringLiteral("10_login_640x480"));
    }

    // The language switch on the login page, pressed.
    void uyghurSwitch() {
        openApp();
        waitForLoginPage();
        // Changes the language with the page already built, so the picture shows whether existing
        // widgets take on the new texts and direction.
        QTest::mouseClick(app->findChild<QPushButton*>("languageUyghur"), Qt::LeftButton);
        QTest::keyClicks(app->findChild<QLineEdit*>("accountField"), QStringLiteral("lihua2024"));
        shot(QStringLiteral("11_login_ug_switch"));
        // The dialog is created after the switch, so it is built in Uyghur and not translated
        // while open.
        openRegistration();
        QTest::keyClicks(app->findChild<QLineEdit*>("registerAccountField"), QStringLiteral("xuesheng"));
        shot(QStringLiteral("12_register_dialog_ug"));
        closeRegistration();
        // The app keeps the switched language, so this is the Uyghur counterpart of picture 08.
        resizeTo(QSize(800, 600));
        shot(QStringLiteral("13_login_ug_800x600"));
    }
};

QTEST_MAIN(ShellScreensVisualTest)
#include "shell_screens_visual_test.moc"
