/*
 * Downloads an update package into the upgrade folder, verifies it and starts the updater on it.
 * downloadInstallerFile() first asks existingCompleteInstaller() for a finished package, then
 * hashes any partial file and lets downloadFrom() append the rest through a RangedGet. One
 * PackageDigest follows the file byte for byte, so it has to be reset whenever the file starts
 * over. The ".complete" marker is written last, after verification; a package without it is
 * treated as partial. Failures are logged and come back as an empty optional or false, not as
 * exceptions.
 */
#include "update/upgrade_installer_io.h"

#include "platform/app_process.h"
#include "utils/app_settings.h"
#include "utils/logger_util.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <sodium.h>

#include <chrono>
#include <stdexcept>

namespace {
constexpr qint64 kChunk = 1 << 20;     // socket buffer cap and unit of work per event
constexpr qint64 kHashSlice = 4 << 20; // re-hashing a file on disk yields to the UI after each slice

// One process-wide value shared by the setter, the getter and downloadFrom(). A change affects
// requests made afterwards, not one already running.
UpgradeIo::Timeouts& timeoutSlot() {
    static UpgradeIo::Timeouts t;
    return t;
}

QString fromUtf8(const char* s) {
    return QString::fromUtf8(s);
}

// Feeds the first `length` bytes of `path` (all of it when -1) into `digest`, yielding between
// slices so a large package never freezes the window. False when the file cannot be read.
QCoro::Task<bool> hashFile(QString path, qint64 length, PackageDigest* digest) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return false;
    if (length < 0)
        length = file.size();
    // Reads go in 1 MiB pieces and the coroutine yields after every 4 MiB: a 10 MiB file pauses
    // after 4 and after 8.
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 done = 0, sinceYield = 0;
    while (done < length) {
        const qint64 n = file.read(buffer.data(), qMin<qint64>(kChunk, length - done));
        // Also reached when the file is shorter than `length`. The digest then holds part of the
        // data, so the caller must reset it before using it again.
        if (n <= 0)
            co_return false;
        digest->addData(buffer.constData(), n);
        done += n;
        sinceYield += n;
        if (sinceYield >= kHashSlice) {
            sinceYield = 0;
            // A zero wait still goes through the event loop, which lets pending paint and input
            // events run.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
    }
    co_return true;
}

// True when nothing is left at `path`, including when there was nothing to remove.
bool removeIfExists(const QString& path) {
    return !QFileInfo::exists(path) || QFile::remove(path);
}

// Whether a 206's "bytes first-last/size" continues the file at `offset`: the right first byte and
// a last byte not before it. Servers have answered a range past the end with "bytes 120-99/100".
bool continuesAt(const QByteArray& contentRange, qint64 offset) {
    // For offset 100, "bytes 100-199/200" leaves "199/200" after the prefix, and 199 >= 100
    // passes. The dash in the prefix keeps offset 10 from matching "bytes 100-".
    const QByteArray prefix = "bytes " + QByteArray::number(offset) + "-";
    if (!contentRange.startsWith(prefix))
        return false;
    const QByteArray rest = contentRange.mid(prefix.size());
    const qsizetype slash = rest.indexOf('/');
    bool ok = false;
    const qint64 last = rest.left(slash < 0 ? rest.size() : slash).toLongLong(&ok);
    return ok && last >= offset;
}

struct DownloadResult {
    QString error;       // empty on success
    qint64 appended = 0; // bytes written by this try
};

// One GET into the package file: what the reply's handlers share while it runs.
struct RangedGet {
    RangedGet(QNetworkReply* reply, QString filePath, qint64 from, PackageDigest* packageDigest,
              std::function<void(double)> progress)
        : r(reply), path(std::move(filePath)), offset(from), digest(packageDigest),
          onProgress(std::move(progress)) {}

    QNetworkReply* r;
    QString path;
    // Where this reply's bytes begin in the file; falls back to 0 when the server sends the whole
    // package.
    qint64 offset;
    PackageDigest* digest;
    std::function<void(double)> onProgress;
    // Initialised from `path`, so it must stay declared after it.
    QFile file{path};
    // True once the headers were accepted and the file is open, whereas headersSeen only tells the
    // connect timer that the server answered.
    bool headersChecked = false;
    bool headersSeen = false;
    // Length of this reply's body, not of the whole package; -1 when the server gave none.
    qint64 total = -1;
    qint64 received = 0;
    qint64 appended = 0;
    QString error;

