#pragma once
// Pure-data rules of the home screen: vehicle classes, the exam settings each vehicle type gets, the
// vehicle codes of the ordinary and special banks, and the special banks' questions turned into the
// common question form. The home controller only calls these.
#include "models/config_item_model.h"
#include "models/exam_setting_model.h"
#include "models/full_score_models.h"
#include "models/license_restore_models.h"
#include "models/question_model.h"
#include "models/three_ability_models.h"

#include <QJsonValue>
#include <QList>
#include <optional>

namespace home_conversions {
inline constexpr int kFullScoreMockSettingId = 91;
inline constexpr int kLicenseRestoreMockSettingId = 92;

// id 4, a name with "摩托"/"motor", or a type with "motuo" (name and type compared lower-cased).
bool isMotorcycle(const std::optional<ConfigItemModel>& vehicle);
// id 2 or 3, a name with "货车"/"大车"/"客车"/"truck"/"bus", or a type with "huoche"/"keche".
bool isTruckOrBus(const std::optional<ConfigItemModel>& vehicle);
// The two regular exam settings (subject 1, then subject 4) for a vehicle type.
QList<ExamSettingModel> rebuildExamSettings(const std::optional<ConfigItemModel>& vehicle);
// The `car` of the ordinary bank's count query: the own code trimmed, else by id, "1" without an id.
QString carTypeCode(const std::optional<ConfigItemModel>& vehicle);
// The special banks' `car_type`: the id when it is 1, 2 or 3, else 1.
int modeApiCarType(const std::optional<ConfigItemModel>& vehicle);

// Mock-exam settings of the special banks, built from the questions actually received.
// Full-score study: 1 point a question, 2 for a motorcycle. Cancellation recovery: 2 points, no multiple
// choice.
ExamSettingModel manfenMockSetting(const std::optional<ConfigItemModel>& vehicle, int panduan, int danxuan,
                                   int duoxuan);
ExamSettingModel zhuxiaoMockSetting(const std::optional<ConfigItemModel>& vehicle, int panduan, int danxuan);

QuestionModel fullScoreToQuestion(const FullScoreQuestion& question);
QuestionModel licenseRestoreToQuestion(const LicenseRestoreQuestion& question);
QuestionModel threeAbilityToQuestion(const ThreeAbilityQuestion& question);
// The "questions" of a getTestQuestions answer, converted in order. Throws std::runtime_error when the
// data is not a map, "questions" is not a list or a question has a value of the wrong kind.
QuestionList parseFullScoreQuestions(const QJsonValue& data);
QuestionList parseLicenseRestoreQuestions(const QJsonValue& data);
} // namespace home_conversions
