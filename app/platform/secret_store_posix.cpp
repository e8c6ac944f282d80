// Linux: libsodium secretbox (random nonce in front of the ciphertext) under a random 32-byte per-user
// key. The key lives in the Secret Service through QtKeychain when a session bus offers one, else in a
// key file (mode 0600) in the per-user config folder.
#include "platform/secret_store.h"

#include "utils/logger_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("drovana");
const QString kKeychainKey = QStringLiteral("secret-key");
const QString kKeyFileName = QStringLiteral("secret.key");
constexpr int kKeyBytes = crypto_secretbox_KEYBYTES;
static_assert(kKeyBytes == 32);

struct KeychainReply {
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// Runs QtKeychain jobs on a thread of their own and reports back on the UI thread. Some keychain
// backends make blocking D-Bus calls; a bus that does not answer may hold that thread, never the UI.
class KeychainBridge : public QObject {
    Q_OBJECT
public:
    static KeychainBridge& instance() {
        static auto* bridge = new KeychainBridge; // lives for the process, like its thread
        return *bridge;
    }

    // nullopt when the keychain did not answer in time.
    QCoro::Task<std::optional<KeychainReply>> call(std::optional<QByteArray> write,
                                                   std::chrono::milliseconds timeout) {
        const quint64 id = ++_nextId;
        QMetaObject::invokeMethod(
            _worker,
            [this, id, write] {
                QKeychain::Job* job;
                if (write) {
                    auto* writeJob = new QKeychain::WritePasswordJob(kService);
                    writeJob->setBinaryData(*write);
                    job = writeJob;
                } else {
                    job = new QKeychain::ReadPasswordJob(kService);
                }
                job->setKey(kKeychainKey);
                job->setAutoDelete(true);
                job->setInsecureFallback(false);
                QObject::connect(job, &QKeychain::Job::finished, job, [this, id](QKeychain::Job* done) {
                    KeychainReply reply;
                    reply.error = done->error();
                    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                        reply.data = read->binaryData();
                    QMetaObject::invokeMethod(
                        this, [this, id, reply] { emit replied(id, reply); }, Qt::QueuedConnection);
                });
                job->start();
            },
            Qt::QueuedConnection);

        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                co_return std::nullopt;
            const auto got = co_await qCoro(this, &KeychainBridge::replied, left);
            if (!got)
                co_return std::nullopt;
            if (std::get<0>(*got) == id)
                co_return std::get<1>(*got);
            // An answer to an earlier call that had timed out: keep waiting for ours.
        }
    }

signals:
    void replied(quint64 id, KeychainReply reply);
    // A key load finished; calls queued behind it may go on.
    void keyLoadDone();

private:
    KeychainBridge() {
        _thread = new QThread; // never stopped: a stalled bus call may still be inside it at exit
        _thread->setObjectName(QStringLiteral("keychain"));
        _worker = new QObject;
        _worker->moveToThread(_thread);
        _thread->start();
    }

    QThread* _thread;
    QObject* _worker;
    quint64 _nextId = 0;
};

struct KeyState {
    QByteArray key; // empty until loaded
    QString source;
    bool loading = false;
    QString keyFileOverride;
    std::chrono::milliseconds keychainTimeout{3000};
    // The keychain once did not answer in time: it is not asked again in this run, so a stalled
    // Secret Service costs one wait, not one per key use.
    bool keychainSilent = false;
};

KeyState& keyState() {
    static KeyState s;
    return s;
}

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString keyFilePath() {
    const KeyState& s = keyState();
    if (!s.keyFileOverride.isEmpty())
        return s.keyFileOverride;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/') +
           kKeyFileName;
}

bool keychainReachable() {
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// The key in the key file, or empty when there is none (or it is not a key). A link in place of the
// file is not followed, and a file that anyone but its owner may read or write is not trusted: its
// key may be known or planted. Either is replaced by a fresh key file when a key is next made.
QByteArray readKeyFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0) {
        ::close(fd);
        debugPrint(QStringLiteral("【密钥】密钥文件可被他人访问，不再使用: ") + path);
        return {};
    }
    QByteArray key(kKeyBytes + 1, '\0');
    const ssize_t got = ::read(fd, key.data(), key.size());
    ::close(fd);
    if (got != kKeyBytes) {
        sodium_memzero(key.data(), key.size());
        return {};
    }
    key.truncate(kKeyBytes);
    return key;
}

