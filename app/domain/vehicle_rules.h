#pragma once
// The rules that follow from a vehicle type: its class (motorcycle, truck or bus), the exam settings it
// gets, the vehicle codes of the ordinary and special banks, and the special banks' mock-exam settings.
#include "models/exam_setting_model.h"
#include "models/vehicle_type.h"

#include <QList>
#include <QString>
#include <optional>

namespace vehicle_rules {
// One of the four vehicle codes the question bank knows (xiaoche, huoche, keche, motuoche).
bool isVehicleCode(const QString& code);
// The vehicle code sent as `car`: the vehicle type's own code when it is one of the four (trimmed,
// lower-cased), else by id (1 xiaoche, 2 huoche, 3 keche, 4 motuoche, other ids as decimal text), "1"
// without an id. The server takes an id as well as a code.
QString vehicleCode(const VehicleType& vehicle);
QString vehicleCode(const std::optional<VehicleType>& vehicle);

inline constexpr int kFullScoreMockSettingId = 91;
inline constexpr int kLicenseRestoreMockSettingId = 92;

// id 4, a name with "摩托"/"motor", or a type with "motuo" (name and type compared lower-cased).
bool isMotorcycle(const std::optional<VehicleType>& vehicle);
// id 2 or 3, a name with "货车"/"大车"/"客车"/"truck"/"bus", or a type with "huoche"/"keche".
bool isTruckOrBus(const std::optional<VehicleType>& vehicle);
// The two regular exam settings (subject 1, then subject 4) for a vehicle type.
QList<ExamSettingModel> rebuildExamSettings(const std::optional<VehicleType>& vehicle);
// The `car` of the ordinary bank's count query: the own code trimmed, else by id, "1" without an id.
QString carTypeCode(const std::optional<VehicleType>& vehicle);
// The special banks' `car_type`: the id when it is 1, 2 or 3, else 1.
int modeApiCarType(const std::optional<VehicleType>& vehicle);

// Mock-exam settings of the special banks, built from the questions actually received.
// Full-score study: 1 point a question, 2 for a motorcycle. Cancellation recovery: 2 points, no multiple
// choice.
ExamSettingModel fullScoreMockSetting(const std::optional<VehicleType>& vehicle, int trueFalseCount,
                                      int singleChoiceCount, int multipleChoiceCount);
ExamSettingModel licenseRestoreMockSetting(const std::optional<VehicleType>& vehicle, int trueFalseCount,
                                           int singleChoiceCount);
} // namespace vehicle_rules
