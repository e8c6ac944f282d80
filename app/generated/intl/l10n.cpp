/*
 * Keeps one current message table for the whole process and answers every interface text from it.
 * S::load picks the table, then brings the qtTrId catalogue and the default QLocale in line with
 * it. S objects carry no data, so one obtained earlier reads the new table after a later load. All
 * texts go through S::lookup, which tries the current table and then the fallback it was handed.
 * Nothing locks the shared state, so loads and reads belong on one thread.
 */
#include "generated/intl/l10n.h"

#include "generated/intl/catalogue.h"
#include "generated/intl/messages_all.h"

#include <QRegularExpression>

namespace {

// `table` is not owned: it points at one of findExact's static tables. `loaded` is separate
// because a load can find no table: after "fr_FR" it is true and `name` is set, while `table` is
// null.
struct Current {
    const MessageTable* table = nullptr;
    QString name;
    bool loaded = false;
};

Current& currentState() {
    static Current c;
    return c;
}

// Built-in defaults: the zh_CN texts, except the subjects, which default to "科目1" ... "科目4".
QString builtInDefault(const QString& key) {
    // "subject" has seven letters, so size 8 leaves room for exactly one digit. "subject3" gives
    // "科目3"; "subject5" goes on to the table search and comes back as the key.
    if (key.size() == 8 && key.startsWith(QLatin1String("subject")) && key.at(7) >= QLatin1Char('1') &&
        key.at(7) <= QLatin1Char('4'))
        return QStringLiteral("科目") + key.at(7);
    // findExact has a table for this name at all times, so the pointer is used without a null
    // check.
    const MessageTable* zhCN = findExact(QStringLiteral("zh_CN"));
    const auto it = zhCN->constFind(key);
    return it != zhCN->constEnd() ? *it : key;
}

// The table for a locale name: the name itself, then its language alone ("en_US" finds "en").
const MessageTable* verifiedTable(const AppLocale& locale) {
    // "zh_CN" is found here. "zh_TW" fails here and again as "zh", since no table has that bare
    // name, and the result is null.
    if (const MessageTable* table = findExact(locale.name()))
        return table;
    return findExact(locale.languageCode);
}

} // namespace

AppLocale AppLocale::forLanguageCode(const QString& code) {
    // The comparison is exact, so a lower-case "cn" gives zh_UG.
    return code == QLatin1String("CN") ? zhCN() : zhUG();
}

AppLocale AppLocale::fromQLocale(const QLocale& locale) {
    AppLocale result{QLocale::languageToCode(locale.language()), {}};
    // AnyTerritory leaves the country empty, so name() is the language alone. The script is not
    // carried over.
    if (locale.territory() != QLocale::AnyTerritory)
        result.countryCode = QLocale::territoryToCode(locale.territory());
    return result;
}

AppLocale AppLocale::fromName(const QString& name) {
    // Only the first and last parts count, so "zh-Hans-CN" becomes zh_CN. An empty name leaves
    // both codes empty.
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts);
    AppLocale result;
    if (!parts.isEmpty())
        result.languageCode = parts.first().toLower();
    if (parts.size() > 1)
        result.countryCode = parts.last().toUpper();
    return result;
}

QString AppLocale::name() const {
    // findExact compares this spelling exactly, so codes filled in by hand need the lower-case
    // language and upper-case country that fromName produces.
    return countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
}

S S::load(const AppLocale& locale) {
    Current& c = currentState();
    // The state is complete before catalogue::use runs below, so a page that retranslates because
    // of the switch already reads the new table through S.
    c.table = verifiedTable(locale);
    c.name = locale.name();
    c.loaded = true;
    // The screens read the same catalogue through qtTrId; switching it retranslates the open pages.
    catalogue::use(c.table == findExact(QStringLiteral("zh_UG")) ? QStringLiteral("zh_UG") : QString());
    // Formatting follows the locale; the Uyghur table's formatting is that of Chinese in China.
    QLocale::setDefault(locale == AppLocale::zhUG() ? QLocale(QLocale::Chinese, QLocale::China)
                                                    : QLocale(c.name));
    return S();
}

S S::load(const QLocale& locale) {
    return load(AppLocale::fromQLocale(locale));
}

const S& S::current() {
    // One shared object is enough for all locales, and the reference stays valid across loads.
    static const S s;
    return s;
}

const S* S::maybeCurrent() {
    return currentState().loaded ? &S::current() : nullptr;
}

QString S::currentLocaleName() {
    return currentState().name;
}

bool S::hasTable() {
    return currentState().table != nullptr;
}

QString S::text(const QString& key) const {
    // The default is worked out before the lookup, even when the current table has the key. The
    // first call may therefore build all the tables inside findExact.
    return lookup(key, builtInDefault(key));
}

QString S::lookup(const QString& key, const QString& fallback) const {
    if (const MessageTable* table = currentState().table) {
        const auto it = table->constFind(key);
        // Only an absent key leads to the fallback; a key stored with an empty text returns that
        // empty text.
        if (it != table->constEnd())
            return *it;
    }
    return fallback;
}

