#pragma once
// The vehicle type most tests use: 小车 (xiaoche, id 1), as the server and the local category file name it.
#include "models/vehicle_type.h"

inline VehicleType smallCar() {
    VehicleType v;
    v.id = 1;
    v.type = QStringLiteral("xiaoche");
    v.name = QStringLiteral("小车");
    v.ugName = QStringLiteral("پىكاپ");
    return v;
}
