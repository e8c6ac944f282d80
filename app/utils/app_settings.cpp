/*
 * Looks up deployment settings in layers: two process-wide override strings, then environment
 * variables, then an INI file, then built-in or translated defaults. applyArguments fills the
 * overrides, so it has to run before a lookup that should see them. Reads of the INI file go
 * through settingsFilePath, so overriding that path also redirects the server URL and company
 * texts taken from the file.
 */
#include "utils/app_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace {
// An empty string means no override; the returned reference lets callers both read and replace it.
QString& serverOverride() {
    static QString url;
    return url;
}
QString& settingsOverride() {
    static QString path;
    return path;
}

// Empty text would come out as "/", which is why callers test for it first.
QString withSlash(QString url) {
    url = url.trimmed();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// "--name value" or "--name=value"; empty when absent.
QString option(const QStringList& args, const QString& name) {
    // The first match wins. A bare name as the last argument has no value and is skipped;
    // "--server=" gives empty text, which applyArguments treats as absent.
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
    // Opened anew on each call, so a changed settings path takes effect at the next lookup.
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    return file.value(key, fallback).toString();
}

QStringList AppSettings::list(const QString& key, const QStringList& fallback) {
    QSettings file(settingsFilePath(), QSettings::IniFormat);
    if (!file.contains(key))
        return fallback;
    // INI values with commas come back as a list; a single value as text.
    const QVariant raw = file.value(key);
    // An unquoted "a, b" arrives as a list, while a quoted "a,b" arrives as one text and is split
    // here.
    const QStringList parts =
        raw.typeId() == QMetaType::QStringList ? raw.toStringList() : raw.toString().split(QLatin1Char(','));
    QStringList out;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

QString AppSettings::companyName() {
    const QString name = value(QStringLiteral("about/company_name")).trimmed();
    //% "汀禾学车科技有限公司"
    return name.isEmpty() ? qtTrId("app_company_name") : name;
}

QString AppSettings::companyAddress() {
    const QString address = value(QStringLiteral("about/company_address")).trimmed();
    //% "乌鲁木齐市新市区汀禾路 1 号"
    return address.isEmpty() ? qtTrId("app_company_address") : address;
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
    // Clearing the override lets the environment and the settings file decide again.
    serverOverride() = url.isEmpty() ? QString() : withSlash(url);
}
