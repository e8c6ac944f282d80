#pragma once
// The vehicle types (categories) the server offers.
#include "models/config_item_model.h"

#include <QCoroTask>
#include <QList>

class VehicleTypeService {
public:
    // The "categories" of the server's configuration answer, in server order. An answer without a
    // map gives an empty list; a malformed list throws, as do request failures (HttpException).
    static QCoro::Task<QList<ConfigItemModel>> load();
};
