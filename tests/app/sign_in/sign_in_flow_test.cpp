// The start-up and sign-in screens driven like a learner would, against an in-process server:
// splash, gate, login form, registration dialog, post-login page, home, logout, unauthorized; the
// keyboard, small windows and the language switch.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "test_env.h"

#include "app.h"
#include "generated/intl/l10n.h"
#include "home/home_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "sign_in/login_page.h"
#include "sign_in/registration_dialog.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Spliced as it is into the login answer. The home page is expected to show the nickname, not the
// username.
const QByteArray kUser = R"({"id":3,"username":"lihua","nickname":"李华"})";
// Two vehicle types, in this order: after signing in, the first one, id 1, must be the current
// type and name the vehicle button.
const QByteArray kCategories =
    R"({"categories":[{"id":1,"type":"xiaoche","name":"小车","ug_name":"پىكاپ","type_text":"C1/C2/C3"},)"
    R"({"id":2,"type":"huoche","name":"货车","ug_name":"يۈك ئاپتوموبىلى","type_text":"A2/B2"}]})";

// What a masked field shows for a text of this length, one bullet per character: masked(8) stands
// for "pa55word".
QString masked(qsizetype length) {
    return QString(length, QChar(0x2022));
}

// The family that draws Latin letters and digits in `font`.
QString latinFamily(const QFont& font) {
    // A QFont holds just the family asked for; the raw font is the one really found for it, so a
    // silent substitution shows up here.
    return QRawFont::fromFont(font, QFontDatabase::Latin).familyName();
}

// The font checks need both families. Where one is missing, the tests skip those checks and still
// run the rest.
bool interfaceFontsInstalled() {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("Noto Sans CJK SC")) &&
           families.contains(QStringLiteral("UKIJ Tuz Tom"));
}
} // namespace

// Each test starts the whole app in a window, works its widgets with mouse and key events, and
// looks at pages, snack bars, dialogs and stored settings. Answers come from a server in the same
// process, which a test can change before or during the run. Whatever depends on an answer is
// awaited with the QTRY macros, while plain QCOMPARE and QVERIFY are kept for effects that must be
// there at once. Pages come and go, so widgets are looked up again after a change of page.
class SignInFlowTest : public PageTest {
    Q_OBJECT
private:
    // Replaced before each test, so the recorded requests belong to the running test.
    std::unique_ptr<HttpFixture> server;
    // The settings handler reads this when a request arrives, so a test can change the answer
    // while the app is running.
    QByteArray settingsAnswer;

    void startApp() { openApp(); }

    // The app root inside a window's layout, as the host puts it: the page's minimum size becomes
    // the window's.
    void startAppInHostWindow(QSize size) {
        // The window owns the app root through the Qt parent, so app is a plain pointer that is
        // valid only as long as window is.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins, the page gets exactly the window's size, and its minimum size reaches
        // the window unchanged.
        layout->setContentsMargins(0, 0, 0, 0);
        app = new AppRoot(window.get());
        layout->addWidget(app);
        window->resize(size);
        window->show();
    }

