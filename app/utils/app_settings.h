#pragma once
// Deployment settings (not learner preferences): the question-bank server's base URL and the like.
// Precedence: command-line option, then environment, then the settings file, then the default.
#include <QString>
#include <QStringList>

class AppSettings {
public:
    static constexpr const char* kDefaultServerUrl = "http://127.0.0.1:8787/";

    // Reads "--server URL" / "--server=URL" and "--settings FILE" from the application's arguments.
    static void applyArguments(const QStringList& args);

    // Base URL, always ending with "/".
    static QString serverBaseUrl();
    static void setServerBaseUrl(const QString& url);

    // The settings file: <per-user config folder>/settings.ini unless DROVANA_SETTINGS_FILE or
    // --settings names another one.
    static QString settingsFilePath();
    static QString value(const QString& key, const QString& fallback = {});
    // A comma-separated list (each item trimmed, empty items dropped); `fallback` when the key is absent.
    // A key present with an empty value gives an empty list.
    static QStringList list(const QString& key, const QStringList& fallback = {});

    // The company shown in the home screen's about band ("about/company_name", "about/company_address").
    static QString companyName();
    static QString companyAddress();
};
