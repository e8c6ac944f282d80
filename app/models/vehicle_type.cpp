/*
 * Reads a vehicle type from JSON and writes it back in two forms: a QJsonObject, and raw bytes for
 * writers that need a set key order. In both forms an empty optional becomes null and its key
 * stays. The bytes are joined by hand from small helpers, because QJsonObject keeps its keys
 * sorted and would lose the order.
 */
#include "models/vehicle_type.h"

#include "models/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace json_read;

VehicleType VehicleType::fromJson(const QJsonObject& json) {
    VehicleType m;
    m.id = looseInt(json, "id");
    m.pid = looseInt(json, "pid");
    // Text keys go through the strict reader: a value of the wrong JSON type throws, and the
    // caller gets no half-filled object.
    m.type = strictText(json, "type");
    m.name = strictText(json, "name");
    m.ugName = strictText(json, "ug_name");
    m.pinyin = strictText(json, "pinyin");
    m.image = strictText(json, "image");
    m.desc = strictText(json, "desc");
    m.status = strictText(json, "status");
    m.typeText = strictText(json, "type_text");
    return m;
}

namespace {
QByteArray jsonText(const std::optional<QString>& s) {
    if (!s)
        return "null";
    // A one-element array gives correct JSON string escaping; strip the brackets.
    QByteArray a = QJsonDocument(QJsonArray{*s}).toJson(QJsonDocument::Compact);
    // For the text a, the array is ["a"], 5 bytes; taking 3 bytes from position 1 leaves "a" with
    // its quotes.
    return a.mid(1, a.size() - 2);
}
QByteArray jsonInt(const std::optional<int>& n) {
    return n ? QByteArray::number(*n) : QByteArray("null");
}
} // namespace

QByteArray VehicleType::toJsonBytes() const {
    return "{\"id\":" + jsonInt(id) + ",\"pid\":" + jsonInt(pid) + ",\"type\":" + jsonText(type) +
           ",\"name\":" + jsonText(name) + ",\"ug_name\":" + jsonText(ugName) +
           ",\"pinyin\":" + jsonText(pinyin) + ",\"image\":" + jsonText(image) +
           ",\"desc\":" + jsonText(desc) + ",\"status\":" + jsonText(status) +
           ",\"type_text\":" + jsonText(typeText) + "}";
}

QJsonObject VehicleType::toJson() const {
    auto text = [](const std::optional<QString>& s) { return s ? QJsonValue(*s) : QJsonValue(); };
    auto num = [](const std::optional<int>& n) { return n ? QJsonValue(*n) : QJsonValue(); };
    return QJsonObject{
        {QStringLiteral("id"), num(id)},           {QStringLiteral("pid"), num(pid)},
        {QStringLiteral("type"), text(type)},      {QStringLiteral("name"), text(name)},
        {QStringLiteral("ug_name"), text(ugName)}, {QStringLiteral("pinyin"), text(pinyin)},
        {QStringLiteral("image"), text(image)},    {QStringLiteral("desc"), text(desc)},
        {QStringLiteral("status"), text(status)},  {QStringLiteral("type_text"), text(typeText)}};
}

// Fields not set here stay empty, so they are written as null.
VehicleType VehicleType::defaultType() {
    VehicleType m;
    m.id = 1;
    m.name = QStringLiteral("小车");
    m.ugName = QStringLiteral("پىكاپ");
    return m;
}
