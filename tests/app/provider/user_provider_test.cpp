// Account operations against an in-process server: login, registration, restore, remembered login.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"

#include "provider/user_provider.h"
#include "services/net.h"
#include "utils/async.h"
#include "utils/prefs.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {
// The JSON types are swapped on purpose for the decoder: id is text and must become the number 12,
// while mobile is a number too big for 32 bits and must become the text "13800000000".
const QByteArray kUser =
    R"({"id":"12","username":"lihua","nickname":"李华","mobile":13800000000,"avatar":null})";
}

// Taking the task by value keeps it alive inside this coroutine until it ends. The bool result is
// dropped, since only the fact of finishing matters, and the flag must outlive the coroutine
// because it is written through a pointer.
QCoro::Task<void> flagWhenDone(QCoro::Task<bool> task, bool* finished) {
    co_await std::move(task);
    *finished = true;
}

// A restart of the app is played by destroying one provider, clearing the in-memory session and
// asking a new provider to restore. What survives in between is the preferences store, so tests
// remove single keys there to choose which way of signing in is left. Server handlers are set
// before the call they answer, and runTask gives back the result of a provider's coroutine.
class UserProviderTest : public PageTest {
    Q_OBJECT
private:
    // Tests reset this pointer to take the server away while the client still points at its old
    // address.
    std::unique_ptr<HttpFixture> server;
    // Raised by the login handler. Tests that sign in during setup set it to 0 afterwards, so that
    // it counts only the logins made by restore.
    int loginCalls = 0;

    QSettings& prefs() { return Prefs::store(); }

    // The handler accepts any account and password, so a test that expects no login has to check
    // loginCalls or the recorded requests. The data is captured by value because the handler runs
    // after this method has returned.
    void acceptLogin(const QByteArray& data = "{\"token\":\"tok-A\",\"userInfo\":" + kUser + "}") {
        server->on("/api/user/pcLogin", [this, data](const RecordedRequest&) {
            ++loginCalls;
            return HttpFixture::envelope(1, data);
        });
    }

    // A server of its own per test.
    void initPage() override {
        // The new server must exist before its address can be handed to the client. Assigning it
        // also destroys the server of the previous test.
        server = std::make_unique<HttpFixture>();
        useServer(server->baseUrl());
        // One test object runs all the slots, so the count would otherwise carry over from the
        // test before.
        loginCalls = 0;
    }

private slots:
    // Follows one successful login into memory, into the preferences and back out again through
    // loadRememberedLogin.
    void loginStoresSessionProtected() {
        acceptLogin();
        UserProvider users;
        QSignalSpy changed(&users, &UserProvider::changed);
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        QCOMPARE(Net::session().token(), QStringLiteral("tok-A"));
        QVERIFY(users.userInfo());
        QCOMPARE(users.userInfo()->id, std::optional<int>(12));
        QCOMPARE(users.userInfo()->mobile, std::optional<QString>(QStringLiteral("13800000000")));
        QVERIFY(!changed.isEmpty());
        // Neither the token nor the password is stored in the clear.
        const QString storedToken = prefs().value("api_token").toString();
        const QString storedPassword = prefs().value("saved_password").toString();
        // The check for a non-empty value comes first, because a value that was never stored would
        // also "not contain" the token.
        QVERIFY(!storedToken.isEmpty() && !storedToken.contains("tok-A"));
        QVERIFY(!storedPassword.isEmpty() && !storedPassword.contains("pa55word"));
        QCOMPARE(prefs().value("saved_account").toString(), QStringLiteral("lihua"));
        // Reading the login back shows that the stored form can be reversed: it hides the password
        // but does not lose it.
        const RememberedLogin remembered = runTask(users.loadRememberedLogin());
        QVERIFY(remembered.remember);
        QCOMPARE(remembered.password, QStringLiteral("pa55word"));
    }

