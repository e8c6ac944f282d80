// The PostgreSQL side of the storage interface, through libpq: statements are prepared once per
// connection (?N placeholders become $N), values travel as text, and results are read whole.
#include "database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <vector>

namespace drovana::server {

namespace {
// "?12" -> "$12"; our statements hold no '?' anywhere else.
std::string dollarPlaceholders(const std::string& sql, int& count) {
    std::string out;
    out.reserve(sql.size());
    count = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '?' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            out += '$';
            int n = 0;
            while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
                n = n * 10 + (sql[i + 1] - '0');
                out += sql[++i];
            }
            // The highest number, not the count of markers, sizes the value list: "?2, ?1, ?2"
            // gives 2, and the repeated value is sent once.
            count = std::max(count, n);
        } else {
            out += sql[i];
        }
    }
    return out;
}

std::string firstLine(const char* message) {
    std::string m = message ? message : "unknown error";
    auto nl = m.find('\n');
    return nl == std::string::npos ? m : m.substr(0, nl);
}

// Throws DbError unless the result is a success.
void check(PGconn* conn, PGresult* result, const std::string& what) {
    // On success the result stays with the caller, who must clear it; on failure it is cleared
    // here before the throw. A null result means libpq could not produce one, so the connection's
    // own message is used.
    auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
        return;
    // The message and the state point into the result, so both are used before PQclear() frees it.
    std::string msg = what + ": " + firstLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    bool unique = state && std::string(state) == "23505";
    PQclear(result);
    throw DbError(msg, unique);
}

// One statement with its bound values and, once run, its whole result. The query runs at the first
// step(); later steps only move through the rows, so values bound after that take effect only once
// reset() has dropped the result.
class PostgresStatement final : public Statement {
public:
    // With a name the statement was prepared on the connection; without one `sql` is sent each time.
    PostgresStatement(PGconn* conn, std::string name, std::string sql, int paramCount)
        : _conn(conn), _name(std::move(name)), _sql(std::move(sql)),
          _values(static_cast<size_t>(paramCount)) {}
    ~PostgresStatement() override { PQclear(_result); }

    Statement& bind(int index, std::int64_t value) override { return set(index, std::to_string(value)); }
    using Statement::bind;
    Statement& bind(int index, const std::string& value) override { return set(index, value); }
    Statement& bindNull(int index) override {
        if (index >= 1 && static_cast<size_t>(index) <= _values.size())
            _values[static_cast<size_t>(index - 1)].reset();
        return *this;
    }

    bool step() override {
        if (!_result) {
            // A parameter that was never bound goes out as NULL, just like one set by bindNull().
            // The pointers refer to strings held in _values, which stay unchanged during the call.
            std::vector<const char*> values;
            for (auto& v : _values)
                values.push_back(v ? v->c_str() : nullptr);
            int n = static_cast<int>(values.size());
            // The server infers the parameter types, and the final 0 asks for results as text,
            // which int64() parses.
            PGresult* r =
                _name.empty()
                    ? PQexecParams(_conn, _sql.c_str(), n, nullptr, values.data(), nullptr, nullptr, 0)
                    : PQexecPrepared(_conn, _name.c_str(), n, values.data(), nullptr, nullptr, 0);
            check(_conn, r, "query failed");
            _result = r;
            _row = -1;
        }
        // _row starts at -1: with two rows the calls give true, true, false. A command that
        // returns no rows gives false at once, although it has run.
        return ++_row < PQntuples(_result);
    }

    // The values go as well as the result, so the next run cannot inherit an old parameter.
    void reset() override {
        PQclear(_result);
        _result = nullptr;
        for (auto& v : _values)
            v.reset();
    }

