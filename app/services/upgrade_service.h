#pragma once
// The update check: asks the server whether a newer version is offered and turns the answer into an
// UpgradeInfo. The only caller is the update coordinator.
#include <QCoroTask>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// An offered update. Texts are never null; "" stands for absent.
struct UpgradeInfo {
    bool hasUpdate = false;
    bool enforce = false;
    QString currentVersion;
    QString newVersion;
    QString downloadUrl;
    QString packageSize;
    QString upgradeText;
    QString md5;
    // Base64 signature of the package (Ed25519 over its SHA-512, libsodium's "ph" form); required
    // when the deployment configures an update public key.
    QString signature;

    static UpgradeInfo none(const QString& localVersion);
    static UpgradeInfo fromMap(const QVariantMap& map, const QString& localVersion);

    // The folder and marker name of this update: newVersion, or "update" when it is empty.
    QString versionText() const;

    bool operator==(const UpgradeInfo&) const = default;
};

namespace NetUtil {
// GET "/api/pcsettingapi/checkVersion" with `version`; the answer's data when it is an object, else
// an empty map. HttpException passes through.
QCoro::Task<QVariantMap> checkVersionUpgrade(QString version);
} // namespace NetUtil

class UpgradeService {
public:
    // Where the running application's version comes from; tests put their own reader in.
    using VersionReader = std::function<QString()>;
    static void setVersionReader(VersionReader reader);

    // The running application's version, trimmed; "1.0.0" when empty or unreadable.
    static QString getLocalVersion();

    // The offered update, or nullopt when the check failed (logged to the console).
    static QCoro::Task<std::optional<UpgradeInfo>> check();
};
