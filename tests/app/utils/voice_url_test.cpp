// Audio addresses: which paths become which playable addresses, and which count as audio.
#include "utils/app_settings.h"
#include "utils/voice_url.h"

#include <QTest>

class VoiceUrlTest : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("upload path inside another") << "static/uploads/a.mp3" << base + "/uploads/a.mp3";
        QTest::newRow("relative uploads") << "uploads/a.mp3" << base + "/uploads/a.mp3";
        QTest::newRow("tts") << "tts/9.mp3" << base + "/tts/9.mp3";
        QTest::newRow("oldtts") << "oldtts/9.mp3" << base + "/oldtts/9.mp3";
        QTest::newRow("absolute path") << "/voice/1.mp3" << base + "/voice/1.mp3";
        QTest::newRow("junk before http") << "xhttp://cdn.example/a.mp3"
                                          << "http://cdn.example/a.mp3";
        QTest::newRow("https kept") << "https://cdn.example/uploads/a.mp3"
                                    << "https://cdn.example/uploads/a.mp3";
        QTest::newRow("http wins over https") << "https://a/?u=http://b/c.mp3"
                                              << "http://b/c.mp3";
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
        QTest::newRow("webm") << "/uploads/v.webm?x=1" << false;
        QTest::newRow("mkv") << "a.mkv" << false;
        QTest::newRow("mp3") << "/uploads/a.mp3" << true;
        QTest::newRow("no extension") << "/stream/123" << true;
        QTest::newRow("empty") << "" << true;
    }
    void audioOrVideo() {
        QFETCH(QString, path);
        QFETCH(bool, audio);
        QCOMPARE(isAudioVoicePath(path), audio);
    }
};

QTEST_GUILESS_MAIN(VoiceUrlTest)
#include "voice_url_test.moc"