    std::int64_t int64(int col) const override {
        // libpq gives an empty string for NULL, which reads as 0 here; isNull() tells the two
        // apart. The getters need a step() that returned true.
        return std::strtoll(PQgetvalue(_result, _row, col), nullptr, 10);
    }
    std::string text(int col) const override {
        return std::string(PQgetvalue(_result, _row, col),
                           static_cast<size_t>(PQgetlength(_result, _row, col)));
    }
    bool isNull(int col) const override { return PQgetisnull(_result, _row, col) != 0; }
    std::int64_t changes() const override {
        // The count comes from the kept result, so it must be read before reset(). Commands
        // without a row count give an empty string, hence 0.
        const char* n = _result ? PQcmdTuples(_result) : "";
        return *n ? std::strtoll(n, nullptr, 10) : 0;
    }

private:
    Statement& set(int index, std::string value) {
        if (index < 1 || static_cast<size_t>(index) > _values.size())
            throw DbError("bind failed: no parameter " + std::to_string(index));
        _values[static_cast<size_t>(index - 1)] = std::move(value);
        return *this;
    }

    PGconn* _conn;
    std::string _name, _sql;
    std::vector<std::optional<std::string>> _values;
    PGresult* _result = nullptr;
    int _row = -1;
};

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(const std::string& location) {
        _conn = PQconnectdb(location.c_str());
        // A failed attempt still leaves a connection object to free, and the destructor does not
        // run when a constructor throws, so it is freed here after its message is copied.
        if (PQstatus(_conn) != CONNECTION_OK) {
            std::string msg = firstLine(PQerrorMessage(_conn));
            PQfinish(_conn);
            _conn = nullptr;
            throw DbError("cannot connect to " + shownLocation(location) + ": " + msg);
        }
        PQsetClientEncoding(_conn, "UTF8");
        exec("SET client_min_messages = warning");
    }
    ~PostgresConnection() override {
        // The statements hold a pointer to the connection, so they go first.
        _cache.clear();
        PQfinish(_conn);
    }

    Engine engine() const override { return Engine::postgresql; }

    void exec(const std::string& sql) override {
        // PQexec() accepts several statements separated by semicolons, which a prepared statement
        // does not; QuestionStore::clearBank() depends on this.
        PGresult* r = PQexec(_conn, sql.c_str());
        check(_conn, r, "statement failed");
        PQclear(r);
    }

    Statement& cached(const char* sql) override {
        // The key is the pointer, not the text, so callers must pass string literals or other
        // storage that stays unchanged for the connection's life. Equal text at another address is
        // prepared again under its own name.
        auto it = _cache.find(sql);
        if (it == _cache.end()) {
            int count = 0;
            std::string text = dollarPlaceholders(sql, count);
            std::string name(1, 's');
            name += std::to_string(_cache.size() + 1);
            PGresult* r = PQprepare(_conn, name.c_str(), text.c_str(), count, nullptr);
            // A failure throws before anything is stored, so the next attempt can use the same
            // name.
            check(_conn, r, "prepare failed");
            PQclear(r);
            it = _cache.emplace(sql, std::make_unique<PostgresStatement>(_conn, name, text, count)).first;
        }
        // Whoever still holds this statement from an earlier call loses its rows, so one SQL
        // literal must not be used again while its rows are being read.
        it->second->reset();
        return *it->second;
    }

    // Each call gives a separate statement with its own result, and the SQL text may be temporary
    // because the statement keeps a copy.
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        int count = 0;
        std::string text = dollarPlaceholders(sql, count);
        return std::make_unique<PostgresStatement>(_conn, std::string(), text, count);
    }

    void begin(TxMode mode) override {
        // Repeatable read gives all queries of a read transaction the same snapshot; a write
        // transaction takes the server's default isolation.
        exec(mode == TxMode::write ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }
    bool usable() const override {
        // An open or failed transaction also makes this false, not just a broken connection.
        return PQstatus(_conn) == CONNECTION_OK && PQtransactionStatus(_conn) == PQTRANS_IDLE;
    }

private:
    PGconn* _conn = nullptr;
    std::unordered_map<const char*, std::unique_ptr<PostgresStatement>> _cache;
};
} // namespace

std::unique_ptr<Connection> openPostgres(const std::string& location) {
    return std::make_unique<PostgresConnection>(location);
}

} // namespace drovana::server
