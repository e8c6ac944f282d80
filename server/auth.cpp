/*
 * Hashes passwords, issues and checks session tokens, and counts login and registration attempts
 * to decide when a client must wait. A new token goes back to the caller while the account store
 * gets only its digest, and later checks recompute that digest to find the session. SessionCache
 * answers from memory while its last check is recent and otherwise goes to the database, with
 * requests for the same token sharing one query where they can. For logins, reserveLogin comes
 * before the password check and release after a correct one.
 */
#include "auth.h"

#include "names.h"

#include <sodium.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <semaphore>
#include <stdexcept>

namespace drovana::server {

namespace {
// argon2id at the interactive level takes 64 MiB per call: hash at most two at a time so a
// burst of logins cannot exhaust memory.
std::counting_semaphore<2> hashSlots(2);

// Giving the slot back in the destructor also covers hashPassword throwing; a lost slot would
// halve the hashing capacity, and a second would block every login.
struct SlotGuard {
    SlotGuard() { hashSlots.acquire(); }
    ~SlotGuard() { hashSlots.release(); }
};

constexpr size_t kDigestBytes = 32;

// The hash takes no key, so a token has the same digest in every process and after a restart, and
// stored sessions can still be found.
void digestOf(const std::string& token, unsigned char (&out)[kDigestBytes]) {
    crypto_generichash(out, kDigestBytes, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
}

// The session stored under a token digest, when its account is not locked.
std::optional<AccountStore::StoredSession> storedSession(Database& db,
                                                         const unsigned char (&digest)[kDigestBytes]) {
    std::string hex = hexEncode(digest, kDigestBytes);
    auto s = AccountStore(db.conn()).session(hex);
    // The sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // sides. Expiry is not checked here; userFor does that.
    if (!s || s->tokenDigest.size() != hex.size() ||
        sodium_memcmp(s->tokenDigest.data(), hex.data(), hex.size()) != 0)
        return std::nullopt;
    return s;
}
} // namespace

json userInfoJson(const User& u) {
    return json{{"id", u.id},
                {"username", u.username},
                {"nickname", u.nickname},
                {"mobile", u.mobile},
                {"avatar", u.avatar}};
}

std::string hashPassword(const std::string& password) {
    SlotGuard g;
    char out[crypto_pwhash_STRBYTES];
    // The resulting string carries its own salt and cost settings. Hashing one password twice
    // gives different strings, so they can be compared only through verifyPassword.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    // Checking repeats the full hash at the same memory cost, so it needs a slot too.
    SlotGuard g;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newToken() {
    unsigned char b[32];
    randombytes_buf(b, sizeof b);
    return hexEncode(b, sizeof b);
}

std::string tokenDigest(const std::string& token) {
    unsigned char h[kDigestBytes];
    digestOf(token, h);
    return hexEncode(h, sizeof h);
}

std::optional<User> findUserByAccount(Database& db, const std::string& account) {
    AccountStore accounts(db.conn());
    // The name is tried first, so when one account's name equals another's mobile number, the name
    // wins.
    if (auto u = accounts.userByNameKey(accountKey(account)))
        return u;
    return accounts.userByMobile(account);
}

std::optional<User> findUserById(Database& db, std::int64_t id) {
    return AccountStore(db.conn()).userById(id);
}

User createUser(Database& db, const std::string& username, const std::string& password) {
    // A taken name is refused before the costly hash; the unique index settles races.
    if (findUserByAccount(db, username))
        throw std::invalid_argument("Username already exist");
    std::string hash = hashPassword(password);
    // A mobile-looking account also serves as the mobile number for logins.
    bool isMobile = username.size() == 11 && username[0] == '1' &&
                    username.find_first_not_of("0123456789") == std::string::npos;
    auto& c = db.conn();
    // Opened only after the slow hash, so the transaction stays short.
    Transaction tx(c);
    // Asked again because another request may have taken the name during the hashing.
    if (findUserByAccount(db, username))
        throw std::invalid_argument("Username already exist");
    std::int64_t id = AccountStore(c).addUser(username, isMobile ? username : std::string(), hash,
                                              nowSeconds(), accountKey(username));
    tx.commit();
    return *findUserById(db, id);
}

// Unlocking does not bring back the sessions that locking ended; the user has to log in again.
void setUserLocked(Database& db, std::int64_t id, bool locked) {
    AccountStore accounts(db.conn());
    accounts.setLocked(id, locked);
    if (locked)
        accounts.endSessionsOf(id);
}

std::string createSession(Database& db, std::int64_t userId, std::int64_t ttlSeconds) {
    std::string token = newToken();
    std::string digest = tokenDigest(token);
    auto now = nowSeconds();
    auto& c = db.conn();
    AccountStore accounts(c);
    Transaction tx(c);
    // The trim below gets this digest and 10 - 1 = 9, so the new session and nine others make up
    // the cap.
    accounts.addSession(digest, userId, now, now + ttlSeconds);
    // The oldest sessions beyond the cap end; the new one always stays.
    accounts.trimSessions(userId, digest, kMaxSessionsPerUser - 1);
    // Expired sessions are swept as new ones are made.
    accounts.endExpiredSessions(now);
    tx.commit();
    return token;
}

// This leaves any SessionCache as it is. Without a call to forget, a cached token keeps working
// until its entry is due for a new check.
void revokeSession(Database& db, const std::string& token) {
    AccountStore(db.conn()).endSession(tokenDigest(token));
}

std::optional<std::int64_t> SessionCache::userFor(Database& db, const std::string& token) {
    // Issued tokens have exactly 64 characters, so other lengths are refused without hashing or a
    // query.
    if (token.size() != 64)
        return std::nullopt;
    Entry e;
    digestOf(token, e.digest);
    std::uint64_t key;
    // Two digests can share these eight bytes, so the full digest is compared before an entry is
    // used or erased.
    std::memcpy(&key, e.digest, sizeof key);
    auto now = std::chrono::steady_clock::now();
    bool claimed = false;
    // At most two passes: a request waits for another's answer only in the first, and in the
    // second it asks the database itself if the cache still has none.
    for (int look = 0; !claimed; ++look) {
        // Read again in each pass, because after a wait of up to five seconds an old time would
        // make entries look fresher than they are.
        now = std::chrono::steady_clock::now();
        {
            std::shared_lock lock(_mutex);
            auto it = _entries.find(key);
            if (it != _entries.end() && now - it->second.checkedAt < kSessionRecheck &&
                sodium_memcmp(it->second.digest, e.digest, kDigestBytes) == 0) {
                if (it->second.expiresAt < nowSeconds())
                    return std::nullopt;
                // Half-way through, one request checks again for all: the others keep using the
                // entry instead of all asking the database at the same moment when it runs out.
                if (now - it->second.checkedAt < kSessionRecheck / 2)
                    return it->second.userId;
                // _refreshMutex is taken here while _mutex is held, so code holding _refreshMutex
                // must not take _mutex, or the two could deadlock. With a recheck of 1000 ms, an
                // entry younger than 500 ms never gets this far.
                std::lock_guard claim(_refreshMutex);
                if (!_refreshing.insert(key).second)
                    return it->second.userId;
                claimed = true;
                break;
            }
        }
        // Unknown or run out: one request asks the database, those arriving meanwhile wait for
        // its answer and then look again.
        std::unique_lock claim(_refreshMutex);
        if (look == 0 && _refreshing.count(key)) {
            _refreshed.wait_for(claim, std::chrono::seconds(5), [&] { return !_refreshing.count(key); });
            continue;
        }
        _refreshing.insert(key);
        claimed = true;
    }
    // Clears the claim on every way out, including an exception from the database; a leftover key
    // would keep later requests waiting and stop early rechecks. It runs after remember, so woken
    // requests find the new entry.
    struct Done {
        SessionCache& cache;
        std::uint64_t key;
        ~Done() {
            {
                std::lock_guard claim(cache._refreshMutex);
                cache._refreshing.erase(key);
            }
            cache._refreshed.notify_all();
        }
    } done{*this, key};
    auto s = storedSession(db, e.digest);
    if (!s || s->expiresAt < nowSeconds()) {
        std::unique_lock lock(_mutex);
        auto it = _entries.find(key);
        if (it != _entries.end() && sodium_memcmp(it->second.digest, e.digest, kDigestBytes) == 0)
            _entries.erase(it);
        return std::nullopt;
    }
    e.userId = s->userId;
    e.expiresAt = s->expiresAt;
    // The time from before the query, so a change made while it ran is not hidden for longer than
    // the recheck interval.
    e.checkedAt = now;
    remember(key, e);
    return e.userId;
}

void SessionCache::forget(const std::string& token) {
    unsigned char digest[kDigestBytes];
    digestOf(token, digest);
    std::uint64_t key;
    std::memcpy(&key, digest, sizeof key);
    std::unique_lock lock(_mutex);
    auto it = _entries.find(key);
    if (it != _entries.end() && sodium_memcmp(it->second.digest, digest, kDigestBytes) == 0)
        _entries.erase(it);
}

void SessionCache::remember(std::uint64_t key, const Entry& e) {
    std::unique_lock lock(_mutex);
    // Replacing an entry under an existing key does not grow the map, so it evicts nothing.
    if (_entries.size() >= _max && !_entries.count(key)) {
        // Bounded memory under many sessions: drop what would be checked again anyway.
        for (auto it = _entries.begin(); it != _entries.end();)
            it = e.checkedAt - it->second.checkedAt >= kSessionRecheck ? _entries.erase(it) : std::next(it);
        // If every entry is still fresh, all are dropped. That costs further database checks but
        // ends no session.
        if (_entries.size() >= _max)
            _entries.clear();
    }
    _entries[key] = e;
}

namespace {
// The kind is part of the hashed text, so an account and an address with the same spelling have
// separate counters.
std::string throttleKey(const char* kind, const std::string& value) {
    unsigned char h[16];
    std::string text = kind;
    text.append(":").append(value);
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr,
                       0);
    return hexEncode(h, sizeof h);
}
} // namespace

Throttle::Count Throttle::bump(const std::string& key, std::int64_t now, std::int64_t window) {
    auto c = AccountStore(_db.conn()).countHit(key, now, window);
    return Count{c.hits, c.expiresAt};
}

void Throttle::sweep(std::int64_t now) {
    auto last = _sweptAt.load();
    // Sweeps at most once a minute per Throttle: after one at 1000, a call at 1059 returns and one
    // at 1060 sweeps. When several threads arrive together, the exchange lets one through.
    if (now - last < 60 || !_sweptAt.compare_exchange_strong(last, now))
        return;
    AccountStore(_db.conn()).sweepCounters(now, _limits.maxEntries);
}

Throttle::Ticket Throttle::reserveLogin(const std::string& account, const std::string& address) {
    auto now = nowSeconds();
    sweep(now);
    Ticket t{throttleKey("login-account", account), throttleKey("login-address", address), 0};
    // Both counters rise before either is judged, so refused attempts count too. By default an
    // account's sixth attempt is refused, unless it is the first from its address.
    Count addr = bump(t.addressKey, now, _limits.loginWindow);
    Count acct = bump(t.accountKey, now, _limits.loginWindow);
    // By default this starts with the address's 201st attempt, where an account's first three
    // still pass and its fourth is refused. The wait is at least 1 second because 0 means go
    // ahead.
    if (addr.hits > _limits.addressLimit) {
        if (acct.hits > _limits.ownAllowance)
            t.retryAfter = std::max<std::int64_t>(1, addr.expiresAt - now);
    }
    // hits == 1: this attempt is the address's first in the window.
    else if (acct.hits > _limits.accountLimit && addr.hits > 1)
        t.retryAfter = std::max<std::int64_t>(1, acct.expiresAt - now);
    return t;
}

// Each call takes one hit off both counters, so a ticket should be released only once.
void Throttle::release(const Ticket& ticket) {
    AccountStore accounts(_db.conn());
    for (auto* key : {&ticket.accountKey, &ticket.addressKey})
        accounts.uncountHit(*key);
}

std::int64_t Throttle::reserveRegistration(const std::string& address) {
    auto now = nowSeconds();
    sweep(now);
    // No ticket is returned, so a counted registration cannot be given back. By default the 201st
    // within an hour is told to wait for the rest of the window.
    Count c = bump(throttleKey("register-address", address), now, _limits.registrationWindow);
    return c.hits > _limits.registrationLimit ? std::max<std::int64_t>(1, c.expiresAt - now) : 0;
}

std::string throttleAddress(const std::string& peer, const std::string& realIpHeader,
                            const std::vector<std::string>& trustedProxies) {
    // The header replaces the peer only when the peer is a listed proxy; otherwise a client could
    // name a new address for each attempt and never reach a limit.
    std::string address = peer;
    std::string claimed = trim(realIpHeader);
    if (!claimed.empty() &&
        std::find(trustedProxies.begin(), trustedProxies.end(), peer) != trustedProxies.end())
        address = claimed;
    in6_addr v6{};
    in_addr v4{};
    // Parsing and printing again gives each address one spelling, and so one counter.
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        char buf[INET_ADDRSTRLEN];
        return inet_ntop(AF_INET, &v4, buf, sizeof buf);
    }
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        // An IPv4 address in IPv6 form is reduced to its last four bytes, so both forms share a
        // counter.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            std::memcpy(&v4, v6.s6_addr + 12, 4);
            char buf[INET_ADDRSTRLEN];
            return inet_ntop(AF_INET, &v4, buf, sizeof buf);
        }
        // Clearing bytes 8 to 15 leaves the 64-bit network part, so hosts in one network count
        // together.
        std::memset(v6.s6_addr + 8, 0, 8);
        char buf[INET6_ADDRSTRLEN];
        return std::string(inet_ntop(AF_INET6, &v6, buf, sizeof buf)) + "/64";
    }
    return peer; // an address that does not parse counts as the peer's
}

} // namespace drovana::server
