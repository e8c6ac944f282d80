/*
 * Fetches the server's configuration and reads the vehicle types from it. Both loaders send the
 * same request and share readCategories; they differ only when it finds no categories, where
 * load() gives an empty list and loadOffered() passes the nullopt on.
 */
#include "services/vehicle_type_service.h"

#include "services/net.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

std::optional<QList<VehicleType>> VehicleTypeService::readCategories(const QJsonValue& data) {
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue list = data.toObject().value(QStringLiteral("categories"));
    if (list.isUndefined() || list.isNull())
        return std::nullopt;
    if (!list.isArray())
        throw std::runtime_error("categories is not a list");
    QList<VehicleType> categories;
    for (const QJsonValue& item : list.toArray()) {
        // One malformed item fails the whole list instead of being skipped.
        if (!item.isObject())
            throw std::runtime_error("a category is not a map");
        categories << VehicleType::fromJson(item.toObject());
    }
    // An empty array gives an empty list here, not nullopt, so loadOffered() keeps the two cases
    // apart.
    return categories;
}

QCoro::Task<QList<VehicleType>> VehicleTypeService::load() {
    const QJsonValue data = co_await Net::post(QStringLiteral("/api/index/flutterConfig"));
    co_return readCategories(data).value_or(QList<VehicleType>());
}

QCoro::Task<std::optional<QList<VehicleType>>> VehicleTypeService::loadOffered() {
    const QJsonValue data = co_await Net::post(QStringLiteral("/api/index/flutterConfig"));
    co_return readCategories(data);
}
