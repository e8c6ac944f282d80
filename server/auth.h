// Accounts: argon2id password hashes, random session tokens kept only as digests, and the
// throttle on failed logins and registrations.
#pragma once

#include "account_store.h"
#include "database.h"
#include "util.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace drovana::server {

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

// A user keeps at most this many live sessions; a new one ends the oldest beyond it.
inline constexpr int kMaxSessionsPerUser = 10;
// Issues a session token for the user, valid for ttlSeconds.
std::string createSession(Database& db, std::int64_t userId, std::int64_t ttlSeconds);
// Ends the session of a token (log-out); unknown tokens are ignored.
void revokeSession(Database& db, const std::string& token);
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
    // Drops what this process remembers of a token (after it was revoked).
    void forget(const std::string& token);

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
    std::mutex _refreshMutex;
    std::condition_variable _refreshed;
    std::unordered_set<std::uint64_t> _refreshing; // tokens one request is checking in the database
};

// Throttles password guessing and mass registration, with the counters in the database so that
// every server process on it sees them. An attempt is counted before the password is hashed (so
// simultaneous attempts cannot all slip under the limit) and given back when the password was
// right. Counters are keyed by a fixed-size digest of the account or the client address and
// expire with their window; the table is swept and capped.
//  - An address with `addressLimit` failed logins in the window is refused for the rest of it,
//    except for an account that has at most `ownAllowance` attempts of its own in the window: a
//    school's learners behind one address still get in when one of them keeps failing, while
//    guessing across accounts gets that few tries per account.
//  - An account with `accountLimit` failed logins in the window is refused from addresses that
//    have failed themselves, while a login from an address with no failures is still checked:
//    guessing cannot lock the owner out.
//  - An address may register `registrationLimit` accounts per registration window.
// Addresses are sized for a classroom of about 200 learners behind one address (NAT).
class Throttle {
public:
    struct Limits {
        int accountLimit = 5;
        int addressLimit = 200;
        int ownAllowance = 3;
        std::int64_t loginWindow = 15 * 60;
        int registrationLimit = 200;
        std::int64_t registrationWindow = 3600;
        std::int64_t maxEntries = 200000;
    };
    struct Ticket {
        std::string accountKey, addressKey;
        std::int64_t retryAfter = 0; // seconds; 0 when the attempt may go ahead
    };

    explicit Throttle(Database& db) : Throttle(db, Limits{}) {}
    Throttle(Database& db, Limits limits) : _db(db), _limits(limits) {}

    // Counts a login attempt on `account` (a user id as text when the account exists, else the
    // folded name) from `address`.
    Ticket reserveLogin(const std::string& account, const std::string& address);
    // The password was right: the attempt no longer counts.
    void release(const Ticket& ticket);
    // Counts a registration from `address`; seconds to wait, 0 when it may go ahead.
    std::int64_t reserveRegistration(const std::string& address);

private:
    struct Count {
        std::int64_t hits = 0, expiresAt = 0;
    };
    Count bump(const std::string& key, std::int64_t now, std::int64_t window);
    void sweep(std::int64_t now);

    Database& _db;
    Limits _limits;
    std::atomic<std::int64_t> _sweptAt{0};
};

// The client address used for throttling: with `trustedProxies` holding the peer, the X-Real-IP
// header the proxy set; IPv6 addresses by their /64 network (one subscriber's block).
std::string throttleAddress(const std::string& peer, const std::string& realIpHeader,
                            const std::vector<std::string>& trustedProxies);

} // namespace drovana::server
