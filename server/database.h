// SQLite access for the server: one connection per thread (WAL lets readers run beside the
// writer), prepared statements with bound values only, and a small transaction guard.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace drovana::server {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, const std::string& value);
    Statement& bindNull(int index);
    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    std::int64_t int64(int col) const;
    std::string text(int col) const;
    bool isNull(int col) const;

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
};

class Connection {
public:
    // create = false refuses a file that does not exist yet.
    Connection(const std::string& path, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const std::string& sql);
    // A statement kept for the life of the connection, reset and ready for new values.
    Statement& cached(const char* sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return _db; }

private:
    sqlite3* _db = nullptr;
    std::unordered_map<const char*, std::unique_ptr<Statement>> _cache;
};

// Rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c, bool immediate = true);
    ~Transaction();
    void commit();

private:
    Connection& _c;
    bool _done = false;
};

class Database {
public:
    explicit Database(std::string path) : _path(std::move(path)) {}
    const std::string& path() const { return _path; }
    // The calling thread's connection to this database.
    Connection& conn();

    std::optional<std::string> setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

private:
    std::string _path;
};

// Creates tables that do not exist yet; safe to run on an existing database.
void createSchema(Connection& c);
// Adds the package signature column to a database created before packages could be signed.
void upgradeSchema(Connection& c);
// Throws DbError with a readable message when the file is missing, not a database, or not ours.
void checkDatabase(const std::string& path);

} // namespace drovana::server
