// The request layer against an in-process server: token handling, envelope decoding, failures.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "test_env.h"

#include "services/net.h"
#include "utils/logger_util.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTest>

// Sends requests through Net to a small HTTP server in the same process and checks both what
// arrived there and what came back as data or as an HttpException. Each test first registers its
// answers with server->on, sets a session token if the path needs one, then runs the call with
// runTask, or with runTaskExpecting when a failure is wanted. The PageTest hooks give every test a
// new server and a counter of the session's unauthorized signal. The session, the Net instance and
// the logger are reached through static accessors, so their state is not tied to one server.
class NetTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;
    int unauthorizedCalls = 0;
    // Kept so that cleanupPage can undo it. The test object lives through all tests, so
    // connections left in place would add up and one signal would be counted several times.
    QMetaObject::Connection unauthorizedConnection;

    // The folder is set before init so that the log lands under the test root, where
    // requestsAreLoggedWithSecretsMasked later reads it.
    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
    }

    // A server of its own per test; the session's sign-outs are counted.
    void initPage() override {
        server = std::make_unique<HttpFixture>();
        // A new fixture may listen at a different address, so the base URL has to be handed over
        // again for each test.
        useServer(server->baseUrl());
        unauthorizedCalls = 0;
        unauthorizedConnection =
            connect(&Net::session(), &Session::unauthorized, this, [this] { ++unauthorizedCalls; });
    }

    // The signal is disconnected before the server goes, so nothing that happens between two tests
    // is counted.
    void cleanupPage() override {
        disconnect(unauthorizedConnection);
        server.reset();
    }

