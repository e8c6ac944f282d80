/*
 * Runs each account query as a cached statement with bound parameters on the connection it was
 * given, and copies rows out into plain structs. A row that was found is copied before its
 * statement is reset for the next use. Times come from the caller and need one common unit, since
 * expiry is a plain comparison. Several rules live in the SQL itself: the lock check on sessions,
 * the restart of a throttle window and the choice of sessions that survive a trim.
 */
#include "account_store.h"

namespace drovana::server {

namespace {
// readUser reads these by position, so the order here and its indexes 0 to 6 must change together.
#define USER_COLUMNS "id, username, nickname, mobile, avatar, password_hash, locked"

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

// Nothing when no row matches. The row is copied into a User first, because its columns are read
// from the statement and the reset gives it up.
std::optional<User> firstUser(Statement& st) {
    if (!st.step())
        return std::nullopt;
    User u = readUser(st);
    st.reset();
    return u;
}
} // namespace

std::optional<User> AccountStore::userByNameKey(const std::string& nameKey) {
    auto& st = _c.cached("SELECT " USER_COLUMNS " FROM users WHERE name_key = ?1");
    st.bind(1, nameKey);
    return firstUser(st);
}

std::optional<User> AccountStore::userByMobile(const std::string& mobile) {
    // Accounts without a number are kept out, or an empty argument could match one of them; when
    // several share a number, the lowest id wins.
    auto& st = _c.cached("SELECT " USER_COLUMNS
                         " FROM users WHERE mobile = ?1 AND mobile <> '' ORDER BY id LIMIT 1");
    st.bind(1, mobile);
    return firstUser(st);
}

std::optional<User> AccountStore::userById(std::int64_t id) {
    auto& st = _c.cached("SELECT " USER_COLUMNS " FROM users WHERE id = ?1");
    st.bind(1, id);
    return firstUser(st);
}

std::int64_t AccountStore::addUser(const std::string& username, const std::string& mobile,
                                   const std::string& passwordHash, std::int64_t createdAt,
                                   const std::string& nameKey) {
    // ?1 fills both username and nickname, so a new account's nickname starts as its name.
    auto& st = _c.cached("INSERT INTO users(username, nickname, mobile, password_hash, created_at, name_key) "
                         "VALUES(?1, ?1, ?2, ?3, ?4, ?5) RETURNING id");
    st.bind(1, username).bind(2, mobile).bind(3, passwordHash).bind(4, createdAt).bind(5, nameKey);
    if (!st.step())
        throw DbError("the new account was not stored");
    std::int64_t id = st.int64(0);
    st.reset();
    return id;
}

void AccountStore::setLocked(std::int64_t userId, bool locked) {
    _c.cached("UPDATE users SET locked = ?2 WHERE id = ?1").bind(1, userId).bind(2, locked ? 1 : 0).run();
}

std::optional<AccountStore::StoredSession> AccountStore::session(const std::string& tokenDigest) {
    // Locking an account hides its sessions at once without deleting them. Expiry is not tested
    // here; the time is returned for the caller to judge.
    auto& st = _c.cached("SELECT s.token_hash, s.user_id, s.expires_at FROM sessions s "
                         "JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?1 AND u.locked = 0");
    st.bind(1, tokenDigest);
    if (!st.step())
        return std::nullopt;
    StoredSession s{st.text(0), st.int64(1), st.int64(2)};
    st.reset();
    return s;
}

void AccountStore::addSession(const std::string& tokenDigest, std::int64_t userId, std::int64_t createdAt,
                              std::int64_t expiresAt) {
    _c.cached("INSERT INTO sessions(token_hash, user_id, created_at, expires_at) VALUES(?1, ?2, ?3, ?4)")
        .bind(1, tokenDigest)
        .bind(2, userId)
        .bind(3, createdAt)
        .bind(4, expiresAt)
        .run();
}

// The excepted session is left out of both the ranking and the delete, so it takes none of the
// `keep` places. With sessions A, B, C, D from oldest to newest, D excepted and keep 2, B and C
// stay beside D and A goes.
void AccountStore::trimSessions(std::int64_t userId, const std::string& exceptDigest, int keep) {
    // Sessions made in the same second keep the order they were made in: SQLite's rowid,
    // PostgreSQL's seq column.
    _c.cached(_c.engine() == Engine::sqlite
                  ? "DELETE FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 AND token_hash NOT IN ("
                    "SELECT token_hash FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 "
                    "ORDER BY created_at DESC, rowid DESC LIMIT ?3)"
                  : "DELETE FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 AND token_hash NOT IN ("
                    "SELECT token_hash FROM sessions WHERE user_id = ?1 AND token_hash <> ?2 "
                    "ORDER BY created_at DESC, seq DESC LIMIT ?3)")
        .bind(1, userId)
        .bind(2, exceptDigest)
        .bind(3, keep)
        .run();
}

void AccountStore::endExpiredSessions(std::int64_t now) {
    _c.cached("DELETE FROM sessions WHERE expires_at < ?1").bind(1, now).run();
}

void AccountStore::endSession(const std::string& tokenDigest) {
    _c.cached("DELETE FROM sessions WHERE token_hash = ?1").bind(1, tokenDigest).run();
}

void AccountStore::endSessionsOf(std::int64_t userId) {
    _c.cached("DELETE FROM sessions WHERE user_id = ?1").bind(1, userId).run();
}

// With a window of 60, a first hit at 100 stores 1 hit expiring at 160; one at 130 makes it 2 and
// leaves 160 alone, so steady hits do not extend the window; one at 160 starts over with 1 hit
// expiring at 220.
AccountStore::Counter AccountStore::countHit(const std::string& key, std::int64_t now, std::int64_t window) {
    auto& st =
        _c.cached("INSERT INTO throttle(key, hits, expires_at) VALUES(?1, 1, ?3) "
                  "ON CONFLICT(key) DO UPDATE SET "
                  "hits = CASE WHEN throttle.expires_at <= ?2 THEN 1 ELSE throttle.hits + 1 END, "
                  "expires_at = CASE WHEN throttle.expires_at <= ?2 THEN ?3 ELSE throttle.expires_at END "
                  "RETURNING hits, expires_at");
    st.bind(1, key).bind(2, now).bind(3, now + window);
    Counter c;
    if (st.step())
        c = Counter{st.int64(0), st.int64(1)};
    st.reset();
    return c;
}

void AccountStore::uncountHit(const std::string& key) {
    _c.cached("UPDATE throttle SET hits = hits - 1 WHERE key = ?1 AND hits > 0").bind(1, key).run();
}

void AccountStore::sweepCounters(std::int64_t now, std::int64_t maxEntries) {
    _c.cached("DELETE FROM throttle WHERE expires_at <= ?1").bind(1, now).run();
    auto& count = _c.cached("SELECT COUNT(*) FROM throttle");
    // Counted once the expired rows are gone: with 1050 left and a limit of 1000, the 50 that
    // expire soonest are deleted.
    std::int64_t n = count.step() ? count.int64(0) : 0;
    count.reset();
    if (n > maxEntries)
        _c.cached("DELETE FROM throttle WHERE key IN (SELECT key FROM throttle ORDER BY expires_at LIMIT ?1)")
            .bind(1, n - maxEntries)
            .run();
}

} // namespace drovana::server
