/*
 * Keeps the one settings object in a static pointer that store() fills on first use and
 * setFilePath() replaces.
 */
#include "utils/prefs.h"

#include <QDir>
#include <QStandardPaths>
#include <memory>

namespace {
std::unique_ptr<QSettings>& instance() {
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QString defaultPath() {
    const QByteArray fromEnv = qgetenv("DROVANA_PREFS_FILE");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Without this fallback an empty location would put the file at "/preferences.ini".
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config/drovana");
    return folder + QStringLiteral("/preferences.ini");
}
} // namespace

QSettings& Prefs::store() {
    auto& settings = instance();
    if (!settings)
        settings = std::make_unique<QSettings>(defaultPath(), QSettings::IniFormat);
    return *settings;
}

// Destroys the previous QSettings, so references obtained earlier from store() must not be used
// afterwards.
void Prefs::setFilePath(const QString& iniPath) {
    instance() = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}
