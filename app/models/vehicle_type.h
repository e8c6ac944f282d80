#pragma once
// A vehicle type (category) as the server's configuration answer and the local category file give it.
#include <QJsonObject>
#include <QString>
#include <optional>

struct VehicleType {
    std::optional<int> id;
    std::optional<int> pid;
    std::optional<QString> type;
    std::optional<QString> name;
    std::optional<QString> ugName;
    std::optional<QString> pinyin;
    std::optional<QString> image;
    std::optional<QString> desc;
    std::optional<QString> status;
    std::optional<QString> typeText;

    // Throws std::runtime_error naming the key when a text key holds another JSON type.
    static VehicleType fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // Keys in their fixed order, for writers that must keep it.
    QByteArray toJsonBytes() const;

    // 小车, id 1: the type used when the server offers none.
    static VehicleType defaultType();

    bool operator==(const VehicleType&) const = default;
};
