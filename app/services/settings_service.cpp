/*
 * Asks the server for its settings and reduces the loosely typed registration flag to a bool.
 */
#include "services/settings_service.h"

#include "models/json_read.h"
#include "services/net.h"

#include <QJsonObject>

bool registerEnabledValue(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isUndefined() || value.isNull())
        return false;
    return json_read::textForm(value) == QLatin1String("1");
}

QCoro::Task<bool> SettingsService::isRegistrationEnabled() {
    const QJsonValue data = co_await Net::get(QStringLiteral("/api/pcsettingapi/getSettings"));
    // The two fallbacks differ: data that is not an object counts as open, while an object without
    // the key gives false.
    co_return data.isObject()
        ? registerEnabledValue(data.toObject().value(QStringLiteral("register_enabled")))
        : true;
}
