// Storage for the server: SQLite (a file, the embedded default) or PostgreSQL (a postgresql://
// address, so that several server processes can share one database). Both engines implement the
// same small interface: statements written with ?1..?N placeholders and bound values only, rows
// read one by one, and transactions; the few places where the two speak differently ask engine().
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace drovana::server {

enum class Engine { sqlite, postgresql };

class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& msg, bool uniqueViolation = false)
        : std::runtime_error(msg), uniqueViolation(uniqueViolation) {}
    // A unique index refused the row (a name taken by a concurrent registration).
    bool uniqueViolation;
};

// Whether a --db value names a PostgreSQL database rather than a SQLite file.
bool isPostgresAddress(const std::string& location);
// The --db value fit for messages and logs: a PostgreSQL password is replaced by "***".
std::string shownLocation(const std::string& location);

class Statement {
public:
    virtual ~Statement() = default;

    virtual Statement& bind(int index, std::int64_t value) = 0;
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    virtual Statement& bind(int index, const std::string& value) = 0;
    virtual Statement& bindNull(int index) = 0;
    // True while a row is available (the first call runs the statement).
    virtual bool step() = 0;
    // Runs a statement whose rows are not needed.
    void run() {
        while (step()) {
        }
    }
    // Ready to run again with new values.
    virtual void reset() = 0;

    virtual std::int64_t int64(int col) const = 0;
    virtual std::string text(int col) const = 0;
    virtual bool isNull(int col) const = 0;
    // Rows inserted, changed or deleted by the last run.
    virtual std::int64_t changes() const = 0;
};

enum class TxMode {
    write,   // serialised with other writers (SQLite) / read committed with row locks (PostgreSQL)
    snapshot // read-only view of one moment
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Engine engine() const = 0;
    // Runs statements without values (several may be separated by ';').
    virtual void exec(const std::string& sql) = 0;
    // A statement kept for the life of the connection, reset and ready for new values. `sql`
    // must be a string literal: it is remembered by address.
    virtual Statement& cached(const char* sql) = 0;
    // A statement used once or a few times.
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    virtual void begin(TxMode mode) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // False once the connection is broken (the database server went away); it is not reused.
    virtual bool usable() const { return true; }
};

// Opens a connection; with create = false a SQLite file must exist already.
std::unique_ptr<Connection> openConnection(const std::string& location, bool create = false);

// Rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c, TxMode mode = TxMode::write);
    ~Transaction();
    void commit();

private:
    Connection& _c;
    bool _done = false;
};

// The database of a running server, shared by its threads. A thread takes a connection from a
// bounded pool at its first use and keeps it until release() (the end of a request), so a
// PostgreSQL server sees at most `poolSize` connections per process.
class Database {
public:
    explicit Database(std::string location, size_t poolSize = 16);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& location() const { return _location; }
    Engine engine() const { return isPostgresAddress(_location) ? Engine::postgresql : Engine::sqlite; }
    // The calling thread's connection.
    Connection& conn();
    // The calling thread is done with its connection for now.
    void release();
    // Opens connections ahead of need, up to `count` in the pool (opening one to PostgreSQL can
    // take long on a busy machine; better before the first requests than during them).
    void openAhead(size_t count);

    std::optional<std::string> setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

private:
    std::string _location;
    size_t _poolSize;
    std::mutex _mutex;
    std::condition_variable _returned;
    std::vector<std::unique_ptr<Connection>> _idle;
    size_t _open = 0;
};

// A setting of the settings table (register_enabled, bank_revision, ...), through one connection.
std::optional<std::string> readSetting(Connection& c, const std::string& key);
void putSetting(Connection& c, const std::string& key, const std::string& value);

// Throws DbError with a readable message when the database is missing, unreachable or not ours.
void checkDatabase(const std::string& location);

} // namespace drovana::server
