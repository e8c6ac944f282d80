#include "services/image_loader.h"

#include "services/media_url.h"
#include "utils/async.h"
#include "utils/logger_util.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>
#include <QThreadPool>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};

LoadedImage failure(const QString& error) {
    return {LoadedImage::Outcome::failed, QImage(), error};
}

// Runs `work` on the thread pool; the future completes on the UI thread's event loop when awaited.
QFuture<LoadedImage> onPool(std::function<LoadedImage()> work) {
    auto promise = std::make_shared<QPromise<LoadedImage>>();
    QFuture<LoadedImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

LoadedImage decode(QImageReader& reader) {
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return failure(reader.errorString());
    return {LoadedImage::Outcome::loaded, image, QString()};
}

LoadedImage readFile(const QString& path) {
    if (!QFileInfo::exists(path))
        return {LoadedImage::Outcome::missing, QImage(), QStringLiteral("no file at ") + path};
    if (QFileInfo(path).size() > ImageLoader::kMaxPictureBytes)
        return failure(QStringLiteral("picture too large"));
    QImageReader reader(path);
    return decode(reader);
}

LoadedImage decodeBytes(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decode(reader);
}

bool isWebScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

ImageLoader& ImageLoader::shared() {
    static QPointer<ImageLoader> loader;
    if (!loader)
        loader =
            new ImageLoader(mediaCacheFolder() + QStringLiteral("/pictures"), QCoreApplication::instance());
    return *loader;
}

ImageLoader::ImageLoader(const QString& diskCacheFolder, QObject* parent)
    : QObject(parent), _client(new QNetworkAccessManager(this)), _diskCache(new QNetworkDiskCache(this)),
      _memory(kMemoryCacheKiB) {
    _diskCache->setCacheDirectory(diskCacheFolder);
    _diskCache->setMaximumCacheSize(kDiskCacheBytes);
    _client->setCache(_diskCache); // the client does not take ownership: both are children of the loader
    _client->setTransferTimeout(kTransferTimeoutMs);
}

ImageLoader::~ImageLoader() = default;

QString ImageLoader::diskCacheFolder() const {
    return _diskCache->cacheDirectory();
}

void ImageLoader::clearMemoryCache() {
    _memory.clear();
}

void ImageLoader::clearDiskCache() {
    _memory.clear();
    _diskCache->clear();
}

QCoro::Task<LoadedImage> ImageLoader::load(QUrl url) {
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const QImage* hit = _memory.object(key))
        co_return LoadedImage{LoadedImage::Outcome::loaded, *hit, QString()};
    QFuture<LoadedImage> future;
    if (const auto pending = _pending.constFind(key); pending != _pending.constEnd()) {
        future = *pending;
    } else {
        auto promise = std::make_shared<QPromise<LoadedImage>>();
        promise->start();
        future = promise->future();
        _pending.insert(key, future);
        // May finish before it returns (a picture read at once) and take its entry out again: the
        // future is held here, not looked up afterwards.
        runDetached(produce(url, key, promise));
    }
    co_return co_await future;
}

QCoro::Task<void> ImageLoader::produce(QUrl url, QString key,
                                       std::shared_ptr<QPromise<LoadedImage>> promise) {
    QPointer<ImageLoader> self(this);
    LoadedImage result;
    // Every co_await below awaits a named local: temporaries with destructors inside a co_await
    // expression have been destroyed twice by GCC's coroutines.
    try {
        if (url.isLocalFile() || url.scheme() == QLatin1String("qrc")) {
            const QString path = url.isLocalFile() ? url.toLocalFile() : QLatin1Char(':') + url.path();
            const QFuture<LoadedImage> read = onPool([path] { return readFile(path); });
            result = co_await read;
        } else if (isWebScheme(url.scheme())) {
            QCoro::Task<LoadedImage> fetch = fetchWeb(url, false);
            result = co_await std::move(fetch);
        } else {
            result = failure(QStringLiteral("not a picture address: ") + key);
        }
    } catch (const std::exception& e) {
        result = failure(QString::fromUtf8(e.what()));
    }
    if (result.outcome == LoadedImage::Outcome::failed)
        debugPrint(QStringLiteral("图片加载失败: ") + key + QStringLiteral(" · ") + result.error);
    if (self) {
        _pending.remove(key);
        if (result.outcome == LoadedImage::Outcome::loaded)
            _memory.insert(key, new QImage(result.image),
                           qMax<qsizetype>(1, result.image.sizeInBytes() / 1024));
    }
    promise->addResult(result);
    promise->finish();
}

QCoro::Task<LoadedImage> ImageLoader::fetchWeb(QUrl url, bool offline) {
    QPointer<ImageLoader> self(this);
    QNetworkRequest request(url);
    // The disk cache goes first: a picture the server declared fresh (media files never change once
    // published: "Cache-Control: max-age=…, immutable") is read from the disk without asking; a stale one
    // is asked for with its validators (ETag, Last-Modified) and a "304 Not Modified" is read from the
    // disk too. Offline, a picture seen once is read from the disk however old it is.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         offline ? QNetworkRequest::AlwaysCache : QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(_client->get(request));
    QNetworkReply* raw = reply.get();
    // Redirects stay on the web: never to a file, a share or another scheme.
    connect(raw, &QNetworkReply::redirected, raw, [raw](const QUrl& target) {
        if (isWebScheme(target.scheme()) && !target.host().isEmpty())
            emit raw->redirectAllowed();
        else
            raw->abort();
    });
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw](qint64 received, qint64 total) {
        if (received > kMaxPictureBytes || total > kMaxPictureBytes)
            raw->abort();
    });
    co_await raw;
    if (!self)
        co_return failure(QStringLiteral("closed"));

    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
        // No answer at all (no network, server down, stalled): the copy on the disk, if there is one. An
        // answer with an error status is the server's word and is not overruled.
        if (!offline && status == 0 && _diskCache->metaData(url).isValid()) {
            QCoro::Task<LoadedImage> again = fetchWeb(url, true);
            co_return co_await std::move(again);
        }
        if (!offline)
            _diskCache->remove(url); // a failure is never what the next load should find
        co_return failure(raw->errorString());
    }
    const QByteArray bytes = raw->readAll();
    if (bytes.size() > kMaxPictureBytes) {
        _diskCache->remove(url);
        co_return failure(QStringLiteral("picture too large"));
    }
    const QFuture<LoadedImage> decoding = onPool([bytes] { return decodeBytes(bytes); });
    LoadedImage decoded = co_await decoding;
    if (self && decoded.outcome != LoadedImage::Outcome::loaded)
        _diskCache->remove(url); // bytes that are no picture are fetched afresh next time
    co_return decoded;
}