    void fail(const QString& why) {
        // The first reason wins. It is set before abort(), so finish() does not replace it with
        // the cancellation error that abort() causes.
        if (error.isEmpty())
            error = why;
        r->abort();
    }

    // Status and headers are checked before a single byte reaches the file.
    bool checkHeaders() {
        if (headersChecked)
            return true;
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 200 && status != 206) {
            fail(QStringLiteral("HTTP status %1").arg(status));
            return false;
        }
        if (offset > 0 && status != 206) {
            // The server ignored the range and sends the whole package: start over.
            debugPrint(QStringLiteral("服务器未按范围返回，重新下载整个安装包"));
            offset = 0;
            // The digest already holds the old partial file, which the truncating open below
            // discards. Without the reset the final hash would cover those bytes twice.
            digest->reset();
        }
        if (offset > 0) {
            const QByteArray range = r->rawHeader("Content-Range");
            if (!range.isEmpty() && !continuesAt(range, offset)) {
                fail(QStringLiteral("unexpected Content-Range ") + QString::fromLatin1(range));
                return false;
            }
        }
        const QByteArray lengthHeader = r->rawHeader("Content-Length");
        bool ok = false;
        const qint64 length = lengthHeader.trimmed().toLongLong(&ok);
        if (!lengthHeader.isEmpty() && (!ok || length < 0)) {
            // Taking a garbled length for "unknown" would accept an empty body as the whole rest.
            fail(QStringLiteral("bad Content-Length ") + QString::fromLatin1(lengthHeader));
            return false;
        }
        total = ok ? length : -1;
        // Opened only after the checks above, so an error page or a wrong range leaves an existing
        // partial file untouched.
        if (!file.open(offset == 0 ? (QIODevice::WriteOnly | QIODevice::Truncate)
                                   : (QIODevice::WriteOnly | QIODevice::Append))) {
            fail(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
            return false;
        }
        headersChecked = true;
        return true;
    }

    void drain() {
        // After an error the remaining data is ignored, so nothing more reaches the file or the
        // digest.
        if (!error.isEmpty() || !checkHeaders())
            return;
        bool any = false;
        while (r->bytesAvailable() > 0) {
            const QByteArray chunk = r->read(kChunk);
            if (chunk.isEmpty())
                break;
            // The digest is fed only after a full write, which keeps it equal to what the file
            // should contain.
            if (file.write(chunk) != chunk.size()) {
                fail(QStringLiteral("write failed: ") + file.errorString());
                return;
            }
            digest->addData(chunk.constData(), chunk.size());
            received += chunk.size();
            appended += chunk.size();
            any = true;
        }
        // Progress covers the whole package: resuming at 300 with 700 to come and 200 received
        // gives 500/1000 = 0.5. With an unknown length a constant 0.5 is reported.
        if (any && onProgress) {
            if (total < 1)
                onProgress(0.5);
            else
                onProgress(qBound(0.0, double(offset + received) / double(offset + total), 1.0));
        }
    }

