#pragma once
// Server calls of the traffic-sign browser (交通图标技巧). Both return the envelope's data and let every
// error through (HttpException from the request layer); the page shows its own message.
#include <QCoroTask>
#include <QJsonValue>

class TrafficSignService {
public:
    // The sign categories: a list of category objects (or null).
    static QCoro::Task<QJsonValue> getIconTypes();
    // Every sign: an object whose "icons" lists the sign objects (or is null). The category filter goes in
    // the address as icon_type=0 (all categories), not in the body.
    static QCoro::Task<QJsonValue> getAllIcons();
};
