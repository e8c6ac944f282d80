#pragma once
// The vehicle types (categories) the server offers.
#include "models/vehicle_type.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <optional>

class VehicleTypeService {
public:
    // The "categories" of the server's configuration answer, in server order. An answer without a
    // map gives an empty list; a malformed list throws, as do request failures (HttpException).
    static QCoro::Task<QList<VehicleType>> load();
    // The same request; none when the answer has no map or no "categories" (the caller then has a
    // fall-back of its own).
    static QCoro::Task<std::optional<QList<VehicleType>>> loadOffered();
    // The "categories" of a configuration answer; none when there are none; throws when malformed.
    static std::optional<QList<VehicleType>> readCategories(const QJsonValue& data);
};