    // The reply finished: what is left to read, and whether all of it came.
    void finish() {
        // Data may still be buffered when the reply finishes, so it is drained before the length
        // is compared.
        if (error.isEmpty() && r->error() == QNetworkReply::NoError)
            drain();
        if (error.isEmpty() && r->error() != QNetworkReply::NoError) {
            const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // An answer such as 404 is reported by its status. A connection that broke after a 200
            // or 206 is reported with the network error instead.
            error = status != 0 && status != 200 && status != 206
                        ? QStringLiteral("HTTP status %1").arg(status)
                        : r->errorString();
        }
        if (error.isEmpty() && !headersChecked)
            checkHeaders(); // an empty body
        // With a Content-Length of 1000 and only 600 bytes received, the try fails even if Qt
        // reported no error.
        if (error.isEmpty() && total >= 0 && received != total)
            error = QStringLiteral("connection closed after %1 of %2 bytes").arg(received).arg(total);
        if (file.isOpen()) {
            // QFile buffers writes, so a full disk may show up only here.
            if (!file.flush() && error.isEmpty())
                error = QStringLiteral("write failed: ") + file.errorString();
            file.close();
        }
    }
};

// One GET of `url` from `offset` into `path`. See downloadInstallerFile for the rules.
QCoro::Task<DownloadResult> downloadFrom(QNetworkAccessManager* client, QUrl url, QString path, qint64 offset,
                                         PackageDigest* digest, std::function<void(double)> onProgress) {
    QNetworkRequest request(url);
    // Follows redirects, except those that lead from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutSlot().receiveMs);
    // An open-ended range: offset 100 sends "bytes=100-", everything from byte 100 to the end.
    if (offset > 0)
        request.setRawHeader("range", "bytes=" + QByteArray::number(offset) + "-");

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        client->get(request), [](QNetworkReply* r) { r->deleteLater(); });
    // Without a cap Qt keeps reading the socket into memory as fast as it can.
    reply->setReadBufferSize(kChunk);
    QNetworkReply* r = reply.get();
    RangedGet get(r, path, offset, digest, std::move(onProgress));

    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    // Covers the time until the first headers arrive; the transfer timeout set on the request
    // watches for stalls. The error is stored before abort() so that it is the one reported.
    QObject::connect(&connectTimer, &QTimer::timeout, r, [&get, r] {
        if (!get.headersSeen && get.error.isEmpty()) {
            get.error = QStringLiteral("connect timed out");
            r->abort();
        }
    });
    connectTimer.start(timeoutSlot().connectMs);
    const QMetaObject::Connection metaData =
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&get, &connectTimer] {
            get.headersSeen = true;
            connectTimer.stop();
        });
    const QMetaObject::Connection readyRead =
        QObject::connect(r, &QNetworkReply::readyRead, r, [&get] { get.drain(); });

    // A reply that has already finished does not emit the signal again, and awaiting it would
    // hang.
    if (!r->isFinished())
        co_await qCoro(r, &QNetworkReply::finished);
    connectTimer.stop();
    get.finish();
    // The handlers refer to this frame; the reply itself goes later.
    QObject::disconnect(readyRead);
    QObject::disconnect(metaData);
    co_return DownloadResult{get.error, get.appended};
}
} // namespace

// ---------------------------------------------------------------- digest

struct PackageDigest::SignState {
    // Wraps the libsodium state in a type of its own, so that PackageDigest can hold it through a
    // pointer.
    crypto_sign_state state;
};

PackageDigest::PackageDigest(bool withSignature)
    : _md5(QCryptographicHash::Md5), _withSignature(withSignature) {
    // Idempotent; the signature calls themselves need no global state.
    if (_withSignature && sodium_init() < 0)
        debugPrint(QStringLiteral("libsodium 初始化失败"));
    reset();
}

PackageDigest::~PackageDigest() = default;

// Returns both hashes to the empty state. The signature state is rebuilt rather than reused,
// because a verification finalises it.
void PackageDigest::reset() {
    _md5.reset();
    _sign.reset();
    if (_withSignature) {
        _sign = std::make_unique<SignState>();
        crypto_sign_init(&_sign->state);
    }
}

// Bytes must arrive in file order and without gaps. How they are split into calls does not matter.
void PackageDigest::addData(const char* data, qsizetype size) {
    _md5.addData(QByteArrayView(data, size));
    if (_sign)
        crypto_sign_update(&_sign->state, reinterpret_cast<const unsigned char*>(data),
                           static_cast<unsigned long long>(size));
}

