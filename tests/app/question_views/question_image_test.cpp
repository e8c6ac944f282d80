// Question pictures as a learner sees them: a grey placeholder while loading, the picture once it
// came, a torn picture when it cannot come, and pictures seen once shown again without the network.
// Web pictures come from an in-process server; local ones from the cache folder and the resources.
#include "http_fixture.h"
#include "page_test_base.h"
#include "test_env.h"
#include "view_stage.h"

#include "question_views/question_image.h"
#include "services/image_loader.h"
#include "services/media_url.h"
#include "theme.h"
#include "utils/logger_util.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>

using namespace view_stage;
using State = QuestionImage::State;

Q_DECLARE_METATYPE(QuestionImage::State)

namespace {

// A picture of our own: a blue field with a white bar, `size` pixels.
QImage drawnPicture(QSize size = QSize(120, 80), QColor field = QColor(0x1E, 0x88, 0xE5)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(field);
    QPainter p(&image);
    p.fillRect(QRect(size.width() / 4, size.height() * 2 / 5, size.width() / 2, size.height() / 5),
               Qt::white);
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FixtureReply pictureReply(const QByteArray& bytes, int delayMs = 0) {
    FixtureReply reply;
    reply.body = bytes;
    reply.contentType = "image/png";
    reply.delayMs = delayMs;
    return reply;
}

int requestsFor(const HttpFixture& server, const QString& path) {
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.path == path;
    return n;
}

// A picture view of 240 x 160 in a shown window.
QuestionImage* showPicture(Stage& stage, const QString& path) {
    auto* image = new QuestionImage(path);
    image->setFixedSize(240, 160);
    stage.column->addWidget(image, 0, Qt::AlignCenter);
    return image;
}

} // namespace

class QuestionImageTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        // Nothing left from an earlier run: the first load of every picture must reach the server.
        QDir(mediaCacheFolder()).removeRecursively();
        QDir().mkpath(mediaCacheFolder());
    }

    // A server of its own per test.
    void initPage() override {
        server = std::make_unique<HttpFixture>();
        useServer(server->baseUrl());
    }

    void cleanupPage() override { server.reset(); }

