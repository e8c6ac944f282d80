/*
 * Both methods hand back the request layer's task without awaiting it, so its result and errors
 * reach the caller unchanged.
 */
#include "services/traffic_sign_service.h"

#include "services/net.h"

QCoro::Task<QJsonValue> TrafficSignService::getIconTypes() {
    return Net::post(QStringLiteral("/api/jiaotongtubiaoapi/getIconTypes"));
}

QCoro::Task<QJsonValue> TrafficSignService::getAllIcons() {
    return Net::post(QStringLiteral("/api/jiaotongtubiaoapi/getAllIcons"),
                     {{QStringLiteral("icon_type"), 0}});
}