    // The envelope carries the success code 1 in all three rows, so the failure has to come from
    // looking at the data itself.
    void loginAnswersThatCannotSignIn_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("no token") << QByteArray(R"({"userInfo":{}})");
        QTest::newRow("empty token") << QByteArray(R"({"token":""})");
        QTest::newRow("not a map") << QByteArray(R"("ok")");
    }

    // Remember is on, yet a login that yields no usable token must leave nothing behind: no user,
    // no session token, no stored token and no saved password.
    void loginAnswersThatCannotSignIn() {
        QFETCH(QByteArray, data);
        acceptLogin(data);
        UserProvider users;
        QVERIFY(!runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        QCOMPARE(users.errorMessage(), QStringLiteral("服务器返回的登录数据无效"));
        QVERIFY(!users.userInfo());
        QVERIFY(Net::session().token().isEmpty());
        QVERIFY(!prefs().contains("api_token"));
        QVERIFY(!prefs().contains("saved_password"));
    }

    // Only the token is required. Without "userInfo" the login succeeds and userInfo() holds a
    // record whose fields are unset, which differs from the null it gives when nobody is signed
    // in.
    void loginWithoutUserInfoSignsInWithEmptyRecord() {
        acceptLogin(R"({"token":"tok-B"})");
        UserProvider users;
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        QVERIFY(users.userInfo());
        QVERIFY(!users.userInfo()->username);
    }

    // The first login with remember on puts the values in the store, so the second has something
    // to remove. Turning the flag off must delete the old account and password, not merely stop
    // writing new ones.
    void rememberOffRemovesSavedLogin() {
        acceptLogin();
        UserProvider users;
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), false)));
        QCOMPARE(prefs().value("remember_login").toBool(), false);
        QVERIFY(!prefs().contains("saved_account"));
        QVERIFY(!prefs().contains("saved_password"));
        // Signed in for this run only: the token is not kept for the next start.
        QCOMPARE(Net::session().token(), QStringLiteral("tok-A"));
        QVERIFY(!prefs().contains("api_token"));
    }

    // A session answer that is not a session record does not sign in with an empty user: the stored
    // token goes, and with no remembered login the learner signs in again.
    void restoreWithAnswerThatIsNoRecord_data() {
        // Valid JSON in each row, but never an object, so there is no field to read a user from.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("text") << QByteArray(R"("ok")");
        QTest::newRow("list") << QByteArray("[1]");
        QTest::newRow("null") << QByteArray("null");
    }
    void restoreWithAnswerThatIsNoRecord() {
        QFETCH(QByteArray, data);
        acceptLogin();
        {
            UserProvider first;
            QVERIFY(runTask(first.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        // With the password still stored, restore could fall back to a login, which acceptLogin
        // would answer with success, and the rejected record would go unnoticed.
        prefs().remove("saved_password");
        // Clears only the token in memory. The one in the preferences stays, so restore still has
        // a session to ask the server about.
        Net::session().clear();
        server->on("/api/user/userSession",
                   [data](const RecordedRequest&) { return HttpFixture::envelope(1, data); });
        UserProvider users;
        QVERIFY(!runTask(users.restore()));
        QVERIFY(!users.userInfo());
        QVERIFY(Net::session().token().isEmpty());
        QVERIFY(!prefs().contains("api_token"));
    }

    // With code 0 the server's English message decides the text shown, and an unmatched message
    // passes through unchanged, as in the last row. Limits named by the server, such as 15 minutes
    // or 32 characters, also appear in the Chinese text. A taken username and a taken nickname
    // share one text.
    void formatError_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("shown");
        QTest::newRow("transport") << -1 << "Connection refused"
                                   << "网络连接失败，请确认本机后端服务已启动";
        QTest::newRow("account") << 0 << "Account is incorrect"
                                 << "账号不存在或填写错误";
        QTest::newRow("password") << 0 << "Password is incorrect"
                                  << "密码错误";
        QTest::newRow("username taken") << 0 << "Username already exist"
                                        << "账号已存在，请更换账号或直接登录";
        QTest::newRow("nickname taken") << 0 << "Nickname already exist"
                                        << "账号已存在，请更换账号或直接登录";
        QTest::newRow("locked") << 0 << "Account is locked"
                                << "账号已被停用，请联系管理员";
        QTest::newRow("sql") << 0 << "SQLSTATE[23000]: duplicate"
                             << "服务器注册配置异常，请联系管理员";
        QTest::newRow("too many logins") << 0 << "Too many failed logins, try again in 15 minutes"
                                         << "登录失败次数过多，请 15 分钟后再试";
        QTest::newRow("account too long") << 0 << "Account must have at most 32 characters"
                                          << "账号最多 32 位";
        QTest::newRow("registration closed") << 0 << "Registration is closed"
                                             << "当前未开放注册";
        QTest::newRow("passwords differ") << 0 << "The two passwords do not match"
                                          << "两次输入的密码不一致";
        QTest::newRow("session expired") << 401 << "Login expired or invalid, please log in again"
                                         << "登录已失效，请重新登录";
        QTest::newRow("other") << 0 << "Something else"
                               << "Something else";
    }

    void formatError() {
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, shown);
        const HttpException e(code, msg);
        QCOMPARE(UserProvider::errorText(&e), shown);
        // An exception that is not an HttpException gets the general connection text. Only its
        // beginning is compared, as the text goes on after the prefix.
        const std::runtime_error other("boom");
        QVERIFY(UserProvider::errorText(&other).startsWith(QStringLiteral("无法连接服务器，请确认 ")));
    }

    // Takes one row of the error table through a real login, from the server's envelope to
    // errorMessage(). The message argument is raw JSON, which is why the quotes are part of the
    // string.
    void wrongPasswordIsShownInChinese() {
        server->on("/api/user/pcLogin", [](const RecordedRequest&) {
            return HttpFixture::envelope(0, "null", R"("Password is incorrect")");
        });
        UserProvider users;
        QVERIFY(!runTask(users.login(QStringLiteral("lihua"), QStringLiteral("wrong!"), true)));
        QCOMPARE(users.errorMessage(), QStringLiteral("密码错误"));
    }

    void registrationSignsInAndRemembers() {
        // The handler refuses a request whose two password fields differ, so the test passes only
        // if both reach the server with the same value.
        server->on("/api/user/pcRegister", [](const RecordedRequest& r) {
            if (r.form.value("confirmPassword") != r.form.value("password"))
                return HttpFixture::envelope(0, "null", R"("Password mismatch")");
            return HttpFixture::envelope(1, "{\"token\":\"tok-R\",\"userInfo\":" + kUser + "}");
        });
        UserProvider users;
        QVERIFY(runTask(users.registerAccount(QStringLiteral("newbie"), QStringLiteral("123456"),
                                              QStringLiteral("123456"))));
        // Registration has no remember argument; it turns remembering on by itself.
        QCOMPARE(prefs().value("remember_login").toBool(), true);
        // The saved account is the one typed in, "newbie", and not the username "lihua" from the
        // server's answer.
        QCOMPARE(prefs().value("saved_account").toString(), QStringLiteral("newbie"));
        const auto reqs = server->requests();
        // The whole list of keys is compared, so a field added to the form or left out of it fails
        // here.
        QCOMPARE(reqs.back().form.keys(), QStringList({"account", "confirmPassword", "password"}));
    }

    // A stored token that the server accepts is enough to sign in; the password is not used.
    void restoreWithAcceptedToken() {
        acceptLogin();
        {
            UserProvider first;
            QVERIFY(runTask(first.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        Net::session().clear();
        server->on("/api/user/userSession", [](const RecordedRequest& r) {
            // The token must arrive both as a form field and as a header. If either is missing the
            // handler answers 401 and the restore fails.
            if (r.form.value("token") != "tok-A" || r.headers.value("token") != "tok-A")
                return HttpFixture::envelope(401, "null", R"("Please login first")");
            return HttpFixture::envelope(1, "{\"userInfo\":" + kUser + "}");
        });
        // The login in the setup has already raised the count to 1.
        loginCalls = 0;
        UserProvider users;
        QVERIFY(runTask(users.restore()));
        QCOMPARE(users.userInfo()->username, std::optional<QString>(QStringLiteral("lihua")));
        QCOMPARE(loginCalls, 0);
    }

    // The server answers but refuses the token, so restore goes on to the saved account and
    // password. A count of exactly 1 also shows that the login is not repeated.
    void restoreWithRejectedTokenFallsBackToRememberedLogin() {
        acceptLogin();
        {
            UserProvider first;
            QVERIFY(runTask(first.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        Net::session().clear();
        server->on("/api/user/userSession", [](const RecordedRequest&) {
            return HttpFixture::envelope(0, "null", R"("Token expired")");
        });
        loginCalls = 0;
        UserProvider users;
        QVERIFY(runTask(users.restore()));
        QCOMPARE(loginCalls, 1);
        QCOMPARE(Net::session().token(), QStringLiteral("tok-A"));
    }

    // Without the server a remembered session goes on offline, as the account it was (the server judges the
    // token once it answers). A stored token without that account record (kept by an older version) cannot:
    // it goes, and the remembered password is tried once.
    void restoreWithServerDown() {
        // The login must happen while the server is up, since it stores the token and the account
        // record that the offline restore needs.
        acceptLogin();
        {
            UserProvider first;
            QVERIFY(runTask(first.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        server.reset();
        {
            // With the memory cleared, the token and user checked below can only have come from
            // the preferences.
            Net::session().clear();
            UserProvider users;
            QVERIFY(runTask(users.restore()));
            QCOMPARE(users.userInfo()->username, std::optional<QString>(QStringLiteral("lihua")));
            QCOMPARE(Net::session().token(), QStringLiteral("tok-A"));
            QVERIFY(prefs().contains("api_token"));
        }
        Net::session().clear();
        // Takes away the account record but leaves the token, so restore no longer knows whose
        // session it would continue. The remembered login is tried instead and fails for want of a
        // server, which is where the connection error at the end comes from.
        prefs().remove("session_user");
        UserProvider users;
        QVERIFY(!runTask(users.restore()));
        QVERIFY(!prefs().contains("api_token"));
        QVERIFY(Net::session().token().isEmpty());
        QVERIFY(users.errorMessage().contains(QStringLiteral("网络连接失败")));
    }

    // Logging out of a session restored offline forgets it here as online: the token and its account record.
    void logoutOfflineForgetsTheSession() {
        acceptLogin();
        {
            UserProvider first;
            QVERIFY(runTask(first.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        server.reset();
        Net::session().clear();
        UserProvider users;
        // This restore has to succeed offline first, otherwise the log-out would have no session
        // to forget.
        QVERIFY(runTask(users.restore()));
        runTask(users.logout());
        QVERIFY(!users.userInfo());
        QVERIFY(Net::session().token().isEmpty());
        QVERIFY(!prefs().contains("api_token"));
        QVERIFY(!prefs().contains("session_user"));
        // The saved password outlives a log-out, as logoutKeepsRememberedLogin shows, but it
        // cannot sign in while the server is gone.
        QVERIFY(!runTask(users.restore())); // nothing left to go on
    }

    void rememberedLoginWithoutFlagSignsIn() {
        acceptLogin();
        {
            UserProvider first;
            QVERIFY(runTask(first.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        // Without a token, restore can only use the saved account and password.
        prefs().remove("api_token");
        // A missing flag is not the same as a flag set to false: with the saved values still
        // there, restore signs in with them.
        prefs().remove("remember_login");
        loginCalls = 0;
        UserProvider users;
        QVERIFY(runTask(users.restore()));
        QCOMPARE(loginCalls, 1);
    }

    // The rows fail in different ways. The first has characters outside base64, the second is
    // plain text that happens to use only base64 characters, and the third is proper base64 around
    // bytes that were not produced by the store's own protection.
    void undecodableStoredValuesCountAsAbsent_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("not base64") << QStringLiteral("%%%not-base64%%%");
        QTest::newRow("clear text") << QStringLiteral("pa55word");
        QTest::newRow("foreign bytes") << QString::fromLatin1(QByteArray(64, 'x').toBase64());
    }

    // The same bad value stands in for both the token and the password. Since acceptLogin would
    // accept anything, the empty request list is what proves that no garbage was sent to the
    // server.
    void undecodableStoredValuesCountAsAbsent() {
        QFETCH(QString, value);
        acceptLogin();
        prefs().setValue("api_token", value);
        prefs().setValue("saved_account", "lihua");
        prefs().setValue("saved_password", value);
        UserProvider users;
        QCOMPARE(runTask(users.loadRememberedLogin()).password, QString());
        QVERIFY(!runTask(users.restore()));
        QCOMPARE(loginCalls, 0);
        QVERIFY(server->requests().empty());
    }

    // Logging out ends the session but not the remembering: the token goes, while the password
    // stays for the next login.
    void logoutKeepsRememberedLogin() {
        acceptLogin();
        UserProvider users;
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        runTask(users.logout());
        QVERIFY(!users.userInfo());
        QVERIFY(Net::session().token().isEmpty());
        QVERIFY(!prefs().contains("api_token"));
        QCOMPARE(runTask(users.loadRememberedLogin()).password, QStringLiteral("pa55word"));
    }

    // Log-out ends the session on the server too, with the token it had, without waiting for the answer.
    void logoutEndsTheServerSession() {
        acceptLogin();
        server->on("/api/user/logout", [](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(1);
            // The delay sets the scale for the checks below: log-out must return in less than 500
            // ms, and the later wait of 700 ms must be long enough for the answer to come in.
            r.delayMs = 500;
            return r;
        });
        UserProvider users;
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        // Drops the recorded login, so the one request expected later is the log-out.
        server->clearRequests();
        QSignalSpy unauthorized(&Net::session(), &Session::unauthorized);
        QElapsedTimer clock;
        clock.start();
        runTask(users.logout());
        QVERIFY(clock.elapsed() < 500);
        QVERIFY(!users.userInfo());
        QVERIFY(Net::session().token().isEmpty());
        // The request may still be on its way when log-out returns, so its arrival is polled for.
        QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), size_t(1), 5000);
        const RecordedRequest sent = server->requests().front();
        QCOMPARE(sent.path, QStringLiteral("/api/user/logout"));
        // The local token is already cleared here, yet the request carries "tok-A" in header and
        // form, so log-out has to take the token before it clears the session.
        QCOMPARE(sent.headers.value(QStringLiteral("token")), QStringLiteral("tok-A"));
        QCOMPARE(sent.form.value(QStringLiteral("token")), QStringLiteral("tok-A"));
        QTest::qWait(700); // the answer arrives and changes nothing
        QVERIFY(unauthorized.isEmpty());
        QVERIFY(Net::session().token().isEmpty());
        // Signed out already: a second log-out asks nothing of the server.
        runTask(users.logout());
        // Leaves time for a stray second request to arrive before the count is compared again.
        QTest::qWait(100);
        QCOMPARE(server->requests().size(), size_t(1));
    }

    void logoutIgnoresAFailingServer_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("error answer") << "error";
        QTest::newRow("http 500") << "500";
        QTest::newRow("no server") << "gone";
    }
    // The log-out on this side must be complete whatever the server does, and the learner must not
    // be shown an error about it.
    void logoutIgnoresAFailingServer() {
        QFETCH(QString, failure);
        acceptLogin();
        server->on("/api/user/logout", [failure](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(0, "null", "\"Unknown API path\"");
            if (failure == "500")
                r.status = 500;
            return r;
        });
        UserProvider users;
        QVERIFY(runTask(users.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        // The server goes only after the login, which needed it.
        if (failure == "gone")
            server.reset();
        QStringList reported;
        setGlobalErrorSink([&reported](const QString& text, const QString&) { reported << text; });
        runTask(users.logout());
        QVERIFY(!users.userInfo());
        QVERIFY(Net::session().token().isEmpty());
        QVERIFY(!prefs().contains("api_token"));
        // A failure comes in after log-out has returned, so the sink stays in place for a while to
        // catch a late report.
        QTest::qWait(300);
        // The sink refers to the local list and must be taken out before that list goes out of
        // scope.
        setGlobalErrorSink(nullptr);
        QVERIFY2(reported.isEmpty(), qPrintable(reported.join('\n')));
    }

    // A provider deleted while it waits for the server: when the answer comes, nothing may touch it.
    void deletedWhileWaiting_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("login") << "login";
        QTest::newRow("register") << "register";
        QTest::newRow("restore") << "restore";
    }
    void deletedWhileWaiting() {
        QFETCH(QString, operation);
        acceptLogin();
        // Restore asks the server only if a token is stored, so this row signs in first, while the
        // login handler still answers at once.
        if (operation == "restore") {
            UserProvider first;
            QVERIFY(runTask(first.login(QStringLiteral("lihua"), QStringLiteral("pa55word"), true)));
        }
        const auto slow = [](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(1, "{\"token\":\"tok-S\",\"userInfo\":" + kUser + "}");
            // The delay keeps the operation waiting long enough for the provider to be deleted
            // before the answer comes.
            r.delayMs = 300;
            return r;
        };
        server->on("/api/user/pcLogin", slow);
        server->on("/api/user/pcRegister", slow);
        server->on("/api/user/userSession", slow);
        // Removes the setup login, otherwise the wait for a request below would end before the
        // operation under test had sent its own.
        server->clearRequests();

        // A plain pointer, because the test itself deletes the provider halfway through the
        // operation.
        auto* users = new UserProvider;
        QCoro::Task<bool> task = operation == "login" ? users->login("lihua", "pa55word", true)
                                 : operation == "register"
                                     ? users->registerAccount("neu", "pa55word", "pa55word")
                                     : users->restore();
        bool finished = false;
        runDetached(flagWhenDone(std::move(task), &finished));
        // Deleting only once the request has reached the server makes sure that the operation is
        // past its start and waiting for the reply.
        QTRY_VERIFY_WITH_TIMEOUT(!server->requests().empty(), 5000);
        delete users;
        // The task ends without touching the deleted provider.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    }
};

QTEST_GUILESS_MAIN(UserProviderTest)
#include "user_provider_test.moc"