    // Keys go where the window sends them: to whatever has the focus.
    void typeIntoWindow(const QString& text) { QTest::keyClicks(static_cast<QWidget*>(nullptr), text); }
    // The window has to be active, so tests call activate() first. The cast picks the QWidget
    // overload, which a bare nullptr would leave ambiguous.
    void pressInWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    }
    // A text instead of a null pointer lets a failed comparison say that nothing had the focus.
    static QString focusName() {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("(none)");
    }
    // Asking for activation is not enough, because the window system grants it later; keys sent
    // before that would not find the focused field.
    void activate() {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    // Searches everything below the app root, so it gives null when no such widget exists at the
    // moment. T is the widget type itself, not a pointer to it.
    template <typename T = QWidget> T* find(const char* name) const { return app->findChild<T*>(name); }

    // 退出登录 from the user card's menu on the home page.
    void logOutFromHome() {
        // As in the other helpers, a failed check here returns from the helper, not from the test
        // that called it.
        auto* home = app->findChild<HomePage*>();
        QVERIFY(home);
        // The home page can exist before it is shown, and a click needs the card in place.
        QTRY_VERIFY(home->userCard()->isVisible());
        QTest::mouseClick(home->userCard(), Qt::LeftButton);
        QTRY_VERIFY(home->userMenu()->isVisible());
        // The action is triggered directly, so the test does not depend on where the menu drew it.
        home->userMenu()->findChild<QAction*>("menuLogout")->trigger();
    }

    // Leaves a login page that holds a remembered password. The remember box is not touched, so
    // this relies on a login being remembered without it. The final wait is for the form to be
    // filled: a test that edits the field too early would compete with the filling.
    void signInAndLogOut() {
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QTest::mouseClick(find<QPushButton>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
        logOutFromHome();
        waitForLoginPage();
        QTRY_COMPARE(find<QLineEdit>("passwordField")->text(), QStringLiteral("pa55word"));
    }

    void openRegistrationDialog() {
        // The button appears once the settings have allowed registration, so it may not be there
        // yet when the login page is.
        QTRY_VERIFY_WITH_TIMEOUT(find<QPushButton>("registerButton")->isVisible(), 5000);
        QTest::mouseClick(find<QPushButton>("registerButton"), Qt::LeftButton);
        // Pressing the button asks the server again before the dialog opens, so the dialog takes a
        // moment too.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<RegistrationDialog*>() &&
                                     app->findChild<RegistrationDialog*>()->isVisible(),
                                 5000);
    }

    // Null while another page has taken its place. A logout brings up a login page again, so ask
    // anew instead of keeping the pointer.
    LoginPage* loginPage() const { return app->findChild<LoginPage*>(); }

    // A page that exists may still be hidden; later clicks and keys need it visible. The five
    // seconds cover the start-up requests as well.
    void waitForLoginPage() { QTRY_VERIFY_WITH_TIMEOUT(loginPage() && loginPage()->isVisible(), 5000); }

    QString snack() const { return app->overlays()->currentSnackBarText(); }

    // The fields may already hold a remembered login, so they are emptied first. The text arrives
    // as key events, as from a learner, and not through setText.
    void typeLogin(const QString& account, const QString& password) {
        auto* acc = app->findChild<QLineEdit*>("accountField");
        auto* pwd = app->findChild<QLineEdit*>("passwordField");
        acc->clear();
        pwd->clear();
        QTest::keyClicks(acc, account);
        QTest::keyClicks(pwd, password);
    }

    void initSuite() override {
        // The path is set before init() so that the log is set up under the test's temporary
        // folder.
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
    }

    // A server of its own per test, answering the sign-in and the settings.
    void initPage() override {
        server = std::make_unique<HttpFixture>();
        useServer(server->baseUrl());
        // Set back for each test, because the registration tests change it.
        settingsAnswer = R"({"register_enabled":1})";
        // Captures this, not the answer, so that a later change of settingsAnswer counts for the
        // next request.
        server->on("/api/pcsettingapi/getSettings",
                   [this](const RecordedRequest&) { return HttpFixture::envelope(1, settingsAnswer); });
        // Any account is accepted as long as the password is right. Otherwise the envelope's code
        // is 0 with an English message, for which the app shows its own text.
        server->on("/api/user/pcLogin", [](const RecordedRequest& r) {
            if (r.form.value("password") != "pa55word")
                return HttpFixture::envelope(0, "null", R"("Password is incorrect")");
            return HttpFixture::envelope(1, "{\"token\":\"tok-L\",\"userInfo\":" + kUser + "}");
        });
        // A default that tests replace by setting the same path again; the newer handler then
        // answers.
        server->on("/api/index/flutterConfig",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, kCategories); });
    }

    void cleanupPage() override { server.reset(); }