private slots:
    // The login path has to work before there is a token, unlike the protected path in the next
    // test, which is stopped on the client.
    void publicPathWithoutTokenSendsNoToken() {
        server->on("/api/user/pcLogin",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, R"({"token":"abc"})"); });
        const QJsonValue data = runTask(Net::post(QStringLiteral("/api/user/pcLogin"), {},
                                                  QVariantMap{{"account", "li"}, {"password", "secret1"}}));
        QCOMPARE(data.toObject().value("token").toString(), QStringLiteral("abc"));
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(1));
        QVERIFY(!reqs[0].headers.contains("token"));
        // QMap returns its keys sorted, so this list is alphabetical and not the sending order.
        // Being exact, it also shows that no token field was added to the body.
        QCOMPARE(reqs[0].form.keys(), QStringList({"account", "password"}));
        QCOMPARE(reqs[0].headers.value("content-type"), QStringLiteral("application/x-www-form-urlencoded"));
        QCOMPARE(reqs[0].headers.value("accept"), QStringLiteral("application/json"));
    }

    // The 401 is made on the client, with its own text, and still triggers the same unauthorized
    // signal as a 401 from the server.
    void protectedPathWithoutTokenSendsNothing() {
        auto error = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/index/flutterConfig")));
        QVERIFY(error);
        QCOMPARE(*error, HttpException(401, QStringLiteral("请先登录")));
        QCOMPARE(unauthorizedCalls, 1);
        // An empty request list is what tells this local refusal from an answer of the server.
        QVERIFY(server->requests().empty());
    }

    void tokenGoesIntoHeaderAndBody() {
        server->on("/api/index/cuoti", [](const RecordedRequest&) { return HttpFixture::envelope(1); });
        Net::session().setToken(QStringLiteral("tok-1"));
        runTask(Net::post(QStringLiteral("/api/index/cuoti")));
        // The second call brings its own token field, to show that the session's token does not
        // overwrite it in the body.
        runTask(Net::post(QStringLiteral("/api/index/cuoti"), {}, QVariantMap{{"id", 7}, {"token", "own"}}));
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(2));
        // A POST without a body carries exactly the token field.
        QCOMPARE(reqs[0].form, (QMap<QString, QString>{{"token", "tok-1"}}));
        QCOMPARE(reqs[0].headers.value("token"), QStringLiteral("tok-1"));
        // The caller's own token field is kept.
        QCOMPARE(reqs[1].form.value("token"), QStringLiteral("own"));
        // A form carries text only, so the number 7 arrives as "7".
        QCOMPARE(reqs[1].form.value("id"), QStringLiteral("7"));
    }

    void getSendsQueryAndNoBody() {
        server->on("/api/pcsettingapi/checkVersion",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, R"({"hasUpdate":0})"); });
        // A bare plus in a query is often decoded as a blank, so the version is a good probe: it
        // has to arrive as 1.20.0+20 and not as "1.20.0 20".
        runTask(Net::get(QStringLiteral("/api/pcsettingapi/checkVersion"), {{"version", "1.20.0+20"}}));
        const auto reqs = server->requests();
        QCOMPARE(reqs[0].method, QStringLiteral("GET"));
        QCOMPARE(reqs[0].query.value("version"), QStringLiteral("1.20.0+20"));
        QVERIFY(reqs[0].body.isEmpty());
    }

    void formFieldsSurviveSpecialCharacters() {
        server->on("/api/user/pcRegister", [](const RecordedRequest&) { return HttpFixture::envelope(1); });
        // Sent unescaped, the "&" would end the field and "c" would arrive as a second one; the
        // plus, the percent sign and the Chinese characters would be at risk too.
        const QString tricky = QStringLiteral("a+b&c=d %驾考' OR 1=1 --");
        runTask(Net::post(QStringLiteral("/api/user/pcRegister"), {}, QVariantMap{{"account", tricky}}));
        QCOMPARE(server->requests()[0].form.value("account"), tricky);
    }

    // An empty expectedMsg means that any text will do as long as there is one.
    // rawPathMatchesPost_data takes over these rows, so a row added here must hold for both ways
    // of posting.
    void envelopes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedCode"); // 1000 = success
        QTest::addColumn<QString>("expectedMsg");
        // The code may be the text "1" as well as the number. A success row needs 5 as its data,
        // because envelopes checks for that value.
        QTest::newRow("code as text")
            << 200 << QByteArray(R"({"code":"1","msg":null,"data":5})") << 1000 << "";
        QTest::newRow("code 0 without msg")
            << 200 << QByteArray(R"({"code":0,"data":null})") << 0 << "Unkown Exception";
        QTest::newRow("code 0 with msg")
            << 200 << QByteArray(R"({"code":0,"msg":"Account is incorrect"})") << 0 << "Account is incorrect";
        // There is no body to decode here, so the HTTP status becomes the error code and its
        // standard phrase the message.
        QTest::newRow("http 204") << 204 << QByteArray() << 204 << "No Content";
        // From here on the body cannot be taken as an envelope, and each such case is reported as
        // code -1.
        QTest::newRow("not json") << 200 << QByteArray("<html>oops</html>") << -1 << "";
        QTest::newRow("array, not object") << 200 << QByteArray("[1,2]") << -1 << "";
        QTest::newRow("code missing") << 200 << QByteArray(R"({"msg":"x"})") << -1 << "";
        QTest::newRow("code not numeric") << 200 << QByteArray(R"({"code":"ok"})") << -1 << "";
        QTest::newRow("msg not text") << 200 << QByteArray(R"({"code":0,"msg":5})") << -1 << "";
        // The code says success, yet a field of the wrong type still makes the whole envelope
        // invalid.
        QTest::newRow("time not text") << 200 << QByteArray(R"({"code":1,"time":5})") << -1 << "";
    }

    void envelopes() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedCode);
        QFETCH(QString, expectedMsg);
        server->on("/api/user/pcLogin", [=](const RecordedRequest&) {
            FixtureReply r;
            r.status = status;
            r.body = body;
            return r;
        });
        // Rows may succeed or fail, so both ways out are handled here instead of using
        // runTaskExpecting.
        try {
            const QJsonValue data = runTask(Net::post(QStringLiteral("/api/user/pcLogin")));
            // Reached only when nothing was thrown, so a row that expects an error fails at this
            // comparison.
            QCOMPARE(expectedCode, 1000);
            QCOMPARE(data.toInt(), 5);
        } catch (const HttpException& e) {
            QCOMPARE(e.errCode, expectedCode);
            if (!expectedMsg.isEmpty())
                QCOMPARE(e.errMsg, expectedMsg);
            else
                QVERIFY(!e.errMsg.isEmpty());
        }
    }

    // The raw path fails exactly like post (same code, same text) and hands back the body untouched.
    void rawPathMatchesPost_data() {
        // This call adds the four columns as well as the rows, so the rows below must follow the
        // same column order.
        envelopes_data();
        // The C++ escape puts a real tab byte inside the JSON string, which strict JSON forbids.
        // Both paths must accept it, and the raw one must return the tab unchanged.
        QTest::newRow("lenient JSON")
            << 200 << QByteArray("{\"code\":1,\"msg\":\"a\tb\",\"data\":5}") << 1000 << "";
        QTest::newRow("code 401") << 200 << QByteArray(R"({"code":401,"msg":"Please login first"})") << 401
                                  << "Please login first";
    }
    // Runs the same answer through post and postRaw and compares the two failures with each other,
    // so expectedMsg is not fetched.
    void rawPathMatchesPost() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedCode);
        server->on("/api/index/flutterQuestions", [=](const RecordedRequest&) {
            FixtureReply r;
            r.status = status;
            r.body = body;
            return r;
        });
        Net::session().setToken(QStringLiteral("tok-raw"));
        const auto viaPost =
            runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/index/flutterQuestions")));
        // Set a second time because a 401 answer to the first call empties the session's token,
        // and the second request must carry it again.
        Net::session().setToken(QStringLiteral("tok-raw"));
        std::optional<HttpException> viaRaw;
        QByteArray bytes;
        try {
            bytes = runTask(
                Net::postRaw(QStringLiteral("/api/index/flutterQuestions"), {}, QVariantMap{{"page", 2}}));
        } catch (const HttpException& e) {
            viaRaw = e;
        }
        // The raw path still has to judge the envelope: it may return bytes only for the rows
        // marked 1000.
        QCOMPARE(viaRaw.has_value(), expectedCode != 1000);
        if (viaRaw) {
            QCOMPARE(*viaRaw, *viaPost);
            QCOMPARE(viaRaw->errCode, expectedCode);
        } else {
            QVERIFY(!viaPost);
            QCOMPARE(bytes, body);
        }
        // Each of the two calls reports a 401 once, which makes 2 for that row and 0 for the
        // others.
        QCOMPARE(unauthorizedCalls, expectedCode == 401 ? 2 : 0);
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(2));
        QCOMPARE(reqs.back().headers.value("token"), QStringLiteral("tok-raw"));
        // The caller's page field and the added token are the whole form; the number 2 has become
        // text.
        QCOMPARE(reqs.back().form, (QMap<QString, QString>{{"page", "2"}, {"token", "tok-raw"}}));
    }

    // The body is a valid success envelope, so the failure can only come from the HTTP status,
    // which is judged first.
    void http500FailsBeforeEnvelope() {
        server->on("/api/user/pcLogin", [](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(1);
            r.status = 500;
            return r;
        });
        auto error = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/user/pcLogin")));
        QVERIFY(error);
        QCOMPARE(error->errCode, -1);
        // The server answered: an error, not an unreachable server.
        QVERIFY(!error->serverUnreachable);
        QVERIFY(loadFailureText(*error).startsWith(QString::fromUtf8(kLoadFailedPrefix)));
    }

    // A server that asks to be tried again later (503, with or without the envelope) says so in the
    // learner's words, on both the envelope and the raw path.
    void http503SaysTryAgainLater() {
        server->on("/api/user/pcLogin", [](const RecordedRequest&) {
            // The second and third arguments are raw JSON, which is why the message has quotes of
            // its own inside the literal.
            FixtureReply r = HttpFixture::envelope(0, "null", R"("Database unavailable")");
            r.status = 503;
            r.headers.insert("Retry-After", "5");
            return r;
        });
        // Neither the envelope's code 0 nor its English message may show through: the status
        // decides both the code and the text.
        const HttpException expected(503, QStringLiteral("服务器暂时不可用，请稍后再试"));
        auto error = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/user/pcLogin")));
        QVERIFY(error);
        QCOMPARE(*error, expected);
        error = runTaskExpecting<HttpException>(Net::postRaw(QStringLiteral("/api/user/pcLogin")));
        QVERIFY(error);
        QCOMPARE(*error, expected);
    }

    // The HTTP status is left alone here; the 401 is the code inside the envelope. The message is
    // the server's, unlike the local text used when no token is set.
    void envelope401RunsUnauthorizedHandling() {
        server->on("/api/user/userSession", [](const RecordedRequest&) {
            return HttpFixture::envelope(401, "null", R"("Please login first")");
        });
        // Without a token to begin with, the check that the session ends up empty would prove
        // nothing.
        Net::session().setToken(QStringLiteral("stale"));
        auto error = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/user/userSession")));
        QVERIFY(error);
        QCOMPARE(*error, HttpException(401, QStringLiteral("Please login first")));
        QCOMPARE(unauthorizedCalls, 1);
        QVERIFY(Net::session().token().isEmpty());
    }

    void serverDownIsTransportFailure() {
        server.reset(); // nothing listens on that port any more
        auto error = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/user/pcLogin")));
        QVERIFY(error);
        QCOMPARE(error->errCode, -1);
        QVERIFY(!error->errMsg.isEmpty());
        // The code is -1 as for an HTTP 500, so this flag is what separates the two, and
        // loadFailureText gives a different text for each.
        QVERIFY(error->serverUnreachable);
        QCOMPARE(loadFailureText(*error), QStringLiteral("无法连接题库服务器，请检查网络"));
    }

    void slowServerTimesOut() {
        server->on("/api/user/pcLogin", [](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(1);
            r.delayMs = 600;
            return r;
        });
        // The limit is set before the request starts. The answer is due after 600 ms, so a limit
        // of 200 ms leaves a clear gap of 400 ms even on a slow machine.
        Net::instance().setReceiveTimeoutForTest(200);
        auto error = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/user/pcLogin")));
        QVERIFY(error);
        QCOMPARE(*error, HttpException(-1, QStringLiteral("请求超时")));
        // A time-out counts as an unreachable server, although a connection may well have been
        // made.
        QVERIFY(error->serverUnreachable);
    }

    // A redirect may only stay on the configured server: the token travels in the headers and, on 307,
    // in the re-sent body.
    void redirectsStayOnTheServer_data() {
        // The status matters because 307 and 308 repeat the POST with its body, while clients
        // usually follow a 302 with a GET.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("sameServer");
        QTest::newRow("302 same origin") << 302 << true;
        QTest::newRow("307 same origin") << 307 << true;
        QTest::newRow("302 other origin") << 302 << false;
        QTest::newRow("307 other origin") << 307 << false;
        QTest::newRow("308 other origin") << 308 << false;
    }
    void redirectsStayOnTheServer() {
        QFETCH(int, status);
        QFETCH(bool, sameServer);
        // A second server running at the same time has a base URL of its own, which makes it
        // another origin.
        HttpFixture other;
        // The base URL already ends in a slash, so the path is appended without one.
        const QString target = (sameServer ? server->baseUrl() : other.baseUrl()) + "api/index/moved";
        server->on("/api/index/cuoti", [status, target](const RecordedRequest&) {
            FixtureReply r;
            r.status = status;
            r.headers.insert("Location", target.toUtf8());
            return r;
        });
        const auto answer = [](const RecordedRequest&) { return HttpFixture::envelope(1, R"({"ok":true})"); };
        server->on("/api/index/moved", answer);
        // The other server could answer properly, so a failed call means the redirect was refused
        // and not that the target had no handler.
        other.on("/api/index/moved", answer);
        Net::session().setToken(QStringLiteral("tok-secret"));

        if (sameServer) {
            const QJsonValue data =
                runTask(Net::post(QStringLiteral("/api/index/cuoti"), {}, QVariantMap{{"id", 3}}));
            QCOMPARE(data.toObject().value("ok").toBool(), true);
            QCOMPARE(server->requests().back().path, QStringLiteral("/api/index/moved"));
            return;
        }
        const auto error = runTaskExpecting<HttpException>(
            Net::post(QStringLiteral("/api/index/cuoti"), {}, QVariantMap{{"id", 3}}));
        QVERIFY(error);
        QCOMPARE(error->errCode, -1);
        // Code -1 is shared by many failures; the word in the message shows that this one is the
        // refusal.
        QVERIFY2(error->errMsg.contains(QStringLiteral("已拒绝")), qPrintable(error->errMsg));
        QVERIFY(other.requests().empty()); // neither the token nor the body went there
        // A refused redirect is not a sign-out, so the session keeps its token.
        QCOMPARE(Net::session().token(), QStringLiteral("tok-secret"));
    }

    // An origin is the scheme, host and port together; each false row differs from its base in at
    // least one of them.
    void originRule_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("same");
        QTest::newRow("same") << "http://h:8787/"
                              << "http://h:8787/x" << true;
        QTest::newRow("host case") << "http://H:8787/"
                                   << "http://h:8787/x" << true;
        QTest::newRow("default port") << "https://h/"
                                      << "https://h:443/x" << true;
        QTest::newRow("other port") << "http://h:8787/"
                                    << "http://h:8788/x" << false;
        QTest::newRow("other host") << "http://h:8787/"
                                    << "http://evil:8787/x" << false;
        // The host is the same, but following it would send the token unencrypted.
        QTest::newRow("downgrade") << "https://h/"
                                   << "http://h/x" << false;
        QTest::newRow("userinfo trick") << "http://h/"
                                        << "http://h@evil/x" << false;
    }
    void originRule() {
        QFETCH(QString, base);
        QFETCH(QString, target);
        QFETCH(bool, same);
        QCOMPARE(Net::sameOrigin(QUrl(base), QUrl(target)), same);
    }

    // A reply larger than the cap fails with a clear error instead of filling memory.
    void oversizedReplyFails() {
        // The quotes make this a valid JSON string of 65538 bytes, about four times the cap of
        // 16384 set below, so size is the only reason to fail.
        const QByteArray big = "\"" + QByteArray(64 * 1024, 'x') + "\"";
        server->on("/api/index/cuoti",
                   [big](const RecordedRequest&) { return HttpFixture::envelope(1, big); });
        Net::session().setToken(QStringLiteral("tok"));
        Net::instance().setMaxReplyBytesForTest(16 * 1024);
        const auto error = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/index/cuoti")));
        QVERIFY(error);
        QCOMPARE(error->errCode, -1);
        QVERIFY2(error->errMsg.contains(QStringLiteral("过大")), qPrintable(error->errMsg));
        // The server did answer, so the failure must not be shown as a network problem.
        QVERIFY(!error->serverUnreachable);
        // The same request under the cap goes through.
        Net::instance().setMaxReplyBytesForTest(1024 * 1024);
        // The quotes are gone after decoding, which leaves 65536 characters. It also shows that
        // the connection layer still works after the refused reply.
        QCOMPARE(runTask(Net::post(QStringLiteral("/api/index/cuoti"))).toString().size(), 64 * 1024);
    }

    // Time-outs one after another: the time-out must not be destroyed from inside its own
    // signal (run under valgrind/ASan to see it).
    void repeatedTimeouts() {
        server->on("/api/user/pcLogin", [](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(1);
            r.delayMs = 500;
            return r;
        });
        // Three waits of about 100 ms end before the first answer is due at 500 ms, so new
        // requests start while earlier answers are still outstanding.
        Net::instance().setReceiveTimeoutForTest(100);
        for (int round = 0; round < 3; ++round) {
            auto a = runTaskExpecting<HttpException>(Net::post(QStringLiteral("/api/user/pcLogin")));
            QVERIFY(a);
            QCOMPARE(*a, HttpException(-1, QStringLiteral("请求超时")));
        }
    }

    // Neither the log file nor the console may show a password or a token: not the one sent, not the
    // one the server answers with.
    void requestsAreLoggedWithSecretsMasked() {
        // Static because a Qt message handler is a plain function pointer, which a lambda with
        // captures cannot become. It keeps its content between runs, hence the clear.
        static QStringList console;
        console.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { console << message; });
        // A failing check returns from the function at once, so the old handler is put back by a
        // guard and not by a last line.
        const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

        // The answer holds a token of its own, so masking is tested on what comes in as well as on
        // what goes out.
        server->on("/api/user/pcLogin", [](const RecordedRequest&) {
            return HttpFixture::envelope(1,
                                         R"({"token":"server-token-xyz","userInfo":{"username":"masker"}})");
        });
        server->on("/api/index/cuoti", [](const RecordedRequest&) { return HttpFixture::envelope(1); });
        runTask(Net::post(QStringLiteral("/api/user/pcLogin"), {},
                          QVariantMap{{"account", "masker"}, {"password", "hunter22"}}));
        Net::session().setToken(QStringLiteral("session-token-abc"));
        runTask(Net::post(QStringLiteral("/api/index/cuoti"), {}, QVariantMap{{"id", 5}}));
        // With no fields from the caller, the body consists of the token alone, a separate case
        // for the masking.
        runTask(Net::post(QStringLiteral("/api/index/cuoti")));
        // The log file is read next, so pending lines must be written out first.
        LoggerUtil::instance().flush();

        QFile log(LoggerUtil::instance().logFilePath(QDate::currentDate()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        const QString consoleText = console.join(QLatin1Char('\n'));
        // The account name is not secret and must appear. Without this check an empty log would
        // pass the search for secrets below.
        QVERIFY(text.contains(QStringLiteral("masker")));
        QVERIFY(consoleText.contains(QStringLiteral("masker"))); // the console did get the exchange
        QVERIFY(text.contains(QStringLiteral("成功")));
        // The three secrets are the password sent, the token received at login and the session's
        // token sent with the later requests.
        for (const QString& secret : {QStringLiteral("hunter22"), QStringLiteral("server-token-xyz"),
                                      QStringLiteral("session-token-abc")}) {
            QVERIFY2(!text.contains(secret), qPrintable(secret + " in the log file"));
            QVERIFY2(!consoleText.contains(secret), qPrintable(secret + " on the console"));
        }
    }

    void exceptionTextAndHash() {
        const HttpException a(0, QStringLiteral("x"));
        QCOMPARE(a.toString(), QStringLiteral("HttpException{errCode: 0, errMsg: x}"));
        // The hash combines code and text with XOR, so exceptions equal in both get the same hash,
        // as hashed containers require.
        QCOMPARE(qHash(a), qHash(0) ^ qHash(QStringLiteral("x")));
        QVERIFY(!(a == HttpException(1, QStringLiteral("x"))));
    }
};

QTEST_GUILESS_MAIN(NetTest)
#include "net_test.moc"
