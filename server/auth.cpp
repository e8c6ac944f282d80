#include "auth.h"

#include <sodium.h>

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
        std::string("SELECT ") + kUserColumns + " FROM users WHERE username = ?1 COLLATE NOCASE";
    static const std::string byMobile = std::string("SELECT ") + kUserColumns +
                                        " FROM users WHERE mobile = ?1 AND mobile <> '' ORDER BY id LIMIT 1";
    auto& st = db.conn().cached(byName.c_str());
    st.bind(1, account);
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
    std::string hash = hashPassword(password);
    // A mobile-looking account also serves as the mobile number for logins.
    bool isMobile = username.size() == 11 && username[0] == '1' &&
                    username.find_first_not_of("0123456789") == std::string::npos;
    auto& c = db.conn();
    Transaction tx(c);
    if (findUserByAccount(db, username))
        throw std::invalid_argument("Username already exist");
    auto& st = c.cached("INSERT INTO users(username, nickname, mobile, password_hash, created_at) "
                        "VALUES(?1, ?1, ?2, ?3, ?4)");
    st.bind(1, username)
        .bind(2, isMobile ? username : std::string())
        .bind(3, hash)
        .bind(4, nowSeconds())
        .run();
    std::int64_t id = c.lastInsertId();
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
    auto now = nowSeconds();
    auto& c = db.conn();
    c.cached("INSERT INTO sessions(token_hash, user_id, created_at, expires_at) VALUES(?1, ?2, ?3, ?4)")
        .bind(1, tokenDigest(token))
        .bind(2, userId)
        .bind(3, now)
        .bind(4, now + ttlSeconds)
        .run();
    // Expired sessions are swept as new ones are made.
    c.cached("DELETE FROM sessions WHERE expires_at < ?1").bind(1, now).run();
    return token;
}

std::optional<std::int64_t> SessionCache::userFor(Database& db, const std::string& token) {
    if (token.size() != 64)
        return std::nullopt;
    Entry e;
    digestOf(token, e.digest);
    std::uint64_t key;
    std::memcpy(&key, e.digest, sizeof key);
    auto now = std::chrono::steady_clock::now();
    {
        std::shared_lock lock(_mutex);
        auto it = _entries.find(key);
        if (it != _entries.end() && now - it->second.checkedAt < kSessionRecheck &&
            sodium_memcmp(it->second.digest, e.digest, kDigestBytes) == 0) {
            if (it->second.expiresAt < nowSeconds())
                return std::nullopt;
            return it->second.userId;
        }
    }
    auto s = storedSession(db, e.digest);
    if (!s || s->expiresAt < nowSeconds())
        return std::nullopt;
    e.userId = s->userId;
    e.expiresAt = s->expiresAt;
    e.checkedAt = now;
    remember(key, e);
    return e.userId;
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

std::int64_t LoginThrottle::retryAfter(const std::string& account) {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(toLower(account));
    if (it == _entries.end())
        return 0;
    auto elapsed = std::chrono::steady_clock::now() - it->second.first;
    if (elapsed >= _window) {
        _entries.erase(it);
        return 0;
    }
    if (it->second.failures < _max)
        return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(_window - elapsed).count() + 1;
}

void LoginThrottle::failed(const std::string& account) {
    std::lock_guard lock(_mutex);
    auto now = std::chrono::steady_clock::now();
    if (_entries.size() > 100000) {
        // Bounded memory under a flood of invented account names: drop stale entries.
        for (auto it = _entries.begin(); it != _entries.end();)
            it = now - it->second.first >= _window ? _entries.erase(it) : std::next(it);
    }
    auto& e = _entries[toLower(account)];
    if (e.failures == 0 || now - e.first >= _window) {
        e.failures = 0;
        e.first = now;
    }
    ++e.failures;
}

void LoginThrottle::succeeded(const std::string& account) {
    std::lock_guard lock(_mutex);
    _entries.erase(toLower(account));
}

} // namespace drovana::server
