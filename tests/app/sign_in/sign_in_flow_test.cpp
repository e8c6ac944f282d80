// The start-up and sign-in screens driven like a learner would, against an in-process server:
// splash, gate, login form, registration dialog, post-login page, home, logout, unauthorized.
#include "app_window.h"
#include "coro_wait.h"
#include "http_fixture.h"
#include "test_env.h"

#include "app.h"
#include "home/home_placeholder_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "services/net.h"
#include "sign_in/login_page.h"
#include "sign_in/registration_dialog.h"
#include "utils/app_settings.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const QByteArray kUser = R"({"id":3,"username":"lihua","nickname":"李华"})";
const QByteArray kCategories =
    R"({"categories":[{"id":1,"type":"xiaoche","name":"小车","ug_name":"پىكاپ","type_text":"C1/C2/C3"},)"
    R"({"id":2,"type":"huoche","name":"货车","ug_name":"يۈك ئاپتوموبىلى","type_text":"A2/B2"}]})";
} // namespace

class SignInFlowTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;
    std::unique_ptr<QWidget> window;
    AppRoot* app = nullptr;
    QByteArray settingsAnswer;

    void startApp() { app = openAppWindow(window); }

    LoginPage* loginPage() const { return app->findChild<LoginPage*>(); }

    void waitForLoginPage() { QTRY_VERIFY_WITH_TIMEOUT(loginPage() && loginPage()->isVisible(), 5000); }

    QString snack() const { return app->overlays()->currentSnackBarText(); }

    void typeLogin(const QString& account, const QString& password) {
        auto* acc = app->findChild<QLineEdit*>("accountField");
        auto* pwd = app->findChild<QLineEdit*>("passwordField");
        acc->clear();
        pwd->clear();
        QTest::keyClicks(acc, account);
        QTest::keyClicks(pwd, password);
    }

