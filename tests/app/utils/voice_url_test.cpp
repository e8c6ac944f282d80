// Audio addresses: which paths become which playable addresses, which count as audio, and which server
// paths the player may open at all.
#include "utils/app_settings.h"
#include "utils/voice_url.h"

#include <QTest>

// Table-driven checks of three functions. resolveVoiceUrl completes a raw path to an address but
// leaves what it does not recognise as it is; isAudioVoicePath decides by the file extension;
// playableVoiceUrl is the strict one and returns no value for what must not be opened. Expected
// addresses are built on the server address set once in initTestCase.
class VoiceUrlTest : public QObject {
    Q_OBJECT
private slots:
    // The two slashes at the end are deliberate: the tables expect exactly one between host and
    // path, so they must be trimmed somewhere on the way.
    void initTestCase() { AppSettings::setServerBaseUrl(QStringLiteral("http://127.0.0.1:8787//")); }

    void resolve_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("url");
        const QString base = "http://127.0.0.1:8787";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << "";
        QTest::newRow("NULL") << " NULL "
                              << "";
        QTest::newRow("upload path with blanks") << "  /uploads/a.mp3 " << base + "/uploads/a.mp3";
        // What stands before "/uploads/" is dropped, so "static" does not appear in the address.
        QTest::newRow("upload path inside another") << "static/uploads/a.mp3" << base + "/uploads/a.mp3";
        QTest::newRow("relative uploads") << "uploads/a.mp3" << base + "/uploads/a.mp3";
        QTest::newRow("tts") << "tts/9.mp3" << base + "/tts/9.mp3";
        QTest::newRow("oldtts") << "oldtts/9.mp3" << base + "/oldtts/9.mp3";
        QTest::newRow("absolute path") << "/voice/1.mp3" << base + "/voice/1.mp3";
        QTest::newRow("junk before http") << "xhttp://cdn.example/a.mp3"
                                          << "http://cdn.example/a.mp3";
        // This address contains "/uploads/" too, yet stays whole: a full address has to be
        // recognised before the upload rule, or its host would be replaced by the server.
        QTest::newRow("https kept") << "https://cdn.example/uploads/a.mp3"
                                    << "https://cdn.example/uploads/a.mp3";
        QTest::newRow("http wins over https") << "https://a/?u=http://b/c.mp3"
                                              << "http://b/c.mp3";
        // It also begins with a single "/", so this case must be told apart before the absolute
        // path, which would put the server in front.
        QTest::newRow("scheme-relative") << "//cdn.example/a.mp3"
                                         << "http://cdn.example/a.mp3";
        QTest::newRow("local file unchanged") << "C:\\voices\\a.mp3"
                                              << "C:\\voices\\a.mp3";
        QTest::newRow("bare name unchanged") << "a.mp3"
                                             << "a.mp3";
    }
    void resolve() {
        QFETCH(QString, path);
        QFETCH(QString, url);
        QCOMPARE(resolveVoiceUrl(path), url);
    }

    void audioOrVideo_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("audio");
        QTest::newRow("mp4 upper case") << "/uploads/v.MP4" << false;
        // The query is no part of the extension: "?x=1" must not hide the "webm".
        QTest::newRow("webm") << "/uploads/v.webm?x=1" << false;
        QTest::newRow("mkv") << "a.mkv" << false;
        QTest::newRow("mp3") << "/uploads/a.mp3" << true;
        // Audio is the default: only a known video extension turns the answer to false, so a path
        // with no extension, or no path, counts as audio.
        QTest::newRow("no extension") << "/stream/123" << true;
        QTest::newRow("empty") << "" << true;
    }
    void audioOrVideo() {
        QFETCH(QString, path);
        QFETCH(bool, audio);
        QCOMPARE(isAudioVoicePath(path), audio);
    }
    // Server paths are not trusted: only http(s) addresses and paths on the server are played, local
    // files only from our own cache folder, never a network share.
    void playable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cache");
        QTest::addColumn<QString>("url"); // "" = refused
        const QString base = "http://127.0.0.1:8787";
        const QString posixCache = "/home/u/.cache/drovana";
        // Written with forward slashes while the drive paths below use backslashes, so both must
        // be brought to one form before they are compared.
        const QString winCache = "C:/Users/u/AppData/Local/drovana/cache";
        QTest::newRow("upload path") << "/uploads/voice/q1.mp3" << posixCache
                                     << base + "/uploads/voice/q1.mp3";
        QTest::newRow("https address")
            << "https://cdn.example/a.mp3" << posixCache << "https://cdn.example/a.mp3";
        // The scheme is matched without regard to case and comes back in lower case, as QUrl
        // stores it.
        QTest::newRow("scheme in capitals")
            << "HTTPS://cdn.example/a.mp3" << posixCache << "https://cdn.example/a.mp3";
        // Unlike resolveVoiceUrl, which leaves a bare name alone, a relative path is completed
        // with the server here.
        QTest::newRow("relative path is on the server")
            << "voice/q1.mp3" << posixCache << base + "/voice/q1.mp3";
        // Steps above the root of the server are dropped, so "../../x.mp3" ends as "/x.mp3".
        QTest::newRow("dot-dot stays on the server") << "../../x.mp3" << posixCache << base + "/x.mp3";
        QTest::newRow("absolute posix path is on the server, not the disk")
            << "/etc/passwd" << posixCache << base + "/etc/passwd";
        QTest::newRow("scheme-relative is http")
            << "//cdn.example/a.mp3" << posixCache << "http://cdn.example/a.mp3";
        QTest::newRow("empty") << "" << posixCache << "";
        QTest::newRow("null") << "null" << posixCache << "";
        QTest::newRow("address without host") << "http:///a.mp3" << posixCache << "";
        QTest::newRow("share") << "\\\\host\\share\\a.mp3" << winCache << "";
        QTest::newRow("share as file URL") << "file://host/share/a.mp3" << posixCache << "";
        // With four slashes the host part of the URL is empty and the share sits in the path as
        // "//host/share/a.mp3"; a check of the host alone would miss it.
        QTest::newRow("share as file URL, four slashes") << "file:////host/share/a.mp3" << posixCache << "";
        QTest::newRow("smb") << "smb://host/share/a.mp3" << posixCache << "";
        QTest::newRow("ftp") << "ftp://host/a.mp3" << posixCache << "";
        QTest::newRow("data") << "data:audio/mpeg;base64,AAAA" << posixCache << "";
        // The text before the colon reads as a scheme, "evil.example", which is neither http nor
        // https.
        QTest::newRow("host and port without scheme") << "evil.example:445/a.mp3" << posixCache << "";
        QTest::newRow("backslash path") << "voice\\a.mp3" << posixCache << "";
        QTest::newRow("drive path outside the cache") << "C:\\Windows\\Media\\a.mp3" << winCache << "";
        // Without a slash after the colon, Windows takes the path from the current folder of that
        // drive, so the text does not say where the file is.
        QTest::newRow("drive-relative path") << "C:a.mp3" << winCache << "";
        QTest::newRow("drive path in the cache")
            << "C:\\Users\\u\\AppData\\Local\\drovana\\cache\\voice\\a.mp3" << winCache
            << "file:///C:/Users/u/AppData/Local/drovana/cache/voice/a.mp3";
        // The text begins with the cache folder, but resolving ".." gives
        // ".../drovana/secret.mp3", so the path must be cleaned before the folder is compared.
        QTest::newRow("drive path leaving the cache with ..")
            << "C:\\Users\\u\\AppData\\Local\\drovana\\cache\\..\\secret.mp3" << winCache << "";
        // "cachex" begins with "cache": the comparison has to end at a folder boundary, not just
        // match the first characters.
        QTest::newRow("sibling folder sharing the prefix")
            << "C:\\Users\\u\\AppData\\Local\\drovana\\cachex\\a.mp3" << winCache << "";
        QTest::newRow("the cache folder itself")
            << "C:\\Users\\u\\AppData\\Local\\drovana\\cache" << winCache << "";
        QTest::newRow("file URL in the cache") << "file:///home/u/.cache/drovana/voice/a.mp3" << posixCache
                                               << "file:///home/u/.cache/drovana/voice/a.mp3";
        // The two ".." lead from /home/u/.cache/drovana up to /home/u, so the file would be
        // /home/u/.ssh/id.
        QTest::newRow("file URL leaving the cache")
            << "file:///home/u/.cache/drovana/../../.ssh/id" << posixCache << "";
        QTest::newRow("file URL elsewhere") << "file:///etc/passwd" << posixCache << "";
        // An empty folder has to mean that no local file is allowed; taken as a prefix, it would
        // match every path.
        QTest::newRow("no cache folder") << "file:///a.mp3"
                                         << ""
                                         << "";
    }
    void playable() {
        QFETCH(QString, path);
        QFETCH(QString, cache);
        QFETCH(QString, url);
        const std::optional<QUrl> result = playableVoiceUrl(path, cache);
        // An empty expected address stands for a refusal, so having a value and expecting one must
        // agree; on failure the message shows what came back.
        QVERIFY2(result.has_value() == !url.isEmpty(), qPrintable(result ? result->toString() : "refused"));
        // A refused row has no value to read, and the check above has already settled it.
        if (result)
            QCOMPARE(result->toString(), url);
    }
};

// No widgets or windows are needed here, so the test runs with a QCoreApplication and without a
// display.
QTEST_GUILESS_MAIN(VoiceUrlTest)
#include "voice_url_test.moc"
