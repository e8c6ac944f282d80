/*
 * Turns an optional vehicle type into the codes and exam settings that depend on it. The class
 * tests read the id first and then the lower-cased name and type, so an entry lacking one of these
 * can still be recognised by another. The exam settings start from a common base and get their
 * counts and points from the class. Nothing is cached: each call works from its arguments alone.
 */
#include "domain/vehicle_rules.h"

namespace vehicle_rules {
namespace {

// A missing name becomes an empty string, in which no keyword is found.
QString lowerName(const VehicleType& v) {
    return v.name.value_or(QString()).toLower();
}
QString lowerType(const VehicleType& v) {
    return v.type.value_or(QString()).toLower();
}

// The parts are decoded as UTF-8 because some are Chinese. The comparison is case-sensitive, so
// callers pass lower-cased text and lower-case parts.
bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.contains(QString::fromUtf8(part)))
            return true;
    return false;
}

// Fills what all settings share and leaves the question counts and points to the caller. Without a
// vehicle or an id the category is 0.
ExamSettingModel baseSetting(const std::optional<VehicleType>& vehicle, int id, const QString& kemu) {
    ExamSettingModel s;
    s.id = id;
    s.categoryId = vehicle && vehicle->id ? *vehicle->id : 0;
    s.kemu = kemu;
    s.examMinutes = 45;
    s.passScore = 90;
    return s;
}

} // namespace

bool isVehicleCode(const QString& code) {
    static const QStringList codes{QStringLiteral("xiaoche"), QStringLiteral("huoche"),
                                   QStringLiteral("keche"), QStringLiteral("motuoche")};
    return codes.contains(code);
}

QString vehicleCode(const VehicleType& vehicle) {
    // Only a real vehicle code is sent as it is: an entry of the local category file is typed
    // "jiashizheng", which the server does not know.
    const QString own = vehicle.type.value_or(QString()).trimmed().toLower();
    // A type of "jiashizheng" with id 2 fails this test and becomes "huoche" below; with id 7 it
    // becomes "7".
    if (isVehicleCode(own))
        return own;
    if (!vehicle.id)
        return QStringLiteral("1");
    switch (*vehicle.id) {
    case 1:
        return QStringLiteral("xiaoche");
    case 2:
        return QStringLiteral("huoche");
    case 3:
        return QStringLiteral("keche");
    case 4:
        return QStringLiteral("motuoche");
    default:
        return QString::number(*vehicle.id);
    }
}

QString vehicleCode(const std::optional<VehicleType>& vehicle) {
    return vehicle ? vehicleCode(*vehicle) : QStringLiteral("1");
}

bool isMotorcycle(const std::optional<VehicleType>& vehicle) {
    if (!vehicle)
        return false;
    // An empty optional id compares unequal to 4, so a vehicle without an id falls through to the
    // name and type tests.
    return vehicle->id == 4 || containsAny(lowerName(*vehicle), {"摩托", "motor"}) ||
           lowerType(*vehicle).contains(QLatin1String("motuo"));
}

bool isTruckOrBus(const std::optional<VehicleType>& vehicle) {
    if (!vehicle)
        return false;
    return vehicle->id == 2 || vehicle->id == 3 ||
           containsAny(lowerName(*vehicle), {"货车", "大车", "客车", "truck", "bus"}) ||
           containsAny(lowerType(*vehicle), {"huoche", "keche"});
}

QList<ExamSettingModel> rebuildExamSettings(const std::optional<VehicleType>& vehicle) {
    const bool motorcycle = isMotorcycle(vehicle);
    // Motorcycle wins when both tests match, so a vehicle gets one class for both papers.
    const bool truckOrBus = isTruckOrBus(vehicle) && !motorcycle;

    ExamSettingModel one = baseSetting(vehicle, 1, QStringLiteral("1"));
    // Either split adds up to 100 points: 20 × 2 + 30 × 2 for a motorcycle, 40 × 1 + 60 × 1
    // otherwise.
    if (motorcycle) {
        one.trueFalseCount = 20, one.trueFalsePoints = 2, one.singleChoiceCount = 30,
        one.singleChoicePoints = 2, one.questionCount = 50;
    } else {
        one.trueFalseCount = 40, one.trueFalsePoints = 1, one.singleChoiceCount = 60,
        one.singleChoicePoints = 1, one.questionCount = 100;
    }

    ExamSettingModel four = baseSetting(vehicle, 2, QStringLiteral("4"));
    // Again 100 points both ways: 40 + 40 + 20 at one point each, or (20 + 20 + 10) × 2.
    // Motorcycles share the second form with cars.
    if (truckOrBus) {
        four.trueFalseCount = 40, four.trueFalsePoints = 1, four.singleChoiceCount = 40,
        four.singleChoicePoints = 1;
        four.multipleChoiceCount = 20, four.multipleChoicePoints = 1, four.questionCount = 100;
    } else {
        four.trueFalseCount = 20, four.trueFalsePoints = 2, four.singleChoiceCount = 20,
        four.singleChoicePoints = 2;
        four.multipleChoiceCount = 10, four.multipleChoicePoints = 2, four.questionCount = 50;
    }
    return {one, four};
}

QString carTypeCode(const std::optional<VehicleType>& vehicle) {
    return vehicleCode(vehicle);
}

int modeApiCarType(const std::optional<VehicleType>& vehicle) {
    // Id 4 also falls back to 1 here, unlike in vehicleCode, which has a code for it.
    if (vehicle && vehicle->id && *vehicle->id >= 1 && *vehicle->id <= 3)
        return *vehicle->id;
    return 1;
}

ExamSettingModel fullScoreMockSetting(const std::optional<VehicleType>& vehicle, int trueFalseCount,
                                      int singleChoiceCount, int multipleChoiceCount) {
    // The total follows the questions received: 50 of them make 100 points for a motorcycle and 50
    // for other vehicles, while the pass score from baseSetting stays 90.
    const int points = isMotorcycle(vehicle) ? 2 : 1;
    ExamSettingModel s = baseSetting(vehicle, kFullScoreMockSettingId, QStringLiteral("1"));
    s.trueFalseCount = trueFalseCount, s.trueFalsePoints = points;
    s.singleChoiceCount = singleChoiceCount, s.singleChoicePoints = points;
    s.multipleChoiceCount = multipleChoiceCount, s.multipleChoicePoints = points;
    s.questionCount = trueFalseCount + singleChoiceCount + multipleChoiceCount;
    return s;
}

ExamSettingModel licenseRestoreMockSetting(const std::optional<VehicleType>& vehicle, int trueFalseCount,
                                           int singleChoiceCount) {
    ExamSettingModel s = baseSetting(vehicle, kLicenseRestoreMockSettingId, QStringLiteral("1"));
    s.trueFalseCount = trueFalseCount, s.trueFalsePoints = 2;
    s.singleChoiceCount = singleChoiceCount, s.singleChoicePoints = 2;
    // The multiple-choice fields keep the model's own defaults, so the count is the sum of the two
    // kinds set here.
    s.questionCount = trueFalseCount + singleChoiceCount;
    return s;
}
} // namespace vehicle_rules