// Writes a new key file readable only by the user. Another process that created one first wins, and
// its key is returned instead. Empty on failure.
QByteArray createKeyFile(const QString& path, const QByteArray& key) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        debugPrint(QStringLiteral("【密钥】无法创建目录: ") + QFileInfo(path).absolutePath());
        return {};
    }
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const mode_t oldMask = ::umask(077);
    const int fd = ::mkstemp(temp.data());
    ::umask(oldMask);
    if (fd < 0) {
        debugPrint(QStringLiteral("【密钥】无法写入密钥文件: ") +
                   QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const bool written = ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    QByteArray result;
    if (written) {
        if (::link(temp.constData(), target.constData()) == 0) {
            result = key;
        } else if (errno == EEXIST) {
            result = readKeyFile(path);
            if (result.isEmpty() && ::rename(temp.constData(), target.constData()) == 0)
                result = key; // the existing file held no usable key: replace it
        }
    }
    ::unlink(temp.constData());
    if (result.isEmpty())
        debugPrint(QStringLiteral("【密钥】无法写入密钥文件: ") + path);
    return result;
}

QByteArray newKey() {
    QByteArray key(kKeyBytes, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    return key;
}

// The key from the key file, creating the file when `create` is set.
QByteArray keyFromFile(bool create) {
    const QString path = keyFilePath();
    QByteArray key = readKeyFile(path);
    if (key.isEmpty() && create)
        key = createKeyFile(path, newKey());
    return key;
}

struct LoadedKey {
    QByteArray key;
    QString source;
};

// Remembers for the rest of the run that the keychain did not answer in time.
void noteKeychainSilent() {
    if (!keyState().keychainSilent)
        debugPrint(QStringLiteral("【密钥】系统密钥环无响应，本次运行改用密钥文件"));
    keyState().keychainSilent = true;
}

QCoro::Task<LoadedKey> findKey(bool create) {
    const auto timeout = keyState().keychainTimeout;
    if (keychainReachable() && !keyState().keychainSilent) {
        const std::optional<KeychainReply> read =
            co_await KeychainBridge::instance().call(std::nullopt, timeout);
        if (!read)
            noteKeychainSilent();
        if (read && read->error == QKeychain::NoError && read->data.size() == kKeyBytes)
            co_return LoadedKey{read->data, QStringLiteral("keychain")};
        if (read && read->error == QKeychain::EntryNotFound) {
            // The keychain works but holds no key yet. A key file from a run without it keeps its
            // secrets readable; otherwise the new key goes into the keychain.
            if (QByteArray fileKey = keyFromFile(false); !fileKey.isEmpty())
                co_return LoadedKey{fileKey, QStringLiteral("file")};
            if (!create)
                co_return LoadedKey{};
            const QByteArray key = newKey();
            const std::optional<KeychainReply> written =
                co_await KeychainBridge::instance().call(key, timeout);
            if (!written)
                noteKeychainSilent();
            if (written && written->error == QKeychain::NoError)
                co_return LoadedKey{key, QStringLiteral("keychain")};
        }
        // No answer in time, no backend, access refused: the key file serves instead.
    }
    QByteArray key = keyFromFile(create);
    co_return LoadedKey{key, key.isEmpty() ? QString() : QStringLiteral("file")};
}

// The per-user key, loaded once and then held in memory. Empty when there is none (and `create` is
// false) or it cannot be had. Loads run one at a time, so two first calls cannot make two keys.
QCoro::Task<QByteArray> userKey(bool create) {
    KeyState& s = keyState();
    while (s.loading)
        co_await qCoro(&KeychainBridge::instance(), &KeychainBridge::keyLoadDone);
    if (!s.key.isEmpty())
        co_return s.key;
    s.loading = true;
    LoadedKey loaded;
    try {
        loaded = co_await findKey(create);
    } catch (...) {
        loaded = {};
    }
    s.loading = false;
    if (!loaded.key.isEmpty()) {
        s.key = loaded.key;
        s.source = loaded.source;
    }
    emit KeychainBridge::instance().keyLoadDone();
    co_return s.key;
}

} // namespace

QCoro::Task<QString> SecretStore::protect(const QString& plain) {
    // Copied before the first suspension: the caller's string may be a temporary.
    QByteArray message = plain.toUtf8();
    if (!sodiumReady())
        co_return QString();
    const QByteArray key = co_await userKey(true);
    if (key.size() != kKeyBytes) {
        sodium_memzero(message.data(), message.size());
        co_return QString();
    }
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    const int rc = crypto_secretbox_easy(
        nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
        message.size(), nonce, reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(message.data(), message.size());
    if (rc != 0)
        co_return QString();
    co_return QString::fromLatin1(sealed.toBase64());
}

QCoro::Task<std::optional<QString>> SecretStore::unprotect(const QString& base64) {
    if (base64.isEmpty() || !sodiumReady())
        co_return std::nullopt;
    for (QChar c : base64)
        if (c.unicode() > 0x7f)
            co_return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        co_return std::nullopt;
    const QByteArray& sealed = *decoded;
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead)
        co_return std::nullopt;
    const QByteArray key = co_await userKey(false);
    if (key.size() != kKeyBytes)
        co_return std::nullopt;
    QByteArray plain(sealed.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData())) != 0)
        co_return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(plain);
    sodium_memzero(plain.data(), plain.size());
    if (utf8.hasError())
        co_return std::nullopt;
    co_return text;
}

void SecretStore::setKeyFileForTest(const QString& path) {
    keyState().keyFileOverride = path;
}

void SecretStore::setKeychainTimeoutForTest(std::chrono::milliseconds timeout) {
    keyState().keychainTimeout = timeout;
}

void SecretStore::forgetKeyForTest() {
    KeyState& s = keyState();
    sodium_memzero(s.key.data(), s.key.size());
    s.key.clear();
    s.source.clear();
    s.keychainSilent = false;
}

QString SecretStore::keySourceForTest() {
    return keyState().source;
}

#include "secret_store_posix.moc"
