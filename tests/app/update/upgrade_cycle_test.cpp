// The whole update cycle on this system: a stand-in for an installed application at version A (this
// very program, copied as "drovana" beside a real "update") checks the reference server, downloads the
// published zip of version B, hands it to the updater and exits; the updater replaces the folder and
// starts version B, which finds nothing newer.
#include "reference_server.h"
#include "upgrade_test_env.h"

#include "services/upgrade_service.h"
#include "update/upgrade_coordinator.h"
#include "utils/async.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace upgrade_test;

namespace {
// Chooses what this program is when it starts: set, it plays the installed application; unset, it
// runs the test. Child processes inherit it, so version B, started by the updater, takes the same
// role as version A.
const char* kRoleVariable = "DROVANA_CYCLE_ROLE";

// Opens and closes the file for each line. Versions A and B are separate processes that write to
// the same log, and appending keeps their lines in the order they were written.
void appendLog(const QString& line) {
    QFile log(QString::fromLocal8Bit(qgetenv("DROVANA_CYCLE_LOG")));
    if (log.open(QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

// The installed application: its version comes from version.txt beside it.
int runInstalledApplication(int argc, char** argv) {
    // Exit codes tell the test where a run stopped: 0 for a finished hand-off or nothing newer, 3
    // for no version file, 4 for an updater that did not start, 5 for a failed download and 6 for
    // a timeout.
    QApplication app(argc, argv);
    // Both names become folders below the per-user data folder, which is why the test looks for
    // the package under drovana/drovana.
    app.setApplicationName(QStringLiteral("drovana"));
    app.setOrganizationName(QStringLiteral("drovana"));
    QFile versionFile(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("version.txt")));
    if (!versionFile.open(QIODevice::ReadOnly))
        return 3;
    const QString version = QString::fromUtf8(versionFile.readAll()).trimmed();
    // Has to be set before the coordinator starts, because the check compares this version with
    // the published one. It lets two copies of the same program pass for different versions.
    UpgradeService::setVersionReader([version] { return version; });
    appendLog(version + QStringLiteral(" started"));

    UpgradeCoordinator coordinator;
    QObject::connect(&coordinator, &UpgradeCoordinator::changed, &coordinator, [&] {
        switch (coordinator.phase()) {
        case UpgradePhase::ready:
            appendLog(version + QStringLiteral(" ready"));
            // The coordinator is passed as a parameter, not captured: parameters are copied into
            // the coroutine's frame, while a capture would live in the temporary lambda, which is
            // gone once the coroutine suspends. If the hand-off succeeds, the coordinator ends the
            // application itself.
            runDetached([](UpgradeCoordinator* c) -> QCoro::Task<void> {
                if (!co_await c->installNow())
                    QCoreApplication::exit(4);
            }(&coordinator));
            break;
        case UpgradePhase::idle:
            appendLog(version + QStringLiteral(" idle"));
            QCoreApplication::exit(0);
            break;
        case UpgradePhase::failed:
            appendLog(version + QStringLiteral(" failed"));
            QCoreApplication::exit(5);
            break;
        default:
            break;
        }
    });
    // Delayed until the event loop runs, since an exit requested before exec() would have no
    // effect and the application would then hang until the timeout.
    QTimer::singleShot(0, &coordinator, [&] { runDetached(coordinator.startInBackground()); });
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(6); });
    return app.exec();
}

// QFile::copy does not overwrite, so an old target is removed first. The owner's bits are added to
// the copied permissions, which keeps the file runnable and lets the updater replace it.
bool copyExecutable(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(to) | QFile::ExeOwner |
                                                                  QFile::ReadOwner | QFile::WriteOwner);
}