// Each named accessor from here on hands lookup its own Chinese text, so without a table it needs
// no search of the zh_CN one, as text() does. A key must match its row in the message tables
// exactly: a misspelt one raises no error and shows the Chinese fallback in every language.
QString S::appName() const {
    return lookup(QStringLiteral("appName"), QStringLiteral("汀禾学车"));
}
QString S::cuoti() const {
    return lookup(QStringLiteral("cuoti"), QStringLiteral("没有错题记录"));
}
QString S::dialog_opt_cancel() const {
    return lookup(QStringLiteral("dialog_opt_cancel"), QStringLiteral("取消"));
}
QString S::dialog_opt_continue() const {
    return lookup(QStringLiteral("dialog_opt_continue"), QStringLiteral("继续考试"));
}
QString S::dialog_opt_upgrade() const {
    return lookup(QStringLiteral("dialog_opt_upgrade"), QStringLiteral("更新"));
}
QString S::exam_btn_next() const {
    return lookup(QStringLiteral("exam_btn_next"), QStringLiteral("下一题"));
}
QString S::exam_btn_pre() const {
    return lookup(QStringLiteral("exam_btn_pre"), QStringLiteral("上一题"));
}
QString S::exam_result_cost_time() const {
    return lookup(QStringLiteral("exam_result_cost_time"), QStringLiteral("答题用时"));
}
QString S::exam_result_go_back() const {
    return lookup(QStringLiteral("exam_result_go_back"), QStringLiteral("返回首页"));
}
QString S::exam_result_minute() const {
    return lookup(QStringLiteral("exam_result_minute"), QStringLiteral("分钟"));
}
QString S::exam_result_not_passed() const {
    return lookup(QStringLiteral("exam_result_not_passed"), QStringLiteral("考试未通过"));
}
QString S::exam_result_passed() const {
    return lookup(QStringLiteral("exam_result_passed"), QStringLiteral("考试通过"));
}
QString S::exam_result_restart() const {
    return lookup(QStringLiteral("exam_result_restart"), QStringLiteral("重新考试"));
}
QString S::exam_result_score() const {
    return lookup(QStringLiteral("exam_result_score"), QStringLiteral("分"));
}
QString S::exam_result_total_score() const {
    return lookup(QStringLiteral("exam_result_total_score"), QStringLiteral("试卷满分"));
}
QString S::exam_simulated_submit() const {
    return lookup(QStringLiteral("exam_simulated_submit"), QStringLiteral("交卷"));
}
QString S::go_exam() const {
    return lookup(QStringLiteral("go_exam"), QStringLiteral("去考试"));
}
QString S::go_study() const {
    return lookup(QStringLiteral("go_study"), QStringLiteral("去学习"));
}
QString S::info_collection() const {
    return lookup(QStringLiteral("info_collection"), QStringLiteral("我的收藏"));
}
QString S::info_loop_practice() const {
    // The English row for this key holds "循环练习", so the text differs from this fallback once "en"
    // is loaded.
    return lookup(QStringLiteral("info_loop_practice"), QStringLiteral("顺序练习"));
}
QString S::info_simulated_exam() const {
    return lookup(QStringLiteral("info_simulated_exam"), QStringLiteral("模拟考试"));
}
QString S::info_wrong_question() const {
    return lookup(QStringLiteral("info_wrong_question"), QStringLiteral("我的错题"));
}
QString S::mark_skill() const {
    return lookup(QStringLiteral("mark_skill"), QStringLiteral("图标技巧"));
}
QString S::page_back() const {
    return lookup(QStringLiteral("page_back"), QStringLiteral("返回"));
}
QString S::qt_multiple_choice() const {
    return lookup(QStringLiteral("qt_multiple_choice"), QStringLiteral("多选题"));
}
QString S::qt_single_choice() const {
    return lookup(QStringLiteral("qt_single_choice"), QStringLiteral("单选题"));
}
QString S::qt_true_or_false() const {
    return lookup(QStringLiteral("qt_true_or_false"), QStringLiteral("判断题"));
}
QString S::question_bank_selected() const {
    return lookup(QStringLiteral("question_bank_selected"), QStringLiteral("精选题库"));
}
QString S::shoucang() const {
    return lookup(QStringLiteral("shoucang"), QStringLiteral("没有收藏记录"));
}
// The four subject fallbacks use the digit form that builtInDefault also builds, so subject1() and
// text("subject1") agree while no table is current. Change both together.
QString S::subject1() const {
    return lookup(QStringLiteral("subject1"), QStringLiteral("科目1"));
}
QString S::subject2() const {
    return lookup(QStringLiteral("subject2"), QStringLiteral("科目2"));
}
QString S::subject3() const {
    return lookup(QStringLiteral("subject3"), QStringLiteral("科目3"));
}
QString S::subject4() const {
    return lookup(QStringLiteral("subject4"), QStringLiteral("科目4"));
}
QString S::version_upgrade() const {
    return lookup(QStringLiteral("version_upgrade"), QStringLiteral("版本更新"));
}
QString S::random_practice() const {
    return lookup(QStringLiteral("random_practice"), QStringLiteral("随机练习"));
}
QString S::special_practice() const {
    return lookup(QStringLiteral("special_practice"), QStringLiteral("专项练习"));
}

QList<AppLocale> AppLocalizationDelegate::supportedLocales() const {
    // These are the three names findExact knows. A further locale needs a table there as well as
    // an entry here.
    return {AppLocale::en(), AppLocale::zhCN(), AppLocale::zhUG()};
}

bool AppLocalizationDelegate::isSupported(const AppLocale& locale) const {
    // Looks at the language alone, so zh_TW passes although verifiedTable has no table for it; its
    // texts are then the built-in defaults.
    return locale.languageCode == QLatin1String("en") || locale.languageCode == QLatin1String("zh");
}

bool AppLocalizationDelegate::isSupported(const QLocale& locale) const {
    return isSupported(AppLocale::fromQLocale(locale));
}
