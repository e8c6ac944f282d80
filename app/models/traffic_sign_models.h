#pragma once
// Records of the traffic-sign browser: the sign categories and the signs. The readers are strict: a
// value of the wrong JSON kind anywhere (a sign "id" sent as text, a number as a name) fails the whole
// load with std::runtime_error, rather than showing a list with holes in it.
#include <QJsonValue>
#include <QList>
#include <QString>

// One category of signs.
struct TrafficSignType {
    int id = 0;    // required whole number
    QString name;  // "" when missing or null
    int count = 0; // number of signs the server counts in it; 0 when missing or null

    static TrafficSignType fromJson(const QJsonValue& json);
    bool operator==(const TrafficSignType&) const = default;
};

// One sign. The record also carries "id" (a whole number), "category_id" (a whole number or null) and
// "remark" (a text or null): their kinds are checked, their values are not kept.
struct TrafficSign {
    QString code;
    QString name;
    int iconType = 0; // the id of the sign's category; required
    QString iconTypeText;
    QString image; // web address of the picture
    QString description;

    static TrafficSign fromJson(const QJsonValue& json);
    bool operator==(const TrafficSign&) const = default;
};

// The data of getIconTypes: null gives no categories; anything but a list of category objects throws.
QList<TrafficSignType> readTrafficSignTypes(const QJsonValue& data);
// The data of getAllIcons: an object whose "icons" is a list of sign objects (null or missing gives no
// signs); null data gives no signs; anything else throws.
QList<TrafficSign> readTrafficSigns(const QJsonValue& data);