// Also false for an empty text, because zero bytes written do not count as success.
bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) > 0;
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class UpgradeCycleTest : public QObject {
    Q_OBJECT
    QTemporaryDir root;

private slots:
    void wholeCycle() {
        if (!ReferenceServer::available() || !QFileInfo(updaterBinary()).isExecutable())
            QSKIP("drovana-server or update not built");
        if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
            QSKIP("zip not installed");
        ReferenceServer server;
        QVERIFY2(server.ok(), qPrintable(server.error()));
        // The test program itself serves as both versions of the application; only the version.txt
        // beside each copy tells them apart.
        const QString self = QCoreApplication::applicationFilePath();

        // Version B as a portable zip with the application in a product folder.
        const QString pkgRoot = root.filePath(QStringLiteral("pkg/drovana-1.21.0"));
        QVERIFY(QDir().mkpath(pkgRoot));
        QVERIFY(copyExecutable(self, pkgRoot + "/drovana"));
        QVERIFY(copyExecutable(updaterBinary(), pkgRoot + "/update"));
        QVERIFY(writeText(pkgRoot + "/version.txt", QStringLiteral("1.21.0+21\n")));
        QVERIFY(writeText(pkgRoot + "/notes.txt", QStringLiteral("version B only\n")));
        const QString zip = root.filePath(QStringLiteral("drovana_portable_1.21.0.zip"));
        QProcess zipper;
        // Run from the parent folder, so the entries start with drovana-1.21.0/ and not with the
        // path of the temporary folder.
        zipper.setWorkingDirectory(root.filePath(QStringLiteral("pkg")));
        zipper.start(QStringLiteral("zip"), {QStringLiteral("-qr"), zip, QStringLiteral("drovana-1.21.0")});
        QVERIFY(zipper.waitForFinished(60000));
        QCOMPARE(zipper.exitCode(), 0);
        QCOMPARE(server.run({"publish", zip, "--version", "1.21.0+21", "--notes", "新版本"}), 0);

        // Version A installed.
        const QString install = root.filePath(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(install));
        QVERIFY(copyExecutable(self, install + "/drovana"));
        QVERIFY(copyExecutable(updaterBinary(), install + "/update"));
        // There is no notes.txt in version A, so finding one after the update shows that the files
        // came from the package.
        QVERIFY(writeText(install + "/version.txt", QStringLiteral("1.20.0+20\n")));

        const QString log = root.filePath(QStringLiteral("cycle.log"));
        // Starts from the system's environment and redirects settings, data, cache, configuration
        // and desktop below the temporary root. The updater and version B inherit this too, so the
        // user's own files stay out of the cycle.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kRoleVariable), QStringLiteral("installed"));
        env.insert(QStringLiteral("DROVANA_CYCLE_LOG"), log);
        env.insert(QStringLiteral("DROVANA_SERVER_URL"), server.baseUrl());
        env.insert(QStringLiteral("DROVANA_SETTINGS_FILE"), root.filePath(QStringLiteral("settings.ini")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("xdg-data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("xdg-cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("xdg-config")));
        env.insert(QStringLiteral("XDG_DESKTOP_DIR"), root.filePath(QStringLiteral("Desktop")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess a;
        a.setProcessEnvironment(env);
        a.setWorkingDirectory(install);
        a.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        a.start(install + "/drovana", {});
        QVERIFY(a.waitForFinished(60000));
        QCOMPARE(a.exitStatus(), QProcess::NormalExit);
        QCOMPARE(a.exitCode(), 0);

        // The updater waits for A, replaces the folder and starts B, which finds nothing newer.
        QTRY_VERIFY_WITH_TIMEOUT(readText(log).contains("1.21.0+21 idle"), 60000);
        // The whole log is compared, not just its last line: a second start of B, a failed phase
        // or a second offer would add a line.
        QCOMPARE(
            readText(log).split('\n', Qt::SkipEmptyParts),
            (QStringList{"1.20.0+20 started", "1.20.0+20 ready", "1.21.0+21 started", "1.21.0+21 idle"}));
        QCOMPARE(readText(install + "/version.txt").trimmed(), QStringLiteral("1.21.0+21"));
        QCOMPARE(readText(install + "/notes.txt"), QStringLiteral("version B only\n"));
        QVERIFY(QFileInfo(install + "/drovana").isExecutable());
        // A downloaded into its per-user data folder, and the shortcut points at the application.
        QVERIFY(QFileInfo::exists(root.filePath("xdg-data/drovana/drovana/tmp_upgrade/1.21.0+21/"
                                                "drovana_portable_1.21.0.zip.complete")));
        QVERIFY(readText(root.filePath(QStringLiteral("Desktop/汀禾学车.desktop")))
                    .contains(install + "/drovana"));
    }
};

int main(int argc, char** argv) {
    // Decided before an application object exists, because a process may have only one: the
    // installed role needs a QApplication, while the test needs just a QCoreApplication.
    if (!qEnvironmentVariableIsEmpty(kRoleVariable))
        return runInstalledApplication(argc, argv);
    QCoreApplication app(argc, argv);
    UpgradeCycleTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "upgrade_cycle_test.moc"
