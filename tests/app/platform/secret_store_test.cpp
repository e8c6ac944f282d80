// Secret protection with the key in a key file (no session bus), against real files.
#include "platform/secret_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <sys/stat.h>

namespace {

// Waits in place for the coroutine to finish, so a test reads top to bottom. An empty string
// coming back means the value could not be sealed, as unusableKeyFolderFailsCleanly expects.
QString protect(const QString& plain) {
    return QCoro::waitFor(SecretStore::protect(plain));
}
// Nullopt means the value could not be opened. That is kept apart from an opened secret that is
// itself empty, which the "empty" row of roundTrip relies on.
std::optional<QString> unprotect(const QString& value) {
    return QCoro::waitFor(SecretStore::unprotect(value));
}

// Gives -1 when stat fails, which equals no real mode, so a comparison then fails. stat follows
// links, so a mode read here says nothing about whether the path is a link.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Drops the file type bits: a regular file with st_mode 0100600 gives 0600.
    return int(st.st_mode & 0777);
}

// The folder must exist already. Truncating an existing file leaves its mode alone, while a new
// file gets its mode from the umask, so callers who need 0600 on a new file set it themselves.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each test function, and each data row, starts from init() with no key file and no remembered
// key. The temporary folder is shared, so files such as planted.key stay until the test object
// goes.
class SecretStoreTest : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    // The config folder is not made by init(): tests that put a file there first call mkpath, the
    // others leave it to protect().
    QString _keyFile;

