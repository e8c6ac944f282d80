#include "database.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace drovana::server {

namespace {
std::string errorText(sqlite3* db, const std::string& what) {
    return what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}
} // namespace

Statement::Statement(sqlite3* db, const char* sql) : _db(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr) != SQLITE_OK)
        throw DbError(errorText(db, "prepare failed"));
}

Statement::~Statement() {
    sqlite3_finalize(_stmt);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
        throw DbError(errorText(_db, "bind failed"));
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    if (sqlite3_bind_text(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw DbError(errorText(_db, "bind failed"));
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(_stmt, index);
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    std::string msg = errorText(_db, "query failed");
    sqlite3_reset(_stmt);
    throw DbError(msg);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

std::int64_t Statement::int64(int col) const {
    return sqlite3_column_int64(_stmt, col);
}

std::string Statement::text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
    if (!p)
        return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(_stmt, col)));
}

bool Statement::isNull(int col) const {
    return sqlite3_column_type(_stmt, col) == SQLITE_NULL;
}

Connection::Connection(const std::string& path, bool create) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        std::string msg = errorText(_db, "cannot open database " + path);
        sqlite3_close(_db);
        _db = nullptr;
        throw DbError(msg);
    }
    sqlite3_busy_timeout(_db, 10000);
    sqlite3_extended_result_codes(_db, 1);
    exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
}

Connection::~Connection() {
    _cache.clear();
    sqlite3_close(_db);
}

void Connection::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(_db);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

Statement& Connection::cached(const char* sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end())
        it = _cache.emplace(sql, std::make_unique<Statement>(_db, sql)).first;
    it->second->reset();
    return *it->second;
}

std::int64_t Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(_db);
}
int Connection::changes() const {
    return sqlite3_changes(_db);
}

Transaction::Transaction(Connection& c, bool immediate) : _c(c) {
    _c.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (!_done) {
        try {
            _c.exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    _c.exec("COMMIT");
    _done = true;
}

Connection& Database::conn() {
    // Connections are per thread; the key is the database object so that tests may open two.
    thread_local std::map<const Database*, std::unique_ptr<Connection>> connections;
    auto& slot = connections[this];
    if (!slot)
        slot = std::make_unique<Connection>(_path, false);
    return *slot;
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

void createSchema(Connection& c) {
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
    created_at INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS users_username ON users(username COLLATE NOCASE);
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
    image TEXT NOT NULL DEFAULT '', desc TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'normal',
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

void upgradeSchema(Connection& c) {
    bool hasSignature = false;
    {
        Statement st(c.handle(),
                     "SELECT COUNT(*) FROM pragma_table_info('versions') WHERE name = 'signature'");
        hasSignature = st.step() && st.int64(0) != 0;
    }
    if (!hasSignature)
        c.exec("ALTER TABLE versions ADD COLUMN signature TEXT NOT NULL DEFAULT ''");
    c.exec("CREATE TABLE IF NOT EXISTS throttle (key TEXT PRIMARY KEY, hits INTEGER NOT NULL, "
           "expires_at INTEGER NOT NULL);"
           "CREATE INDEX IF NOT EXISTS throttle_expiry ON throttle(expires_at);");
}

void checkDatabase(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw DbError("database file not found: " + path + " (create it with: drovana-server init --db " +
                      path + ")");
    try {
        Connection c(path, false);
        Statement st(c.handle(), "SELECT value FROM settings WHERE key = 'schema'");
        if (!st.step() || st.text(0).rfind("drovana-server", 0) != 0)
            throw DbError("not a drovana-server database: " + path);
    } catch (const DbError& e) {
        std::string m = e.what();
        if (m.rfind("not a drovana-server", 0) == 0)
            throw;
        throw DbError("cannot use database " + path + ": " + m);
    }
}

} // namespace drovana::server
