// End to end against the reference server: register, log out, log in again, restart signed in; the
// remember box decides whether the next start signs in by itself.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "test_env.h"

#include "app.h"
#include "home/home_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "sign_in/login_page.h"
#include "sign_in/registration_dialog.h"
#include "utils/logger_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Drives the app's window through widgets found by type or object name, and checks the outcome
// both in the app's providers and on the server. One server is started for the suite and serves
// every test, so each test works with account names of its own. The window tests go from openApp()
// through the login page to the home page, then call restartApp() to see what the stored
// preferences bring back. The last test needs no window and asks a UserProvider directly.
class SignInE2ETest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;

    // The server's answer code to userSession with `token`.
    int sessionCode(const QString& token) {
        // A client of its own with the token passed in, so a token can still be tried after the
        // app has logged out and dropped it.
        QNetworkAccessManager client;
        // The path is appended without a slash, so baseUrl() has to end in one.
        QNetworkRequest request(QUrl(server->baseUrl() + QStringLiteral("api/user/userSession")));
        request.setRawHeader("token", token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        // Declared after the client and so destroyed before it. The manager is the reply's parent,
        // and in the other order both would delete the reply.
        std::unique_ptr<QNetworkReply> reply(client.post(request, QByteArray()));
        // Attaching the spy after post() loses nothing: the reply finishes from the event loop,
        // which next runs inside wait().
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(5000))
            return -1;
        // The code comes from the JSON body, not the HTTP status. A body that is no JSON object or
        // has no numeric code gives -1, the same as a timeout.
        return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("code")).toInt(-1);
    }

    // Returns void because the QTRY macro leaves the function with a bare return when it fails.
    template <typename T> void waitFor() {
        // The lookup is repeated on each poll, since the page may not exist yet when the wait
        // begins, and may exist before it is shown.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<T*>() && app->findChild<T*>()->isVisible(), 8000);
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        // The path is set before init() so that the logger starts out under the test's temporary
        // root.
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
    }

private slots:
    void registerLogoutLoginRestart() {
        openApp();
        waitFor<LoginPage>();
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<RegistrationDialog*>(), 5000);
        auto* dialog = app->findChild<RegistrationDialog*>();
        QTest::keyClicks(dialog->findChild<QLineEdit*>("registerAccountField"), QStringLiteral("xuesheng01"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("registerPasswordField"), QStringLiteral("kaoshi123"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("registerConfirmField"), QStringLiteral("kaoshi123"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("registerSubmit"), Qt::LeftButton);

        // Registering is enough to get here: the login form is not filled in between.
        waitFor<HomePage>();
        QCOMPARE(app->userProvider()->userInfo()->username,
                 std::optional<QString>(QStringLiteral("xuesheng01")));
        QCOMPARE(app->configProvider()->categories().size(), 4);
        QCOMPARE(app->configProvider()->currentLicenseType()->name,
                 std::optional<QString>(QStringLiteral("小车")));

        // 退出登录 from the user card's menu ends the session on the server as well.
        const QString token = Net::session().token();
        // Code 1 first proves the token live, so the 401 further down can be put down to the
        // logout.
        QCOMPARE(sessionCode(token), 1);
        QTest::mouseClick(app->findChild<HomePage*>()->userCard(), Qt::LeftButton);
        QTRY_VERIFY(app->findChild<HomePage*>()->userMenu()->isVisible());
        app->findChild<HomePage*>()->userMenu()->findChild<QAction*>("menuLogout")->trigger();
        waitFor<LoginPage>();
        // Polled, since the login page may show before the server has ended the session. Each try
        // sends a new request.
        QTRY_COMPARE_WITH_TIMEOUT(sessionCode(token), 401, 5000);
        // The password typed at registration is filled in again, which is why the login button is
        // clicked without any typing.
        QTRY_COMPARE(app->findChild<QLineEdit*>("passwordField")->text(), QStringLiteral("kaoshi123"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        waitFor<HomePage>();

        // A new run restores the session from the stored token.
        restartApp();
        waitFor<HomePage>();
        QVERIFY(!app->findChild<LoginPage*>());
        QCOMPARE(app->userProvider()->userInfo()->username,
                 std::optional<QString>(QStringLiteral("xuesheng01")));
    }

    // The test below runs once per row; the column name has to match its QFETCH.
    void rememberBoxDecidesTheNextStart_data() {
        QTest::addColumn<bool>("remember");
        QTest::newRow("ticked: straight to home") << true;
        QTest::newRow("unticked: the login page") << false;
    }

    void rememberBoxDecidesTheNextStart() {
        QFETCH(bool, remember);
        // Both rows run against the same server, so each adds a different account.
        const QString account = remember ? QStringLiteral("jizhu01") : QStringLiteral("bujizhu01");
        QVERIFY(server->addUser(account, QStringLiteral("mima12345")));
        openApp();
        waitFor<LoginPage>();
        auto* box = app->findChild<QCheckBox*>("rememberBox");
        QVERIFY(box->isChecked()); // ticked until the learner says otherwise
        if (!remember)
            QTest::mouseClick(box, Qt::LeftButton);
        // Checked in both rows: still ticked when left alone, unticked after the one click.
        QCOMPARE(box->isChecked(), remember);
        QTest::keyClicks(app->findChild<QLineEdit*>("accountField"), account);
        QTest::keyClicks(app->findChild<QLineEdit*>("passwordField"), QStringLiteral("mima12345"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        waitFor<HomePage>();

        // A new start: a fresh app root with nothing of this run but the stored preferences.
        restartApp();
        // Each branch first waits for the page it expects and then checks that the other one does
        // not exist.
        if (remember) {
            waitFor<HomePage>();
            QVERIFY(!app->findChild<LoginPage*>());
            QCOMPARE(app->userProvider()->userInfo()->username, std::optional<QString>(account));
        } else {
            waitFor<LoginPage>();
            QTest::qWait(300); // nothing signs in behind the page
            QVERIFY(!app->userProvider()->userInfo());
            QVERIFY(!app->findChild<HomePage*>());
            // Unlike after a logout with the box ticked, no password is filled in here, and the
            // unticked box itself is kept across the restart.
            QCOMPARE(app->findChild<QLineEdit*>("passwordField")->text(), QString());
            QVERIFY(!app->findChild<QCheckBox*>("rememberBox")->isChecked());
        }
    }

    void lockedAccountIsTold() {
        QVERIFY(server->addUser(QStringLiteral("laowang"), QStringLiteral("mima12345")));
        QCOMPARE(server->run({QStringLiteral("user"), QStringLiteral("lock"), QStringLiteral("laowang")}), 0);
        UserProvider users;
        // The password is the right one, so the refusal comes from the lock alone.
        QVERIFY(!runTask(users.login(QStringLiteral("laowang"), QStringLiteral("mima12345"), false)));
        QCOMPARE(users.errorMessage(), QStringLiteral("账号已被停用，请联系管理员"));
        // The same provider is used again: its message has to be that of the latest attempt, not
        // the one left by the locked account.
        QVERIFY(!runTask(users.login(QStringLiteral("nobody-here"), QStringLiteral("mima12345"), false)));
        QCOMPARE(users.errorMessage(), QStringLiteral("账号不存在或填写错误"));
    }
};

QTEST_MAIN(SignInE2ETest)
#include "sign_in_e2e_test.moc"
