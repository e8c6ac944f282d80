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

struct SlotGuard {
    SlotGuard() { hashSlots.acquire(); }
    ~SlotGuard() { hashSlots.release(); }
};

User readUser(Statement& st) {
    User u;
    u.id = st.int64(0);
    u.username = st.text(1);
    u.nickname = st.text(2);
    u.mobile = st.text(3);
    u.avatar = st.text(4);
    u.passwordHash = st.text(5);
    u.locked = st.int64(6) != 0;
    return u;
}

const char* kUserColumns = "id, username, nickname, mobile, avatar, password_hash, locked";

constexpr size_t kDigestBytes = 32;

void digestOf(const std::string& token, unsigned char (&out)[kDigestBytes]) {
    crypto_generichash(out, kDigestBytes, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
}

struct StoredSession {
    std::int64_t userId = 0;
    std::int64_t expiresAt = 0;
};

// The session stored under a token digest, when its account is not locked.
std::optional<StoredSession> storedSession(Database& db, const unsigned char (&digest)[kDigestBytes]) {
    std::string hex = hexEncode(digest, kDigestBytes);
    auto& st = db.conn().cached("SELECT s.token_hash, s.user_id, s.expires_at FROM sessions s "
                                "JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?1 AND u.locked = 0");
    st.bind(1, hex);
    if (!st.step())
        return std::nullopt;
    std::string stored = st.text(0);
    StoredSession s{st.int64(1), st.int64(2)};
    st.reset();
    if (stored.size() != hex.size() || sodium_memcmp(stored.data(), hex.data(), hex.size()) != 0)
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
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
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
    static const std::string byName =
        std::string("SELECT ") + kUserColumns + " FROM users WHERE name_key = ?1";
    static const std::string byMobile = std::string("SELECT ") + kUserColumns +
                                        " FROM users WHERE mobile = ?1 AND mobile <> '' ORDER BY id LIMIT 1";
    auto& st = db.conn().cached(byName.c_str());
    st.bind(1, accountKey(account));
    if (st.step()) {
        User u = readUser(st);
        st.reset();
        return u;
    }
    auto& sm = db.conn().cached(byMobile.c_str());
    sm.bind(1, account);
    if (sm.step()) {
        User u = readUser(sm);
        sm.reset();
        return u;
    }
    return std::nullopt;
}

std::optional<User> findUserById(Database& db, std::int64_t id) {
    static const std::string sql = std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?1";
    auto& st = db.conn().cached(sql.c_str());
    st.bind(1, id);
    if (st.step()) {
        User u = readUser(st);
        st.reset();
        return u;
    }
    return std::nullopt;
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
    Transaction tx(c);
    if (findUserByAccount(db, username))
        throw std::invalid_argument("Username already exist");
    auto& st = c.cached("INSERT INTO users(username, nickname, mobile, password_hash, created_at, name_key) "
                        "VALUES(?1, ?1, ?2, ?3, ?4, ?5) RETURNING id");
    st.bind(1, username)
        .bind(2, isMobile ? username : std::string())
        .bind(3, hash)
        .bind(4, nowSeconds())
        .bind(5, accountKey(username));
    if (!st.step())
        throw DbError("the new account was not stored");
    std::int64_t id = st.int64(0);
    st.reset();
    tx.commit();
    return *findUserById(db, id);
}

void setUserLocked(Database& db, std::int64_t id, bool locked) {
    auto& c = db.conn();
    c.cached("UPDATE users SET locked = ?2 WHERE id = ?1").bind(1, id).bind(2, locked ? 1 : 0).run();
    if (locked)
        c.cached("DELETE FROM sessions WHERE user_id = ?1").bind(1, id).run();
}

std::string createSession(Database& db, std::int64_t userId, std::int64_t ttlSeconds) {
    std::string token = newToken();
    std::string digest = tokenDigest(token);
    auto now = nowSeconds();
    auto& c = db.conn();
    Transaction tx(c);
    c.cached("INSERT INTO sessions(token_hash, user_id, created_at, expires_at) VALUES(?1, ?2, ?3, ?4)")
        .bind(1, digest)
        .bind(2, userId)
        .bind(3, now)
        .bind(4, now + ttlSeconds)
        .run();
    // The oldest sessions beyond the cap end; the new one always stays.
    c.cached(c.engine() == Engine::sqlite
                 ? "DELETE FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 AND token_hash NOT IN ("
                   "SELECT token_hash FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 "
                   "ORDER BY created_at DESC, rowid DESC LIMIT ?3)"
                 : "DELETE FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 AND token_hash NOT IN ("
                   "SELECT token_hash FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 "
                   "ORDER BY created_at DESC, seq DESC LIMIT ?3)")
        .bind(1, userId)
        .bind(2, digest)
        .bind(3, kMaxSessionsPerUser - 1)
        .run();
    // Expired sessions are swept as new ones are made.
    c.cached("DELETE FROM sessions WHERE expires_at < ?1").bind(1, now).run();
    tx.commit();
    return token;
}

void revokeSession(Database& db, const std::string& token) {
    db.conn().cached("DELETE FROM sessions WHERE token_hash = ?1").bind(1, tokenDigest(token)).run();
}

std::optional<std::int64_t> SessionCache::userFor(Database& db, const std::string& token) {
    if (token.size() != 64)
        return std::nullopt;
    Entry e;
    digestOf(token, e.digest);
    std::uint64_t key;
    std::memcpy(&key, e.digest, sizeof key);
    auto now = std::chrono::steady_clock::now();
    bool claimed = false;
    for (int look = 0; !claimed; ++look) {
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
    if (_entries.size() >= _max && !_entries.count(key)) {
        // Bounded memory under many sessions: drop what would be checked again anyway.
        for (auto it = _entries.begin(); it != _entries.end();)
            it = e.checkedAt - it->second.checkedAt >= kSessionRecheck ? _entries.erase(it) : std::next(it);
        if (_entries.size() >= _max)
            _entries.clear();
    }
    _entries[key] = e;
}

namespace {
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
    // One statement: concurrent attempts each get their own count.
    auto& st = _db.conn().cached(
        "INSERT INTO throttle(key, hits, expires_at) VALUES(?1, 1, ?3) "
        "ON CONFLICT(key) DO UPDATE SET "
        "hits = CASE WHEN throttle.expires_at <= ?2 THEN 1 ELSE throttle.hits + 1 END, "
        "expires_at = CASE WHEN throttle.expires_at <= ?2 THEN ?3 ELSE throttle.expires_at END "
        "RETURNING hits, expires_at");
    st.bind(1, key).bind(2, now).bind(3, now + window);
    Count c;
    if (st.step())
        c = Count{st.int64(0), st.int64(1)};
    st.reset();
    return c;
}

void Throttle::sweep(std::int64_t now) {
    auto last = _sweptAt.load();
    if (now - last < 60 || !_sweptAt.compare_exchange_strong(last, now))
        return;
    auto& c = _db.conn();
    c.cached("DELETE FROM throttle WHERE expires_at <= ?1").bind(1, now).run();
    auto& count = c.cached("SELECT COUNT(*) FROM throttle");
    std::int64_t n = count.step() ? count.int64(0) : 0;
    count.reset();
    if (n > _limits.maxEntries)
        c.cached("DELETE FROM throttle WHERE key IN (SELECT key FROM throttle ORDER BY expires_at LIMIT ?1)")
            .bind(1, n - _limits.maxEntries)
            .run();
}

Throttle::Ticket Throttle::reserveLogin(const std::string& account, const std::string& address) {
    auto now = nowSeconds();
    sweep(now);
    Ticket t{throttleKey("login-account", account), throttleKey("login-address", address), 0};
    Count addr = bump(t.addressKey, now, _limits.loginWindow);
    Count acct = bump(t.accountKey, now, _limits.loginWindow);
    if (addr.hits > _limits.addressLimit)
        t.retryAfter = std::max<std::int64_t>(1, addr.expiresAt - now);
    // hits == 1: this attempt is the address's first in the window.
    else if (acct.hits > _limits.accountLimit && addr.hits > 1)
        t.retryAfter = std::max<std::int64_t>(1, acct.expiresAt - now);
    return t;
}

void Throttle::release(const Ticket& ticket) {
    auto& st = _db.conn().cached("UPDATE throttle SET hits = hits - 1 WHERE key = ?1 AND hits > 0");
    for (auto* key : {&ticket.accountKey, &ticket.addressKey})
        st.bind(1, *key).run(), st.reset();
}

std::int64_t Throttle::reserveRegistration(const std::string& address) {
    auto now = nowSeconds();
    sweep(now);
    Count c = bump(throttleKey("register-address", address), now, _limits.registrationWindow);
    return c.hits > _limits.registrationLimit ? std::max<std::int64_t>(1, c.expiresAt - now) : 0;
}

std::string throttleAddress(const std::string& peer, const std::string& realIpHeader,
                            const std::vector<std::string>& trustedProxies) {
    std::string address = peer;
    std::string claimed = trim(realIpHeader);
    if (!claimed.empty() &&
        std::find(trustedProxies.begin(), trustedProxies.end(), peer) != trustedProxies.end())
        address = claimed;
    in6_addr v6{};
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        char buf[INET_ADDRSTRLEN];
        return inet_ntop(AF_INET, &v4, buf, sizeof buf);
    }
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            std::memcpy(&v4, v6.s6_addr + 12, 4);
            char buf[INET_ADDRSTRLEN];
            return inet_ntop(AF_INET, &v4, buf, sizeof buf);
        }
        std::memset(v6.s6_addr + 8, 0, 8);
        char buf[INET6_ADDRSTRLEN];
        return std::string(inet_ntop(AF_INET6, &v6, buf, sizeof buf)) + "/64";
    }
    return peer; // an address that does not parse counts as the peer's
}

} // namespace drovana::server