private slots:
    // Grey with a crossed-out picture while it loads, then the picture fitted into the box.
    void webPictureLoads() {
        server->on("/uploads/slow.png",
                   [](const RecordedRequest&) { return pictureReply(png(drawnPicture()), 400); });
        Stage stage;
        QuestionImage* image = showPicture(stage, server->baseUrl() + QStringLiteral("uploads/slow.png"));
        stage.show();
        QCOMPARE(image->state(), State::placeholder);
        QVERIFY(pixelsOf(image, theme::color::picturePlaceholder) > 240 * 160 / 2);

        QTRY_COMPARE(image->state(), State::loaded);
        QCOMPARE(image->image().size(), QSize(120, 80));
        // Scaled to fit with its proportions: 240 x 160 exactly here, all blue and white, no grey.
        QCOMPARE(pixelsOf(image, theme::color::picturePlaceholder), 0);
        QVERIFY(pixelsOf(image, QColor(0x1E, 0x88, 0xE5)) > 240 * 160 / 2);
    }

    void pathsOnTheServer_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("root path") << "/uploads/a.png";
        QTest::newRow("relative path") << "uploads/a.png";
        QTest::newRow("blanks around it") << "  /uploads/a.png ";
    }

    // Paths relative to the server are asked of the server.
    void pathsOnTheServer() {
        QFETCH(QString, path);
        server->on("/uploads/a.png",
                   [](const RecordedRequest&) { return pictureReply(png(drawnPicture())); });
        Stage stage;
        QuestionImage* image = showPicture(stage, path);
        stage.show();
        QTRY_COMPARE(image->state(), State::loaded);
        ImageLoader::shared().clearMemoryCache();
    }

    void broken_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("404") << "/uploads/missing.png" << 404 << QByteArray();
        QTest::newRow("500") << "/uploads/error.png" << 500 << QByteArray("oops");
        QTest::newRow("not a picture") << "/uploads/text.png" << 200 << QByteArray("<html>no picture</html>");
        QTest::newRow("cut short") << "/uploads/cut.png" << 200 << png(drawnPicture()).left(60);
    }

    // Grey with a torn picture when the server cannot give a picture; and the failure is not kept: once
    // the server has the picture, the next view shows it.
    void broken() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server->on(path, [status, body](const RecordedRequest&) {
            FixtureReply reply = pictureReply(body);
            reply.status = status;
            return reply;
        });
        Stage stage;
        QuestionImage* image = showPicture(stage, path);
        stage.show();
        QTRY_COMPARE(image->state(), State::broken);
        QVERIFY(pixelsOf(image, theme::color::picturePlaceholder) > 240 * 160 / 2);
        QVERIFY(pixelsOf(image, theme::color::picturePlaceholderIcon) > 20);

        server->on(path, [](const RecordedRequest&) { return pictureReply(png(drawnPicture())); });
        QuestionImage* again = showPicture(stage, path);
        QTRY_COMPARE(again->state(), State::loaded);
        ImageLoader::shared().clearMemoryCache();
    }

    void refused_data() {
        QTest::addColumn<QString>("path");
        const QString secret = TestEnv::tempRoot() + QStringLiteral("/secret.png");
        QTest::newRow("file URL of a real picture") << QUrl::fromLocalFile(secret).toString();
        QTest::newRow("Windows share") << "\\\\127.0.0.1\\share\\a.png";
        QTest::newRow("drive letter") << "C:\\x.png";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.png";
    }

    // Paths the application may not open show the torn picture, even when a picture lies there.
    void refused() {
        QFETCH(QString, path);
        QVERIFY(drawnPicture().save(TestEnv::tempRoot() + QStringLiteral("/secret.png")));
        Stage stage;
        QuestionImage* image = showPicture(stage, path);
        stage.show();
        QTRY_COMPARE(image->state(), State::broken);
        QVERIFY(image->image().isNull());
    }

    // An absolute path outside the cache folder is never read from the disk: it is asked of the server,
    // which has no such picture.
    void localPathGoesToTheServer() {
        const QString path = TestEnv::tempRoot() + QStringLiteral("/secret.png");
        QVERIFY(drawnPicture().save(path));
        Stage stage;
        QuestionImage* image = showPicture(stage, path);
        stage.show();
        QTRY_COMPARE(image->state(), State::broken);
        QCOMPARE(requestsFor(*server, path), 1);
    }

    // Pictures of the application's own cache folder and resources load from the disk; a file that is
    // not there (yet) shows the placeholder, one that is no picture the torn picture.
    void localPictures() {
        const QString folder = mediaCacheFolder() + QStringLiteral("/signs");
        QDir().mkpath(folder);
        QVERIFY(drawnPicture().save(folder + QStringLiteral("/stop.png")));
        QFile junk(folder + QStringLiteral("/junk.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();

        Stage stage;
        QuestionImage* cached = showPicture(stage, folder + QStringLiteral("/stop.png"));
        QuestionImage* resource = showPicture(stage, QStringLiteral(":/app_icon.png"));
        QuestionImage* missing = showPicture(stage, folder + QStringLiteral("/later.png"));
        QuestionImage* notPicture = showPicture(stage, folder + QStringLiteral("/junk.png"));
        QuestionImage* blank = showPicture(stage, QStringLiteral("   "));
        stage.show();
        QTRY_COMPARE(cached->state(), State::loaded);
        QTRY_COMPARE(resource->state(), State::loaded);
        QTRY_COMPARE(notPicture->state(), State::broken);
        QCOMPARE(missing->state(), State::placeholder);
        QCOMPARE(blank->state(), State::placeholder);
        QVERIFY(server->requests().empty());
    }

    // A picture is fetched once: a second view shares the transfer, later views read the disk cache
    // (the server declares its media fresh for a year), also once the server is gone.
    void fetchedOnce() {
        const QByteArray bytes = png(drawnPicture(QSize(90, 60), QColor(0x43, 0xA0, 0x47)));
        server->on("/uploads/once.png", [bytes](const RecordedRequest&) {
            FixtureReply reply = pictureReply(bytes, 300);
            reply.headers.insert("Cache-Control", "public, max-age=31536000, immutable");
            reply.headers.insert("ETag", "\"once-1\"");
            return reply;
        });
        const QString url = server->baseUrl() + QStringLiteral("uploads/once.png");
        Stage stage;
        QuestionImage* first = showPicture(stage, url);
        QuestionImage* second = showPicture(stage, url);
        stage.show();
        QTRY_COMPARE(first->state(), State::loaded);
        QTRY_COMPARE(second->state(), State::loaded);
        QCOMPARE(requestsFor(*server, QStringLiteral("/uploads/once.png")), 1);

        // As after a restart: nothing in memory, the server still there but not asked.
        ImageLoader::shared().clearMemoryCache();
        QuestionImage* fromDisk = showPicture(stage, url);
        QTRY_COMPARE(fromDisk->state(), State::loaded);
        QCOMPARE(requestsFor(*server, QStringLiteral("/uploads/once.png")), 1);

        // Without a network at all.
        server.reset();
        ImageLoader::shared().clearMemoryCache();
        QuestionImage* offline = showPicture(stage, url);
        QTRY_COMPARE(offline->state(), State::loaded);
        QCOMPARE(offline->image().size(), QSize(90, 60));
        QVERIFY(pixelsOf(offline, QColor(0x43, 0xA0, 0x47)) > 1000);
    }

    // A path changed while the old picture still loads ends with the new picture.
    void pathChangedWhileLoading() {
        server->on("/uploads/old.png", [](const RecordedRequest&) {
            return pictureReply(png(drawnPicture(QSize(40, 40))), 600);
        });
        server->on("/uploads/new.png",
                   [](const RecordedRequest&) { return pictureReply(png(drawnPicture(QSize(64, 32)))); });
        Stage stage;
        QuestionImage* image = showPicture(stage, QStringLiteral("/uploads/old.png"));
        stage.show();
        image->setPath(QStringLiteral("/uploads/new.png"));
        QTRY_COMPARE(image->state(), State::loaded);
        QTest::qWait(800); // the old picture arrives meanwhile and must not replace the new one
        QCOMPARE(image->image().size(), QSize(64, 32));
        QCOMPARE(image->path(), QStringLiteral("/uploads/new.png"));
    }
};

QTEST_MAIN(QuestionImageTest)
#include "question_image_test.moc"