// Returns an empty string when the package passes, otherwise the reason. Call it once, after the
// last byte: the signature check finalises its state, and another use needs reset() first.
QString PackageDigest::verify(const PackageExpectation& expected) {
    const QString md5 = expected.md5.trimmed();
    // A package without a digest is never trusted: the updater would run whatever arrived.
    if (md5.isEmpty())
        return QStringLiteral("no md5 for the package");
    const QString actual = QString::fromLatin1(_md5.result().toHex());
    if (actual.compare(md5, Qt::CaseInsensitive) != 0)
        return QStringLiteral("md5 mismatch: expected %1, got %2").arg(md5, actual);
    // Decided at construction: without a configured key the MD5 alone settles the result.
    if (!_withSignature)
        return {};
    QString keyError;
    const QByteArray key = updatePublicKey(&keyError);
    if (key.isEmpty())
        return keyError.isEmpty() ? QStringLiteral("no update public key") : keyError;
    // Undecodable base64 yields an empty array, which the size test reports as malformed. A blank
    // signature is told apart first, as missing.
    const QByteArray signature = QByteArray::fromBase64(expected.signature.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (expected.signature.trimmed().isEmpty())
        return QStringLiteral("package signature missing");
    if (signature.size() != crypto_sign_BYTES)
        return QStringLiteral("package signature malformed");
    // This is libsodium's multi-part scheme, which signs a hash of the data. A signature made with
    // the single-part crypto_sign_detached() does not verify here, so the signing side must use
    // the multi-part calls too.
    if (crypto_sign_final_verify(&_sign->state, reinterpret_cast<const unsigned char*>(signature.constData()),
                                 reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        return QStringLiteral("package signature does not verify");
    return {};
}

// An empty result has two meanings: with `error` untouched no key is configured, with `error` set
// the configured text does not decode to a key of the right size.
QByteArray updatePublicKey(QString* error) {
    const QString text = AppSettings::value(QStringLiteral("update/public_key")).trimmed();
    if (text.isEmpty())
        return {};
    const QByteArray key = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() != crypto_sign_PUBLICKEYBYTES) {
        if (error)
            *error = QStringLiteral("update/public_key is not a base64 Ed25519 public key");
        return {};
    }
    return key;
}

namespace {
// Whether packages must carry a signature. A configured but broken key counts as configured, so a typo
// in the settings never turns the check off.
bool signatureRequired() {
    // Looks at the raw text instead of calling updatePublicKey(), which returns an empty key for a
    // broken setting as well. verify() then rejects the package with the key error.
    return !AppSettings::value(QStringLiteral("update/public_key")).trimmed().isEmpty();
}
} // namespace

// ---------------------------------------------------------------- paths

void UpgradeIo::setTimeouts(Timeouts t) {
    timeoutSlot() = t;
}
UpgradeIo::Timeouts UpgradeIo::timeouts() {
    return timeoutSlot();
}

namespace {
// Room for the marker's and the default package name's additions within the 255 bytes a file
// system allows for one name.
constexpr qsizetype kMaxNameBytes = 200;

// A name that can only mean one entry inside the folder it is joined to, on every platform.
bool isPlainName(const QString& name) {
    // The limit counts UTF-8 bytes, not characters: 100 Chinese characters take 300 bytes and are
    // refused.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.toUtf8().size() > kMaxNameBytes)
        return false;
    for (const QChar c : name) {
        // "1.2.0" passes, while "a/b", "a\b" and "c:x" do not. Both slashes and the colon are
        // refused everywhere, whatever the platform's own separator is.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Whether `path`, once cleaned, lies below the upgrade root. Checked before anything at `path` is
// written, appended to or deleted.
bool insideUpgradeRoot(const QString& path) {
    const QString root = QDir::cleanPath(QDir::fromNativeSeparators(upgradeRoot()));
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // The trailing slash matters: without it a sibling such as "tmp_upgrade2/x" would count as
    // inside. The root itself does not pass either.
    return !root.isEmpty() && clean.startsWith(root + QLatin1Char('/'));
}
} // namespace

QString upgradeRoot() {
    return AppProcess::join(AppProcess::appDataFolder(), QStringLiteral("tmp_upgrade"));
}

QString upgradeFolderName(const QString& version) {
    // A version such as "1/2" would name a nested folder, so it maps to the fixed name instead.
    // Different unusable versions therefore share one folder.
    return isPlainName(version) ? version : QStringLiteral("update");
}

QString upgradeFolder(const QString& version) {
    return AppProcess::join(upgradeRoot(), upgradeFolderName(version));
}

QString installerSavePath(const QString& url, const QString& version) {
    // The longest case still fits one file name: 17 bytes of prefix, 200 of version, 4 of ".zip"
    // and 9 of ".complete" make 230.
    QString name = QStringLiteral("drovana_portable_") + upgradeFolderName(version) + QStringLiteral(".zip");
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (parsed.isValid()) {
        // path() leaves out the query and decodes percent escapes, so isPlainName() sees the real
        // characters. "/pkg/app-1.2.zip" gives "app-1.2.zip", while "/pkg/download" has no dot and
        // keeps the default name.
        const QStringList segments = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!segments.isEmpty() && segments.last().contains(QLatin1Char('.')) && isPlainName(segments.last()))
            name = segments.last();
    }
    return AppProcess::join(upgradeFolder(version), name);
}

QString completionMarkerPath(const QString& packagePath) {
    // Derived from the package path alone, so the check and the download agree on it without
    // storing anything.
    return packagePath + QStringLiteral(".complete");
}

// ---------------------------------------------------------------- existing package

QCoro::Task<std::optional<QString>> existingCompleteInstaller(QString url, QString version,
                                                              PackageExpectation expected) {
    const QString path = installerSavePath(url, version);
    const QString marker = completionMarkerPath(path);
    if (!insideUpgradeRoot(path))
        co_return std::nullopt;
    const QFileInfo info(path);
    // A package without a marker is left in place, since downloadInstallerFile() can continue it.
    if (!QFileInfo::exists(marker) || !info.isFile() || info.size() <= 0)
        co_return std::nullopt;
    // The marker only says that the file was good once. Its bytes are hashed again against the
    // current expectation, which also catches a new package published under the same version and
    // name.
    PackageDigest digest(signatureRequired());
    QString why;
    if (!co_await hashFile(path, -1, &digest))
        why = QStringLiteral("cannot read ") + path;
    else
        why = digest.verify(expected);
    if (why.isEmpty())
        co_return path;
    debugPrint(QStringLiteral("已下载的安装包校验失败，删除: ") + why);
    // Both must go: a bad file left behind would be taken for a partial download and continued
    // from its end.
    QFile::remove(path);
    QFile::remove(marker);
    co_return std::nullopt;
}

// ---------------------------------------------------------------- download

QCoro::Task<std::optional<QString>> downloadInstallerFile(QString url, std::function<void(double)> onProgress,
                                                          QString version, PackageExpectation expected) {
    try {
        url = url.trimmed();
        if (url.isEmpty())
            co_return std::nullopt;
        if (auto existing = co_await existingCompleteInstaller(url, version, expected)) {
            if (onProgress)
                onProgress(1.0);
            co_return existing;
        }
        const QString folder = upgradeFolder(version);
        const QString path = installerSavePath(url, version);
        const QString marker = completionMarkerPath(path);
        if (!insideUpgradeRoot(path))
            throw std::runtime_error(("package path outside the upgrade folder: " + path).toStdString());
        if (!QDir().mkpath(folder))
            throw std::runtime_error(("cannot create " + folder).toStdString());
        // Removed before the first write, so an interrupted transfer cannot leave an old marker
        // beside a half-written package.
        removeIfExists(marker); // a marker without a good package means nothing
        const QUrl target(url);
        if (!target.isValid() ||
            (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
            throw std::runtime_error(("not an http(s) URL: " + url).toStdString());

        QNetworkAccessManager client;
        PackageDigest digest(signatureRequired());
        // Whatever lies at `path` now is treated as the beginning of the package, and its size
        // becomes the range offset.
        qint64 start = QFileInfo(path).isFile() ? QFileInfo(path).size() : 0;
        // The MD5 and the signature cover the whole package, so the bytes already on disk must
        // enter the digest before the new ones.
        if (start > 0 && !co_await hashFile(path, start, &digest)) {
            QFile::remove(path);
            digest.reset();
            start = 0;
        }
        DownloadResult got = co_await downloadFrom(&client, target, path, start, &digest, onProgress);
        // A complete file that lost its marker ends up here: with all 100 of 100 bytes present,
        // the range from 100 is refused, nothing is appended, and the package is fetched from 0.
        // Once a try has appended something, its longer file is kept for the next call instead.
        if (!got.error.isEmpty() && start > 0 && got.appended == 0) {
            // The server would not continue this file (range refused, another package): start over.
            debugPrint(QStringLiteral("续传失败，改为整包下载: ") + got.error);
            removeIfExists(path);
            digest.reset();
            got = co_await downloadFrom(&client, target, path, 0, &digest, onProgress);
        }
        if (!got.error.isEmpty())
            throw std::runtime_error(got.error.toStdString()); // the partial file stays for the next try
        if (onProgress)
            onProgress(1.0);
        // An empty body without a Content-Length finishes with no error, so the size is tested
        // separately.
        const QFileInfo info(path);
        if (!info.isFile() || info.size() <= 0) {
            debugPrint(QStringLiteral("下载文件无效: ") + path);
            co_return std::nullopt;
        }
        const QString why = digest.verify(expected);
        if (!why.isEmpty()) {
            debugPrint(QStringLiteral("安装包校验失败，已删除: ") + why);
            // Deleted so that the next attempt starts at byte 0 instead of appending to content
            // that failed verification.
            QFile::remove(path);
            co_return std::nullopt;
        }
        // Only the marker's existence is tested later; the version inside is not read back here.
        // If it cannot be written, the call fails although the package is good, because the next
        // start would not recognise it.
        QFile markerFile(marker);
        if (!markerFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            markerFile.write(version.toUtf8()) != version.toUtf8().size() || !markerFile.flush())
            throw std::runtime_error(("cannot write " + marker).toStdString());
        markerFile.close();
        co_return path;
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("下载安装包失败: ") + fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// ---------------------------------------------------------------- updater

QString updaterPath() {
    return AppProcess::join(AppProcess::applicationFolder(), AppProcess::updaterFileName());
}

QStringList portableUpdaterArguments(const QString& packagePath) {
    // "--apply" stands alone and every other option is followed by its value. Each is a separate
    // list element, so a path with spaces needs no quoting here. The process id is that of the
    // caller, so the list must be built in the process that is about to exit.
    return {QStringLiteral("--apply"),
            QStringLiteral("--package"),
            packagePath,
            QStringLiteral("--wait-pid"),
            QString::number(AppProcess::currentProcessId()),
            QStringLiteral("--app-dir"),
            AppProcess::applicationFolder(),
            QStringLiteral("--exe"),
            AppProcess::hostExecutableName(),
            QStringLiteral("--name"),
            QStringLiteral("汀禾学车")};
}

QStringList desktopShortcutArguments() {
    return {QStringLiteral("--ensure-shortcut"), QStringLiteral("--app"), AppProcess::hostExecutablePath(),
            QStringLiteral("--name"), QStringLiteral("汀禾学车")};
}

bool launchPortableUpdater(const QString& packagePath) {
    const QString updater = updaterPath();
    // Both files are tested before anything is started, because installNow() ends the application
    // once this returns true.
    if (!QFileInfo(updater).isFile()) {
        debugPrint(AppProcess::updaterFileName() + QStringLiteral(" 不存在"));
        return false;
    }
    if (!QFileInfo(packagePath).isFile())
        return false;
    QString error;
    if (AppProcess::startDetached(updater, portableUpdaterArguments(packagePath),
                                  AppProcess::applicationFolder(), &error))
        return true;
    debugPrint(QStringLiteral("启动 ") + AppProcess::updaterFileName() + QStringLiteral(" 失败: ") + error);
    return false;
}

void ensureDesktopShortcut() {
    const QString updater = updaterPath();
    // A missing updater or a failed start is only logged, so the caller carries on either way.
    if (!QFileInfo(updater).isFile()) {
        debugPrint(AppProcess::updaterFileName() + QStringLiteral(" 不存在，跳过桌面快捷方式"));
        return;
    }
    QString error;
    if (!AppProcess::startDetached(updater, desktopShortcutArguments(), AppProcess::applicationFolder(),
                                   &error))
        debugPrint(QStringLiteral("创建桌面快捷方式失败: ") + error);
}

void exitApplication() {
    // Flushed first, because no code after exitProcess() can be relied on to write the remaining
    // log entries.
    LoggerUtil::instance().flush();
    AppProcess::exitProcess(0);
}
