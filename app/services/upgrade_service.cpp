/*
 * Asks the server about the local version and turns its answer into an UpgradeInfo; the decision
 * whether an update exists is the server's, as no versions are compared here. check() takes the
 * version from a replaceable reader, awaits the request, and maps an empty answer to "no update"
 * and an exception to nullopt. Flags and texts are read leniently, whatever JSON type they come
 * in. The reader is shared by the whole process without a lock, so it must not be replaced while
 * another thread reads it.
 */
#include "services/upgrade_service.h"

#include "services/net.h"
#include "utils/logger_util.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "drovana_version.h"

#include <cmath>
#include <exception>

namespace {
// Returns a reference so that setVersionReader can assign through it; the static is built on first
// use.
UpgradeService::VersionReader& versionReader() {
    static UpgradeService::VersionReader reader = [] { return QStringLiteral(DROVANA_VERSION); };
    return reader;
}

// true, 1 or anything whose text form is "1"; the text "true" is not a yes.
bool flag(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // 1.0 is a yes, 1.5 is not. Integer types need no branch of their own, since 1 becomes "1" in
    // the last line.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        return v.toDouble() == 1.0;
    }
    return v.toString() == QLatin1String("1");
}

QString text(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    // JSON numbers arrive as doubles: a size of 1048576 must read "1048576", not "1.04858e+06".
    if (v.typeId() == QMetaType::Double) {
        // Whole numbers inside the exact range of a double print as integers; anything larger (1e19 does not
        // fit a 64-bit integer at all) keeps its floating form rather than being cast.
        const double d = v.toDouble();
        // 1048576.0 passes both tests and prints as "1048576"; 1.5 fails the floor test. The limit
        // lies just below 2^53, and NaN fails the comparison, so neither reaches the cast.
        if (std::abs(d) < 9.0e15 && d == std::floor(d))
            return QString::number(qint64(d));
        // 17 significant digits are enough to read the same double back, at the price of long
        // texts: 0.1 prints as "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // toString() gives an empty string for maps and lists, so they are written as JSON.
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(v).toJson(QJsonDocument::Compact));
    return v.toString();
}

// The lower-case key first; the camel-case one only when the first is absent.
QString pick(const QVariantMap& map, const QString& lower, const QString& camel) {
    // Presence decides, not content: with "newversion" empty and "newVersion" set to "2.0", the
    // result is "".
    if (map.contains(lower))
        return text(map.value(lower));
    if (!camel.isEmpty() && map.contains(camel))
        return text(map.value(camel));
    return {};
}
} // namespace

UpgradeInfo UpgradeInfo::none(const QString& localVersion) {
    UpgradeInfo info;
    info.currentVersion = localVersion;
    info.newVersion = localVersion;
    return info;
}

// Missing keys do no harm: they leave flags false and texts empty. The current version comes from
// the argument, never from the answer.
UpgradeInfo UpgradeInfo::fromMap(const QVariantMap& map, const QString& localVersion) {
    UpgradeInfo info;
    info.hasUpdate = flag(map.value(QStringLiteral("hasUpdate")));
    info.enforce = flag(map.value(QStringLiteral("enforce")));
    info.currentVersion = localVersion;
    info.newVersion = pick(map, QStringLiteral("newversion"), QStringLiteral("newVersion"));
    info.downloadUrl = pick(map, QStringLiteral("downloadurl"), QStringLiteral("downloadUrl"));
    info.packageSize = pick(map, QStringLiteral("packagesize"), QStringLiteral("packageSize"));
    info.upgradeText = pick(map, QStringLiteral("upgradetext"), QStringLiteral("upgradeText"));
    info.md5 = pick(map, QStringLiteral("md5"), {});
    info.signature = pick(map, QStringLiteral("signature"), {});
    return info;
}

QString UpgradeInfo::versionText() const {
    return newVersion.isEmpty() ? QStringLiteral("update") : newVersion;
}

// The version is taken by value, so the coroutine owns its copy while it is suspended.
QCoro::Task<QVariantMap> NetUtil::checkVersionUpgrade(QString version) {
    QVariantMap params;
    params.insert(QString::fromLatin1("version"), version);
    const QString path = QStringLiteral("/api/pcsettingapi/checkVersion");
    const QJsonValue data = co_await Net::get(path, params);
    debugPrint(
        QStringLiteral("检测版本更新结果： ") +
        QString::fromUtf8(QJsonDocument::fromVariant(data.toVariant()).toJson(QJsonDocument::Compact)));
    // Any other answer, null included, becomes the empty map, which check() reads as "no update"
    // and not as a failure.
    if (!data.isObject())
        co_return QVariantMap();
    co_return data.toObject().toVariantMap();
}

void UpgradeService::setVersionReader(VersionReader reader) {
    // An empty function would throw when called, so passing one restores the built-in version
    // instead.
    versionReader() = reader ? std::move(reader) : [] { return QStringLiteral(DROVANA_VERSION); };
}

QString UpgradeService::getLocalVersion() {
    QString version;
    try {
        // The second pair of parentheses calls the reader. A version of blanks only is trimmed to
        // nothing and so ends as "1.0.0".
        version = versionReader()().trimmed();
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("读取版本号失败: ") + QString::fromUtf8(e.what()));
        version.clear();
    }
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QCoro::Task<std::optional<UpgradeInfo>> UpgradeService::check() {
    try {
        const QString local = getLocalVersion();
        const QVariantMap answer = co_await NetUtil::checkVersionUpgrade(local);
        if (answer.isEmpty())
            co_return UpgradeInfo::none(local);
        co_return UpgradeInfo::fromMap(answer, local);
    } catch (const HttpException& e) {
        debugPrint(QStringLiteral("检测升级失败: ") + e.toString());
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("检测升级失败: ") + QString::fromUtf8(e.what()));
    }
    // Kept apart from UpgradeInfo::none, so a caller can tell a failed check from one that found
    // no update.
    co_return std::nullopt;
}
