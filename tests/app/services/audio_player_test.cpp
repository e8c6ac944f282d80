// The real audio player on whatever this machine has: a real mp3 as a local file and over HTTP, a missing
// file and a missing address. With or without a sound device it must neither crash nor block, and every
// source it cannot play ends in failed().
#include "http_fixture.h"

#include "services/audio_player.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class AudioPlayerTest : public QObject {
    Q_OBJECT
private:
    QByteArray mp3;
    QTemporaryDir dir;
    std::unique_ptr<HttpFixture> http;

private slots:
    void initTestCase() {
        QFile demo(QFINDTESTDATA("../../../server/demo/media/voice/q1.mp3"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        mp3 = demo.readAll();
        QVERIFY(mp3.size() > 1000);
        QFile copy(dir.filePath("q1.mp3"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(mp3);
        copy.close();

        http = std::make_unique<HttpFixture>();
        const QByteArray bytes = mp3;
        http->on("/uploads/voice/q1.mp3", [bytes](const RecordedRequest&) {
            FixtureReply reply;
            reply.body = bytes;
            reply.contentType = "audio/mpeg";
            return reply;
        });
        qInfo() << "sound output on this machine:" << MediaAudioPlayer::hasSoundOutput();
    }

    void sources_data() {
        QTest::addColumn<QUrl>("source");
        QTest::addColumn<bool>("playable");   // whether a machine with a sound device plays it
        QTest::addColumn<QString>("failure"); // start of the failure message without a device
        QTest::newRow("local mp3") << QUrl::fromLocalFile(dir.filePath("q1.mp3")) << true
                                   << "没有可用的音频输出设备";
        QTest::newRow("mp3 over http")
            << QUrl(http->baseUrl() + "uploads/voice/q1.mp3") << true << "没有可用的音频输出设备";
        QTest::newRow("missing file")
            << QUrl::fromLocalFile(dir.filePath("gone.mp3")) << false << "找不到音频文件";
        QTest::newRow("missing address")
            << QUrl(http->baseUrl() + "uploads/voice/gone.mp3") << false << "没有可用的音频输出设备";
        QTest::newRow("empty address") << QUrl() << false << "无效的音频地址";
    }
    void sources() {
        QFETCH(QUrl, source);
        QFETCH(bool, playable);
        QFETCH(QString, failure);
        MediaAudioPlayer player;
        QSignalSpy failed(&player, &AudioPlayer::failed);
        QElapsedTimer clock;
        clock.start();
        player.play(source);
        QVERIFY2(clock.elapsed() < 1000, "play() blocked the event loop");
        QVERIFY(failed.isEmpty()); // never from inside play()

        if (!MediaAudioPlayer::hasSoundOutput() || source.isEmpty() || (source.isLocalFile() && !playable)) {
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
            QVERIFY2(failed.first().first().toString().startsWith(failure),
                     qPrintable(failed.first().first().toString()));
            QVERIFY(!player.isPlaying());
        } else if (playable) {
            QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() || !failed.isEmpty(), 5000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        }
        player.stop();
        QVERIFY(!player.isPlaying());
    }

    // Replacing a source, stopping twice and going away in the middle of it all.
    void replaceStopAndDestroy() {
        auto player = std::make_unique<MediaAudioPlayer>();
        player->stop(); // nothing plays yet
        player->play(QUrl::fromLocalFile(dir.filePath("q1.mp3")));
        player->play(QUrl(http->baseUrl() + "uploads/voice/q1.mp3"));
        player->stop();
        player->stop();
        player->play(QUrl::fromLocalFile(dir.filePath("gone.mp3")));
        player.reset(); // with a failure report still queued
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(AudioPlayerTest)
#include "audio_player_test.moc"
