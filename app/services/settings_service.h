#pragma once
// The server's public settings: whether new accounts may register.
#include <QCoroTask>
#include <QJsonValue>

class SettingsService {
public:
    // Whether the server accepts registrations. An answer without a settings map counts as open;
    // request failures reach the caller as HttpException.
    static QCoro::Task<bool> isRegistrationEnabled();
};

// Whether the settings answer's "register_enabled" value enables registration: true, 1 or "1".
bool registerEnabledValue(const QJsonValue& value);
