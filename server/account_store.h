// The SQL of accounts: users, their sessions (stored as token digests), and the throttle's
// counters of login and registration attempts. The rules (hashing, caching, limits) are in auth.
#pragma once

#include "database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace drovana::server {

struct User {
    std::int64_t id = 0;
    std::string username, nickname, mobile, avatar, passwordHash;
    bool locked = false;
};

class AccountStore {
public:
    explicit AccountStore(Connection& c) : _c(c) {}

    std::optional<User> userByNameKey(const std::string& nameKey);
    // The first account whose mobile number this is (never an empty one).
    std::optional<User> userByMobile(const std::string& mobile);
    std::optional<User> userById(std::int64_t id);
    // The new account's id; DbError with uniqueViolation when its name key is taken.
    std::int64_t addUser(const std::string& username, const std::string& mobile,
                         const std::string& passwordHash, std::int64_t createdAt, const std::string& nameKey);
    void setLocked(std::int64_t userId, bool locked);

    struct StoredSession {
        std::string tokenDigest; // as stored, for a constant-time comparison by the caller
        std::int64_t userId = 0;
        std::int64_t expiresAt = 0;
    };
    // The session stored under a token digest, when its account is not locked.
    std::optional<StoredSession> session(const std::string& tokenDigest);
    void addSession(const std::string& tokenDigest, std::int64_t userId, std::int64_t createdAt,
                    std::int64_t expiresAt);
    // Ends the user's oldest sessions beyond the `keep` newest other than `exceptDigest`.
    void trimSessions(std::int64_t userId, const std::string& exceptDigest, int keep);
    void endExpiredSessions(std::int64_t now);
    void endSession(const std::string& tokenDigest);
    void endSessionsOf(std::int64_t userId);

    struct Counter {
        std::int64_t hits = 0, expiresAt = 0;
    };
    // Counts one more hit under `key` in a window that restarts once it has expired; one statement,
    // so concurrent attempts each get their own count.
    Counter countHit(const std::string& key, std::int64_t now, std::int64_t window);
    // Takes back one hit counted under `key`.
    void uncountHit(const std::string& key);
    // Drops expired counters, and the soonest to expire beyond `maxEntries`.
    void sweepCounters(std::int64_t now, std::int64_t maxEntries);

private:
    Connection& _c;
};

} // namespace drovana::server
