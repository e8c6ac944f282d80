/*
 * Opens connections to either engine and hands them to threads from a bounded pool, with scoped
 * transactions and the settings table on top. A thread's first conn() takes an idle connection or
 * opens one, and later calls return the same one until release() puts it back. The count of open
 * connections covers idle, held and still-opening ones; it and the idle list are guarded by the
 * mutex, while the map of held connections is per thread and needs no lock.
 */
#include "database.h"

#include "schema.h"
#include "sqlite_connection.h"
#include "util.h"

#include <chrono>
#include <filesystem>
#include <map>

namespace drovana::server {

std::unique_ptr<Connection> openPostgres(const std::string& location);

bool isPostgresAddress(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string shownLocation(const std::string& location) {
    if (!isPostgresAddress(location))
        return location;
    // After the scheme, user:pw@host becomes user:***@host; the text from '@' onwards is kept as
    // it is.
    auto scheme = location.find("://") + 3;
    auto at = location.find('@', scheme);
    auto slash = location.find('/', scheme);
    // An '@' behind the first slash belongs to the path or query, so there is no user part to
    // mask.
    if (at == std::string::npos || (slash != std::string::npos && slash < at))
        return location;
    // The first colon may lie behind the '@', as in user@host:5432; it then introduces the port
    // and nothing is masked.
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
        // A destructor that throws while another exception unwinds would terminate the process, so
        // a failed rollback is swallowed.
        try {
            _c.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    _c.commit();
    // Set only once the commit has returned: if it throws, the destructor still rolls back.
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
    // Waits for an idle connection or for room to open one, whichever comes first; the predicate
    // is checked again on each wake-up.
    if (!_returned.wait_for(lock, kPoolWait, [&] { return !_idle.empty() || _open < _poolSize; }))
        throw DbError("all database connections are busy");
    if (!_idle.empty()) {
        slot = std::move(_idle.back());
        _idle.pop_back();
        return *slot;
    }
    // The place is reserved before unlocking, so other threads can't exceed the pool size while
    // this one opens its connection outside the lock.
    ++_open;
    lock.unlock();
    try {
        slot = openConnection(_location, false);
    } catch (...) {
        std::lock_guard relock(_mutex);
        // The reserved place is given back and a waiter woken, or failed attempts would shrink the
        // pool for good.
        --_open;
        _returned.notify_one();
        throw;
    }
    return *slot;
}

void Database::release() {
    auto it = held.find(this);
    // The slot can exist but be empty, because conn() creates it before it has a connection and
    // may then throw.
    if (it == held.end() || !it->second)
        return;
    // Declared before the lock, so a broken connection is destroyed after the mutex is released.
    std::unique_ptr<Connection> c = std::move(it->second);
    held.erase(it);
    std::lock_guard lock(_mutex);
    if (c->usable())
        _idle.push_back(std::move(c));
    else
        --_open;
    // Either outcome lets a waiter go on: an idle connection to take or room to open a new one.
    _returned.notify_one();
}

void Database::openAhead(size_t count) {
    std::unique_lock lock(_mutex);
    // Connections already open count too: with 3 open, a count of 8 and a pool of 16, five more
    // are opened.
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

std::optional<std::string> readSetting(Connection& c, const std::string& key) {
    auto& st = c.cached("SELECT value FROM settings WHERE key = ?1");
    st.bind(1, key);
    if (st.step()) {
        // The text is copied out before the reset ends the row.
        std::string v = st.text(0);
        st.reset();
        return v;
    }
    return std::nullopt;
}

void putSetting(Connection& c, const std::string& key, const std::string& value) {
    c.cached("INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
             "excluded.value")
        .bind(1, key)
        .bind(2, value)
        .run();
}

std::optional<std::string> Database::setting(const std::string& key) {
    return readSetting(conn(), key);
}

void Database::setSetting(const std::string& key, const std::string& value) {
    putSetting(conn(), key, value);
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
    // The error_code overload reports an unreadable path as false instead of throwing a filesystem
    // error.
    if (!std::filesystem::is_regular_file(location, ec))
        throw DbError("database file not found: " + location + " (create it with: drovana-server init --db " +
                      location + ")");
    try {
        SqliteConnection c(location, false);
        if (!hasSchema(c))
            throw DbError("not a drovana-server database: " + location);
    } catch (const DbError& e) {
        std::string m = e.what();
        // The schema error thrown just above is caught here as well; it passes unchanged, while
        // engine errors get the location put in front.
        if (m.rfind("not a drovana-server", 0) == 0)
            throw;
        throw DbError("cannot use database " + location + ": " + m);
    }
}

} // namespace drovana::server
