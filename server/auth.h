// Accounts: argon2id password hashes, random session tokens kept only as digests, and the
// per-account throttle on failed logins.
#pragma once

#include "database.h"
#include "util.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace drovana::server {

struct User {
    std::int64_t id = 0;
    std::string username, nickname, mobile, avatar, passwordHash;
    bool locked = false;
};

json userInfoJson(const User& u);

std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& hash, const std::string& password);
// 32 random bytes as 64 hex digits.
std::string newToken();
std::string tokenDigest(const std::string& token);

std::optional<User> findUserByAccount(Database& db, const std::string& account);
std::optional<User> findUserById(Database& db, std::int64_t id);
// Throws std::invalid_argument with the client's message when the name is taken.
User createUser(Database& db, const std::string& username, const std::string& password);
void setUserLocked(Database& db, std::int64_t id, bool locked);

// Issues a session token for the user, valid for ttlSeconds.
std::string createSession(Database& db, std::int64_t userId, std::int64_t ttlSeconds);
// How long a running server trusts a session it has checked before asking the database again.
// Locks made by another process (the operator's `user lock`) reach the server this way.
inline constexpr std::chrono::milliseconds kSessionRecheck{1000};

// Sessions recently found valid, so that most requests need no database query. Entries are
// keyed by the token's digest (the token itself is never kept), compared in constant time,
// refused once the session expires and checked again after kSessionRecheck.
class SessionCache {
public:
    explicit SessionCache(size_t maxEntries = 100000) : _max(maxEntries) {}
    // The user id of a valid, unexpired token.
    std::optional<std::int64_t> userFor(Database& db, const std::string& token);

private:
    struct Entry {
        unsigned char digest[32];
        std::int64_t userId = 0;
        std::int64_t expiresAt = 0; // seconds since the epoch, as stored with the session
        std::chrono::steady_clock::time_point checkedAt;
    };
    void remember(std::uint64_t key, const Entry& e);

    size_t _max;
    std::shared_mutex _mutex;
    std::unordered_map<std::uint64_t, Entry> _entries; // first 8 digest bytes -> entry
};

// Counts failed logins per account; after `maxFailures` within `window` the account is refused
// for `window` without checking the password.
class LoginThrottle {
public:
    explicit LoginThrottle(int maxFailures = 5, std::chrono::seconds window = std::chrono::minutes(15))
        : _max(maxFailures), _window(window) {}
    // Seconds to wait, or 0 when a login may be tried now.
    std::int64_t retryAfter(const std::string& account);
    void failed(const std::string& account);
    void succeeded(const std::string& account);

private:
    struct Entry {
        int failures = 0;
        std::chrono::steady_clock::time_point first;
    };
    int _max;
    std::chrono::seconds _window;
    std::mutex _mutex;
    std::unordered_map<std::string, Entry> _entries;
};

} // namespace drovana::server
