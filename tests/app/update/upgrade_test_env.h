#pragma once
// Shared set-up of the update tests: a private per-user data folder, application folder, desktop and
// settings file, and a capture of the debug console.
#include "test_env.h"

#include "platform/app_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <dlfcn.h>

namespace upgrade_test {

inline QStringList& consoleLines() {
    static QStringList lines;
    return lines;
}

inline void captureConsole() {
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
        consoleLines() << msg;
        if (previous)
            previous(type, ctx, msg);
    });
}

inline bool consoleHas(const QString& part) {
    for (const QString& line : consoleLines())
        if (line.contains(part))
            return true;
    return false;
}

// Points the per-user data folder, application folder, desktop, updater work folder and deployment
// settings into `root`.
inline void isolate(const QString& root) {
    TestEnv::isolate();
    QDir(root).mkpath(QStringLiteral("data"));
    QDir(root).mkpath(QStringLiteral("app"));
    QDir(root).mkpath(QStringLiteral("Desktop"));
    QDir(root).mkpath(QStringLiteral("config"));
    AppProcess::setAppDataFolderForTest(root + QStringLiteral("/data"));
    AppProcess::setApplicationFolderForTest(root + QStringLiteral("/app"));
    qputenv("XDG_DESKTOP_DIR", (root + QStringLiteral("/Desktop")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("DROVANA_SETTINGS_FILE", (root + QStringLiteral("/settings.ini")).toLocal8Bit());
    captureConsole();
}

// Writes (or with an empty key removes) the update public key in the deployment settings.
inline void setPublicKey(const QByteArray& key) {
    QSettings s(QString::fromLocal8Bit(qgetenv("DROVANA_SETTINGS_FILE")), QSettings::IniFormat);
    if (key.isEmpty())
        s.remove(QStringLiteral("update/public_key"));
    else
        s.setValue(QStringLiteral("update/public_key"), QString::fromLatin1(key.toBase64()));
    s.sync();
}

struct KeyPair {
    QByteArray publicKey, secretKey;
};

// libsodium is loaded with the application library but not linked into the test programs, so its few
// signing calls are looked up at run time.
namespace sodium {
constexpr int kPublicKeyBytes = 32, kSecretKeyBytes = 64, kSignatureBytes = 64, kStateBytes = 256;
template <typename F> F fn(const char* name) {
    void* p = dlsym(RTLD_DEFAULT, name);
    if (!p)
        qFatal("libsodium symbol %s not found", name);
    return reinterpret_cast<F>(p);
}
} // namespace sodium

inline KeyPair makeKeyPair() {
    KeyPair k;
    k.publicKey.resize(sodium::kPublicKeyBytes);
    k.secretKey.resize(sodium::kSecretKeyBytes);
    sodium::fn<int (*)()>("sodium_init")();
    sodium::fn<int (*)(unsigned char*, unsigned char*)>("crypto_sign_keypair")(
        reinterpret_cast<unsigned char*>(k.publicKey.data()),
        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

// The package signature as publish writes it: Ed25519 over the SHA-512 of the bytes, base64.
inline QString signPackage(const QByteArray& data, const QByteArray& secretKey) {
    alignas(16) unsigned char state[sodium::kStateBytes];
    QByteArray sig(sodium::kSignatureBytes, 0);
    sodium::fn<int (*)(void*)>("crypto_sign_init")(state);
    sodium::fn<int (*)(void*, const unsigned char*, unsigned long long)>("crypto_sign_update")(
        state, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long long>(data.size()));
    sodium::fn<int (*)(void*, unsigned char*, unsigned long long*, const unsigned char*)>(
        "crypto_sign_final_create")(state, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                                    reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QString::fromLatin1(sig.toBase64());
}

// The built updater: DROVANA_UPDATE_BIN, else <build>/updater/update beside the server's build folder.
inline QString updaterBinary() {
    const QByteArray env = qgetenv("DROVANA_UPDATE_BIN");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QDir build = QFileInfo(QStringLiteral(DROVANA_SERVER_BIN)).dir();
    build.cdUp();
    return build.filePath(QStringLiteral("updater/update"));
}

// <build>/screenshots, the build folder being the parent of the tests' working folder.
inline QString screenshotFolder() {
    QDir build = QFileInfo(QStringLiteral(DROVANA_SERVER_BIN)).dir();
    build.cdUp();
    build.mkpath(QStringLiteral("screenshots"));
    return build.filePath(QStringLiteral("screenshots"));
}

} // namespace upgrade_test
