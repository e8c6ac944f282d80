/*
 * Builds the table of practice entries and filters it by a list of hidden keys. The table is made
 * anew on each call, so names follow the current language and nothing is cached. The overload
 * without arguments reads the hidden keys from the settings and passes them to the other one.
 */
#include "home/practice_entries.h"

#include "generated/intl/l10n.h"
#include "theme.h"
#include "utils/app_settings.h"

QList<PracticeEntry> practiceEntryTable() {
    using A = PracticeEntry::Action;
    const S& s = S::current();
    auto entry = [](const char* key, const QString& name, const QColor& color, A action,
                    std::optional<int> category = std::nullopt) {
        // The key also names the picture: "signs" gives ":/home/entry_signs.svg". Renaming a key
        // therefore needs the resource renamed, and breaks settings that hide the old key.
        const QString k = QString::fromLatin1(key);
        return PracticeEntry{k, name, color, QStringLiteral(":/home/entry_%1.svg").arg(k), action, category};
    };
    // List order is display order and is independent of the category numbers, which is why 6
    // precedes 1. Category numbers must stay unique, as category practice looks up its title by
    // them.
    return {
        //% "精选200题"
        entry("selected", qtTrId("home_selected_200"), theme::color::orange500, A::selected),
        entry("special", s.special_practice(), theme::color::green600, A::special),
        entry("safety", qtTrId("leimu_6"), theme::color::orange800, A::category, 6),
        entry("sign_skills", s.mark_skill(), theme::color::orange600, A::signSkills),
        entry("signs", qtTrId("leimu_1"), theme::color::blue600, A::category, 1),
        entry("speed", qtTrId("leimu_2"), theme::color::teal600, A::category, 2),
        entry("right_of_way", qtTrId("leimu_3"), theme::color::green800, A::category, 3),
        entry("penalties", qtTrId("leimu_4"), theme::color::red600, A::category, 4),
        entry("gestures", qtTrId("leimu_5"), theme::color::purple800, A::category, 5),
        //% "三力题库"
        entry("three_ability", qtTrId("study_mode_three_ability"), theme::color::purple600, A::threeAbility),
    };
}

QStringList defaultHiddenPracticeEntries() {
    return {};
}

QList<PracticeEntry> visiblePracticeEntries(const QStringList& hiddenKeys) {
    QList<PracticeEntry> out;
    // Case is ignored, so "Signs" hides "signs"; a key that matches no entry has no effect.
    for (const PracticeEntry& e : practiceEntryTable())
        if (!hiddenKeys.contains(e.key, Qt::CaseInsensitive))
            out << e;
    return out;
}

QList<PracticeEntry> visiblePracticeEntries() {
    return visiblePracticeEntries(
        AppSettings::list(QStringLiteral("home/hidden_entries"), defaultHiddenPracticeEntries()));
}
