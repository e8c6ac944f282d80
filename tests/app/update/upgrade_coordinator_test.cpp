// The update coordinator's phases: against the real reference server with published packages (check,
// download, reuse, signatures) and against loopback fixtures for retries and the hand-off.
#include "coro_wait.h"
#include "http_fixture.h"
#include "package_server.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "upgrade_test_env.h"

#include "services/net.h"
#include "update/upgrade_coordinator.h"
#include "update/upgrade_installer_io.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace upgrade_test;
using namespace std::chrono_literals;

namespace {
// The hex digits come out in lower case; this is the text the fixture offers as the package's md5.
QString md5Of(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// A file that cannot be opened reads as empty, so comparing the result with the non-empty package
// fails for a missing file without a separate existence check.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Records what the coordinator does to the world instead of doing it.
struct Recorder {
    // The durations the coordinator asked for, in order. The delay hook sleeps 1 ms whatever it is
    // asked for, so a test can compare waits of 4000 ms and 8000 ms without spending 12 seconds on
    // them.
    QList<std::chrono::milliseconds> waits;
    QStringList launched;
    // The answer of the launchUpdater hook. A test sets it to false to play an updater that does
    // not start.
    bool launchResult = true;
    int exits = 0;
    int shortcuts = 0;
    QList<UpgradePhase> phases;

    // Builds the hooks that divert delays, the updater launch, the exit and the shortcut into this
    // recorder. The lambdas hold a pointer to it, so the recorder must stay alive and in place for
    // as long as the coordinator may call them.
    UpgradeCoordinator::Hooks hooks() {
        UpgradeCoordinator::Hooks h;
        h.delay = [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            waits << ms;
            // Still a real suspension: the coroutine goes back to the event loop and is resumed by
            // a timer, as it would be with a full-length delay.
            co_await QCoro::sleepFor(1ms);
        };
        h.launchUpdater = [this](const QString& path) {
            launched << path;
            return launchResult;
        };
        h.exitApp = [this] { ++exits; };
        h.ensureShortcut = [this] { ++shortcuts; };
        return h;
    }
    // Must be called before the coordinator starts, or the first phases are missed. The signal
    // carries no phase, so the slot reads it from the coordinator and drops repeats; several
    // signals during one download leave a single downloading entry. The initial idle is not listed
    // because nothing has changed yet.
    void watch(UpgradeCoordinator& c) {
        QObject::connect(&c, &UpgradeCoordinator::changed, &c, [this, &c] {
            if (phases.isEmpty() || phases.last() != c.phase())
                phases << c.phase();
        });
    }
};
} // namespace

// Each test builds a coordinator, gives it the recorder's hooks, starts it and then compares the
// phase, the recorded calls and the requests seen by the server. Downloads and settings live below
// one temporary folder that the whole suite shares, so leftovers have to be cleared between tests.
class UpgradeCoordinatorTest : public PageTest {
    Q_OBJECT
    QTemporaryDir root;
    // 2097159 bytes: seven more than 2 MiB, so the last block of a transfer is a short one.
    QByteArray data = packageBytes(2 * 1024 * 1024 + 7);

    // A complete package left by an earlier test would be reused instead of downloaded, which
    // would change both the phases and the request counts.
    void clearData() { QDir(root.filePath(QStringLiteral("data"))).removeRecursively(); }