private slots:
    // With no stored language the app must choose "CN" and store it by the time the login page is
    // up.
    void firstStartShowsLoginAndStoresLanguage() {
        startApp();
        // Checked with no waiting in between: the splash page is there as soon as the app is
        // started.
        QCOMPARE(app->navigator()->currentPage()->objectName(), QStringLiteral("splashPage"));
        waitForLoginPage();
        QCOMPARE(Prefs::store().value("language").toString(), QStringLiteral("CN"));
        // A depth of 1 means that the login page replaced the splash page and was not put on top
        // of it.
        QCOMPARE(app->navigator()->depth(), 1);
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
    }

    // Three spaces count as an empty account, even with a password given. The message is compared
    // without waiting, because no answer from the server is needed for it.
    void emptyAccountAsksForBoth() {
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("   "), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("请输入账号和密码"));
        // At most one and not exactly one, as that request may not have arrived yet.
        QVERIFY(server->requests().size() <= 1); // only the settings request
    }

    // Return in the password field submits like the button, and a refused login leaves the learner
    // on the login page.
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
        // The spaces around the account are there to be trimmed; the recorded request is checked
        // for that further down.
        typeLogin(QStringLiteral("  lihua "), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
        // Login and post-login page must both be gone from the stack, leaving home alone.
        QTRY_COMPARE(app->navigator()->depth(), 1);
        QCOMPARE(app->configProvider()->categories().size(), 2);
        // With no earlier choice, the first of the two types in the answer is taken.
        QCOMPARE(app->configProvider()->currentLicenseType()->id, std::optional<int>(1));
        QCOMPARE(app->findChild<HomePage*>()->userDisplayName(), QStringLiteral("李华"));
        QCOMPARE(app->findChild<HomePage*>()->vehicleButtonText(), QStringLiteral("小车"));
        // the account was sent trimmed
        bool sawLogin = false;
        for (const auto& r : server->requests())
            if (r.path == "/api/user/pcLogin") {
                QCOMPARE(r.form.value("account"), QStringLiteral("lihua"));
                sawLogin = true;
            }
        // Without this flag the loop would also pass if no login request had been recorded at all.
        QVERIFY(sawLogin);

        logOutFromHome();
        waitForLoginPage();
        QTRY_COMPARE(app->navigator()->depth(), 1);
        // Logging out forgets the user but not the remembered login, which the form shows again
        // below.
        QVERIFY(!app->userProvider()->userInfo());
        // The remembered login fills the form again.
        QTRY_COMPARE(app->findChild<QLineEdit*>("accountField")->text(), QStringLiteral("lihua"));
        QTRY_COMPARE(app->findChild<QLineEdit*>("passwordField")->text(), QStringLiteral("pa55word"));
    }

    void rememberedLoginSignsInAtStart() {
        {
            // A provider apart from the app signs in with remember set to true. It is gone before
            // the app starts, so only what it stored can have an effect.
            UserProvider users;
            QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        // With the token removed from both store and session, the stored account and password are
        // the one way left to sign in.
        Prefs::store().remove("api_token");
        Net::session().clear();
        startApp();
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
        QVERIFY(!loginPage());
    }

    void sessionCheckAnswering401ShowsLoginEvenIfRememberedLoginSucceeds() {
        {
            UserProvider users;
            QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        // Unlike in the test before, api_token is left in the store and only the session in memory
        // is cleared.
        Net::session().clear();
        server->on("/api/user/userSession", [](const RecordedRequest&) {
            return HttpFixture::envelope(401, "null", R"("Please login first")");
        });
        startApp();
        waitForLoginPage();
        // Two things happen at the start: the session check answers 401, and the remembered login
        // succeeds. The 401 decides which page is shown.
        QTRY_VERIFY(app->userProvider()->userInfo()); // the remembered login signed in again...
        // Gives a late change to the home page time to happen, so that the checks below would
        // notice it.
        QTest::qWait(300);
        QVERIFY(loginPage() &&
                loginPage()->isVisible()); // ...but the login page stays until the learner logs in
        QVERIFY(!app->findChild<HomePage*>());
        QCOMPARE(app->navigator()->depth(), 1);
    }

    // An answer without vehicle types must not stop the sign-in: home opens, the list stays empty
    // and the default type is current.
    void configAnswerWithoutCategoriesUsesDefaultType() {
        server->on("/api/index/flutterConfig",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, "{}"); });
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
        QVERIFY(app->configProvider()->categories().isEmpty());
        QCOMPARE(app->configProvider()->currentLicenseType(), std::optional(VehicleType::defaultType()));
    }

    // A 1 as text or number and true open registration; 0, false and a missing key close it. An
    // answer that is not a map at all leaves it open.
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
        // Looks through a copy of the recorded requests, whose list can grow while the app is
        // running.
        auto askedSettings = [this] {
            const auto reqs = server->requests();
            return std::any_of(reqs.begin(), reqs.end(),
                               [](const RecordedRequest& r) { return r.path.endsWith("getSettings"); });
        };
        // Makes sure the settings have been asked for before the button is judged; in the closed
        // rows a hidden button alone would prove little.
        QTRY_VERIFY(askedSettings());
        QTRY_COMPARE(app->findChild<QPushButton*>("registerButton")->isVisible(), visible);
    }

    // Registration is open at the start and closed by the time of the press. The button is already
    // visible, so the refusal shows that the press asks again.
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
        // Answers with the account it was sent as the username, so the last check can tell which
        // account was registered.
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

        // Trimmed, the account has two characters, one below the minimum of 3. The password is
        // long enough, so the account alone causes the message.
        QTest::keyClicks(acc, QStringLiteral(" ab "));
        QTest::keyClicks(pwd, QStringLiteral("123456"));
        QTest::keyClicks(confirm, QStringLiteral("123456"));
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("账号需为 3–32 位，密码需为 6–64 位"));

        acc->setText(QStringLiteral("newbie"));
        pwd->setText(QStringLiteral("      ")); // six spaces pass the length check
        // Five spaces against six. If passwords were trimmed, both would be empty and equal; the
        // mismatch shows that they are compared as typed.
        confirm->setText(QStringLiteral("     "));
        QTest::mouseClick(submit, Qt::LeftButton);
        QCOMPARE(snack(), QStringLiteral("两次输入的密码不一致"));

        acc->setText(QStringLiteral("taken"));
        pwd->setText(QStringLiteral("123456"));
        confirm->setText(QStringLiteral("123456"));
        // Return in the last field submits like the button.
        QTest::keyClick(confirm, Qt::Key_Return);
        QTRY_COMPARE(snack(), QStringLiteral("账号已存在，请更换账号或直接登录"));
        // The dialog stays open after the refusal, so the learner can change the account and keep
        // the password, as the next step does.
        QCOMPARE(app->overlays()->dialogs().size(), 1);

        acc->setText(QStringLiteral("newbie"));
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        QCOMPARE(app->userProvider()->userInfo()->username, std::optional<QString>(QStringLiteral("newbie")));
    }

    void cancelAndEscapeCloseRegistrationDialog() {
        startApp();
        waitForLoginPage();
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        // The dialog counts as open before its content is sure to be visible, and a click needs
        // the visible button.
        QTRY_VERIFY(app->findChild<QPushButton*>("registerCancel") &&
                    app->findChild<QPushButton*>("registerCancel")->isVisible());
        QTest::mouseClick(app->findChild<QPushButton*>("registerCancel"), Qt::LeftButton);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        // An empty dialog list does not yet mean that the widget is deleted. Waiting for that
        // keeps the second round from finding the first dialog.
        QTRY_VERIFY(!app->findChild<RegistrationDialog*>());

        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        // Sent to the dialog itself, so the test needs no active window.
        QTest::keyClick(app->overlays()->dialogs().first(), Qt::Key_Escape);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        QVERIFY(loginPage()->isVisible());
    }

    void unauthorizedAnswerReplacesEverything() {
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
        auto* home = app->findChild<HomePage*>();
        // A dialog is open on the home page when the server says the session is gone.
        runDetached([](QWidget* ctx) -> QCoro::Task<void> {
            // The task ends when the dialog closes, so it runs detached and the test can go on.
            // The page comes in as a parameter and not as a capture: parameters are kept in the
            // coroutine's frame, while captures would go with the lambda object.
            std::function<QWidget*()> builder = [] { return new QLabel(QStringLiteral("dialog")); };
            co_await showCustomDialog(ctx, builder);
        }(home));
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        // Set after home has loaded its types, so the sign-in itself is not affected.
        server->on("/api/index/flutterConfig", [](const RecordedRequest&) {
            return HttpFixture::envelope(401, "null", R"("Please login first")");
        });
        try {
            // The caller still gets the exception for the 401. It is swallowed here because the
            // test is about what else the 401 does: close the dialog, drop home and show the login
            // page.
            runTask(Net::post(QStringLiteral("/api/index/flutterConfig")));
        } catch (const HttpException&) {
        }
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
        QTRY_COMPARE(app->navigator()->depth(), 1);
        // The cast gives null for another type of page, so this checks which page is on top and
        // not just that one is.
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
        // True once the post-login page has asked for the vehicle types, the request that is
        // answered with 401.
        auto askedConfig = [this] {
            const auto reqs = server->requests();
            return std::any_of(reqs.begin(), reqs.end(),
                               [](const RecordedRequest& r) { return r.path == "/api/index/flutterConfig"; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(askedConfig(), 5000);
        // The request being recorded does not mean that its answer was handled. The pause lets the
        // post-login page resume, which is when it could wrongly open home.
        QTest::qWait(300);
        QVERIFY(loginPage() && loginPage()->isVisible());
        QCOMPARE(app->navigator()->depth(), 1);
        // Both sides have to be of the same pointer type for QCOMPARE.
        QCOMPARE(app->navigator()->currentPage(), static_cast<QWidget*>(loginPage()));
        QVERIFY(!app->findChild<HomePage*>());
        QVERIFY(Net::session().token().isEmpty());
    }

    // The window closes while the post-login page still waits for the server: nothing may touch the
    // pages afterwards.
    void windowClosedWhileLoadingVehicleTypes() {
        // The delay keeps the post-login page waiting long enough for the window to be closed in
        // between.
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
        // Deletes the app root and its pages along with the window while the request is still
        // running.
        window.reset();
        // The pointer would otherwise refer to the deleted app root.
        app = nullptr;
        // 700 ms is well past the 400 ms delay. There is nothing left to compare: the test passes
        // if handling the late answer does not crash.
        QTest::qWait(700); // the answer arrives after the pages are gone
    }

    // displayText() is what the field draws, text() what it holds; the mask affects the first.
    void passwordFieldsMaskWithBullets() {
        startApp();
        waitForLoginPage();
        typeLogin(QStringLiteral("lihua"), QStringLiteral("pa55word"));
        QCOMPARE(find<QLineEdit>("passwordField")->displayText(), masked(8));
        openRegistrationDialog();
        for (const char* name : {"registerPasswordField", "registerConfirmField"}) {
            auto* field = find<QLineEdit>(name);
            QTest::keyClicks(field, QStringLiteral("123456"));
            QCOMPARE(field->displayText(), masked(6));
        }
    }

    // A remembered password can be used but not read: the eye has no effect on it, and any edit
    // drops it whole. What the learner types afterwards is an ordinary password again.
    void rememberedPasswordCannotBeRevealed() {
        startApp();
        waitForLoginPage();
        signInAndLogOut();
        auto* password = find<QLineEdit>("passwordField");
        auto* eye = loginPage()->findChild<QAbstractButton*>("visibilityToggle");
        QVERIFY(eye);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(password->displayText(), masked(8));
        // Taking one character away must not leave the rest of it to be revealed.
        QTest::keyClick(password, Qt::Key_Backspace);
        // One Backspace on eight characters leaves none, not seven.
        QCOMPARE(password->text(), QString());
        QVERIFY(eye->isEnabled());
        // Nor can it be brought back by undoing, once the field is shown.
        QTest::mouseClick(eye, Qt::LeftButton);
        // The field's undo history must not hold the remembered password, or Ctrl+Z would bring it
        // back in plain view.
        QTest::keyClick(password, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(password->text(), QString());
        // The eye was pressed just before, so the new text shows as typed.
        QTest::keyClicks(password, QStringLiteral("neu-pass"));
        QCOMPARE(password->displayText(), QStringLiteral("neu-pass"));

        // Typing over the remembered password starts a new one, which can be revealed.
        QTest::mouseClick(find<QPushButton>("loginButton"), Qt::LeftButton);
        // The server refuses "neu-pass", so the learner stays on the login page and the helper can
        // sign in properly next.
        QTRY_COMPARE(snack(), QStringLiteral("密码错误"));
        // Goes through home and back, after which the earlier password and eye pointers may be
        // stale; both are looked up again.
        signInAndLogOut();
        QTest::keyClick(password = find<QLineEdit>("passwordField"), Qt::Key_X);
        // The key replaced the remembered text: "x", not "pa55wordx".
        QCOMPARE(password->text(), QStringLiteral("x"));
        QTest::mouseClick(loginPage()->findChild<QAbstractButton*>("visibilityToggle"), Qt::LeftButton);
        QCOMPARE(password->displayText(), QStringLiteral("x"));
    }

    // Runs without a click on any field: the caret starts in the account, Return moves on to the
    // password, and Return there signs in.
    void loginPageTakesTheKeyboard() {
        startApp();
        waitForLoginPage();
        activate();
        QTRY_COMPARE(focusName(), QStringLiteral("accountField"));
        typeIntoWindow(QStringLiteral("lihua"));
        pressInWindow(Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("passwordField"));
        typeIntoWindow(QStringLiteral("pa55word"));
        pressInWindow(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);

        // With the account remembered, the caret waits in the password field.
        logOutFromHome();
        waitForLoginPage();
        QTRY_COMPARE(find<QLineEdit>("accountField")->text(), QStringLiteral("lihua"));
        QTRY_COMPARE(focusName(), QStringLiteral("passwordField"));
    }

    void tabReachesEveryControlInOrder() {
        startApp();
        waitForLoginPage();
        activate();
        // Tab passes over hidden widgets, so the order is complete only once the register button
        // is there.
        QTRY_VERIFY(find<QPushButton>("registerButton")->isVisible());
        QTRY_COMPARE(focusName(), QStringLiteral("accountField"));
        QStringList order;
        // Eight presses for eight controls: the last one comes back to the account field and
        // closes the circle.
        for (int i = 0; i < 8; ++i) {
            pressInWindow(Qt::Key_Tab);
            order << focusName();
        }
        QCOMPARE(order, (QStringList{"passwordField", "visibilityToggle", "rememberBox", "loginButton",
                                     "registerButton", "languageChinese", "languageUyghur", "accountField"}));
        // One step back from the first control must wrap around to the last.
        pressInWindow(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("languageUyghur"));
    }

    void enterActivatesTheFocusedButton() {
        startApp();
        waitForLoginPage();
        activate();
        QTRY_VERIFY(find<QPushButton>("registerButton")->isVisible());
        auto* password = find<QLineEdit>("passwordField");
        // Sent straight to the field, leaving the focus alone. The account stays empty until the
        // last part of the test.
        QTest::keyClicks(password, QStringLiteral("pa55word"));

        // The eye shows and hides the password; a frame shows where the focus is.
        auto* eye = loginPage()->findChild<QAbstractButton*>("visibilityToggle");
        QVERIFY(eye);
        // A picture taken before the focus arrives; any difference in the one after it is the
        // focus frame.
        const QImage unfocused = eye->grab().toImage();
        // The reason says the focus came by keyboard, since a frame may be left out for focus
        // gained by a click.
        eye->setFocus(Qt::TabFocusReason);
        QVERIFY(eye->grab().toImage() != unfocused);
        pressInWindow(Qt::Key_Return);
        QCOMPARE(password->displayText(), QStringLiteral("pa55word"));
        // Enter on the keypad is a different key code from Return, and both have to work.
        pressInWindow(Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(password->displayText(), masked(8));

        // The register link opens the dialog; in it, Enter presses the focused button.
        find<QPushButton>("registerButton")->setFocus(Qt::TabFocusReason);
        pressInWindow(Qt::Key_Return);
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        // Waits for the dialog's content, as focus can't go to a widget that isn't visible yet.
        QTRY_VERIFY(find<QPushButton>("registerSubmit") && find<QPushButton>("registerSubmit")->isVisible());
        find<QLineEdit>("registerAccountField")->setFocus(Qt::TabFocusReason);
        for (const char* expected :
             {"registerPasswordField", "registerConfirmField", "registerCancel", "registerSubmit"}) {
            pressInWindow(Qt::Key_Tab);
            QCOMPARE(focusName(), QString::fromLatin1(expected));
        }
        // The focus is on the submit button and the fields are empty, so the length message proves
        // that the press arrived.
        pressInWindow(Qt::Key_Return);
        QCOMPARE(snack(), QStringLiteral("账号需为 3–32 位，密码需为 6–64 位"));
        // One step back from submit is cancel, and Return on it closes the dialog.
        pressInWindow(Qt::Key_Tab, Qt::ShiftModifier);
        pressInWindow(Qt::Key_Return);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());

        // The login button signs in.
        find<QLineEdit>("accountField")->setText(QStringLiteral("lihua"));
        // The password typed at the start is still in its field, so with the account filled in the
        // login can succeed.
        find<QPushButton>("loginButton")->setFocus(Qt::TabFocusReason);
        pressInWindow(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<HomePage*>(), 5000);
    }

    void registrationLengthLimits_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sent");
        // The spaces are trimmed before counting, which leaves two characters.
        QTest::newRow("account of 2") << " ab "
                                      << "123456" << false;
        QTest::newRow("password of 5") << "abc"
                                       << "12345" << false;
        QTest::newRow("shortest") << "abc"
                                  << "123456" << true;
        // Exactly the upper limits, 32 and 64, which must still be sent.
        QTest::newRow("longest") << QString(32, QLatin1Char('a')) << QString(64, QLatin1Char('p')) << true;
        // Counted in characters as the server counts them, not in UTF-16 units.
        QTest::newRow("two characters, three units") << QStringLiteral("a\U0001F697") << "123456" << false;
        // The middle character takes two UTF-16 units, so this is three characters in four units.
        // In the row before, two characters make three units and must be refused, although size()
        // would say 3.
        QTest::newRow("three characters") << QStringLiteral("李\U0001F697华") << "123456" << true;
    }

    void registrationLengthLimits() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, sent);
        // Always refuses, so a sent form can be told by this message and the app stays where it
        // is.
        server->on("/api/user/pcRegister", [](const RecordedRequest&) {
            return HttpFixture::envelope(0, "null", R"("Username already exist")");
        });
        startApp();
        waitForLoginPage();
        openRegistrationDialog();
        auto* limits = find<QLabel>("registerLimits");
        QVERIFY(limits);
        QCOMPARE(limits->text(), QStringLiteral("账号3–32位，密码6–64位"));
        auto* acc = find<QLineEdit>("registerAccountField");
        auto* pwd = find<QLineEdit>("registerPasswordField");
        auto* confirm = find<QLineEdit>("registerConfirmField");
        // Longer input is cut at the limit while typing.
        QTest::keyClicks(acc, QString(40, QLatin1Char('a')));
        QTest::keyClicks(pwd, QString(70, QLatin1Char('p')));
        QTest::keyClicks(confirm, QString(70, QLatin1Char('p')));
        QCOMPARE(acc->text().size(), 32);
        QCOMPARE(pwd->text().size(), 64);
        QCOMPARE(confirm->text().size(), 64);

        // Replaces the overlong texts with the row's values.
        acc->setText(account);
        pwd->setText(password);
        confirm->setText(password);
        QTest::mouseClick(find<QPushButton>("registerSubmit"), Qt::LeftButton);
        if (sent) {
            QTRY_COMPARE(snack(), QStringLiteral("账号已存在，请更换账号或直接登录"));
        } else {
            // The app refuses this by itself, so the message is there at once.
            QCOMPARE(snack(), QStringLiteral("账号需为 3–32 位，密码需为 6–64 位"));
            // Leaves time for a request sent by mistake to arrive before they are counted.
            QTest::qWait(100);
        }
        const auto requests = server->requests();
        // Counts only registrations, because settings requests are recorded in the same list.
        QCOMPARE(std::count_if(requests.begin(), requests.end(),
                               [](const RecordedRequest& r) { return r.path == "/api/user/pcRegister"; }),
                 sent ? 1 : 0);
    }

    // From 1280 x 720 upwards the card has its designed measures; the two smaller sizes must scale
    // it down.
    void smallWindowsKeepTheCardWhole_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("designedSize");
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << true;
        QTest::newRow("1280 x 720") << QSize(1280, 720) << true;
        QTest::newRow("800 x 600") << QSize(800, 600) << false;
        QTest::newRow("640 x 480") << QSize(640, 480) << false;
    }

    void smallWindowsKeepTheCardWhole() {
        QFETCH(QSize, size);
        QFETCH(bool, designedSize);
        // Starts large and shrinks afterwards. In this layout a minimum size of the page would
        // hold the window open, which the size check after the resize would show.
        startAppInHostWindow(QSize(1280, 720));
        waitForLoginPage();
        QTRY_VERIFY(find<QPushButton>("registerButton")->isVisible());
        // The window can be made this small: the page does not hold it open.
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
        QTest::qWait(50); // layouts settle

        LoginPage* page = loginPage();
        auto* button = find<QPushButton>("loginButton");
        auto* title = find<QLabel>("loginTitle");
        if (designedSize) {
            // At full scale the exact measures are checked; below it only that factor, button and
            // title are all smaller.
            QCOMPARE(page->scaleFactor(), 1.0);
            QCOMPARE(button->height(), 52);
            QCOMPARE(title->font().pixelSize(), 28);
            QCOMPARE(find<QWidget>("loginCard")->width(), 480);
        } else {
            QVERIFY(page->scaleFactor() < 1.0);
            QVERIFY(button->height() < 52);
            QVERIFY(title->font().pixelSize() < 28);
        }
        // The whole card is on the page, and its rows follow each other without overlapping.
        const auto rectOnPage = [page](const QWidget* w) {
            // The widgets have different parents, so their rectangles are brought into the page's
            // coordinates before they are compared.
            return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
        };
        const QRect card = rectOnPage(find<QWidget>("loginCard"));
        QVERIFY2(page->rect().contains(card), qPrintable(QStringLiteral("card %1,%2 %3x%4")
                                                             .arg(card.x())
                                                             .arg(card.y())
                                                             .arg(card.width())
                                                             .arg(card.height())));
        QVERIFY(!card.intersects(rectOnPage(find<QWidget>("languageSwitch"))));
        // Starts at the card's top edge and moves down with each row. QRect::bottom() is top +
        // height - 1: a row at 100 with height 52 ends at 151, and the next must start at 151 or
        // below.
        int previousBottom = card.top();
        for (const char* name : {"loginTitle", "accountField", "passwordField", "rememberBox", "loginButton",
                                 "registerButton"}) {
            const QRect row = rectOnPage(find<QWidget>(name));
            QVERIFY2(row.top() >= previousBottom, name);
            QVERIFY2(card.contains(row), name);
            previousBottom = row.bottom();
        }
    }

    void languageSwitchAppliesAtOnce() {
        startApp();
        waitForLoginPage();
        auto* chinese = find<QPushButton>("languageChinese");
        auto* uyghur = find<QPushButton>("languageUyghur");
        // The tests start without a stored language, so Chinese is chosen.
        QVERIFY(chinese->isChecked());
        QVERIFY(!uyghur->isChecked());
        // Asked once, so that all font checks in this test are either made or skipped together.
        const bool fonts = interfaceFontsInstalled();
        if (fonts)
            QCOMPARE(latinFamily(find<QLineEdit>("accountField")->font()),
                     QStringLiteral("Noto Sans CJK SC"));

        QTest::mouseClick(uyghur, Qt::LeftButton);
        QVERIFY(uyghur->isChecked());
        QVERIFY(!chinese->isChecked());
        // The provider, the store and the loaded texts must agree right after the click, without
        // waiting.
        QCOMPARE(app->configProvider()->currentLan(), QStringLiteral("UG"));
        QCOMPARE(Prefs::store().value("language").toString(), QStringLiteral("UG"));
        QCOMPARE(S::currentLocaleName(), QStringLiteral("zh_UG"));
        if (fonts)
            QCOMPARE(latinFamily(find<QLineEdit>("accountField")->font()), QStringLiteral("UKIJ Tuz Tom"));
        // Texts the message tables have follow the language.
        openRegistrationDialog();
        // Compared with the message table itself, so a reworded translation does not break the
        // test.
        QCOMPARE(find<QPushButton>("registerCancel")->text(), S::load(AppLocale::zhUG()).dialog_opt_cancel());
        // The dialog has to be gone before the restart and the keyboard steps that follow.
        QTest::keyClick(app->overlays()->dialogs().first(), Qt::Key_Escape);
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());

        // A new start comes up in the chosen language.
        window.reset();
        // Clears what is in memory but not the stored settings, so the language can come from the
        // store alone. startApp() then sets app to the new root.
        Net::session().clear();
        startApp();
        waitForLoginPage();
        QVERIFY(find<QPushButton>("languageUyghur")->isChecked());
        QCOMPARE(S::currentLocaleName(), QStringLiteral("zh_UG"));

        // The switch works from the keyboard too.
        activate();
        // The window is new, so it had to be activated again before a key can reach this button.
        find<QPushButton>("languageChinese")->setFocus(Qt::TabFocusReason);
        pressInWindow(Qt::Key_Return);
        QCOMPARE(app->configProvider()->currentLan(), QStringLiteral("CN"));
        QCOMPARE(S::currentLocaleName(), QStringLiteral("zh_CN"));
        // Here the application's own font is checked, not that of one field.
        if (fonts)
            QCOMPARE(latinFamily(QApplication::font()), QStringLiteral("Noto Sans CJK SC"));
    }

    // The switch retranslates and mirrors the page it is on at once (no resize, no new page): the card's
    // texts, the caret's field, the corner the switch sits in; and back.
    void languageSwitchRetranslatesAndMirrorsThePage() {
        startApp();
        waitForLoginPage();
        // Kept for the last check: the texts differ in length between the languages, but the
        // window must not change its size.
        const QSize size = window->size();
        // These pointers are used across both switches, so the page has to change the widgets it
        // has; building new ones would leave the pointers dangling.
        auto* title = loginPage()->findChild<QLabel*>("loginTitle");
        auto* login = find<QPushButton>("loginButton");
        auto* languages = loginPage()->findChild<QWidget*>("languageSwitch");
        QCOMPARE(title->text(), QStringLiteral("驾考题库系统"));
        // Right half of the page in Chinese, left half in Uyghur. The middle is the mark, so the
        // exact margins don't matter.
        QVERIFY(languages->x() > loginPage()->width() / 2);

        QTest::mouseClick(find<QPushButton>("languageUyghur"), Qt::LeftButton);
        QTRY_COMPARE(title->text(), QStringLiteral("شوپۇرلۇق ئىمتاھانى سۇئال ئامبىرى"));
        QCOMPARE(login->text(), QStringLiteral("كىرىش"));
        // Screen readers use this name, so it has to change along with the visible text.
        QCOMPARE(login->accessibleName(), QStringLiteral("كىرىش"));
        QCOMPARE(find<QLineEdit>("accountField")->placeholderText(),
                 QStringLiteral("ھېسابات ياكى يانفون نومۇرىنى كىرگۈزۈڭ"));
        QCOMPARE(find<QCheckBox>("rememberBox")->text(),
                 QStringLiteral("ھېسابات ۋە پارولنى ئەستە ساقلاپ، كېيىنكى قېتىم ئاپتوماتىك كىرىش"));
        QCOMPARE(loginPage()->layoutDirection(), Qt::RightToLeft);
        // The move follows from a new layout pass, so it is awaited. The right edge is compared,
        // which puts the whole switch in the left half.
        QTRY_VERIFY(languages->geometry().right() < loginPage()->width() / 2);
        // The eye of the password field sits at its trailing (left) end.
        auto* password = find<QLineEdit>("passwordField");
        // The eye is placed relative to the field, so its x is compared with the field's own
        // width.
        QVERIFY(find<QWidget>("visibilityToggle")->x() < password->width() / 2);

        QTest::mouseClick(find<QPushButton>("languageChinese"), Qt::LeftButton);
        QTRY_COMPARE(title->text(), QStringLiteral("驾考题库系统"));
        QCOMPARE(login->text(), QStringLiteral("登录"));
        QCOMPARE(loginPage()->layoutDirection(), Qt::LeftToRight);
        QTRY_VERIFY(languages->x() > loginPage()->width() / 2);
        // Back in Chinese, the eye returns to the right end.
        QVERIFY(find<QWidget>("visibilityToggle")->x() > password->width() / 2);
        QCOMPARE(window->size(), size);
    }

    void themeToggleAppliesAtOnceAndIsStored() {
        startApp();
        waitForLoginPage();
        // The app starts in the light theme.
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 theme::lightPalette().color(QPalette::Window));
        // Toggled through the provider, not a button. The palette, the stored value and isDark()
        // are then read without waiting, so all three must change within the call.
        app->configProvider()->toggleTheme();
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 theme::darkPalette().color(QPalette::Window));
        QVERIFY(Prefs::store().value("dark_mode").toBool());
        QVERIFY(theme::isDark());
        // The second call must undo the first, and it stores false again.
        app->configProvider()->toggleTheme();
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 theme::lightPalette().color(QPalette::Window));
        QVERIFY(!Prefs::store().value("dark_mode").toBool());
        QVERIFY(!theme::isDark());
    }
};

// Widgets, fonts and palettes need a full QApplication, unlike the tests that only use services.
QTEST_MAIN(SignInFlowTest)
#include "sign_in_flow_test.moc"
