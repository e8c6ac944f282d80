#include "database.h"

#include "names.h"
#include "sqlite_connection.h"
#include "util.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <set>

namespace drovana::server {

std::unique_ptr<Connection> openPostgres(const std::string& location);
void createPostgresSchema(Connection& c);
void upgradePostgresSchema(Connection& c);

bool isPostgresAddress(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string shownLocation(const std::string& location) {
    if (!isPostgresAddress(location))
        return location;
    auto scheme = location.find("://") + 3;
    auto at = location.find('@', scheme);
    auto slash = location.find('/', scheme);
    if (at == std::string::npos || (slash != std::string::npos && slash < at))
        return location;
    auto colon = location.find(':', scheme);
    if (colon == std::string::npos || colon > at)
        return location;
    return location.substr(0, colon + 1) + "***" + location.substr(at);
}

std::unique_ptr<Connection> openConnection(const std::string& location, bool create) {
    if (isPostgresAddress(location))
        return openPostgres(location);
    return std::make_unique<SqliteConnection>(location, create);
}

Transaction::Transaction(Connection& c, TxMode mode) : _c(c) {
    _c.begin(mode);
}

Transaction::~Transaction() {
    if (!_done) {
        try {
            _c.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    _c.commit();
    _done = true;
}

namespace {
// The connection each thread holds, per database (tests may open two).
thread_local std::map<const Database*, std::unique_ptr<Connection>> held;
constexpr auto kPoolWait = std::chrono::seconds(10);
} // namespace

Database::Database(std::string location, size_t poolSize)
    : _location(std::move(location)), _poolSize(std::max<size_t>(poolSize, 1)) {}

Database::~Database() {
    held.erase(this);
}

Connection& Database::conn() {
    auto& slot = held[this];
    if (slot)
        return *slot;
    std::unique_lock lock(_mutex);
    if (!_returned.wait_for(lock, kPoolWait, [&] { return !_idle.empty() || _open < _poolSize; }))
        throw DbError("all database connections are busy");
    if (!_idle.empty()) {
        slot = std::move(_idle.back());
        _idle.pop_back();
        return *slot;
    }
    ++_open;
    lock.unlock();
    try {
        slot = openConnection(_location, false);
    } catch (...) {
        std::lock_guard relock(_mutex);
        --_open;
        _returned.notify_one();
        throw;
    }
    return *slot;
}

void Database::release() {
    auto it = held.find(this);
    if (it == held.end() || !it->second)
        return;
    std::unique_ptr<Connection> c = std::move(it->second);
    held.erase(it);
    std::lock_guard lock(_mutex);
    if (c->usable())
        _idle.push_back(std::move(c));
    else
        --_open;
    _returned.notify_one();
}

void Database::openAhead(size_t count) {
    std::unique_lock lock(_mutex);
    while (_open < std::min(count, _poolSize)) {
        ++_open;
        lock.unlock();
        std::unique_ptr<Connection> c;
        try {
            c = openConnection(_location, false);
        } catch (...) {
            lock.lock();
            --_open;
            throw;
        }
        lock.lock();
        _idle.push_back(std::move(c));
    }
    _returned.notify_all();
}

std::optional<std::string> Database::setting(const std::string& key) {
    auto& st = conn().cached("SELECT value FROM settings WHERE key = ?1");
    st.bind(1, key);
    if (st.step()) {
        std::string v = st.text(0);
        st.reset();
        return v;
    }
    return std::nullopt;
}

void Database::setSetting(const std::string& key, const std::string& value) {
    auto& st = conn().cached("INSERT INTO settings(key, value) VALUES(?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    st.bind(1, key).bind(2, value).run();
}

namespace {
void createSqliteSchema(Connection& c) {
    c.exec("PRAGMA journal_mode=WAL;");
    c.exec(R"SQL(
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    username TEXT NOT NULL,
    nickname TEXT NOT NULL DEFAULT '',
    mobile TEXT NOT NULL DEFAULT '',
    avatar TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL,
    locked INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    name_key TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX IF NOT EXISTS users_username ON users(username COLLATE NOCASE);
CREATE UNIQUE INDEX IF NOT EXISTS users_name_key ON users(name_key);
CREATE INDEX IF NOT EXISTS users_mobile ON users(mobile);
CREATE TABLE IF NOT EXISTS sessions (
    token_hash TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_user ON sessions(user_id);
CREATE TABLE IF NOT EXISTS categories (
    id INTEGER PRIMARY KEY, pid INTEGER NOT NULL DEFAULT 0, type TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL, ug_name TEXT NOT NULL DEFAULT '', pinyin TEXT NOT NULL DEFAULT '',
    image TEXT NOT NULL DEFAULT '', "desc" TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'normal',
    type_text TEXT NOT NULL DEFAULT '', sort INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS leimu (id INTEGER PRIMARY KEY, name TEXT NOT NULL, ug_name TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS questions (
    id INTEGER PRIMARY KEY, kemu INTEGER NOT NULL, type INTEGER NOT NULL,
    cars TEXT NOT NULL DEFAULT '', leimu INTEGER NOT NULL DEFAULT 0, jingxuan INTEGER NOT NULL DEFAULT 0,
    data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS special_questions (
    id INTEGER PRIMARY KEY, bank TEXT NOT NULL, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS special_categories (
    bank TEXT NOT NULL, id INTEGER NOT NULL, name TEXT NOT NULL, ug_name TEXT NOT NULL DEFAULT '',
    PRIMARY KEY(bank, id));
CREATE TABLE IF NOT EXISTS sign_types (id INTEGER PRIMARY KEY, name TEXT NOT NULL, sort INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS signs (id INTEGER PRIMARY KEY, icon_type INTEGER NOT NULL, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS cuoti (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, car TEXT NOT NULL, exam INTEGER NOT NULL,
    question_id INTEGER NOT NULL, created_at INTEGER NOT NULL,
    PRIMARY KEY(user_id, car, exam, question_id));
CREATE TABLE IF NOT EXISTS likes (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, car TEXT NOT NULL, exam INTEGER NOT NULL,
    question_id INTEGER NOT NULL, created_at INTEGER NOT NULL,
    PRIMARY KEY(user_id, car, exam, question_id));
CREATE TABLE IF NOT EXISTS exam_logs (
    id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    car TEXT NOT NULL, exam INTEGER NOT NULL, score INTEGER NOT NULL, minut INTEGER NOT NULL,
    sikut INTEGER NOT NULL, created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS exam_logs_user ON exam_logs(user_id, car, exam, created_at);
CREATE TABLE IF NOT EXISTS versions (
    id INTEGER PRIMARY KEY AUTOINCREMENT, version TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '',
    enforce INTEGER NOT NULL DEFAULT 0, file TEXT NOT NULL, size INTEGER NOT NULL, md5 TEXT NOT NULL,
    published_at INTEGER NOT NULL, signature TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS throttle (key TEXT PRIMARY KEY, hits INTEGER NOT NULL, expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS throttle_expiry ON throttle(expires_at);
INSERT OR IGNORE INTO settings(key, value) VALUES ('schema', 'drovana-server 1');
INSERT OR IGNORE INTO settings(key, value) VALUES ('register_enabled', '1');
INSERT OR IGNORE INTO settings(key, value) VALUES ('bank_revision', '0');
)SQL");
}

bool sqliteHasColumn(Connection& c, const char* table, const char* column) {
    auto st =
        c.prepare(std::string("SELECT COUNT(*) FROM pragma_table_info('") + table + "') WHERE name = ?1");
    st->bind(1, std::string(column));
    return st->step() && st->int64(0) != 0;
}

// Account names are looked up by their key (NFC, A-Z folded); databases made before keep the
// names as they were typed, so the keys are computed once here.
void fillNameKeys(Connection& c) {
    std::vector<std::pair<std::int64_t, std::string>> users;
    {
        auto st = c.prepare("SELECT id, username FROM users WHERE name_key = '' ORDER BY id");
        while (st->step())
            users.emplace_back(st->int64(0), st->text(1));
    }
    if (users.empty())
        return;
    std::set<std::string> taken;
    {
        auto st = c.prepare("SELECT name_key FROM users WHERE name_key <> ''");
        while (st->step())
            taken.insert(st->text(0));
    }
    auto update = c.prepare("UPDATE users SET name_key = ?2 WHERE id = ?1");
    for (auto& [id, name] : users) {
        auto normal = normalizedAccountName(name);
        std::string key = normal ? accountKey(*normal) : std::string();
        // Two old names that are one name now: the later keeps its own spelling as its key.
        if (key.empty() || !taken.insert(key).second) {
            key.assign(1, '#');
            key.append(std::to_string(id)).append(":").append(toLower(name));
        }
        update->reset();
        update->bind(1, id).bind(2, key).run();
    }
}

void upgradeSqliteSchema(Connection& c) {
    Transaction tx(c);
    if (!sqliteHasColumn(c, "versions", "signature"))
        c.exec("ALTER TABLE versions ADD COLUMN signature TEXT NOT NULL DEFAULT ''");
    if (!sqliteHasColumn(c, "users", "name_key"))
        c.exec("ALTER TABLE users ADD COLUMN name_key TEXT NOT NULL DEFAULT ''");
    fillNameKeys(c);
    c.exec("CREATE UNIQUE INDEX IF NOT EXISTS users_name_key ON users(name_key);"
           "CREATE TABLE IF NOT EXISTS throttle (key TEXT PRIMARY KEY, hits INTEGER NOT NULL, "
           "expires_at INTEGER NOT NULL);"
           "CREATE INDEX IF NOT EXISTS throttle_expiry ON throttle(expires_at);"
           "CREATE INDEX IF NOT EXISTS exam_logs_user ON exam_logs(user_id, car, exam, created_at);");
    tx.commit();
}
} // namespace

void createSchema(Connection& c) {
    if (c.engine() == Engine::postgresql)
        createPostgresSchema(c);
    else
        createSqliteSchema(c);
}

void upgradeSchema(Connection& c) {
    if (c.engine() == Engine::postgresql)
        upgradePostgresSchema(c);
    else
        upgradeSqliteSchema(c);
}

bool hasSchema(Connection& c) {
    auto st = c.prepare(
        c.engine() == Engine::postgresql
            ? "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
              "AND table_name = 'settings'"
            : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'settings'");
    if (!st->step() || st->int64(0) == 0)
        return false;
    auto schema = c.prepare("SELECT value FROM settings WHERE key = 'schema'");
    return schema->step() && schema->text(0).rfind("drovana-server", 0) == 0;
}

void dropSchema(Connection& c) {
    c.exec("DROP TABLE IF EXISTS throttle, versions, exam_logs, likes, cuoti, signs, sign_types, "
           "special_categories, special_questions, questions, leimu, categories, sessions, users, settings "
           "CASCADE");
}

void checkDatabase(const std::string& location) {
    std::string shown = shownLocation(location);
    if (isPostgresAddress(location)) {
        std::unique_ptr<Connection> c;
        try {
            c = openConnection(location, false);
        } catch (const DbError& e) {
            throw DbError("cannot use database " + shown + ": " + e.what());
        }
        if (!hasSchema(*c))
            throw DbError("not a drovana-server database: " + shown +
                          " (create its tables with: drovana-server init --db " + shown + " --media DIR)");
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(location, ec))
        throw DbError("database file not found: " + location + " (create it with: drovana-server init --db " +
                      location + ")");
    try {
        SqliteConnection c(location, false);
        if (!hasSchema(c))
            throw DbError("not a drovana-server database: " + location);
    } catch (const DbError& e) {
        std::string m = e.what();
        if (m.rfind("not a drovana-server", 0) == 0)
            throw;
        throw DbError("cannot use database " + location + ": " + m);
    }
}

} // namespace drovana::server
