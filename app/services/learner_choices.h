#pragma once
// What a learner chose, found again at the next start: the vehicle type, the home screen's tab (a subject
// or a special study mode) and the practice settings. Kept in the preferences per account (the signed-in
// learner, study_context::learnerKey()), so a second account on the same computer starts from its own.
#include "models/study_mode.h"
#include "models/vehicle_type.h"

#include <QString>
#include <optional>

namespace learner_choices {

// The settings a practice session starts with; a new session takes what the learner last set.
struct PracticeSettings {
    int fontSize = 20;
    bool autoNext = true;
    bool keywordEnabled = true;
    bool audioEnabled = false;

    bool operator==(const PracticeSettings&) const = default;
};

// The home screen's tab: a subject by its number ("1", "4"), or a special study mode.
struct HomeTab {
    QString exam;
    std::optional<StudyMode> mode;

    static HomeTab subject(const QString& exam) { return {exam, std::nullopt}; }
    static HomeTab studyMode(StudyMode mode) { return {QString(), mode}; }
    bool operator==(const HomeTab&) const = default;
};

// The vehicle type last chosen (as it was then); none before the first choice or when the stored record
// cannot be read.
std::optional<VehicleType> vehicleType();
void storeVehicleType(const VehicleType& vehicle);

std::optional<HomeTab> homeTab();
void storeHomeTab(const HomeTab& tab);

// The defaults until the learner changes one; a stored value of the wrong kind counts as unset.
PracticeSettings practiceSettings();
void storePracticeSettings(const PracticeSettings& settings);

} // namespace learner_choices
