#include "utils/app_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
QString& serverOverride() {
    static QString url;
    return url;
}
QString& settingsOverride() {
    static QString path;
    return path;
}

QString withSlash(QString url) {
    url = url.trimmed();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// "--name value" or "--name=value"; empty when absent.
QString option(const QStringList& args, const QString& name) {
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size())
            return args[i + 1];
        if (args[i].startsWith(name + QLatin1Char('=')))
            return args[i].mid(name.size() + 1);
    }
    return {};
}
} // namespace

void AppSettings::applyArguments(const QStringList& args) {
    const QString settings = option(args, QStringLiteral("--settings"));
    if (!settings.isEmpty())
        settingsOverride() = settings;
    const QString server = option(args, QStringLiteral("--server"));
    if (!server.isEmpty())
        serverOverride() = withSlash(server);
}

QString AppSettings::settingsFilePath() {
    if (!settingsOverride().isEmpty())
        return settingsOverride();
    const QByteArray env = qgetenv("DROVANA_SETTINGS_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/settings.ini");
}

QString AppSettings::value(const QString& key, const QString& fallback) {
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    return file.value(key, fallback).toString();
}

QString AppSettings::serverBaseUrl() {
    if (!serverOverride().isEmpty())
        return serverOverride();
    const QByteArray env = qgetenv("DROVANA_SERVER_URL");
    if (!env.isEmpty())
        return withSlash(QString::fromUtf8(env));
    const QString fromFile = value(QStringLiteral("server/base_url"));
    if (!fromFile.trimmed().isEmpty())
        return withSlash(fromFile);
    return QString::fromLatin1(kDefaultServerUrl);
}

void AppSettings::setServerBaseUrl(const QString& url) {
    serverOverride() = url.isEmpty() ? QString() : withSlash(url);
}
