// The SQLite side of the storage interface: a database file in WAL mode, so that readers run
// beside the one writer.
#pragma once

#include "database.h"

#include <sqlite3.h>

#include <unordered_map>

namespace drovana::server {

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement() override;

    Statement& bind(int index, std::int64_t value) override;
    using Statement::bind;
    Statement& bind(int index, const std::string& value) override;
    Statement& bindNull(int index) override;
    bool step() override;
    void reset() override;
    std::int64_t int64(int col) const override;
    std::string text(int col) const override;
    bool isNull(int col) const override;
    std::int64_t changes() const override { return _changes; }

private:
    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
    std::int64_t _changes = 0;
};

class SqliteConnection final : public Connection {
public:
    // create = false refuses a file that does not exist yet.
    SqliteConnection(const std::string& path, bool create);
    ~SqliteConnection() override;

    Engine engine() const override { return Engine::sqlite; }
    void exec(const std::string& sql) override;
    Statement& cached(const char* sql) override;
    std::unique_ptr<Statement> prepare(const std::string& sql) override;
    void begin(TxMode mode) override;
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }

private:
    sqlite3* _db = nullptr;
    std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> _cache;
};

} // namespace drovana::server
