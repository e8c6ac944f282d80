#include "services/vehicle_type_service.h"

#include "services/net.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

std::optional<QList<ConfigItemModel>> VehicleTypeService::readCategories(const QJsonValue& data) {
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue list = data.toObject().value(QStringLiteral("categories"));
    if (list.isUndefined() || list.isNull())
        return std::nullopt;
    if (!list.isArray())
        throw std::runtime_error("categories is not a list");
    QList<ConfigItemModel> categories;
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject())
            throw std::runtime_error("a category is not a map");
        categories << ConfigItemModel::fromJson(item.toObject());
    }
    return categories;
}

QCoro::Task<QList<ConfigItemModel>> VehicleTypeService::load() {
    const QJsonValue data = co_await Net::post(QStringLiteral("/api/index/flutterConfig"));
    co_return readCategories(data).value_or(QList<ConfigItemModel>());
}

QCoro::Task<std::optional<QList<ConfigItemModel>>> VehicleTypeService::loadOffered() {
    const QJsonValue data = co_await Net::post(QStringLiteral("/api/index/flutterConfig"));
    co_return readCategories(data);
}
