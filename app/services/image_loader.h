#pragma once
// Loads the pictures that questions and signs show. Web pictures go through one network client shared
// by every view, with a disk cache in the per-user cache folder that is preferred to the network: a
// picture the server declared fresh is not fetched again, a stale one is only revalidated, and without a
// network a picture seen once still shows. Local pictures (the cache folder, Qt resources) are read and every
// picture is decoded on the thread pool, never on the UI thread. Decoded pictures are kept in memory
// for a while, and loads of the same address share one transfer.
#include <QCache>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkDiskCache;

struct LoadedImage {
    enum class Outcome {
        loaded,
        missing, // a local file that does not exist (yet)
        failed,  // the transfer failed, the server said no, or the bytes are no picture
    };
    Outcome outcome = Outcome::failed;
    QImage image;
    QString error;
};

class ImageLoader : public QObject {
    Q_OBJECT
public:
    // A picture larger than this is refused instead of filling memory.
    static constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
    // The transfer fails when nothing has moved for this long.
    static constexpr int kTransferTimeoutMs = 15000;
    static constexpr qint64 kDiskCacheBytes = 200 * 1024 * 1024;
    static constexpr int kMemoryCacheKiB = 48 * 1024;

    // The application's loader (created on first use, owned by the application object).
    static ImageLoader& shared();

    explicit ImageLoader(const QString& diskCacheFolder, QObject* parent = nullptr);
    ~ImageLoader() override;

    // The picture at `url`, an address safeMediaUrl let through (http, https, file in the cache folder,
    // qrc). Never throws.
    QCoro::Task<LoadedImage> load(QUrl url);

    QString diskCacheFolder() const;
    // Forgets the decoded pictures, so the next load reads the disk cache (as after a restart).
    void clearMemoryCache();
    // Forgets every picture, on the disk too (as on a fresh installation).
    void clearDiskCache();

private:
    QCoro::Task<void> produce(QUrl url, QString key, std::shared_ptr<QPromise<LoadedImage>> promise);
    // `offline`: from the disk cache only, however old the copy.
    QCoro::Task<LoadedImage> fetchWeb(QUrl url, bool offline);

    QNetworkAccessManager* _client;
    QNetworkDiskCache* _diskCache;
    QCache<QString, QImage> _memory;
    QHash<QString, QFuture<LoadedImage>> _pending;
};
