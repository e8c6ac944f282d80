// The update check: reading the server's answer into UpgradeInfo and the check's failure rules.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"

#include "services/net.h"
#include "services/upgrade_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "drovana_version.h"

// Feeds literal JSON through UpgradeInfo::fromMap and runs UpgradeService::check() against a local
// HTTP server. The parsing tests need no request. The check tests register a handler for the
// checkVersion path first, then block in runTask until the coroutine ends. They read the optional
// it returns: empty means the check failed, while a value is an answer, which may also say that
// there is no update.
class UpgradeServiceTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    // Malformed text gives an empty map and no error, so a typo in a literal shows up as missing
    // keys in the comparisons.
    static QVariantMap json(const char* text) {
        return QJsonDocument::fromJson(QByteArray(text)).object().toVariantMap();
    }

    // A server of its own per test.
    void initPage() override {
        // The server has to exist before its base URL can be handed to useServer. Assigning the
        // new one also destroys the server of the previous test.
        server = std::make_unique<HttpFixture>();
        useServer(server->baseUrl());
    }

private slots:
    // The values are pasted into the JSON unquoted, so 1 is a number and "\"1\"" a string. Only
    // true, 1 and the string "1" count as set. The rows 2 and 1.5 rule out a plain non-zero test
    // and a cast to int, which would turn 1.5 into 1.
    void flags_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("\"1\"") << QByteArray("\"1\"") << true;
        QTest::newRow("\"true\"") << QByteArray("\"true\"") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("1.5") << QByteArray("1.5") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("false") << QByteArray("false") << false;
    }
    void flags() {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        // One literal fills both keys, for example {"hasUpdate":"1","enforce":"1"}, which holds
        // both flags to the same rule.
        const QVariantMap map =
            QJsonDocument::fromJson("{\"hasUpdate\":" + value + ",\"enforce\":" + value + "}")
                .object()
                .toVariantMap();
        const UpgradeInfo info = UpgradeInfo::fromMap(map, "1.0.0");
        QCOMPARE(info.hasUpdate, expected);
        QCOMPARE(info.enforce, expected);
    }

    void keys() {
        // Camel-case only where the lower-case key is absent; numbers become their decimal text.
        const UpgradeInfo a = UpgradeInfo::fromMap(
            json("{\"hasUpdate\":1,\"newversion\":\"1.21.0\",\"newVersion\":\"9.9.9\",\"downloadUrl\":\"http:"
                 "//h/p.zip\","
                 R"("packagesize":10485760,"upgradeText":"修复","md5":"ABC","signature":"c2ln"})"),
            "1.20.0");
        QVERIFY(a.hasUpdate);
        QCOMPARE(a.currentVersion, "1.20.0");
        // Both spellings are in the map, and the lower-case one wins over "9.9.9".
        QCOMPARE(a.newVersion, "1.21.0");
        QCOMPARE(a.downloadUrl, "http://h/p.zip");
        // Has to come out as plain digits; Qt's default text for a double would be 1.04858e+07.
        QCOMPARE(a.packageSize, "10485760");
        QCOMPARE(a.upgradeText, "修复");
        QCOMPARE(a.md5, "ABC");
        QCOMPARE(a.signature, "c2ln");
        const UpgradeInfo b = UpgradeInfo::fromMap(
            json(R"({"downloadurl":"u1","downloadUrl":"u2","packageSize":"3 MB"})"), "1");
        QCOMPARE(b.downloadUrl, "u1");
        QCOMPARE(b.packageSize, "3 MB");
        // An absent key reads as an empty string, and versionText() then falls back to a fixed
        // word.
        QCOMPARE(b.newVersion, "");
        QCOMPARE(b.versionText(), "update");
        QCOMPARE(b.md5, "");

        // A size beyond any 64-bit integer keeps its floating form instead of being cast (undefined).
        const UpgradeInfo huge = UpgradeInfo::fromMap(json(R"({"packagesize":1e19})"), "1");
        // 1e19 lies above the signed 64-bit maximum of about 9.22e18.
        QCOMPARE(huge.packageSize, "1e+19");
        // Sign and fraction survive, so the number is not cut to -2.
        QCOMPARE(UpgradeInfo::fromMap(json(R"({"packagesize":-2.5})"), "1").packageSize, "-2.5");

        const UpgradeInfo none = UpgradeInfo::none("1.2.3");
        QVERIFY(!none.hasUpdate && !none.enforce);
        QCOMPARE(none.currentVersion, "1.2.3");
        // With no update, the new version repeats the current one instead of staying empty.
        QCOMPARE(none.newVersion, "1.2.3");
        QVERIFY(none.downloadUrl.isEmpty() && none.md5.isEmpty() && none.upgradeText.isEmpty());
    }

    void localVersion() {
        QCOMPARE(UpgradeService::getLocalVersion(), QStringLiteral(DROVANA_VERSION));
        UpgradeService::setVersionReader([] { return QStringLiteral("  "); });
        // A reader that returns only blanks counts as having no version, which gives the fallback
        // 1.0.0.
        QCOMPARE(UpgradeService::getLocalVersion(), "1.0.0");
        // An exception from the reader must not reach the caller; it leads to the same fallback.
        UpgradeService::setVersionReader([]() -> QString { throw std::runtime_error("no resource"); });
        QCOMPARE(UpgradeService::getLocalVersion(), "1.0.0");
        UpgradeService::setVersionReader([] { return QStringLiteral(" 2.0.1 "); });
        QCOMPARE(UpgradeService::getLocalVersion(), "2.0.1");
    }

    void checkSendsVersionWithoutToken() {
        Net::session().setToken(QStringLiteral("tok"));
        server->on("/api/pcsettingapi/checkVersion", [](const RecordedRequest&) {
            return HttpFixture::envelope(
                1, "{\"hasUpdate\":1,\"newversion\":\"1.21.0\",\"downloadurl\":\"http://h/p.zip\"}");
        });
        const auto info = runTask(UpgradeService::check());
        QVERIFY(info);
        QVERIFY(info->hasUpdate);
        QCOMPARE(info->currentVersion, QStringLiteral(DROVANA_VERSION));
        const auto reqs = server->requests();
        // Exactly one request, so check() neither repeats nor splits the call. A mismatch leaves
        // the test here, before reqs[0] is read.
        QCOMPARE(reqs.size(), size_t(1));
        QCOMPARE(reqs[0].method, "GET");
        QCOMPARE(reqs[0].query.value("version"), QStringLiteral(DROVANA_VERSION));
    }

    // An envelope with code 1 whose data holds no usable object still succeeds and means "no
    // update". Envelope code 0, an HTTP error status and a body that is not JSON are failures.
    void checkAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome"); // 0 none-info, 1 failed (nullopt)
        QTest::newRow("data null") << 200 << HttpFixture::envelope(1, "null").body << 0;
        QTest::newRow("data array") << 200 << HttpFixture::envelope(1, "[1,2]").body << 0;
        QTest::newRow("data empty object") << 200 << HttpFixture::envelope(1, "{}").body << 0;
        QTest::newRow("envelope error") << 200 << HttpFixture::envelope(0, "null", "\"bad\"").body << 1;
        QTest::newRow("http 500") << 500 << QByteArray("oops") << 1;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << 1;
    }
    void checkAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        // Captures by copy, because the handler stays registered with the server and runs later,
        // during check().
        server->on("/api/pcsettingapi/checkVersion", [=](const RecordedRequest&) {
            FixtureReply r;
            r.status = status;
            r.body = body;
            return r;
        });
        const auto info = runTask(UpgradeService::check());
        if (outcome == 1) {
            QVERIFY(!info);
        } else {
            QVERIFY(info);
            // Compares the whole struct, so a stray field set from an odd answer would fail as
            // well.
            QCOMPARE(*info, UpgradeInfo::none(QStringLiteral(DROVANA_VERSION)));
        }
    }

    void unreachableServer() {
        // Port 1 on the loopback address normally has no listener, so the connection is refused.
        // That has to end as an empty optional, not as an exception.
        useServer(QStringLiteral("http://127.0.0.1:1/"));
        QVERIFY(!runTask(UpgradeService::check()));
    }
};

QTEST_GUILESS_MAIN(UpgradeServiceTest)
#include "upgrade_service_test.moc"
