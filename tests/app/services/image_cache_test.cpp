// The picture loader's disk cache against an in-process server: a picture the server declares fresh is
// not asked for again, a stale one is only revalidated (304), offline the disk copy shows, and an error
// answer of the server is not covered up by an old copy.
#include "coro_wait.h"
#include "http_fixture.h"
#include "test_env.h"

#include "services/image_loader.h"
#include "services/media_url.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>

namespace {
QByteArray png(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

int requestsFor(const HttpFixture& server, const QString& path) {
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.path == path;
    return n;
}
} // namespace

class ImageCacheTest : public QObject {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    std::unique_ptr<ImageLoader> loader;

    LoadedImage load(const QString& path) {
        return runTask(loader->load(QUrl(server->baseUrl() + path.mid(1))));
    }

private slots:
    void initTestCase() { TestEnv::isolate(); }

    void init() {
        server = std::make_unique<HttpFixture>();
        const QString folder =
            TestEnv::tempRoot() + QStringLiteral("/pictures-") + QTest::currentTestFunction();
        QDir(folder).removeRecursively();
        loader = std::make_unique<ImageLoader>(folder);
    }

    void cleanup() {
        loader.reset();
        server.reset();
    }

    // What a second visit (nothing in memory, as after a restart) asks of the server, by what the server
    // said about the picture the first time.
    void secondVisit_data() {
        QTest::addColumn<QByteArray>("cacheControl");
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<int>("requests");     // picture requests after both visits
        QTest::addColumn<bool>("revalidated"); // the second one carried a validator
        QTest::newRow("fresh for a year")
            << QByteArray("public, max-age=31536000, immutable") << QByteArray("\"a1\"")
            << QByteArray("Mon, 01 Jan 2024 00:00:00 GMT") << 1 << false;
        QTest::newRow("validator only") << QByteArray() << QByteArray("\"a1\"") << QByteArray() << 2 << true;
        QTest::newRow("must ask again")
            << QByteArray("no-cache") << QByteArray("\"a1\"") << QByteArray() << 2 << true;
        QTest::newRow("nothing said") << QByteArray() << QByteArray() << QByteArray() << 2 << false;
    }
    void secondVisit() {
        QFETCH(QByteArray, cacheControl);
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, lastModified);
        QFETCH(int, requests);
        QFETCH(bool, revalidated);
        const QByteArray bytes = png(QSize(30, 20), Qt::red);
        server->on("/uploads/p.png", [=](const RecordedRequest& r) {
            FixtureReply reply;
            if (!etag.isEmpty() && r.headers.value("if-none-match") == QString::fromLatin1(etag)) {
                reply.status = 304;
                reply.contentType = "image/png";
            } else {
                reply.body = bytes;
                reply.contentType = "image/png";
            }
            if (!cacheControl.isEmpty())
                reply.headers.insert("Cache-Control", cacheControl);
            if (!etag.isEmpty())
                reply.headers.insert("ETag", etag);
            if (!lastModified.isEmpty())
                reply.headers.insert("Last-Modified", lastModified);
            return reply;
        });
        QCOMPARE(load("/uploads/p.png").outcome, LoadedImage::Outcome::loaded);
        loader->clearMemoryCache();
        const LoadedImage again = load("/uploads/p.png");
        QCOMPARE(again.outcome, LoadedImage::Outcome::loaded);
        QCOMPARE(again.image.size(), QSize(30, 20));
        QCOMPARE(requestsFor(*server, "/uploads/p.png"), requests);
        const auto all = server->requests();
        QCOMPARE(all.back().headers.contains("if-none-match"), revalidated);
    }

    // Without a network a picture seen once shows, however stale; an error the server answers with is
    // not covered up by the old copy.
    void staleCopy() {
        const QByteArray bytes = png(QSize(16, 16), Qt::blue);
        server->on("/uploads/s.png", [bytes](const RecordedRequest&) {
            FixtureReply reply;
            reply.body = bytes;
            reply.contentType = "image/png";
            return reply;
        });
        QCOMPARE(load("/uploads/s.png").outcome, LoadedImage::Outcome::loaded);
        server->on("/uploads/s.png", [](const RecordedRequest&) {
            FixtureReply reply;
            reply.status = 404;
            return reply;
        });
        loader->clearMemoryCache();
        QCOMPARE(load("/uploads/s.png").outcome, LoadedImage::Outcome::failed);

        server->on("/uploads/t.png", [bytes](const RecordedRequest&) {
            FixtureReply reply;
            reply.body = bytes;
            reply.contentType = "image/png";
            return reply;
        });
        QCOMPARE(load("/uploads/t.png").outcome, LoadedImage::Outcome::loaded);
        const QUrl url(server->baseUrl() + QStringLiteral("uploads/t.png"));
        server.reset();
        loader->clearMemoryCache();
        const LoadedImage offline = runTask(loader->load(url));
        QCOMPARE(offline.outcome, LoadedImage::Outcome::loaded);
        QCOMPARE(offline.image.size(), QSize(16, 16));
    }
};

QTEST_MAIN(ImageCacheTest)
#include "image_cache_test.moc"