    // Publishes `data` on the reference server as version 1.21.0+21.
    void publish(ReferenceServer& server, const QStringList& extra = {}) {
        // The file name matters: the server offers the package under it, and the download is
        // expected to be saved under the same name.
        const QString pkg = QDir(server.dataFolder()).filePath(QStringLiteral("drovana_portable_1.21.0.zip"));
        QFile f(pkg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
        // Closed before the server's command runs, because another process reads the file and must
        // find all the bytes on disk.
        f.close();
        QString out;
        QCOMPARE(
            server.run(QStringList{"publish", pkg, "--version", "1.21.0+21", "--notes", "新增错题本"} + extra,
                       {}, &out),
            0);
    }

    // A check answer from an in-process fixture pointing at `url`.
    static FixtureReply offer(const QString& url, const QString& md5, bool enforce = false) {
        // The flags travel as the numbers 1 and 0, not as JSON booleans. The size is display text
        // and need not match the package. No signature is offered, so this answer suits tests that
        // run without a public key.
        QJsonObject o{{"hasUpdate", 1},     {"enforce", enforce ? 1 : 0}, {"newversion", "1.21.0+21"},
                      {"downloadurl", url}, {"packagesize", "2 MB"},      {"upgradetext", "修复"},
                      {"md5", md5}};
        return HttpFixture::envelope(1, QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    void initSuite() override { isolate(root.path()); }
    // No downloaded package and no public key of an operator.
    void initPage() override {
        // With an empty public key an unsigned package is accepted once its digest matches. The
        // signature test sets its own key afterwards, and this puts the setting back for the tests
        // that follow.
        clearData();
        setPublicKey({});
    }

private slots:
    void referenceServerCheckDownloadReady() {
        if (!ReferenceServer::available())
            QSKIP("drovana-server not built");
        ReferenceServer server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        publish(server);
        useServer(server.baseUrl());

        Recorder rec;
        UpgradeCoordinator c;
        c.setHooks(rec.hooks());
        rec.watch(c);
        runTask(c.startInBackground());
        // The start may return while the download is still running in the background, so the end
        // phase has to be polled for.
        QTRY_COMPARE_WITH_TIMEOUT(c.phase(), UpgradePhase::ready, 20000);
        QCOMPARE(rec.phases, (QList<UpgradePhase>{UpgradePhase::checking, UpgradePhase::downloading,
                                                  UpgradePhase::ready}));
        QCOMPARE(rec.shortcuts, 1);
        QVERIFY(c.info());
        QCOMPARE(c.info()->newVersion, "1.21.0+21");
        QCOMPARE(c.info()->upgradeText, "新增错题本");
        QVERIFY(!c.info()->enforce);
        QCOMPARE(c.progress(), 1.0);
        QVERIFY(c.installerPath());
        QCOMPARE(readAll(*c.installerPath()), data);
        QCOMPARE(QFileInfo(*c.installerPath()).fileName(), "drovana_portable_1.21.0.zip");

        // A second start in the same run checks nothing again but asks for the shortcut again.
        runTask(c.startInBackground());
        QCOMPARE(rec.shortcuts, 2);
        QCOMPARE(c.phase(), UpgradePhase::ready);

        // The next run finds the package complete: with the server's copy gone it never downloads.
        QVERIFY(QFile::remove(QDir(server.dataFolder()).filePath("packages/drovana_portable_1.21.0.zip")));
        // A new coordinator with its own recorder stands for a new process: all it can share with
        // the first one is what lies on disk.
        Recorder rec2;
        UpgradeCoordinator next;
        next.setHooks(rec2.hooks());
        rec2.watch(next);
        runTask(next.startInBackground());
        QTRY_COMPARE_WITH_TIMEOUT(next.phase(), UpgradePhase::ready, 10000);
        // No downloading phase between the two: the offer is still fetched, and the package on
        // disk is then accepted for it.
        QCOMPARE(rec2.phases, (QList<UpgradePhase>{UpgradePhase::checking, UpgradePhase::ready}));
        QCOMPARE(next.installerPath(), c.installerPath());
    }

    void referenceServerSignatures_data() {
        QTest::addColumn<int>("signing"); // 0 unsigned, 1 the configured key, 2 another key
        QTest::addColumn<bool>("ready");
        QTest::newRow("signed") << 1 << true;
        QTest::newRow("signature missing") << 0 << false;
        QTest::newRow("signed by another key") << 2 << false;
    }
    void referenceServerSignatures() {
        QFETCH(int, signing);
        QFETCH(bool, ready);
        if (!ReferenceServer::available())
            QSKIP("drovana-server not built");
        ReferenceServer server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        const KeyPair configured = makeKeyPair();
        // The key has to be in the settings before the coordinator starts, since it decides
        // whether a package needs a signature at all.
        setPublicKey(configured.publicKey);
        QStringList extra;
        if (signing) {
            const QString keyFile = QDir(server.dataFolder()).filePath("sign.key");
            QFile f(keyFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The key file holds the secret key as base64 text. For case 2 a fresh pair is made,
            // so the signature is well formed but does not belong to the configured public key.
            f.write((signing == 1 ? configured.secretKey : makeKeyPair().secretKey).toBase64());
            f.close();
            extra << "--sign-key" << keyFile;
        }
        publish(server, extra);
        useServer(server.baseUrl());

        Recorder rec;
        UpgradeCoordinator c;
        c.setHooks(rec.hooks());
        runTask(c.startInBackground());
        // Waits for either end phase, so a wrong outcome shows up at once in the comparison below
        // instead of as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(c.phase() == UpgradePhase::ready || c.phase() == UpgradePhase::failed,
                                 20000);
        QCOMPARE(c.phase(), ready ? UpgradePhase::ready : UpgradePhase::failed);
        // The offer keeps whatever signature the server sent, even one that is refused later; it
        // is empty only for the unsigned package.
        QCOMPARE(c.info()->signature.isEmpty(), signing == 0);
        if (!ready) {
            // A refused signature counts as a failed download and is tried again: three attempts
            // with two waits between them, and no wait after the last one.
            QCOMPARE(rec.waits, (QList<std::chrono::milliseconds>{4000ms, 8000ms}));
            QCOMPARE(c.errorMessage(), UpgradeCoordinator::kDownloadFailed);
            QVERIFY(!c.installerPath());
            // Nothing reaches the updater.
            QVERIFY(!runTask(c.installNow()));
            QCOMPARE(c.errorMessage(), UpgradeCoordinator::kNotReady);
            QVERIFY(rec.launched.isEmpty());
            QVERIFY(!QFileInfo::exists(installerSavePath(c.info()->downloadUrl, "1.21.0+21")));
        }
    }

    void corruptDownloadIsDeletedAndRetried() {
        PackageServer packages(data, PackageServer::Mode::corruptOnce);
        HttpFixture api;
        api.on("/api/pcsettingapi/checkVersion",
               [&](const RecordedRequest&) { return offer(packages.url(), md5Of(data)); });
        useServer(api.baseUrl());
        Recorder rec;
        UpgradeCoordinator c;
        c.setHooks(rec.hooks());
        runTask(c.startInBackground());
        QTRY_COMPARE_WITH_TIMEOUT(c.phase(), UpgradePhase::ready, 10000);
        // The first attempt fails the digest check, the 4000 ms wait follows, and the second
        // attempt gets the right bytes. A third request would mean that good data was refused.
        QCOMPARE(packages.requests(), 2);
        QCOMPARE(packages.ranges().back(), std::string()); // the bad bytes were not kept to resume from
        QCOMPARE(rec.waits, (QList<std::chrono::milliseconds>{4000ms}));
        QCOMPARE(readAll(*c.installerPath()), data);
    }

    void threeFailuresThenRetry() {
        PackageServer packages(data, PackageServer::Mode::notFound);
        HttpFixture api;
        api.on("/api/pcsettingapi/checkVersion",
               [&](const RecordedRequest&) { return offer(packages.url(), md5Of(data)); });
        useServer(api.baseUrl());
        Recorder rec;
        UpgradeCoordinator c;
        c.setHooks(rec.hooks());
        rec.watch(c);
        runTask(c.startInBackground());
        QTRY_COMPARE_WITH_TIMEOUT(c.phase(), UpgradePhase::failed, 10000);
        QCOMPARE(packages.requests(), 3);
        QCOMPARE(rec.waits, (QList<std::chrono::milliseconds>{4000ms, 8000ms}));
        QCOMPARE(c.errorMessage(), QStringLiteral("更新包下载失败，可稍后重试"));

        // The server recovers before the retry, so the retry succeeds on its first attempt.
        packages.setMode(PackageServer::Mode::normal);
        runTask(c.retryDownload());
        // Unlike the background start, this task ends only when the download has ended, so the
        // phase can be compared without polling.
        QCOMPARE(c.phase(), UpgradePhase::ready);
        QVERIFY(!c.errorMessage());
        QCOMPARE(rec.phases,
                 (QList<UpgradePhase>{UpgradePhase::checking, UpgradePhase::downloading, UpgradePhase::failed,
                                      UpgradePhase::downloading, UpgradePhase::ready}));
        QCOMPARE(api.requests().size(), size_t(1)); // the retry does not check again
    }

    void noUpdateOrFailedCheckStaysIdle_data() {
        QTest::addColumn<QByteArray>("answer");
        // The rows cover the server having nothing newer, an offer whose address is only blanks,
        // and an error. An empty answer is the marker for the error row and is never sent as such.
        QTest::newRow("no update") << QByteArray(R"({"hasUpdate":0,"newversion":"1.20.0"})");
        QTest::newRow("empty url") << QByteArray(
            R"({"hasUpdate":1,"newversion":"1.21.0","downloadurl":"  "})");
        QTest::newRow("envelope error") << QByteArray();
    }
    void noUpdateOrFailedCheckStaysIdle() {
        QFETCH(QByteArray, answer);
        HttpFixture api;
        api.on("/api/pcsettingapi/checkVersion", [&](const RecordedRequest&) {
            return answer.isEmpty() ? HttpFixture::envelope(0, "null", "\"boom\"")
                                    : HttpFixture::envelope(1, answer);
        });
        useServer(api.baseUrl());
        Recorder rec;
        UpgradeCoordinator c;
        c.setHooks(rec.hooks());
        rec.watch(c);
        runTask(c.startInBackground());
        // Without a download there is nothing left in the background, so the phase is final when
        // the task ends.
        QCOMPARE(c.phase(), UpgradePhase::idle);
        QCOMPARE(rec.phases, (QList<UpgradePhase>{UpgradePhase::checking, UpgradePhase::idle}));
        QVERIFY(c.started());
        // A start that found nothing still counts as started, so a second one sends no request.
        runTask(c.startInBackground());
        QCOMPARE(api.requests().size(), size_t(1));
        // "重试" without an offer starts the whole check again.
        runTask(c.retryDownload());
        QCOMPARE(api.requests().size(), size_t(2));
    }

    void installNow() {
        PackageServer packages(data);
        HttpFixture api;
        api.on("/api/pcsettingapi/checkVersion",
               [&](const RecordedRequest&) { return offer(packages.url(), md5Of(data)); });
        useServer(api.baseUrl());
        Recorder rec;
        UpgradeCoordinator c;
        c.setHooks(rec.hooks());

        QVERIFY(!runTask(c.installNow())); // nothing downloaded yet
        QCOMPARE(c.errorMessage(), QStringLiteral("安装包尚未就绪"));
        QCOMPARE(c.phase(), UpgradePhase::idle);

        runTask(c.startInBackground());
        QTRY_COMPARE_WITH_TIMEOUT(c.phase(), UpgradePhase::ready, 10000);
        // A launch that fails must leave the application running: the phase stays ready, so the
        // user can try again, and exit is not called.
        rec.launchResult = false;
        QVERIFY(!runTask(c.installNow()));
        QCOMPARE(c.phase(), UpgradePhase::ready);
        QCOMPARE(c.errorMessage(), QStringLiteral("启动安装程序失败"));
        QCOMPARE(rec.exits, 0);

        rec.launchResult = true;
        // Dropped so that the comparison below sees only the waits of this last call.
        rec.waits.clear();
        QVERIFY(runTask(c.installNow()));
        QCOMPARE(c.phase(), UpgradePhase::installing);
        QCOMPARE(rec.launched.last(), *c.installerPath());
        // A successful hand-off asks for a single wait of 500 ms and exits exactly once.
        QCOMPARE(rec.waits, (QList<std::chrono::milliseconds>{500ms}));
        QCOMPARE(rec.exits, 1);
    }

    void collapseRules() {
        PackageServer packages(data);
        HttpFixture api;
        // The fixture's handler reads this by reference on every request, so the offer is
        // mandatory from the first check on.
        bool enforce = true;
        api.on("/api/pcsettingapi/checkVersion",
               [&](const RecordedRequest&) { return offer(packages.url(), md5Of(data), enforce); });
        useServer(api.baseUrl());
        UpgradeCoordinator c;
        Recorder rec;
        c.setHooks(rec.hooks());
        c.setCollapsed(true); // nothing offered yet: it may be hidden
        QVERIFY(c.collapsed());
        runTask(c.startInBackground());
        QTRY_COMPARE_WITH_TIMEOUT(c.phase(), UpgradePhase::ready, 10000);
        QVERIFY(c.isReadyMandatory());
        // Once a mandatory update is ready, asking to hide it has no effect, and the collapse
        // requested before the check no longer counts either.
        c.setCollapsed(true);
        QVERIFY(!c.collapsed());
    }
};

QTEST_GUILESS_MAIN(UpgradeCoordinatorTest)
#include "upgrade_coordinator_test.moc"
