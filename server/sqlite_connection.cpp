/*
 * Implements the storage interface on SQLite's C API and turns its failures into DbError. A
 * connection opens the file, sets its per-connection options and hands out statements, either
 * owned by the caller or kept in its cache. A statement is bound, stepped until it returns false,
 * and reset before it is used again.
 */
#include "sqlite_connection.h"

namespace drovana::server {

namespace {
std::string errorText(sqlite3* db, const std::string& what) {
    // SQLite leaves the handle null when it could not even allocate it, so there is no message to
    // ask for.
    return what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// SQLite reports a duplicate primary key under a code of its own, so both codes count as a
// duplicate.
bool isUniqueViolation(sqlite3* db) {
    int rc = sqlite3_extended_errcode(db);
    return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY;
}
} // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : _db(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr) != SQLITE_OK)
        throw DbError(errorText(db, "prepare failed"));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(_stmt);
}

Statement& SqliteStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK)
        throw DbError(errorText(_db, "bind failed"));
    return *this;
}

Statement& SqliteStatement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away before
    // step().
    if (sqlite3_bind_text(_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        throw DbError(errorText(_db, "bind failed"));
    return *this;
}

Statement& SqliteStatement::bindNull(int index) {
    sqlite3_bind_null(_stmt, index);
    return *this;
}

bool SqliteStatement::step() {
    int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        // Kept now because sqlite3_changes belongs to the connection, and a later write by another
        // statement would replace it.
        _changes = sqlite3_changes(_db);
        return false;
    }
    // The message and code are read before the reset, as later calls on the connection may
    // overwrite them. The reset ends the failed run, so that the statement holds no lock.
    std::string msg = errorText(_db, "query failed");
    bool unique = isUniqueViolation(_db);
    sqlite3_reset(_stmt);
    throw DbError(msg, unique);
}

void SqliteStatement::reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

std::int64_t SqliteStatement::int64(int col) const {
    return sqlite3_column_int64(_stmt, col);
}

std::string SqliteStatement::text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
    if (!p)
        return {};
    // The byte count is asked for after the text, so it measures the UTF-8 form, and zero bytes
    // inside the value are kept.
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(_stmt, col)));
}

bool SqliteStatement::isNull(int col) const {
    return sqlite3_column_type(_stmt, col) == SQLITE_NULL;
}

SqliteConnection::SqliteConnection(const std::string& path, bool create) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        std::string msg = errorText(_db, "cannot open database " + path);
        // A failed open can still leave a handle to release, and the destructor does not run when
        // the constructor throws.
        sqlite3_close(_db);
        _db = nullptr;
        throw DbError(msg);
    }
    // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(_db, 10000);
    sqlite3_extended_result_codes(_db, 1);
    // Foreign keys are a setting of each connection; without it the schema's ON DELETE CASCADE
    // would do nothing.
    exec("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
}

SqliteConnection::~SqliteConnection() {
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has some.
    _cache.clear();
    sqlite3_close(_db);
}

void SqliteConnection::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(_db);
        sqlite3_free(err);
        throw DbError(msg, isUniqueViolation(_db));
    }
}

// The key is the address of sql, not its text, so pass string literals. Asking again for the same
// literal rewinds the statement and clears its bindings, so an earlier reference to it cannot
// still be read.
Statement& SqliteConnection::cached(const char* sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end())
        it = _cache.emplace(sql, std::make_unique<SqliteStatement>(_db, sql)).first;
    it->second->reset();
    return *it->second;
}

std::unique_ptr<Statement> SqliteConnection::prepare(const std::string& sql) {
    return std::make_unique<SqliteStatement>(_db, sql.c_str());
}

void SqliteConnection::begin(TxMode mode) {
    // A writer takes the write lock at once, so that it never has to give up halfway; a snapshot
    // starts with its first read and sees that moment until it ends.
    exec(mode == TxMode::write ? "BEGIN IMMEDIATE" : "BEGIN");
}

} // namespace drovana::server
