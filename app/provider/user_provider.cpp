#include "provider/user_provider.h"

#include "platform/secret_store.h"
#include "services/net.h"
#include "utils/app_settings.h"
#include "utils/prefs.h"

#include <QJsonObject>
#include <stdexcept>

namespace {
const QString kApiToken = QStringLiteral("api_token");
const QString kRememberLogin = QStringLiteral("remember_login");
const QString kSavedAccount = QStringLiteral("saved_account");
const QString kSavedPassword = QStringLiteral("saved_password");

// The user record under "userInfo": absent counts as an empty map, anything but a map fails.
UserInfoItemModel decodeUserInfo(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return UserInfoItemModel::fromJson(QJsonObject());
    if (!value.isObject())
        throw std::runtime_error("userInfo is not a map");
    return UserInfoItemModel::fromJson(value.toObject());
}

QString tokenOf(const QJsonValue& data) {
    if (!data.isObject())
        return {};
    const QJsonValue token = data.toObject().value(QStringLiteral("token"));
    if (token.isUndefined() || token.isNull())
        return {};
    if (token.isString())
        return token.toString();
    if (token.isDouble())
        return QString::number(token.toDouble(), 'g', 17);
    return token.toBool() ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

UserProvider::UserProvider(QObject* parent) : QObject(parent) {}
UserProvider::~UserProvider() = default;

void UserProvider::_setErrorMessage(const QString& text) {
    if (_errorMessage == text)
        return;
    _errorMessage = text;
    emit changed();
}

QString UserProvider::_formatError(const std::exception* error) {
    const auto* http = dynamic_cast<const HttpException*>(error);
    if (!http)
        return QStringLiteral("无法连接服务器，请确认 ") + AppSettings::serverBaseUrl() +
               QStringLiteral(" 服务已启动");
    if (http->errCode == -1)
        return QStringLiteral("网络连接失败，请确认本机后端服务已启动");
    const QString& msg = http->errMsg;
    if (msg == QLatin1String("Account is incorrect"))
        return QStringLiteral("账号不存在或填写错误");
    if (msg == QLatin1String("Password is incorrect"))
        return QStringLiteral("密码错误");
    if (msg == QLatin1String("Username already exist") || msg == QLatin1String("Nickname already exist"))
        return QStringLiteral("账号已存在，请更换账号或直接登录");
    if (msg == QLatin1String("Account is locked"))
        return QStringLiteral("账号已被停用，请联系管理员");
    if (msg.startsWith(QLatin1String("SQLSTATE")))
        return QStringLiteral("服务器注册配置异常，请联系管理员");
    return msg;
}

QCoro::Task<bool> UserProvider::login(QString account, QString password, bool remember) {
    QVariantMap fields{{QStringLiteral("account"), account}, {QStringLiteral("password"), password}};
    co_return co_await _signIn(QStringLiteral("/api/user/pcLogin"), fields, account, password, remember,
                               QStringLiteral("服务器返回的登录数据无效"));
}

QCoro::Task<bool> UserProvider::registerAccount(QString account, QString password, QString confirmPassword) {
    QVariantMap fields{{QStringLiteral("account"), account},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("confirmPassword"), confirmPassword}};
    co_return co_await _signIn(QStringLiteral("/api/user/pcRegister"), fields, account, password, true,
                               QStringLiteral("服务器返回的注册数据无效"));
}

QCoro::Task<bool> UserProvider::_signIn(QString path, QVariantMap fields, QString account, QString password,
                                        bool remember, QString invalidAnswerText) {
    _setErrorMessage(QString());
    QString failure;
    try {
        const QJsonValue data = co_await Net::post(path, {}, fields);
        const QString token = tokenOf(data);
        if (!token.isEmpty()) {
            co_await _saveSession(token, data.toObject().value(QStringLiteral("userInfo")));
            co_await saveRememberedLogin(account, password, remember);
            co_return true;
        }
        failure = invalidAnswerText;
    } catch (const std::exception& e) {
        failure = _formatError(&e);
    }
    _setErrorMessage(failure);
    co_return false;
}

QCoro::Task<void> UserProvider::_saveSession(QString token, QJsonValue userInfo) {
    UserInfoItemModel user = decodeUserInfo(userInfo); // fails before anything is stored
    authToken = token;
    // The token is a bearer credential: it is kept protected like the remembered password.
    const QString protectedToken = co_await SecretStore::protect(token);
    if (protectedToken.isEmpty())
        Prefs::store().remove(kApiToken);
    else
        Prefs::store().setValue(kApiToken, protectedToken);
    Prefs::store().sync();
    _userInfo = std::move(user);
    emit changed();
}

QCoro::Task<bool> UserProvider::restore() {
    const QString stored = Prefs::store().value(kApiToken).toString();
    if (!stored.isEmpty()) {
        const std::optional<QString> token = co_await SecretStore::unprotect(stored);
        bool restored = false;
        if (token && !token->isEmpty()) {
            authToken = *token;
            try {
                const QJsonValue data = co_await Net::post(QStringLiteral("/api/user/userSession"));
                const QJsonValue info =
                    data.isObject() ? data.toObject().value(QStringLiteral("userInfo")) : QJsonValue();
                _userInfo = decodeUserInfo(info);
                emit changed();
                restored = true;
            } catch (const std::exception&) {
                restored = false;
            }
        }
        if (restored)
            co_return true;
        authToken.clear();
        Prefs::store().remove(kApiToken);
        Prefs::store().sync();
    }
    const RememberedLogin remembered = co_await loadRememberedLogin();
    if (remembered.remember && !remembered.account.isEmpty() && !remembered.password.isEmpty())
        co_return co_await login(remembered.account, remembered.password, true);
    co_return false;
}

QCoro::Task<void> UserProvider::logout() {
    authToken.clear();
    _userInfo.reset();
    Prefs::store().remove(kApiToken);
    Prefs::store().sync();
    emit changed();
    co_return;
}

QCoro::Task<void> UserProvider::saveRememberedLogin(QString account, QString password, bool remember) {
    Prefs::store().setValue(kRememberLogin, remember);
    if (remember) {
        const QString protectedPassword = co_await SecretStore::protect(password);
        Prefs::store().setValue(kSavedAccount, account);
        if (protectedPassword.isEmpty())
            Prefs::store().remove(kSavedPassword); // never fall back to the clear text
        else
            Prefs::store().setValue(kSavedPassword, protectedPassword);
    } else {
        Prefs::store().remove(kSavedAccount);
        Prefs::store().remove(kSavedPassword);
    }
    Prefs::store().sync();
}

QCoro::Task<RememberedLogin> UserProvider::loadRememberedLogin() {
    RememberedLogin result;
    QSettings& prefs = Prefs::store();
    result.remember = prefs.value(kRememberLogin, true).toBool();
    result.account = prefs.value(kSavedAccount).toString();
    const QString stored = prefs.value(kSavedPassword).toString();
    if (!stored.isEmpty()) {
        const std::optional<QString> password = co_await SecretStore::unprotect(stored);
        result.password = password.value_or(QString());
    }
    co_return result;
}
