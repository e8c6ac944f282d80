// Package paths, downloads (resume, 200 instead of 206, no length, digests, signatures) against a
// loopback server, and starting the updater.
#include "coro_wait.h"
#include "package_server.h"
#include "upgrade_test_env.h"

#include "platform/app_process.h"
#include "update/upgrade_installer_io.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace upgrade_test;

namespace {
// The lower-case hex form of the digest, as the expectations below carry it.
QString md5Of(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders and replaces old content. The file is closed when the function
// returns, so the code under test sees all the bytes.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every file (with its bytes) and folder below `dir`, except those below `skip`.
QMap<QString, QByteArray> snapshot(const QString& dir, const QString& skip) {
    QMap<QString, QByteArray> out;
    // Hidden and system entries are asked for explicitly; without these flags a stray dot file
    // would go unnoticed.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash keeps the match to real children: a sibling such as tmp_upgrade2 starts with
        // the same text but still belongs in the snapshot.
        if (path == skip || path.startsWith(skip + '/'))
            continue;
        // Folders get a fixed value, so even an empty folder created by mistake makes two
        // snapshots differ.
        out.insert(path, it.fileInfo().isDir() ? QByteArray("<folder>") : readAll(path));
    }
    return out;
}
} // namespace

// The tests call the download functions directly, without a coordinator, so one call is one
// attempt with no waits in between. The package server records the Range header of each request,
// which shows whether a download resumed or started over.
class UpgradeInstallerIoTest : public QObject {
    Q_OBJECT
    QTemporaryDir root;
    const QString version = QStringLiteral("1.21.0+21");
    // 3145851 bytes, so a transfer takes several blocks and ends on a short one.
    QByteArray data = packageBytes(3 * 1024 * 1024 + 123);

    // Runs one download to its end for the version above. The result is empty on failure of any
    // kind; progress values are collected only when a list is given.
    std::optional<QString> download(const QString& url, const PackageExpectation& expected,
                                    QList<double>* progress = nullptr) {
        return runTask(downloadInstallerFile(
            url,
            [progress](double p) {
                if (progress)
                    progress->append(p);
            },
            version, expected));
    }

private slots:
    void initTestCase() { isolate(root.path()); }

    void init() {
        // Runs before each data row as well as each plain test. A partial file, package or marker
        // from the row before would turn a fresh download into a resume or a reuse.
        QDir(root.filePath(QStringLiteral("data"))).removeRecursively();
        setPublicKey({});
        // Emptied so that consoleHas finds only messages of the current test.
        consoleLines().clear();
    }

