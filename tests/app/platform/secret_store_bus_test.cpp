// Secret protection on a session bus whose Secret Service never answers: the keychain wait is bounded
// and the key file takes over. The test runs itself again under a private bus (dbus-run-session), so
// the bus dies with it and no bus of the machine is touched.
#include "platform/secret_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

const char* const kChildMarker = "DROVANA_TEST_PRIVATE_BUS";

// A bus that starts a "Secret Service" that sleeps instead of answering.
bool writeBusConfig(const QTemporaryDir& dir) {
    const QString services = dir.filePath(QStringLiteral("services"));
    if (!QDir().mkpath(services))
        return false;
    const QString config = QStringLiteral("<busconfig>\n"
                                          "  <type>session</type>\n"
                                          "  <listen>unix:dir=%1</listen>\n"
                                          "  <servicedir>%2</servicedir>\n"
                                          "  <auth>EXTERNAL</auth>\n"
                                          "  <policy context=\"default\">\n"
                                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                          "    <allow eavesdrop=\"true\"/>\n"
                                          "    <allow own=\"*\"/>\n"
                                          "  </policy>\n"
                                          "</busconfig>\n")
                               .arg(dir.path(), services);
    QFile file(dir.filePath(QStringLiteral("session.conf")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(config.toUtf8());
    for (const char* name : {"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"}) {
        QFile service(services + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".service"));
        if (!service.open(QIODevice::WriteOnly))
            return false;
        service.write(QByteArray("[D-BUS Service]\nName=") + name + "\nExec=/bin/sleep 4\n");
    }
    return true;
}

} // namespace

class SecretStoreBusTest : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

private slots:
    void initTestCase() {
        QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        qunsetenv("XDG_CURRENT_DESKTOP");
        SecretStore::setKeyFileForTest(_dir.filePath(QStringLiteral("secret.key")));
        SecretStore::setKeychainTimeoutForTest(std::chrono::milliseconds(500));
    }

    void silentSecretServiceFallsBackToKeyFile() {
        QElapsedTimer timer;
        timer.start();
        const QString sealed = QCoro::waitFor(SecretStore::protect(QStringLiteral("s3cret")));
        // Bounded by our own wait, far below the bus's 25 s call time-out.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!sealed.isEmpty());
        QCOMPARE(SecretStore::keySourceForTest(), QStringLiteral("file"));
        QVERIFY(QFile::exists(_dir.filePath(QStringLiteral("secret.key"))));

        SecretStore::forgetKeyForTest();
        QCOMPARE(QCoro::waitFor(SecretStore::unprotect(sealed)),
                 std::optional<QString>(QStringLiteral("s3cret")));
    }

    void callsWhileTheKeyLoadsWaitForIt() {
        SecretStore::forgetKeyForTest();
        // Temporaries as arguments: the tasks must not read them after their first wait.
        QCoro::Task<QString> first = SecretStore::protect(QStringLiteral("a"));
        QCoro::Task<QString> second = SecretStore::protect(QStringLiteral("b"));
        const QString a = QCoro::waitFor(first);
        const QString b = QCoro::waitFor(second);
        QCOMPARE(QCoro::waitFor(SecretStore::unprotect(a)), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(QCoro::waitFor(SecretStore::unprotect(b)), std::optional<QString>(QStringLiteral("b")));
    }

    void silenceIsRememberedForTheRun() {
        // No key anywhere yet, as at a first start: every read of a remembered login asks for the key.
        SecretStore::forgetKeyForTest();
        QFile::remove(_dir.filePath(QStringLiteral("secret.key")));
        const QString foreign = QString::fromLatin1(QByteArray(64, 'q').toBase64());
        QCOMPARE(QCoro::waitFor(SecretStore::unprotect(foreign)), std::nullopt); // waits once

        // Were the keychain asked again, each use would wait out this time-out; the key file answers
        // at once.
        SecretStore::setKeychainTimeoutForTest(std::chrono::seconds(5));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(QCoro::waitFor(SecretStore::unprotect(foreign)), std::nullopt);
        const QString sealed = QCoro::waitFor(SecretStore::protect(QStringLiteral("s3cret")));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!sealed.isEmpty());
        QCOMPARE(SecretStore::keySourceForTest(), QStringLiteral("file"));
        SecretStore::setKeychainTimeoutForTest(std::chrono::milliseconds(500));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty(kChildMarker)) {
        const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (runner.isEmpty()) {
            qWarning("dbus-run-session not installed: private-bus secret tests skipped");
            return 0;
        }
        QTemporaryDir dir;
        if (!writeBusConfig(dir))
            return 1;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--config-file=") + dir.filePath(QStringLiteral("session.conf")),
                         QStringLiteral("--"), QCoreApplication::applicationFilePath()};
        args << QCoreApplication::arguments().mid(1);
        child.start(runner, args);
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            return 1;
        }
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    SecretStoreBusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "secret_store_bus_test.moc"
