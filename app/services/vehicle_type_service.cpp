#include "services/vehicle_type_service.h"

#include "services/net.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

QCoro::Task<QList<ConfigItemModel>> VehicleTypeService::load() {
    const QJsonValue data = co_await Net::post(QStringLiteral("/api/index/flutterConfig"));
    QList<ConfigItemModel> categories;
    if (data.isObject()) {
        const QJsonValue list = data.toObject().value(QStringLiteral("categories"));
        if (!list.isUndefined() && !list.isNull() && !list.isArray())
            throw std::runtime_error("categories is not a list");
        for (const QJsonValue& item : list.toArray()) {
            if (!item.isObject())
                throw std::runtime_error("a category is not a map");
            categories << ConfigItemModel::fromJson(item.toObject());
        }
    }
    co_return categories;
}