    void savePath_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        // The last path segment becomes the file name if it is usable and contains a dot.
        // Otherwise the name is built from the version, as with /latest, which gives
        // drovana_portable_1.21.0+21.zip.
        QTest::newRow("file name") << "http://h/api/updata/drovana_1.21.zip"
                                   << "drovana_1.21.zip";
        QTest::newRow("query ignored") << "http://h/a/pkg.zip?x=1"
                                       << "pkg.zip";
        QTest::newRow("trailing slash") << "http://h/a/pkg.zip/"
                                        << "pkg.zip";
        QTest::newRow("no dot") << "http://h/api/updata/latest"
                                << "drovana_portable_1.21.0+21.zip";
        QTest::newRow("no path") << "http://h"
                                 << "drovana_portable_1.21.0+21.zip";
        QTest::newRow("unparsable") << "http://[::1"
                                    << "drovana_portable_1.21.0+21.zip";
        QTest::newRow("dot-dot") << "http://h/a/.."
                                 << "drovana_portable_1.21.0+21.zip";
        // The segment is decoded before it is cut: ..%2F..%2Fevil.zip becomes ../../evil.zip, and
        // only the part after the last slash is kept.
        QTest::newRow("encoded slash") << "http://h/a/..%2F..%2Fevil.zip"
                                       << "evil.zip";
        // A decoded backslash is no separator here, so it stays in the name and makes the name
        // unusable as a whole; the fallback is used instead of evil.zip.
        QTest::newRow("encoded backslash") << "http://h/a/..%5C..%5Cevil.zip"
                                           << "drovana_portable_1.21.0+21.zip";
    }
    void savePath() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        const QString folder = root.filePath(QStringLiteral("data")) + QDir::separator() +
                               QStringLiteral("tmp_upgrade") + QDir::separator() + version;
        QCOMPARE(upgradeFolder(version), folder);
        QCOMPARE(installerSavePath(url, version), folder + QDir::separator() + name);
    }

    void hostileNamesStayInTheUpgradeFolder_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("file");     // last segment of the download URL, as sent
        QTest::addColumn<QString>("expected"); // below tmp_upgrade
        const QString v = version;
        // One argument fills both places, which gives 1.21.0+21/drovana_portable_1.21.0+21.zip.
        const QString fallback = QStringLiteral("%1/drovana_portable_%1.zip").arg(v);
        // A version text that cannot be a single folder name is replaced by "update", while the
        // harmless file name is kept. The rows cover parent steps, both separators, a drive
        // prefix, control characters, an empty text and one of 300 characters.
        for (const auto& [name, hostile] : QList<QPair<const char*, QString>>{
                 {"version ..", ".."},
                 {"version ../..", "../.."},
                 {"version ../../x", "../../x"},
                 {"version a/b", "a/b"},
                 {"version a\\b", "a\\b"},
                 {"version C:x", "C:x"},
                 {"version tab", "\t"},
                 {"version nul", QString(QChar(0)) + "x"},
                 {"version .", "."},
                 {"version empty", ""},
                 {"version very long", QString(300, 'v')},
             })
            QTest::newRow(name) << hostile << "sentinel.txt"
                                << "update/sentinel.txt";
        // Here the version is good and the file name is not, so the folder stays 1.21.0+21 and
        // only the name falls back. With its extension the long name has 304 characters, more than
        // the 255 bytes common file systems allow.
        QTest::newRow("file ..\\..\\") << v << "..%5C..%5Csentinel.txt" << fallback;
        QTest::newRow("file C:") << v << "C:sentinel.txt" << fallback;
        QTest::newRow("file tab") << v << "%09sentinel.txt" << fallback;
        QTest::newRow("file .") << v << "." << fallback;
        QTest::newRow("file very long") << v << QString(300, 'f') + ".zip" << fallback;
        // When both are unusable, the fallback name is built from the replaced version, so the
        // rejected text does not come back through the file name.
        QTest::newRow("both") << "../.."
                              << "C:sentinel.txt"
                              << "update/drovana_portable_update.zip";
    }
    void hostileNamesStayInTheUpgradeFolder() {
        // The server's version text and package name end up in a path; whatever they hold, the package
        // goes below tmp_upgrade and nothing else is created, appended to or deleted.
        QFETCH(QString, version);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const QString upgradeRoot = root.filePath(QStringLiteral("data/tmp_upgrade"));
        // Where the names would lead without the checks: a package with its marker (a failed check
        // deletes both) and one without (a download would resume onto it).
        writeFile(root.filePath(QStringLiteral("data/sentinel.txt")), "keep me");
        writeFile(root.filePath(QStringLiteral("data/sentinel.txt.complete")), "1");
        writeFile(root.filePath(QStringLiteral("sentinel.txt")), "keep me too");
        // Taken after the bait files are written and before the download, so it holds everything
        // that must survive unchanged.
        const auto before = snapshot(root.path(), upgradeRoot);

        const QByteArray small = packageBytes(4096);
        PackageServer server(small);
        const QString url = server.url(file);
        const auto path = runTask(downloadInstallerFile(url, {}, version, {md5Of(small), {}}));
        // If there was no package, this comparison fails and leaves the test, so the path is not
        // dereferenced below.
        QCOMPARE(path.value_or(QStringLiteral("(no package)")), upgradeRoot + '/' + expected);
        QCOMPARE(readAll(*path), small);
        // A later check that fails deletes the package it finds, and only that.
        QVERIFY(!runTask(existingCompleteInstaller(url, version, {QString(32, '0'), {}})));
        QVERIFY(!QFileInfo::exists(*path));
        // Files are compared with their bytes, so an append to a bait file would show up just like
        // a deleted or a new one.
        QCOMPARE(snapshot(root.path(), upgradeRoot), before);
    }

    void wholeDownloadWritesMarkerLast() {
        PackageServer server(data);
        QList<double> progress;
        const auto path = download(server.url(), {md5Of(data), {}}, &progress);
        QVERIFY(path);
        QCOMPARE(*path, installerSavePath(server.url(), version));
        QCOMPARE(readAll(*path), data);
        // The marker holds the version text. It tells a finished package from a partial one, which
        // has the same name but no marker.
        QCOMPARE(readAll(*path + ".complete"), version.toUtf8());
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        // Progress may stand still but must not go back.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i] >= progress[i - 1]);
        QCOMPARE(server.ranges().front(), std::string());

        // A later run finds it complete and asks nothing.
        const auto again = download(server.url(), {md5Of(data).toUpper(), {}});
        QCOMPARE(again, path);
        QCOMPARE(server.requests(), 1);
    }

    void droppedConnectionKeepsPartialThenResumes() {
        PackageServer server(data, PackageServer::Mode::dropOnce);
        const QString path = installerSavePath(server.url(), version);
        // The connection is cut after kDropAfter bytes, so the call fails but leaves its partial
        // file for the next one.
        QVERIFY(!download(server.url(), {md5Of(data), {}}));
        // Every byte sent before the cut is kept.
        const qint64 partial = QFileInfo(path).size();
        QCOMPARE(partial, qint64(PackageServer::kDropAfter));
        QVERIFY(!QFileInfo::exists(path + ".complete"));
        QCOMPARE(readAll(path), data.left(partial));

        QList<double> progress;
        QVERIFY(download(server.url(), {md5Of(data), {}}, &progress));
        // An open-ended range from the first missing byte, so the second request transfers only
        // the rest.
        QCOMPARE(server.ranges().back(), "bytes=" + std::to_string(partial) + "-");
        QCOMPARE(readAll(path), data);
        // Counted from the resumed offset: never below the share already on disk.
        QVERIFY2(progress.first() > double(partial) / double(data.size()),
                 qPrintable(QString::number(progress.first())));
        QVERIFY(QFileInfo::exists(path + ".complete"));
    }

    void rangeAnsweredWith200StartsOver() {
        PackageServer server(data, PackageServer::Mode::ignoreRange);
        const QString path = installerSavePath(server.url(), version);
        writeFile(path, data.left(1000));
        QVERIFY(download(server.url(), {md5Of(data), {}}));
        // The server ignores the range and sends the whole package. The old 1000 bytes must be
        // overwritten: appending would give a file 1000 bytes too long whose digest could not
        // match.
        QCOMPARE(server.ranges().back(), std::string("bytes=1000-"));
        // The full answer is used as it arrives, without a second request.
        QCOMPARE(server.requests(), 1);
        QCOMPARE(readAll(path), data);
    }

    void refusedResumeFallsBackToWholeDownload_data() {
        QTest::addColumn<PackageServer::Mode>("mode");
        QTest::newRow("416") << PackageServer::Mode::normal;
        QTest::newRow("empty 206 ending before the range") << PackageServer::Mode::pastEnd206;
    }
    void refusedResumeFallsBackToWholeDownload() {
        // A partial file longer than the package: the range cannot be served.
        QFETCH(PackageServer::Mode, mode);
        PackageServer server(data, mode);
        const QString path = installerSavePath(server.url(), version);
        // Ten bytes too many, so the resume asks for bytes from 3145861 on while the package ends
        // at 3145851.
        writeFile(path, data + QByteArray(10, 'x'));
        QVERIFY(download(server.url(), {md5Of(data), {}}));
        // The ranged request is refused, and the same call then fetches the whole package without
        // a range, so the caller sees only success.
        QCOMPARE(server.requests(), 2);
        QCOMPARE(server.ranges().back(), std::string());
        QCOMPARE(readAll(path), data);
        QVERIFY(consoleHas(QStringLiteral("续传失败，改为整包下载: ")));
    }

    void noContentLengthReportsHalfUntilDone() {
        PackageServer server(data, PackageServer::Mode::noLength);
        QList<double> progress;
        QVERIFY(download(server.url(), {md5Of(data), {}}, &progress));
        // At least one value during the transfer and the final one; with fewer, the loop below
        // would compare nothing.
        QVERIFY(progress.size() >= 2);
        QCOMPARE(progress.last(), 1.0);
        // The final 1.0 is taken off, because only the values before it must stay at one half:
        // without a length no true share can be computed.
        progress.removeLast();
        for (double p : progress)
            QCOMPARE(p, 0.5);
    }

    void digestProblemsAreRefused_data() {
        QTest::addColumn<QString>("md5");
        QTest::newRow("mismatch") << QStringLiteral("0123456789abcdef0123456789abcdef");
        // A missing digest is refused just like a wrong one, even when no public key is set: a
        // package that cannot be checked is not accepted.
        QTest::newRow("no digest") << QString();
    }
    void digestProblemsAreRefused() {
        QFETCH(QString, md5);
        PackageServer server(data);
        const QString path = installerSavePath(server.url(), version);
        QVERIFY(!download(server.url(), {md5, {}}));
        // In contrast to a dropped connection, nothing is kept: resuming onto wrong bytes could
        // never give a good package.
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + ".complete"));
    }

    void corruptCompletePackageIsDeleted() {
        PackageServer server(data);
        const QString path = installerSavePath(server.url(), version);
        QVERIFY(download(server.url(), {md5Of(data), {}}));
        QByteArray bad = data;
        // One bit is flipped and the size stays the same, so only the digest can reveal the
        // change. The marker from the good download is still there at this point.
        bad[10] = char(bad[10] ^ 1);
        writeFile(path, bad);
        QVERIFY(!runTask(existingCompleteInstaller(server.url(), version, {md5Of(data), {}})));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + ".complete"));
        // A marker beside an empty file is no package either.
        writeFile(path, {});
        // The marker alone must not be enough, since a package also needs content.
        writeFile(path + ".complete", version.toUtf8());
        QVERIFY(!runTask(existingCompleteInstaller(server.url(), version, {md5Of(data), {}})));
    }

    void signatureRules_data() {
        QTest::addColumn<int>("kind"); // 0 good, 1 missing, 2 other key, 3 garbage
        QTest::addColumn<bool>("accepted");
        QTest::newRow("good") << 0 << true;
        QTest::newRow("missing") << 1 << false;
        QTest::newRow("other key") << 2 << false;
        QTest::newRow("garbage") << 3 << false;
    }
    void signatureRules() {
        QFETCH(int, kind);
        QFETCH(bool, accepted);
        const KeyPair key = makeKeyPair();
        setPublicKey(key.publicKey);
        // Stays empty for the missing case, which must be refused because a public key is
        // configured.
        QString signature;
        if (kind == 0)
            signature = signPackage(data, key.secretKey);
        else if (kind == 2)
            signature = signPackage(data, makeKeyPair().secretKey);
        else if (kind == 3)
            signature = QStringLiteral("bm90IGEgc2lnbmF0dXJl");
        PackageServer server(data);
        const QString path = installerSavePath(server.url(), version);
        // The digest is right in every row, so the signature alone decides the outcome. A refused
        // package gets no marker, so a later run does not take it for complete.
        QCOMPARE(bool(download(server.url(), {md5Of(data), signature})), accepted);
        QCOMPARE(QFileInfo::exists(path + ".complete"), accepted);
        if (accepted) {
            // The stored package is checked again on reuse: without its signature it is refused.
            QVERIFY(!runTask(existingCompleteInstaller(server.url(), version, {md5Of(data), {}})));
        }
    }

    void unusableKeyRefusesEverything() {
        QSettings s(QString::fromLocal8Bit(qgetenv("DROVANA_SETTINGS_FILE")), QSettings::IniFormat);
        // Written straight into the settings file as text that is no usable key. Such a value must
        // block updates, not count as having no key, which would let unsigned packages through.
        s.setValue(QStringLiteral("update/public_key"), QStringLiteral("c2hvcnQ="));
        // Puts the value on disk, where the code under test finds it when it reads the settings.
        s.sync();
        PackageServer server(data);
        // Digest and signature are both present, so the refusal comes from the key setting.
        QVERIFY(!download(server.url(), {md5Of(data), signPackage(data, makeKeyPair().secretKey)}));
    }

    void downloadErrors_data() {
        QTest::addColumn<QString>("url");
        // An address of only blanks, a scheme other than http, and a loopback port where nothing
        // is expected to listen. All end in an empty result, not in an exception.
        QTest::newRow("empty") << QStringLiteral("   ");
        QTest::newRow("not http") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:1/api/updata/x.zip");
    }
    void downloadErrors() {
        QFETCH(QString, url);
        QVERIFY(!download(url, {md5Of(data), {}}));
    }

    void notFoundWritesNothing() {
        PackageServer server(data, PackageServer::Mode::notFound);
        QVERIFY(!download(server.url(), {md5Of(data), {}}));
        // The body of an error answer must not be saved as a package: a later download would
        // resume onto it.
        QVERIFY(!QFileInfo::exists(installerSavePath(server.url(), version)));
        QVERIFY(consoleHas(QStringLiteral("下载安装包失败: HTTP status 404")));
    }

    void updaterArguments() {
        const QString app = AppProcess::applicationFolder();
        const QStringList apply = portableUpdaterArguments(QStringLiteral("/p/pkg.zip"));
        // The updater gets this process's id so that it can wait for the application to exit
        // before it replaces files in the folder that is still in use.
        QCOMPARE(apply, (QStringList{"--apply", "--package", "/p/pkg.zip", "--wait-pid",
                                     QString::number(QCoreApplication::applicationPid()), "--app-dir", app,
                                     "--exe", "drovana", "--name", "汀禾学车"}));
        QCOMPARE(desktopShortcutArguments(),
                 (QStringList{"--ensure-shortcut", "--app", app + "/drovana", "--name", "汀禾学车"}));
        QCOMPARE(updaterPath(), app + "/update");
    }

    void missingUpdater() {
        const QString package = root.filePath(QStringLiteral("pkg.zip"));
        writeFile(package, "zip");
        // The updater is looked for beside the test program, outside the temporary root, so init()
        // does not remove it and the tests have to do it themselves.
        QFile::remove(updaterPath());
        QVERIFY(!launchPortableUpdater(package));
        QVERIFY(consoleHas(QStringLiteral("update 不存在")));
        ensureDesktopShortcut();
        QVERIFY(consoleHas(QStringLiteral("update 不存在，跳过桌面快捷方式")));
    }

    void launchHandsOverArguments() {
        // A stand-in that records how it was started; the real updater's apply is the cycle test's job.
        const QString record = root.filePath(QStringLiteral("launched.txt"));
        // The script's first line overwrites the record with the working directory, and the loop
        // appends one line per argument. Both places of the record's path are filled by the one
        // argument.
        writeFile(updaterPath(),
                  QStringLiteral("#!/bin/sh\npwd > '%1'\nfor a in \"$@\"; do echo \"$a\" >> '%1'; done\n")
                      .arg(record)
                      .toUtf8());
        QFile::setPermissions(updaterPath(), QFile::permissions(updaterPath()) | QFile::ExeOwner);
        const QString package = root.filePath(QStringLiteral("pkg.zip"));
        writeFile(package, "zip");
        // A package that does not exist is refused before anything is started.
        QVERIFY(!launchPortableUpdater(root.filePath(QStringLiteral("missing.zip"))));
        QVERIFY(launchPortableUpdater(package));
        // The updater runs on its own after the launch returns, so the record is polled until it
        // is complete: one line for the working directory and eleven for the arguments make
        // twelve.
        QTRY_VERIFY(QFileInfo(record).size() > 0 && readAll(record).count('\n') == 12);
        const QStringList lines = QString::fromUtf8(readAll(record)).split('\n', Qt::SkipEmptyParts);
        // The updater is started in the application's folder, whatever the caller's working
        // directory is.
        QCOMPARE(lines.first(), AppProcess::applicationFolder());
        QCOMPARE(lines.mid(1), portableUpdaterArguments(package));
        // Removed because the later tests put their own file at this path.
        QFile::remove(updaterPath());
    }

    void notStartableUpdater() {
        // The file exists, so the launch gets past the missing-updater check and fails only when
        // the system refuses to start it.
        writeFile(updaterPath(), "not a program"); // no execute permission
        const QString package = root.filePath(QStringLiteral("pkg.zip"));
        writeFile(package, "zip");
        QVERIFY(!launchPortableUpdater(package));
        QVERIFY(consoleHas(QStringLiteral("启动 update 失败: ")));
        // A shortcut that cannot be made is only logged; the call returns nothing for the caller
        // to handle.
        ensureDesktopShortcut();
        QVERIFY(consoleHas(QStringLiteral("创建桌面快捷方式失败: ")));
        QFile::remove(updaterPath());
    }

    void realUpdaterMakesShortcut() {
        const QString updater = updaterBinary();
        if (!QFileInfo(updater).isExecutable())
            QSKIP("update not built");
        QVERIFY(QFile::copy(updater, updaterPath()));
        const QString shortcut = root.filePath(QStringLiteral("Desktop/汀禾学车.desktop"));
        // An old shortcut would satisfy the wait below before the updater has done anything.
        QFile::remove(shortcut);
        ensureDesktopShortcut();
        // The updater works in its own process, so the file appears some time after the call. A
        // size above zero is awaited, not mere existence, because the file may be created before
        // it is filled.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(shortcut).size() > 0, 10000);
        QVERIFY(QString::fromUtf8(readAll(shortcut)).contains(AppProcess::hostExecutablePath()));
        QFile::remove(updaterPath());
    }
};

QTEST_GUILESS_MAIN(UpgradeInstallerIoTest)
#include "upgrade_installer_io_test.moc"
