/*
 * Reads sign categories and signs from the server's data. The two list readers first settle the
 * cases that mean an empty result, then check the container's kind with listOf and pass each item
 * to the record's fromJson. Those use the special_json readers, with requiredInt for keys that may
 * not be absent. Any exception leaves through the list reader, so no partly filled list is
 * returned.
 */
#include "models/traffic_sign_models.h"

#include "models/special_bank_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

namespace {
// A key that must be there and hold a whole number.
int requiredInt(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    // Tested here because intOr would quietly give its fallback for a missing or null value. The 0
    // passed below is therefore never the result of a missing key.
    if (v.isUndefined() || v.isNull())
        throw std::runtime_error(std::string("field \"") + key + "\" is missing");
    return special_json::intOr(json, key, 0);
}

QJsonArray listOf(const QJsonValue& value, const char* what) {
    if (!value.isArray())
        throw std::runtime_error(std::string(what) + " is not a list");
    return value.toArray();
}
} // namespace

TrafficSignType TrafficSignType::fromJson(const QJsonValue& value) {
    const QJsonObject json = special_json::objectOf(value, "sign category");
    TrafficSignType type;
    type.id = requiredInt(json, "id");
    type.name = special_json::textOr(json, "name");
    type.count = special_json::intOr(json, "count", 0);
    return type;
}

TrafficSign TrafficSign::fromJson(const QJsonValue& value) {
    const QJsonObject json = special_json::objectOf(value, "sign");
    TrafficSign sign;
    // These three calls are made only for the exceptions they throw, and their results are dropped
    // on purpose. Without them a sign with "id": "7" would be accepted; a null "category_id"
    // passes.
    requiredInt(json, "id");
    special_json::intOr(json, "category_id", 0);
    special_json::textOrNone(json, "remark");
    sign.code = special_json::textOr(json, "code");
    sign.name = special_json::textOr(json, "name");
    sign.iconType = requiredInt(json, "icon_type");
    sign.iconTypeText = special_json::textOr(json, "icon_type_text");
    sign.image = special_json::textOr(json, "image");
    sign.description = special_json::textOr(json, "description");
    return sign;
}

QList<TrafficSignType> readTrafficSignTypes(const QJsonValue& data) {
    QList<TrafficSignType> types;
    if (data.isNull() || data.isUndefined())
        return types;
    for (const QJsonValue& item : listOf(data, "the category list"))
        types << TrafficSignType::fromJson(item);
    return types;
}

QList<TrafficSign> readTrafficSigns(const QJsonValue& data) {
    QList<TrafficSign> signs;
    if (data.isNull() || data.isUndefined())
        return signs;
    if (!data.isObject())
        throw std::runtime_error("the sign answer is not an object");
    const QJsonValue icons = data.toObject().value(QLatin1String("icons"));
    // Must come before listOf, which throws for null and undefined values as for any other value
    // that is not a list.
    if (icons.isNull() || icons.isUndefined())
        return signs;
    for (const QJsonValue& item : listOf(icons, "\"icons\""))
        signs << TrafficSign::fromJson(item);
    return signs;
}
