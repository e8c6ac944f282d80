#include "home/practice_entries.h"

#include "generated/intl/l10n.h"
#include "utils/app_settings.h"

QList<PracticeEntry> practiceEntryTable() {
    using A = PracticeEntry::Action;
    const S& s = S::current();
    auto entry = [](const char* key, const QString& name, QRgb color, A action,
                    std::optional<int> category = std::nullopt) {
        const QString k = QString::fromLatin1(key);
        return PracticeEntry{k,      name,    QColor(color), QStringLiteral(":/home/entry_%1.svg").arg(k),
                             action, category};
    };
    return {
        entry("selected", QStringLiteral("精选200题"), 0xFF9800, A::selected),
        entry("special", s.special_practice(), 0x43A047, A::special),
        entry("safety", QStringLiteral("安全驾驶"), 0xEF6C00, A::category, 6),
        entry("sign_skills", s.mark_skill(), 0xFB8C00, A::signSkills),
        entry("signs", QStringLiteral("标志标线"), 0x1E88E5, A::category, 1),
        entry("speed", QStringLiteral("速度距离"), 0x00897B, A::category, 2),
        entry("right_of_way", QStringLiteral("道路通行"), 0x2E7D32, A::category, 3),
        entry("penalties", QStringLiteral("记分罚款"), 0xE53935, A::category, 4),
        entry("gestures", QStringLiteral("手势仪表"), 0x6A1B9A, A::category, 5),
        entry("three_ability", QStringLiteral("三力题库"), 0x8E24AA, A::threeAbility),
    };
}

QStringList defaultHiddenPracticeEntries() {
    return {QStringLiteral("special"), QStringLiteral("sign_skills")};
}

QList<PracticeEntry> visiblePracticeEntries(const QStringList& hiddenKeys) {
    QList<PracticeEntry> out;
    for (const PracticeEntry& e : practiceEntryTable())
        if (!hiddenKeys.contains(e.key, Qt::CaseInsensitive))
            out << e;
    return out;
}

QList<PracticeEntry> visiblePracticeEntries() {
    return visiblePracticeEntries(
        AppSettings::list(QStringLiteral("home/hidden_entries"), defaultHiddenPracticeEntries()));
}
