// Which media paths from the server the application loads, and from where: the web, the server, the
// application's own cache folder and its resources, and nothing else.
#include "test_env.h"

#include "services/media_url.h"
#include "utils/app_settings.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Hands path strings to safeMediaUrl and compares the optional QUrl it returns with the expected
// one, where an empty optional means the path is refused. The table in paths_data covers web
// addresses, server paths, resources and refused forms, while basePathKept and cacheFolder check
// rules that need another base URL or real entries on disk. The tests share the server base URL
// held by AppSettings: initTestCase sets it, the server rows depend on it, and basePathKept
// changes it and then puts it back.
class MediaUrlTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, ahead of the test functions. The base URL set here is the prefix in the expected
    // server addresses, and the folder has to exist because cacheFolder creates a link in it.
    void initTestCase() {
        TestEnv::isolate();
        AppSettings::setServerBaseUrl(QStringLiteral("http://media.test:8787/"));
        QDir().mkpath(mediaCacheFolder());
    }

    void paths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("http address as it is") << "http://cdn.test/a.png"
                                               << "http://cdn.test/a.png";
        // Blanks go from both ends, but the query has to survive, since ?v=2 is part of the
        // address.
        QTest::newRow("https address, blanks trimmed") << "  https://cdn.test/q/1.jpg?v=2 "
                                                       << "https://cdn.test/q/1.jpg?v=2";
        QTest::newRow("scheme in capitals") << "HTTPS://cdn.test/a.png"
                                            << "https://cdn.test/a.png";
        QTest::newRow("address without scheme") << "//cdn.test/a.png"
                                                << "http://cdn.test/a.png";
        QTest::newRow("root path on the server") << "/uploads/signs/stop.png"
                                                 << "http://media.test:8787/uploads/signs/stop.png";
        QTest::newRow("relative path on the server") << "uploads/a.png"
                                                     << "http://media.test:8787/uploads/a.png";
        QTest::newRow("any root path goes to the server, never the disk")
            << "/etc/x.png"
            << "http://media.test:8787/etc/x.png";
        // Climbing above the root has no effect in URL resolution: both ".." segments are dropped,
        // which leaves /etc/passwd as a path on the server.
        QTest::newRow("dots stay on the server") << "../../etc/passwd"
                                                 << "http://media.test:8787/etc/passwd";
        // Only Qt's file-style spelling is accepted and turned into a qrc URL; the same resource
        // written as a qrc URL is refused further down.
        QTest::newRow("Qt resource") << ":/app_icon.png"
                                     << "qrc:/app_icon.png";

        QTest::newRow("empty") << ""
                               << "";
        // This is the four-letter text, not a null QString.
        QTest::newRow("null") << "null"
                              << "";
        QTest::newRow("Windows share") << "\\\\host\\share\\a.png"
                                       << "";
        // A file URL with a host names a network share, so it must be refused just like the
        // backslash spelling.
        QTest::newRow("Windows share, forward slashes in a file URL") << "file://host/share/a.png"
                                                                      << "";
        QTest::newRow("file URL") << "file:///etc/passwd"
                                  << "";
        QTest::newRow("drive letter, backslash") << "C:\\x.png"
                                                 << "";
        QTest::newRow("drive letter, slash") << "C:/x.png"
                                             << "";
        // A URL parser can read "c" as a scheme here, while Windows takes it as a path relative to
        // the current folder of that drive.
        QTest::newRow("drive-relative") << "c:x.png"
                                        << "";
        QTest::newRow("relative with backslashes") << "uploads\\a.png"
                                                   << "";
        QTest::newRow("smb") << "smb://host/share/a.png"
                             << "";
        QTest::newRow("ftp") << "ftp://host/a.png"
                             << "";
        QTest::newRow("data") << "data:image/png;base64,AAAA"
                              << "";
        QTest::newRow("qrc URL form") << "qrc:/app_icon.png"
                                      << "";
        // The scheme alone would pass; it is the empty host that makes this a refusal.
        QTest::newRow("http without host") << "http:///a.png"
                                           << "";
    }

    void paths() {
        QFETCH(QString, path);
        QFETCH(QString, url);
        const std::optional<QUrl> safe = safeMediaUrl(path);
        if (url.isEmpty()) {
            // The message tests safe again so that an empty optional is not dereferenced while the
            // text is built.
            QVERIFY2(!safe, qPrintable(safe ? safe->toString() : QString()));
            return;
        }
        QVERIFY(safe);
        QCOMPARE(safe->toString(), url);
    }

    // A base URL with a path of its own keeps it, as recordings do.
    void basePathKept() {
        AppSettings::setServerBaseUrl(QStringLiteral("https://bank.test/drovana/"));
        QCOMPARE(safeMediaUrl(QStringLiteral("/uploads/a.png"))->toString(),
                 QStringLiteral("https://bank.test/drovana/uploads/a.png"));
        AppSettings::setServerBaseUrl(QStringLiteral("http://media.test:8787/"));
    }

    // Files of the application's cache folder load from the disk; a way out of it does not.
    void cacheFolder() {
        // Cleaning removes a trailing slash, so the suffixes below join on without doubling it.
        const QString folder = QDir::cleanPath(mediaCacheFolder());
        const QString inside = folder + QStringLiteral("/pictures/a.png");
        QCOMPARE(safeMediaUrl(inside), std::optional<QUrl>(QUrl::fromLocalFile(inside)));
        // Outside the folder: goes to the server like any other root path, never to the disk.
        const std::optional<QUrl> escaping = safeMediaUrl(folder + QStringLiteral("/../secret.png"));
        // Either a refusal or a server address is fine here; only a local file URL fails the
        // check.
        QVERIFY(!escaping || !escaping->isLocalFile());
        // The sibling's name begins with the folder's full path, so a bare prefix comparison
        // without the separating slash would let it in.
        const std::optional<QUrl> sibling = safeMediaUrl(folder + QStringLiteral("-other/a.png"));
        QVERIFY(!sibling || !sibling->isLocalFile());

        // A link inside the folder that leads out of it is not followed.
        const QString outside = TestEnv::tempRoot() + QStringLiteral("/outside.png");
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString link = folder + QStringLiteral("/link.png");
        // QFile::link does not overwrite, so a link left by an earlier run would make the next
        // step fail.
        QFile::remove(link);
        QVERIFY(QFile::link(outside, link));
        const std::optional<QUrl> linked = safeMediaUrl(link);
        QVERIFY(!linked || !linked->isLocalFile());
        QFile::remove(link);
    }
};

QTEST_GUILESS_MAIN(MediaUrlTest)
#include "media_url_test.moc"
