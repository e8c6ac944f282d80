/*
 * Saves a learner's choices as plain values in the QSettings store and reads them back, under keys
 * that contain the current learner. The readers accept just the forms the writers produce; what is
 * absent or unreadable comes back as none, or as the defaults of PracticeSettings. Each writer
 * ends with sync(), so a choice does not wait in memory for the program to close.
 */
#include "services/learner_choices.h"

#include "services/study_context.h"
#include "utils/prefs.h"

#include <QJsonDocument>
#include <QSettings>
#include <stdexcept>

namespace learner_choices {
namespace {

// "learners/<account>/<name>": one group per account.
QString keyOf(const char* name) {
    // The learner is looked up on each call, so after a change of account the same name reads and
    // writes the other learner's group.
    return QStringLiteral("learners/") + study_context::learnerKey() + QLatin1Char('/') + QLatin1String(name);
}

void store(const char* name, const QVariant& value) {
    QSettings& prefs = Prefs::store();
    prefs.setValue(keyOf(name), value);
    prefs.sync();
}

// Used for writing and for reading. A StudyMode without a row here would be stored from a
// studyMode() tab as "subject:" with nothing after it, which homeTab() reads as none.
const struct {
    StudyMode mode;
    const char* text;
} kModes[] = {{StudyMode::fullScore, "fullScore"},
              {StudyMode::licenseRestore, "licenseRestore"},
              {StudyMode::threeAbility, "threeAbility"}};

// A stored flag: "true"/"false" as QSettings writes them; anything else leaves `fallback`.
bool flag(const QString& key, bool fallback) {
    const QString text = Prefs::store().value(key).toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

} // namespace

std::optional<VehicleType> vehicleType() {
    const QByteArray bytes = Prefs::store().value(keyOf("vehicle_type")).toByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return std::nullopt;
    try {
        VehicleType vehicle = VehicleType::fromJson(doc.object());
        if (vehicle.id)
            return vehicle;
    } catch (const std::runtime_error&) {
    }
    return std::nullopt;
}

void storeVehicleType(const VehicleType& vehicle) {
    store("vehicle_type", QString::fromUtf8(vehicle.toJsonBytes()));
}

std::optional<HomeTab> homeTab() {
    const QString text = Prefs::store().value(keyOf("home_tab")).toString();
    // The prefix is 8 characters long, so "subject:4" gives "4" and a bare "subject:" is refused.
    if (text.startsWith(QLatin1String("subject:")) && text.size() > 8)
        return HomeTab::subject(text.mid(8));
    for (const auto& m : kModes)
        if (text == QLatin1String("mode:") + QLatin1String(m.text))
            return HomeTab::studyMode(m.mode);
    return std::nullopt;
}

void storeHomeTab(const HomeTab& tab) {
    QString text = QStringLiteral("subject:") + tab.exam;
    if (tab.mode)
        for (const auto& m : kModes)
            if (m.mode == *tab.mode)
                text = QStringLiteral("mode:") + QLatin1String(m.text);
    store("home_tab", text);
}

PracticeSettings practiceSettings() {
    PracticeSettings settings;
    bool ok = false;
    // toInt reports failure for a missing or non-numeric value, and the struct's own default then
    // stays in place.
    const int size = Prefs::store().value(keyOf("practice/font_size")).toInt(&ok);
    if (ok)
        settings.fontSize = size;
    settings.autoNext = flag(keyOf("practice/auto_next"), settings.autoNext);
    settings.keywordEnabled = flag(keyOf("practice/keywords"), settings.keywordEnabled);
    settings.audioEnabled = flag(keyOf("practice/read_aloud"), settings.audioEnabled);
    return settings;
}

void storePracticeSettings(const PracticeSettings& settings) {
    QSettings& prefs = Prefs::store();
    prefs.setValue(keyOf("practice/font_size"), settings.fontSize);
    prefs.setValue(keyOf("practice/auto_next"), settings.autoNext);
    prefs.setValue(keyOf("practice/keywords"), settings.keywordEnabled);
    prefs.setValue(keyOf("practice/read_aloud"), settings.audioEnabled);
    prefs.sync();
}

} // namespace learner_choices
