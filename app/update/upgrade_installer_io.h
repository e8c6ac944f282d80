#pragma once
// Update packages on disk and the hand-off to the updater: where a version's package lives, whether a
// complete one is already there, downloading it (resume, verify, completion marker), and starting the
// updater to apply it or to make sure the desktop shortcut exists.
#include <QByteArray>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// What a package must match before it is marked complete or handed over: its MD5 (always required)
// and, when the deployment configures an update public key, an Ed25519 signature over its SHA-512
// (libsodium's crypto_sign_init/update/final form, so the package never has to be in memory).
struct PackageExpectation {
    QString md5;
    QString signature; // base64
};

// MD5 and, when a key is configured, the signature state, fed with the package bytes in order.
class PackageDigest {
public:
    explicit PackageDigest(bool withSignature);
    ~PackageDigest();
    void reset();
    void addData(const char* data, qsizetype size);
    // Empty when the package matches `expected`; otherwise why it does not.
    QString verify(const PackageExpectation& expected);

private:
    QCryptographicHash _md5;
    bool _withSignature;
    struct SignState;
    std::unique_ptr<SignState> _sign;
};

// The deployment's update public key (setting "update/public_key", base64 of 32 bytes). Empty when
// none is configured; `error` is set when one is configured but unusable.
QByteArray updatePublicKey(QString* error = nullptr);

// Where every version's folder lives: <per-user data folder>/tmp_upgrade.
QString upgradeRoot();
// The folder name of a version: the version text itself when it is a plain name (not empty, "." or
// "..", no slash, backslash, colon or control character, at most 200 UTF-8 bytes), else "update". The
// text comes from the server and must never lead out of the upgrade root.
QString upgradeFolderName(const QString& version);
// Upgrade folder of a version: upgradeRoot()/upgradeFolderName(version).
QString upgradeFolder(const QString& version);
// The package path: the upgrade folder + the URL's last path segment when it is a plain name (as
// above) holding a ".", else "drovana_portable_<folder name>.zip".
QString installerSavePath(const QString& url, const QString& version);
QString completionMarkerPath(const QString& packagePath);

// The package path when a complete package (marker present, file not empty, checks passed) exists.
// A package that fails the checks is deleted with its marker.
QCoro::Task<std::optional<QString>> existingCompleteInstaller(QString url, QString version,
                                                              PackageExpectation expected);

// Downloads the package (resuming a partial file), verifies it and writes the marker. `onProgress`
// receives 0..1. nullopt on any failure (the reason goes to the debug console).
QCoro::Task<std::optional<QString>> downloadInstallerFile(QString url, std::function<void(double)> onProgress,
                                                          QString version, PackageExpectation expected);

// The updater beside the host executable ("update.exe" / "update").
QString updaterPath();
// The updater's command line for applying `packagePath` (11 arguments).
QStringList portableUpdaterArguments(const QString& packagePath);
// The updater's command line for the shortcut (5 arguments).
QStringList desktopShortcutArguments();

// Starts the updater on the package without waiting; false when it is missing or cannot start.
bool launchPortableUpdater(const QString& packagePath);
// Asks the updater to create or refresh the desktop shortcut; never fails the caller.
void ensureDesktopShortcut();
// Writes out the logs and ends the process with exit code 0.
void exitApplication();

namespace UpgradeIo {
// Connect and receive time-outs of package downloads (tests shorten them).
struct Timeouts {
    int connectMs = 20000;
    int receiveMs = 1800000;
};
void setTimeouts(Timeouts t);
Timeouts timeouts();
} // namespace UpgradeIo