private slots:
    void initTestCase() {
        TestEnv::isolate();
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
    }

    void init() {
        Prefs::store().clear();
        Net::session().clear();
        server = std::make_unique<HttpFixture>();
        AppSettings::setServerBaseUrl(server->baseUrl());
        Net::reset();
        settingsAnswer = R"({"register_enabled":1})";
        server->on("/api/pcsettingapi/getSettings",
                   [this](const RecordedRequest&) { return HttpFixture::envelope(1, settingsAnswer); });
        server->on("/api/user/pcLogin", [](const RecordedRequest& r) {
            if (r.form.value("password") != "pa55word")
                return HttpFixture::envelope(0, "null", R"("Password is incorrect")");
            return HttpFixture::envelope(1, "{\"token\":\"tok-L\",\"userInfo\":" + kUser + "}");
        });
        server->on("/api/index/flutterConfig",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, kCategories); });
    }

    void cleanup() {
        window.reset();
        app = nullptr;
        server.reset();
    }

    void firstStartShowsLoginAndStoresLanguage() {
        startApp();
        QCOMPARE(app->navigator()->currentPage()->objectName(), QStringLiteral("splashPage"));
        waitForLoginPage();
        QCOMPARE(Prefs::store().value("language").toString(), QStringLiteral("CN"));
        QCOMPARE(app->navigator()->depth(), 1);
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
    }

    void emptyAccountAsksForBoth() {
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("   "), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("请输入账号和密码"));
        QVERIFY(server->requests().size() <= 1); // only the settings request
    }

    void wrongPasswordShowsMappedMessage() {
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("nope!!"));
        QTest::keyClick(app->findChild<QLineEdit*>("passwordField"), Qt::Key_Return);
        QTRY_COMPARE(snack(), QStringLiteral("密码错误"));
        QVERIFY(loginPage()->isVisible());
    }

    void loginOpensHomeAndLogoutReturns() {
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("  lihua "), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePlaceholderPage*>(), 5000);
        QTRY_COMPARE(app->navigator()->depth(), 1);
        QCOMPARE(app->configProvider()->categories().size(), 2);
        QCOMPARE(app->configProvider()->currentLicenseType()->id, std::optional<int>(1));
        QCOMPARE(app->findChild<QLabel*>("homeUser")->text(), QStringLiteral("当前用户：李华（lihua）"));
        QVERIFY(app->findChild<QLabel*>("homeVehicle")->text().contains(QStringLiteral("小车")));
        // the account was sent trimmed
        bool sawLogin = false;
        for (const auto& r : server->requests())
            if (r.path == "/api/user/pcLogin") {
                QCOMPARE(r.form.value("account"), QStringLiteral("lihua"));
                sawLogin = true;
            }
        QVERIFY(sawLogin);

        QTest::mouseClick(app->findChild<QPushButton*>("logoutButton"), Qt::LeftButton);
        waitForLoginPage();
        QTRY_COMPARE(app->navigator()->depth(), 1);
        QVERIFY(!app->userProvider()->userInfo());
        // The remembered login fills the form again.
        QTRY_COMPARE(app->findChild<QLineEdit*>("accountField")->text(), QStringLiteral("lihua"));
        QTRY_COMPARE(app->findChild<QLineEdit*>("passwordField")->text(), QStringLiteral("pa55word"));
    }

    void rememberedLoginSignsInAtStart() {
        {
            UserProvider users;
            QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        Prefs::store().remove("api_token");
        Net::session().clear();
        startApp();
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePlaceholderPage*>(), 5000);
        QVERIFY(!loginPage());
    }

    void sessionCheckAnswering401ShowsLoginEvenIfRememberedLoginSucceeds() {
        {
            UserProvider users;
            QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        Net::session().clear();
        server->on("/api/user/userSession", [](const RecordedRequest&) {
            return HttpFixture::envelope(401, "null", R"("Please login first")");
        });
        startApp();
        waitForLoginPage();
        QTRY_VERIFY(app->userProvider()->userInfo()); // the remembered login signed in again...
        QTest::qWait(300);
        QVERIFY(loginPage() &&
                loginPage()->isVisible()); // ...but the login page stays until the learner logs in
        QVERIFY(!app->findChild<HomePlaceholderPage*>());
        QCOMPARE(app->navigator()->depth(), 1);
    }

    void configAnswerWithoutCategoriesUsesDefaultType() {
        server->on("/api/index/flutterConfig",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, "{}"); });
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePlaceholderPage*>(), 5000);
        QVERIFY(app->configProvider()->categories().isEmpty());
        QCOMPARE(app->configProvider()->currentLicenseType(), std::optional(ConfigItemModel::defaultType()));
    }

    void registrationSwitch_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("visible");
        QTest::newRow("text 1") << QByteArray(R"({"register_enabled":"1"})") << true;
        QTest::newRow("number 1") << QByteArray(R"({"register_enabled":1})") << true;
        QTest::newRow("true") << QByteArray(R"({"register_enabled":true})") << true;
        QTest::newRow("0") << QByteArray(R"({"register_enabled":0})") << false;
        QTest::newRow("false") << QByteArray(R"({"register_enabled":false})") << false;
        QTest::newRow("absent") << QByteArray(R"({})") << false;
        QTest::newRow("not a map") << QByteArray(R"("x")") << true;
    }

    void registrationSwitch() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, visible);
        settingsAnswer = answer;
        startApp();
        waitForLoginPage();
        auto askedSettings = [this] {
            const auto reqs = server->requests();
            return std::any_of(reqs.begin(), reqs.end(),
                               [](const RecordedRequest& r) { return r.path.endsWith("getSettings"); });
        };
        QTRY_VERIFY(askedSettings());
        QTRY_COMPARE(app->findChild<QPushButton*>("registerButton")->isVisible(), visible);
    }

    void registrationClosedWhenPressed() {
        startApp();
        waitForLoginPage();
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
        settingsAnswer = R"({"register_enabled":0})";
        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_COMPARE(snack(), QStringLiteral("当前未开放注册"));
        QVERIFY(app->overlays()->dialogs().isEmpty());
    }

    void registrationDialogChecksThenSignsIn() {
        server->on("/api/user/pcRegister", [](const RecordedRequest& r) {
            if (r.form.value("account") == "taken")
                return HttpFixture::envelope(0, "null", R"("Username already exist")");
            return HttpFixture::envelope(1, "{\"token\":\"tok-R\",\"userInfo\":{\"username\":\"" +
                                                r.form.value("account").toUtf8() + "\"}}");
        });
        startApp();
        waitForLoginPage();
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        auto* dialog = app->findChild<RegistrationDialog*>();
        QVERIFY(dialog);
        auto* acc = dialog->findChild<QLineEdit*>("registerAccountField");
        auto* pwd = dialog->findChild<QLineEdit*>("registerPasswordField");
        auto* confirm = dialog->findChild<QLineEdit*>("registerConfirmField");
        auto* submit = dialog->findChild<QPushButton*>("registerSubmit");

        QTest::keyClicks(acc, QStringLiteral(" ab "));
        QTest::keyClicks(pwd, QStringLiteral("123456"));
        QTest::keyClicks(confirm, QStringLiteral("123456"));
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("账号至少 3 位，密码至少 6 位"));

        acc->setText(QStringLiteral("newbie"));
        pwd->setText(QStringLiteral("      ")); // six spaces pass the length check
        confirm->setText(QStringLiteral("     "));
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("两次输入的密码不一致"));

        acc->setText(QStringLiteral("taken"));
        pwd->setText(QStringLiteral("123456"));
        confirm->setText(QStringLiteral("123456"));
        QTest::keyClick(confirm, Qt::Key_Return);
        QTRY_COMPARE(snack(), QStringLiteral("账号已存在，请更换账号或直接登录"));
        QCOMPARE(app->overlays()->dialogs().size(), 1);

        acc->setText(QStringLiteral("newbie"));
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePlaceholderPage*>(), 5000);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        QCOMPARE(app->userProvider()->userInfo()->username, std::optional<QString>(QStringLiteral("newbie")));
    }

    void cancelAndEscapeCloseRegistrationDialog() {
        startApp();
        waitForLoginPage();
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        QTRY_VERIFY(app->findChild<QPushButton*>("registerCancel") &&
                    app->findChild<QPushButton*>("registerCancel")->isVisible());
        QTest::mouseClick(app->findChild<QPushButton*>("registerCancel"), Qt::LeftButton);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        QTRY_VERIFY(!app->findChild<RegistrationDialog*>());

        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        QTest::keyClick(app->overlays()->dialogs().first(), Qt::Key_Escape);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        QVERIFY(loginPage()->isVisible());
    }

    void unauthorizedAnswerReplacesEverything() {
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePlaceholderPage*>(), 5000);
        auto* home = app->findChild<HomePlaceholderPage*>();
        // A dialog is open on the home page when the server says the session is gone.
        runDetached([](QWidget* ctx) -> QCoro::Task<void> {
            std::function<QWidget*()> builder = [] { return new QLabel(QStringLiteral("dialog")); };
            co_await showCustomDialog(ctx, builder);
        }(home));
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        server->on("/api/index/flutterConfig", [](const RecordedRequest&) {
            return HttpFixture::envelope(401, "null", R"("Please login first")");
        });
        try {
            runTask(Net::post(QStringLiteral("/api/index/flutterConfig")));
        } catch (const HttpException&) {
        }
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        QTRY_COMPARE(app->navigator()->depth(), 1);
        QVERIFY(qobject_cast<LoginPage*>(app->navigator()->currentPage()));
        QTRY_VERIFY(!app->userProvider()->userInfo());
    }

    // The server signs the learner out while the post-login page loads the vehicle types: the login
    // page that took its place stays; the post-login page must not open home over it.
    void unauthorizedDuringVehicleTypesKeepsLoginPage() {
        server->on("/api/index/flutterConfig", [](const RecordedRequest&) {
            return HttpFixture::envelope(401, "null", R"("Please log in first")");
        });
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        auto askedConfig = [this] {
            const auto reqs = server->requests();
            return std::any_of(reqs.begin(), reqs.end(),
                               [](const RecordedRequest& r) { return r.path == "/api/index/flutterConfig"; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedConfig(), 5000);
        QTest::qWait(300);
        QVERIFY(loginPage() && loginPage()->isVisible());
        QCOMPARE(app->navigator()->depth(), 1);
        QCOMPARE(app->navigator()->currentPage(), static_cast<QWidget*>(loginPage()));
        QVERIFY(!app->findChild<HomePlaceholderPage*>());
        QVERIFY(Net::session().token().isEmpty());
    }

    // The window closes while the post-login page still waits for the server: nothing may touch the
    // pages afterwards.
    void windowClosedWhileLoadingVehicleTypes() {
        server->on("/api/index/flutterConfig", [](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(1, kCategories);
            r.delayMs = 400;
            return r;
        });
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<QWidget*>("postLoginPage"), 5000);
        window.reset();
        app = nullptr;
        QTest::qWait(700); // the answer arrives after the pages are gone
    }
};

QTEST_MAIN(SignInFlowTest)
#include "sign_in_flow_test.moc"
