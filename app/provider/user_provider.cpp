#include "provider/user_provider.h"

#include "platform/secret_store.h"
#include "services/http_exception.h"
#include "services/net.h"
#include "services/study_context.h"
#include "utils/app_settings.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "utils/registry.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <stdexcept>

namespace {
// The study history opened is the registered user's.
const bool answersLearner = [] {
    study_context::setLearnerSource([]() -> std::optional<int> {
        const UserProvider* user = Registry::find<UserProvider>();
        if (user && user->userInfo() && user->userInfo()->id)
            return *user->userInfo()->id;
        return std::nullopt;
    });
    return true;
}();
const QString kApiToken = QStringLiteral("api_token");
const QString kRememberLogin = QStringLiteral("remember_login");
const QString kSavedAccount = QStringLiteral("saved_account");
const QString kSavedPassword = QStringLiteral("saved_password");
// The account record of the remembered session, so that a start without the server still knows who is
// signed in (name, id: the study history is the learner's). Not a secret; gone with the session.
const QString kSessionUser = QStringLiteral("session_user");

void keepSessionUser(const QJsonValue& userInfo) {
    const QJsonObject record = userInfo.isObject() ? userInfo.toObject() : QJsonObject();
    Prefs::store().setValue(kSessionUser,
                            QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

std::optional<UserInfoItemModel> keptSessionUser() {
    const QString text = Prefs::store().value(kSessionUser).toString();
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (text.isEmpty() || !doc.isObject())
        return std::nullopt;
    return UserInfoItemModel::fromJson(doc.object());
}

// The user record under "userInfo": absent counts as an empty map, anything but a map fails.
UserInfoItemModel decodeUserInfo(const QJsonValue& value) {
    if (value.isUndefined() || value.isNull())
        return UserInfoItemModel::fromJson(QJsonObject());
    if (!value.isObject())
        throw std::runtime_error("userInfo is not a map");
    return UserInfoItemModel::fromJson(value.toObject());
}

QCoro::Task<void> endServerSession(QCoro::Task<QJsonValue> request) {
    try {
        co_await std::move(request);
    } catch (const std::exception&) {
        // Logged by the request layer; the local log-out does not depend on it.
    }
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

void UserProvider::setErrorMessage(const QString& text) {
    if (_errorMessage == text)
        return;
    _errorMessage = text;
    emit changed();
}

QString UserProvider::errorText(const std::exception* error) {
    const auto* http = dynamic_cast<const HttpException*>(error);
    if (!http)
        //% "无法连接服务器，请确认 %1 服务已启动"
        return qtTrId("login_error_unreachable").arg(AppSettings::serverBaseUrl());
    if (http->errCode == -1)
        //% "网络连接失败，请确认本机后端服务已启动"
        return qtTrId("login_error_network");
    return serverMessageText(http->errMsg);
}

QString UserProvider::serverMessageText(const QString& msg) {
    // Every message the reference server sends on the account paths, in the learner's language.
    static const QHash<QString, const char*> exact{
        //% "账号不存在或填写错误"
        {QStringLiteral("Account is incorrect"), QT_TRID_NOOP("login_error_no_account")},
        //% "密码错误"
        {QStringLiteral("Password is incorrect"), QT_TRID_NOOP("login_error_password")},
        //% "账号已存在，请更换账号或直接登录"
        {QStringLiteral("Username already exist"), QT_TRID_NOOP("login_error_account_taken")},
        //% "账号已存在，请更换账号或直接登录"
        {QStringLiteral("Nickname already exist"), QT_TRID_NOOP("login_error_account_taken")},
        //% "账号已被停用，请联系管理员"
        {QStringLiteral("Account is locked"), QT_TRID_NOOP("login_error_locked")},
        //% "请输入账号和密码"
        {QStringLiteral("Account and password are required"), QT_TRID_NOOP("login_fill_in")},
        //% "当前未开放注册"
        {QStringLiteral("Registration is closed"), QT_TRID_NOOP("login_registration_closed")},
        //% "账号至少 3 位"
        {QStringLiteral("Account must have at least 3 characters"),
         QT_TRID_NOOP("login_error_account_short")},
        //% "账号最多 32 位"
        {QStringLiteral("Account must have at most 32 characters"), QT_TRID_NOOP("login_error_account_long")},
        //% "账号含有不允许的字符"
        {QStringLiteral("Account contains invalid characters"),
         QT_TRID_NOOP("login_error_account_characters")},
        //% "密码至少 6 位"
        {QStringLiteral("Password must have at least 6 characters"),
         QT_TRID_NOOP("login_error_password_short")},
        //% "密码太长"
        {QStringLiteral("Password is too long"), QT_TRID_NOOP("login_error_password_long")},
        //% "两次输入的密码不一致"
        {QStringLiteral("The two passwords do not match"), QT_TRID_NOOP("login_passwords_differ")},
        //% "请先登录"
        {QStringLiteral("Please log in first"), QT_TRID_NOOP("login_error_signed_out")},
        //% "登录已失效，请重新登录"
        {QStringLiteral("Login expired or invalid, please log in again"),
         QT_TRID_NOOP("login_error_expired")},
        //% "服务器繁忙，请稍后再试"
        {QStringLiteral("Database error, please try again later"), QT_TRID_NOOP("login_error_busy")},
        //% "服务器内部错误，请稍后再试"
        {QStringLiteral("Internal server error"), QT_TRID_NOOP("login_error_internal")},
        //% "服务器内部错误，请稍后再试"
        {QStringLiteral("Internal data error"), QT_TRID_NOOP("login_error_internal")},
        //% "提交的内容太长"
        {QStringLiteral("Request body too large"), QT_TRID_NOOP("login_error_too_long")},
        //% "请求无效"
        {QStringLiteral("Bad request"), QT_TRID_NOOP("login_error_bad_request")},
    };
    if (auto it = exact.constFind(msg); it != exact.constEnd())
        return qtTrId(*it);
    // "Too many failed logins, try again in N minutes"
    static const QRegularExpression tooMany(
        QStringLiteral(R"(^Too many failed logins, try again in (\d+) minutes?$)"));
    if (const auto m = tooMany.match(msg); m.hasMatch())
        //% "登录失败次数过多，请 %1 分钟后再试"
        return qtTrId("login_error_too_many").arg(m.captured(1));
    if (msg.startsWith(QLatin1String("SQLSTATE")))
        //% "服务器注册配置异常，请联系管理员"
        return qtTrId("login_error_server_setup");
    return msg;
}

QCoro::Task<bool> UserProvider::login(QString account, QString password, bool remember) {
    QVariantMap fields{{QStringLiteral("account"), account}, {QStringLiteral("password"), password}};
    //% "服务器返回的登录数据无效"
    const QString invalid = qtTrId("login_error_bad_answer");
    co_return co_await signIn(QStringLiteral("/api/user/pcLogin"), fields, account, password, remember,
                              invalid);
}

QCoro::Task<bool> UserProvider::registerAccount(QString account, QString password, QString confirmPassword) {
    QVariantMap fields{{QStringLiteral("account"), account},
                       {QStringLiteral("password"), password},
                       {QStringLiteral("confirmPassword"), confirmPassword}};
    //% "服务器返回的注册数据无效"
    const QString invalid = qtTrId("login_error_bad_register_answer");
    co_return co_await signIn(QStringLiteral("/api/user/pcRegister"), fields, account, password, true,
                              invalid);
}

QCoro::Task<bool> UserProvider::signIn(QString path, QVariantMap fields, QString account, QString password,
                                       bool remember, QString invalidAnswerText) {
    QPointer<UserProvider> self(this);
    setErrorMessage(QString());
    QString failure;
    try {
        const QJsonValue data = co_await Net::post(path, {}, fields);
        if (!self)
            co_return false;
        const QString token = tokenOf(data);
        if (!token.isEmpty()) {
            co_await saveSession(token, data.toObject().value(QStringLiteral("userInfo")), remember);
            if (!self)
                co_return false;
            co_await saveRememberedLogin(account, password, remember);
            co_return bool(self);
        }
        failure = invalidAnswerText;
    } catch (const std::exception& e) {
        failure = errorText(&e);
    }
    if (self)
        setErrorMessage(failure);
    co_return false;
}

QCoro::Task<void> UserProvider::saveSession(QString token, QJsonValue userInfo, bool keep) {
    QPointer<UserProvider> self(this);
    UserInfoItemModel user = decodeUserInfo(userInfo); // fails before anything is stored
    Net::session().setToken(token);
    _userInfo = std::move(user);
    emit changed();
    // The token is a bearer credential: it is kept protected like the remembered password, and only
    // when the learner asked to be signed in automatically next time; otherwise it lives for this run.
    QString protectedToken;
    if (keep)
        protectedToken = co_await SecretStore::protect(token);
    if (!self)
        co_return;
    if (protectedToken.isEmpty()) {
        Prefs::store().remove(kApiToken);
        Prefs::store().remove(kSessionUser);
    } else {
        Prefs::store().setValue(kApiToken, protectedToken);
        keepSessionUser(userInfo);
    }
    Prefs::store().sync();
}

QCoro::Task<bool> UserProvider::restore() {
    QPointer<UserProvider> self(this);
    const QString stored = Prefs::store().value(kApiToken).toString();
    if (!stored.isEmpty()) {
        const std::optional<QString> token = co_await SecretStore::unprotect(stored);
        if (!self)
            co_return false;
        bool restored = false;
        bool unreachable = false;
        if (token && !token->isEmpty()) {
            Net::session().setToken(*token);
            try {
                const QJsonValue data = co_await Net::post(QStringLiteral("/api/user/userSession"));
                if (!self)
                    co_return false;
                // An answer that is not a session record is as good as no answer: the token goes.
                if (!data.isObject())
                    throw std::runtime_error("the session answer is not a map");
                const QJsonValue user = data.toObject().value(QStringLiteral("userInfo"));
                _userInfo = decodeUserInfo(user);
                keepSessionUser(user);
                emit changed();
                restored = true;
            } catch (const HttpException& e) {
                // No answer at all is no verdict on the session: it stays, and the server judges it once
                // it answers again (a session it no longer knows signs the learner out then).
                unreachable = e.serverUnreachable || e.errCode == 503;
            } catch (const std::exception&) {
                restored = false;
            }
        }
        if (!self)
            co_return false;
        if (!restored && unreachable) {
            if (const std::optional<UserInfoItemModel> kept = keptSessionUser()) {
                debugPrint(QStringLiteral("无法连接服务器，以保存的登录状态离线使用"));
                _userInfo = *kept;
                emit changed();
                restored = true;
            }
        }
        if (restored)
            co_return true;
        Net::session().clear();
        Prefs::store().remove(kApiToken);
        Prefs::store().sync();
    }
    const RememberedLogin remembered = co_await loadRememberedLogin();
    if (!self)
        co_return false;
    if (remembered.remember && !remembered.account.isEmpty() && !remembered.password.isEmpty())
        co_return co_await login(remembered.account, remembered.password, true);
    co_return false;
}

QCoro::Task<void> UserProvider::logout() {
    // The server ends the session too. The request is built (with the token) before the session is
    // cleared here; the learner is signed out at once, and a failure of the request changes nothing.
    if (Net::session().hasToken())
        runDetached(endServerSession(Net::post(QStringLiteral("/api/user/logout"))));
    Net::session().clear();
    _userInfo.reset();
    Prefs::store().remove(kApiToken);
    Prefs::store().remove(kSessionUser);
    Prefs::store().sync();
    emit changed();
    co_return;
}

QCoro::Task<void> UserProvider::saveRememberedLogin(QString account, QString password, bool remember) {
    Prefs::store().setValue(kRememberLogin, remember);
    if (remember) {
        QPointer<UserProvider> self(this);
        const QString protectedPassword = co_await SecretStore::protect(password);
        if (!self)
            co_return;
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
