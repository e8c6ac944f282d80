#include "domain/vehicle_rules.h"

namespace vehicle_rules {
namespace {

QString lowerName(const ConfigItemModel& v) {
    return v.name.value_or(QString()).toLower();
}
QString lowerType(const ConfigItemModel& v) {
    return v.type.value_or(QString()).toLower();
}

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.contains(QString::fromUtf8(part)))
            return true;
    return false;
}

ExamSettingModel baseSetting(const std::optional<ConfigItemModel>& vehicle, int id, const QString& kemu) {
    ExamSettingModel s;
    s.id = id;
    s.categoryId = vehicle && vehicle->id ? *vehicle->id : 0;
    s.kemu = kemu;
    s.examMinute = QStringLiteral("45");
    s.examScore = QStringLiteral("90");
    return s;
}

} // namespace

bool isVehicleCode(const QString& code) {
    static const QStringList codes{QStringLiteral("xiaoche"), QStringLiteral("huoche"),
                                   QStringLiteral("keche"), QStringLiteral("motuoche")};
    return codes.contains(code);
}

QString vehicleCode(const ConfigItemModel& vehicle) {
    // Only a real vehicle code is sent as it is: an entry of the local category file is typed
    // "jiashizheng", which the server does not know.
    const QString own = vehicle.type.value_or(QString()).trimmed().toLower();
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

QString vehicleCode(const std::optional<ConfigItemModel>& vehicle) {
    return vehicle ? vehicleCode(*vehicle) : QStringLiteral("1");
}

bool isMotorcycle(const std::optional<ConfigItemModel>& vehicle) {
    if (!vehicle)
        return false;
    return vehicle->id == 4 || containsAny(lowerName(*vehicle), {"摩托", "motor"}) ||
           lowerType(*vehicle).contains(QLatin1String("motuo"));
}

bool isTruckOrBus(const std::optional<ConfigItemModel>& vehicle) {
    if (!vehicle)
        return false;
    return vehicle->id == 2 || vehicle->id == 3 ||
           containsAny(lowerName(*vehicle), {"货车", "大车", "客车", "truck", "bus"}) ||
           containsAny(lowerType(*vehicle), {"huoche", "keche"});
}

QList<ExamSettingModel> rebuildExamSettings(const std::optional<ConfigItemModel>& vehicle) {
    const bool motorcycle = isMotorcycle(vehicle);
    const bool truckOrBus = isTruckOrBus(vehicle) && !motorcycle;

    ExamSettingModel one = baseSetting(vehicle, 1, QStringLiteral("1"));
    if (motorcycle) {
        one.panduan = 20, one.panduanFen = 2, one.danxuan = 30, one.danxuanFen = 2, one.examCount = 50;
    } else {
        one.panduan = 40, one.panduanFen = 1, one.danxuan = 60, one.danxuanFen = 1, one.examCount = 100;
    }

    ExamSettingModel four = baseSetting(vehicle, 2, QStringLiteral("4"));
    if (truckOrBus) {
        four.panduan = 40, four.panduanFen = 1, four.danxuan = 40, four.danxuanFen = 1;
        four.duoxuan = 20, four.duoxuanFen = 1, four.examCount = 100;
    } else {
        four.panduan = 20, four.panduanFen = 2, four.danxuan = 20, four.danxuanFen = 2;
        four.duoxuan = 10, four.duoxuanFen = 2, four.examCount = 50;
    }
    return {one, four};
}

QString carTypeCode(const std::optional<ConfigItemModel>& vehicle) {
    return vehicleCode(vehicle);
}

int modeApiCarType(const std::optional<ConfigItemModel>& vehicle) {
    if (vehicle && vehicle->id && *vehicle->id >= 1 && *vehicle->id <= 3)
        return *vehicle->id;
    return 1;
}

ExamSettingModel manfenMockSetting(const std::optional<ConfigItemModel>& vehicle, int panduan, int danxuan,
                                   int duoxuan) {
    const int points = isMotorcycle(vehicle) ? 2 : 1;
    ExamSettingModel s = baseSetting(vehicle, kFullScoreMockSettingId, QStringLiteral("1"));
    s.panduan = panduan, s.panduanFen = points;
    s.danxuan = danxuan, s.danxuanFen = points;
    s.duoxuan = duoxuan, s.duoxuanFen = points;
    s.examCount = panduan + danxuan + duoxuan;
    return s;
}

ExamSettingModel zhuxiaoMockSetting(const std::optional<ConfigItemModel>& vehicle, int panduan, int danxuan) {
    ExamSettingModel s = baseSetting(vehicle, kLicenseRestoreMockSettingId, QStringLiteral("1"));
    s.panduan = panduan, s.panduanFen = 2;
    s.danxuan = danxuan, s.danxuanFen = 2;
    s.examCount = panduan + danxuan;
    return s;
}
} // namespace vehicle_rules
