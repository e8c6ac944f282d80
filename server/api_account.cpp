// Accounts, the public settings and the vehicle types.
#include "api_server.h"

namespace drovana::server {

namespace {
json sessionData(const std::string& token, const User& u) {
    return json{{"token", token}, {"userInfo", userInfoJson(u)}};
}

void login(Call& c) {
    std::string account = trim(c.param("account"));
    std::string password = c.param("password");
    if (account.empty() || password.empty())
        throw ApiError("Account and password are required");
    auto& throttle = c.server.throttle();
    if (auto wait = throttle.retryAfter(account); wait > 0)
        throw ApiError("Too many failed logins, try again in " + std::to_string((wait + 59) / 60) +
                       " minutes");
    auto user = findUserByAccount(c.server.db(), account);
    if (!user) {
        throttle.failed(account);
        throw ApiError("Account is incorrect");
    }
    if (!verifyPassword(user->passwordHash, password)) {
        throttle.failed(account);
        throw ApiError("Password is incorrect");
    }
    if (user->locked)
        throw ApiError("Account is locked");
    throttle.succeeded(account);
    c.ok(sessionData(createSession(c.server.db(), user->id, c.server.options().tokenTtl), *user));
}

void registerAccount(Call& c) {
    auto enabled = trim(c.server.db().setting("register_enabled").value_or("0"));
    if (enabled != "1")
        throw ApiError("Registration is closed");
    std::string account = trim(c.param("account"));
    std::string password = c.param("password");
    std::string confirm = c.param("confirmPassword");
    if (utf8Length(account) < 3)
        throw ApiError("Account must have at least 3 characters");
    if (utf8Length(account) > 32)
        throw ApiError("Account must have at most 32 characters");
    for (unsigned char ch : account)
        if (ch < 0x20 || ch == 0x7f)
            throw ApiError("Account contains invalid characters");
    if (utf8Length(password) < 6)
        throw ApiError("Password must have at least 6 characters");
    if (password.size() > 256)
        throw ApiError("Password is too long");
    if (password != confirm)
        throw ApiError("The two passwords do not match");
    User u;
    try {
        u = createUser(c.server.db(), account, password);
    } catch (const std::invalid_argument& e) {
        throw ApiError(e.what());
    } catch (const DbError& e) {
        // Two registrations of the same name racing: the unique index decides.
        if (std::string(e.what()).find("UNIQUE") != std::string::npos)
            throw ApiError("Username already exist");
        throw;
    }
    c.ok(sessionData(createSession(c.server.db(), u.id, c.server.options().tokenTtl), u));
}

void userSession(Call& c) {
    auto user = findUserById(c.server.db(), c.userId);
    if (!user)
        throw ApiError(401, "Login expired or invalid, please log in again");
    c.ok(json{{"userInfo", userInfoJson(*user)}});
}

void getSettings(Call& c) {
    auto enabled = trim(c.server.db().setting("register_enabled").value_or("0"));
    c.ok(json{{"register_enabled", enabled == "1" ? 1 : 0}});
}

void flutterConfig(Call& c) {
    auto snap = c.server.bank().current();
    json list = json::array();
    for (auto& cat : snap->categories) {
        json item = cat.item;
        absolutizeMedia(item, c.base, {"image"});
        list.push_back(std::move(item));
    }
    c.ok(json{{"categories", std::move(list)}});
}
} // namespace

void registerAccountRoutes(ApiServer& s) {
    s.route("/api/user/pcLogin", login, true);
    s.route("/api/user/pcRegister", registerAccount, true);
    s.route("/api/user/userSession", userSession);
    s.route("/api/pcsettingapi/getSettings", getSettings, true, true);
    s.route("/api/index/flutterConfig", flutterConfig);
}

} // namespace drovana::server
