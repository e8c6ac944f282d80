#pragma once
// Interface texts by locale: `S` reads the loaded message table, `AppLocalizationDelegate` tells which
// locales the application has tables for.
#include <QList>
#include <QLocale>
#include <QString>

// A locale as the message tables name it. QLocale has no Chinese-for-Uyghur "zh_UG" (it would resolve
// "zh_UG" to some Chinese territory), so the application keeps language and country codes itself.
struct AppLocale {
    QString languageCode; // "zh", "en", ...
    QString countryCode;  // "CN", "UG", or empty

    static AppLocale zhCN() { return {QStringLiteral("zh"), QStringLiteral("CN")}; }
    static AppLocale zhUG() { return {QStringLiteral("zh"), QStringLiteral("UG")}; }
    static AppLocale en() { return {QStringLiteral("en"), {}}; }
    // "CN" → zh_CN; "UG" and every other stored code → zh_UG.
    static AppLocale forLanguageCode(const QString& code);
    static AppLocale fromQLocale(const QLocale& locale);
    // Parses "zh_CN", "zh-cn", "en": language lower case, country upper case.
    static AppLocale fromName(const QString& name);

    // The language alone when there is no country, else both joined with "_": "zh_CN", "zh_UG", "en".
    QString name() const;
    bool operator==(const AppLocale& other) const = default;
};

class S {
public:
    // Makes the locale's table current (the locale, or its language alone, must have a table; else no
    // table is current and every text is its built-in default) and returns the accessor.
    static S load(const AppLocale& locale);
    static S load(const QLocale& locale);
    // What the screens read. Before any load every text is its built-in default.
    static const S& current();
    // Null until a locale was loaded.
    static const S* maybeCurrent();
    // The name last loaded ("zh_CN", ...), empty before any load.
    static QString currentLocaleName();
    // Whether the last load found a table.
    static bool hasTable();

    // The text of any key of the tables; the key itself when no table knows it.
    QString text(const QString& key) const;

    QString appName() const;
    QString cuoti() const;
    QString dialog_opt_cancel() const;
    QString dialog_opt_continue() const;
    QString dialog_opt_upgrade() const;
    QString exam_btn_next() const;
    QString exam_btn_pre() const;
    QString exam_result_cost_time() const;
    QString exam_result_go_back() const;
    QString exam_result_minute() const;
    QString exam_result_not_passed() const;
    QString exam_result_passed() const;
    QString exam_result_restart() const;
    QString exam_result_score() const;
    QString exam_result_total_score() const;
    QString exam_simulated_submit() const;
    QString go_exam() const;
    QString go_study() const;
    QString info_collection() const;
    QString info_loop_practice() const;
    QString info_simulated_exam() const;
    QString info_wrong_question() const;
    QString mark_skill() const;
    QString page_back() const;
    QString qt_multiple_choice() const;
    QString qt_single_choice() const;
    QString qt_true_or_false() const;
    QString question_bank_selected() const;
    QString shoucang() const;
    QString subject1() const;
    QString subject2() const;
    QString subject3() const;
    QString subject4() const;
    QString version_upgrade() const;
    QString random_practice() const;
    QString special_practice() const;

private:
    QString lookup(const QString& key, const QString& fallback) const;
};

// The localization delegate of the app root: which locales have tables and how one is loaded.
class AppLocalizationDelegate {
public:
    QList<AppLocale> supportedLocales() const;
    // True for languages "en" and "zh", whatever the country.
    bool isSupported(const AppLocale& locale) const;
    bool isSupported(const QLocale& locale) const;
    S load(const AppLocale& locale) const { return S::load(locale); }
    S load(const QLocale& locale) const { return S::load(locale); }
    bool shouldReload() const { return false; }
};