private slots:
    // Has to run before the first secret is sealed, so that the key comes from the file. roundTrip
    // confirms that source.
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    // Also puts the path back after tests that pointed the store elsewhere. If the last test left
    // a link at the path, remove() takes away the link and not its target.
    void init() {
        _keyFile = _dir.filePath(QStringLiteral("config/secret.key"));
        QFile::remove(_keyFile);
        SecretStore::setKeyFileForTest(_keyFile);
        // A key still held in memory would outlive its deleted file and carry over into the next
        // test.
        SecretStore::forgetKeyForTest();
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << QStringLiteral("s3cret-Passw0rd");
        // Sealing nothing still has to give a non-empty value, because an empty one stands for
        // failure.
        QTest::newRow("empty") << QString();
        QTest::newRow("chinese and emoji") << QStringLiteral("密码🔑 ئاۋاز");
        QTest::newRow("long") << QString(10000, QLatin1Char('x'));
    }
    void roundTrip() {
        QFETCH(QString, plain);
        const QString sealed = protect(plain);
        QVERIFY(!sealed.isEmpty());
        // Every string contains the empty string, so this check makes sense for a non-empty secret
        // alone.
        if (!plain.isEmpty())
            QVERIFY(!sealed.contains(plain));
        QCOMPARE(unprotect(sealed), std::optional<QString>(plain));
        QVERIFY(protect(plain) != sealed); // a fresh nonce every time
        QCOMPARE(SecretStore::keySourceForTest(), QStringLiteral("file"));
    }

    void keyFileIsTheUsersOnly() {
        // Called for its side effect: sealing the first secret creates the key file.
        protect(QStringLiteral("x"));
        QVERIFY(QFile::exists(_keyFile));
        QCOMPARE(QFile(_keyFile).size(), 32);
        QCOMPARE(modeOf(_keyFile), 0600);
    }

    // A mode is accepted when it has no bit in 0077: 0400 & 0077 is 0, while 0640 & 0077 is 040
    // and 0601 & 0077 is 01.
    void keyFileOthersCanReachIsRefused_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("0600") << 0600 << true;
        QTest::newRow("0400") << 0400 << true;
        QTest::newRow("0640 group reads") << 0640 << false;
        QTest::newRow("0604 others read") << 0604 << false;
        QTest::newRow("0606 others write") << 0606 << false;
        QTest::newRow("0620 group writes") << 0620 << false;
        QTest::newRow("0601 others execute") << 0601 << false;
    }
    void keyFileOthersCanReachIsRefused() {
        QFETCH(int, mode);
        QFETCH(bool, accepted);
        const QString sealed = protect(QStringLiteral("s3cret"));
        QVERIFY(::chmod(QFile::encodeName(_keyFile).constData(), mode_t(mode)) == 0);
        // Makes the next call read the file again; with the key still in memory the new mode would
        // go unnoticed.
        SecretStore::forgetKeyForTest();
        QCOMPARE(unprotect(sealed).has_value(), accepted);
        if (accepted)
            return;
        // The next secret gets a fresh key in a file only the user can reach.
        const QString fresh = protect(QStringLiteral("new"));
        QVERIFY(!fresh.isEmpty());
        QCOMPARE(modeOf(_keyFile), 0600);
        SecretStore::forgetKeyForTest();
        QCOMPARE(unprotect(fresh), std::optional<QString>(QStringLiteral("new")));
        // The refused key was replaced and not merely skipped, so what it had sealed stays
        // unreadable even with an acceptable key file in place.
        QCOMPARE(unprotect(sealed), std::nullopt);
    }

    void symlinkedKeyFileIsNotFollowed() {
        // Someone plants a key of their own and links the key file to it.
        const QString planted = _dir.filePath(QStringLiteral("planted.key"));
        const QByteArray plantedKey(32, 'p');
        writeFile(planted, plantedKey);
        // With mode 0600 and 32 bytes the planted file would pass as a key, so only the link
        // itself is left as a reason to refuse it.
        QVERIFY(::chmod(QFile::encodeName(planted).constData(), 0600) == 0);
        SecretStore::setKeyFileForTest(planted);
        SecretStore::forgetKeyForTest();
        // Sealed with the planted key, so this value would open if the link were followed.
        const QString sealedByThem = protect(QStringLiteral("theirs"));
        SecretStore::setKeyFileForTest(_keyFile);
        SecretStore::forgetKeyForTest();
        QVERIFY(QDir().mkpath(QFileInfo(_keyFile).absolutePath()));
        QVERIFY(QFile::link(planted, _keyFile));

        QCOMPARE(unprotect(sealedByThem), std::nullopt);
        const QString sealed = protect(QStringLiteral("mine"));
        QVERIFY(!sealed.isEmpty());
        // Needed besides the mode check: modeOf follows links and the planted file is 0600 too, so
        // the mode alone would not show that the link was replaced.
        QVERIFY(!QFileInfo(_keyFile).isSymLink());
        QCOMPARE(modeOf(_keyFile), 0600);
        QFile plantedFile(planted);
        QVERIFY(plantedFile.open(QIODevice::ReadOnly));
        // Unchanged bytes show that the new key was not written through the link.
        QCOMPARE(plantedFile.readAll(), plantedKey);
        // Sealed under a key of our own, which the planted one cannot open.
        SecretStore::forgetKeyForTest();
        QCOMPARE(unprotect(sealed), std::optional<QString>(QStringLiteral("mine")));
        SecretStore::setKeyFileForTest(planted);
        SecretStore::forgetKeyForTest();
        QCOMPARE(unprotect(sealed), std::nullopt);
    }

    void keySurvivesRestart() {
        const QString sealed = protect(QStringLiteral("remembered"));
        SecretStore::forgetKeyForTest(); // as at the next start of the application
        QCOMPARE(unprotect(sealed), std::optional<QString>(QStringLiteral("remembered")));
    }

    void valuesThatDoNotDecode_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("not base64") << QStringLiteral("not base64!");
        QTest::newRow("non-ascii") << QStringLiteral("密码");
        QTest::newRow("too short for nonce and tag") << QString::fromLatin1(QByteArray(30, 'a').toBase64());
        // These eight characters happen to be valid base64 for six bytes, so decoding alone does
        // not turn them away.
        QTest::newRow("plain password stored by an old version") << QStringLiteral("hunter22");
        QTest::newRow("truncated") << QStringLiteral("@truncated");
        QTest::newRow("tampered") << QStringLiteral("@tampered");
        QTest::newRow("sealed under another key") << QStringLiteral("@foreign");
    }
    void valuesThatDoNotDecode() {
        QFETCH(QString, value);
        const QString sealed = protect(QStringLiteral("s3cret-Passw0rd"));
        // Rows starting with "@" are made from a good value here.
        if (value == QLatin1String("@truncated")) {
            // Eight characters are two whole base64 groups, so the rest still decodes and the loss
            // has to be noticed in the bytes.
            value = sealed.left(sealed.size() - 8);
        } else if (value == QLatin1String("@tampered")) {
            QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
            // Flips one bit in the middle byte and keeps the length, so nothing but a check of the
            // content can notice it.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
            value = QString::fromLatin1(bytes.toBase64());
        } else if (value == QLatin1String("@foreign")) {
            // Sealed by another user's run: a key file of its own.
            QTemporaryDir other;
            SecretStore::setKeyFileForTest(other.filePath(QStringLiteral("secret.key")));
            SecretStore::forgetKeyForTest();
            value = protect(QStringLiteral("s3cret-Passw0rd"));
            // Back to this test's own key file, or the good value could not be opened at the end.
            SecretStore::setKeyFileForTest(_keyFile);
            SecretStore::forgetKeyForTest();
        }
        QCOMPARE(unprotect(value), std::nullopt);
        // Meeting a bad value must not cost the user the key: the good one still opens.
        QCOMPARE(unprotect(sealed), std::optional<QString>(QStringLiteral("s3cret-Passw0rd")));
    }

    void anotherKeyInTheKeyFileMakesOldValuesUnreadable() {
        const QString sealed = protect(QStringLiteral("s3cret"));
        SecretStore::forgetKeyForTest();
        // The file made by protect() keeps its 0600 mode and the new content has the right length,
        // so it is read as a proper key and the value fails because the key differs.
        writeFile(_keyFile, QByteArray(32, '\x5a'));
        QCOMPARE(unprotect(sealed), std::nullopt);
    }

    void readingWithoutAKeyCreatesNone() {
        const QString foreign = QString::fromLatin1(QByteArray(64, 'q').toBase64());
        QCOMPARE(unprotect(foreign), std::nullopt);
        // Only sealing may create a key; a failed read leaves the disk as it was.
        QVERIFY(!QFile::exists(_keyFile));
    }

    void damagedKeyFileIsReplaced() {
        QVERIFY(QDir().mkpath(QFileInfo(_keyFile).absolutePath()));
        writeFile(_keyFile, QByteArray("short"));
        QVERIFY(::chmod(QFile::encodeName(_keyFile).constData(), 0600) == 0); // refused for its length alone
        const QString sealed = protect(QStringLiteral("fresh"));
        QVERIFY(!sealed.isEmpty());
        QCOMPARE(QFile(_keyFile).size(), 32);
        QCOMPARE(modeOf(_keyFile), 0600);
        SecretStore::forgetKeyForTest();
        QCOMPARE(unprotect(sealed), std::optional<QString>(QStringLiteral("fresh")));
    }

    void unusableKeyFolderFailsCleanly() {
        const QString blocker = _dir.filePath(QStringLiteral("blocker"));
        writeFile(blocker, "a file, not a folder");
        // A path below a regular file can be neither created nor read, so both calls have to
        // report failure through their results.
        SecretStore::setKeyFileForTest(blocker + QStringLiteral("/secret.key"));
        QCOMPARE(protect(QStringLiteral("x")), QString());
        QCOMPARE(unprotect(QString::fromLatin1(QByteArray(64, 'q').toBase64())), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "secret_store_test.moc"
