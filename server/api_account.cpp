// Accounts, the public settings and the vehicle types.
#include "api_server.h"
#include "names.h"

namespace drovana::server {

namespace {
json sessionData(const std::string& token, const User& u) {
    return json{{"token", token}, {"userInfo", userInfoJson(u)}};
}

// Rounded up, so a wait of 1 second reads as 1 minute and 61 seconds as 2; a positive wait is not
// shown as 0.
std::string minutesText(std::int64_t seconds) {
    return std::to_string((seconds + 59) / 60);
}

void login(Call& c) {
    std::string typed = trim(c.param("account"));
    std::string password = c.param("password");
    if (typed.empty() || password.empty())
        throw ApiError("Account and password are required");
    // A name that cannot be normalised finds no user but still goes through the throttle below,
    // under the text as typed.
    auto name = normalizedAccountName(typed);
    std::optional<User> user;
    if (name)
        user = findUserByAccount(c.server.db(), *name);
    // Counted before the password is checked, so that simultaneous guesses cannot all get through.
    auto& throttle = c.server.throttle();
    // Keyed by the user's id where one was found, so different spellings that lead to the same
    // account share one count; the two prefixes keep ids and names apart.
    auto ticket = throttle.reserveLogin(user ? "user " + std::to_string(user->id)
                                             : "name " + accountKey(name.value_or(typed)),
                                        c.clientAddress());
    if (ticket.retryAfter > 0)
        throw ApiError("Too many failed logins, try again in " + minutesText(ticket.retryAfter) + " minutes");
    if (!user)
        throw ApiError("Account is incorrect");
    if (!verifyPassword(user->passwordHash, password))
        throw ApiError("Password is incorrect");
    // Only a right password gives the ticket back; the failures above leave the attempt counted.
    // This comes before the lock check, so a right password for a locked account is not held as a
    // failed guess.
    throttle.release(ticket);
    // Told only after the password has matched, so a wrong guess does not reveal that the account
    // is locked.
    if (user->locked)
        throw ApiError("Account is locked");
    c.ok(sessionData(createSession(c.server.db(), user->id, c.server.options().tokenTtl), *user));
}

void registerAccount(Call& c) {
    // A missing setting closes registration.
    auto enabled = trim(c.server.db().setting("register_enabled").value_or("0"));
    if (enabled != "1")
        throw ApiError("Registration is closed");
    auto name = normalizedAccountName(trim(c.param("account")));
    std::string password = c.param("password");
    std::string confirm = c.param("confirmPassword");
    if (!name)
        throw ApiError("Account contains invalid characters");
    std::string account = *name;
    if (utf8Length(account) < 3)
        throw ApiError("Account must have at least 3 characters");
    if (utf8Length(account) > 32)
        throw ApiError("Account must have at most 32 characters");
    if (utf8Length(password) < 6)
        throw ApiError("Password must have at least 6 characters");
    // This limit is in bytes, unlike the minimum above: 100 characters of 3 bytes each make 300
    // and are refused.
    if (password.size() > 256)
        throw ApiError("Password is too long");
    if (password != confirm)
        throw ApiError("The two passwords do not match");
    // Comes after the checks of the input, so a typing mistake does not use up one of the
    // address's registrations.
    if (auto wait = c.server.throttle().reserveRegistration(c.clientAddress()); wait > 0)
        throw ApiError("Too many registrations from this address, try again in " + minutesText(wait) +
                       " minutes");
    User u;
    try {
        u = createUser(c.server.db(), account, password);
    } catch (const std::invalid_argument& e) {
        throw ApiError(e.what());
    } catch (const DbError& e) {
        // Two registrations of the same name racing: the unique index decides.
        if (e.uniqueViolation)
            throw ApiError("Username already exist");
        // Other database errors are not the client's doing and pass on unchanged.
        throw;
    }
    c.ok(sessionData(createSession(c.server.db(), u.id, c.server.options().tokenTtl), u));
}

// Ends the session of the token sent, if any; always answers success, so a client may call it
// whatever state its session is in.
void logout(Call& c) {
    std::string token = trim(sessionToken(c.req, c.form));
    if (!token.empty()) {
        revokeSession(c.server.db(), token);
        c.server.sessions().forget(token);
    }
    c.ok(nullptr);
}

void userSession(Call& c) {
    auto user = findUserById(c.server.db(), c.userId);
    // An account that no longer exists is answered like an expired login.
    if (!user)
        throw ApiError(401, "Login expired or invalid, please log in again");
    c.ok(json{{"userInfo", userInfoJson(*user)}});
}

void getSettings(Call& c) {
    // Read just as registerAccount reads it, so the client is told "open" exactly when a
    // registration would get past that check.
    auto enabled = trim(c.server.db().setting("register_enabled").value_or("0"));
    c.ok(json{{"register_enabled", enabled == "1" ? 1 : 0}});
}

void flutterConfig(Call& c) {
    auto snap = c.server.bank().current();
    json list = json::array();
    for (auto& cat : snap->categories) {
        // Copied because the next call rewrites it in place for this request's base, while the
        // snapshot is shared between requests.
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
    s.route("/api/user/logout", logout, true);
    s.route("/api/user/userSession", userSession);
    s.route("/api/pcsettingapi/getSettings", getSettings, true, true);
    s.route("/api/index/flutterConfig", flutterConfig);
}

} // namespace drovana::server
