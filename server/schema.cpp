#include "schema.h"

#include "names.h"
#include "util.h"

#include <cstring>
#include <optional>
#include <set>

namespace drovana::server {

namespace {
// Column types are written as tokens that each engine spells its own way:
//   {id}   an id the database assigns: SQLite's AUTOINCREMENT rowid, a PostgreSQL identity
//   {int}  a 64-bit whole number (SQLite's INTEGER is 64 bits already)
//   {seq}  the order rows were added in: SQLite keeps it in the rowid, PostgreSQL in a column
//          `seq` (queries of that order name rowid or seq by engine)
struct Table {
    const char* name;
    const char* columns;
};

const Table kTables[] = {
    {"settings", "key TEXT PRIMARY KEY, value TEXT NOT NULL"},
    {"users", R"(
    id {id},
    username TEXT NOT NULL,
    nickname TEXT NOT NULL DEFAULT '',
    mobile TEXT NOT NULL DEFAULT '',
    avatar TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL,
    locked {int} NOT NULL DEFAULT 0,
    created_at {int} NOT NULL,
    name_key TEXT NOT NULL DEFAULT '')"},
    {"sessions", R"(
    token_hash TEXT PRIMARY KEY,
    user_id {int} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at {int} NOT NULL,
    expires_at {int} NOT NULL{seq})"},
    {"categories", R"(
    id {int} PRIMARY KEY, pid {int} NOT NULL DEFAULT 0, type TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL, ug_name TEXT NOT NULL DEFAULT '', pinyin TEXT NOT NULL DEFAULT '',
    image TEXT NOT NULL DEFAULT '', "desc" TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'normal',
    type_text TEXT NOT NULL DEFAULT '', sort {int} NOT NULL DEFAULT 0)"},
    {"leimu", "id {int} PRIMARY KEY, name TEXT NOT NULL, ug_name TEXT NOT NULL DEFAULT ''"},
    {"questions", R"(
    id {int} PRIMARY KEY, kemu {int} NOT NULL, type {int} NOT NULL,
    cars TEXT NOT NULL DEFAULT '', leimu {int} NOT NULL DEFAULT 0, jingxuan {int} NOT NULL DEFAULT 0,
    data TEXT NOT NULL)"},
    {"special_questions", "id {int} PRIMARY KEY, bank TEXT NOT NULL, data TEXT NOT NULL"},
    {"special_categories", R"(
    bank TEXT NOT NULL, id {int} NOT NULL, name TEXT NOT NULL, ug_name TEXT NOT NULL DEFAULT '',
    PRIMARY KEY(bank, id))"},
    {"sign_types", "id {int} PRIMARY KEY, name TEXT NOT NULL, sort {int} NOT NULL DEFAULT 0"},
    {"signs", "id {int} PRIMARY KEY, icon_type {int} NOT NULL, data TEXT NOT NULL"},
    {"cuoti", R"(
    user_id {int} NOT NULL REFERENCES users(id) ON DELETE CASCADE, car TEXT NOT NULL, exam {int} NOT NULL,
    bank TEXT NOT NULL DEFAULT '', question_id {int} NOT NULL, created_at {int} NOT NULL{seq},
    PRIMARY KEY(user_id, car, exam, bank, question_id))"},
    {"likes", R"(
    user_id {int} NOT NULL REFERENCES users(id) ON DELETE CASCADE, car TEXT NOT NULL, exam {int} NOT NULL,
    bank TEXT NOT NULL DEFAULT '', question_id {int} NOT NULL, created_at {int} NOT NULL{seq},
    PRIMARY KEY(user_id, car, exam, bank, question_id))"},
    {"exam_logs", R"(
    id {id}, user_id {int} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    car TEXT NOT NULL, exam {int} NOT NULL, score {int} NOT NULL, minut {int} NOT NULL,
    sikut {int} NOT NULL, created_at {int} NOT NULL, client_id TEXT, bank TEXT NOT NULL DEFAULT '')"},
    {"versions", R"(
    id {id}, version TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '',
    enforce {int} NOT NULL DEFAULT 0, file TEXT NOT NULL, size {int} NOT NULL, md5 TEXT NOT NULL,
    published_at {int} NOT NULL, signature TEXT NOT NULL DEFAULT '')"},
    {"throttle", "key TEXT PRIMARY KEY, hits {int} NOT NULL, expires_at {int} NOT NULL"},
    // The console's operators: accounts of their own, never the learners'.
    {"operators", R"(
    id {id}, name TEXT NOT NULL, name_key TEXT NOT NULL, password_hash TEXT NOT NULL,
    created_at {int} NOT NULL)"},
    // Every operator action: who (0 and "(command line)" for the shell), what, when.
    {"audit_log", R"(
    id {id}, operator_id {int} NOT NULL DEFAULT 0, operator TEXT NOT NULL, action TEXT NOT NULL,
    detail TEXT NOT NULL DEFAULT '', at {int} NOT NULL)"},
};

// Columns added after the first databases were made; an upgrade adds them where they are missing.
struct LateColumn {
    const char* table;
    const char* name;
    const char* definition;
};
const LateColumn kLateColumns[] = {
    {"versions", "signature", "TEXT NOT NULL DEFAULT ''"},
    {"users", "name_key", "TEXT NOT NULL DEFAULT ''"},
    {"exam_logs", "client_id", "TEXT"},
    // The special bank a log is of; '' the subject's own bank (every log made before).
    {"exam_logs", "bank", "TEXT NOT NULL DEFAULT ''"},
};

// Tables whose key gained a column after the first databases were made. SQLite cannot change a
// table's key, so the table is made again and its rows copied in their order (the rowid the lists
// are ordered by goes with them); PostgreSQL changes the key in place, in one statement, so a process
// losing the race to do it changes nothing.
struct LateKeyColumn {
    const char* table;
    const char* name;
    const char* definition;
    const char* columnsBefore; // the columns the table had, as the copy lists them
};
// The wrong book and the collection are kept per bank: a special bank's lists are its own. The rows
// there were are the subject's own bank's ('').
const LateKeyColumn kLateKeyColumns[] = {
    {"cuoti", "bank", "TEXT NOT NULL DEFAULT ''", "user_id, car, exam, question_id, created_at"},
    {"likes", "bank", "TEXT NOT NULL DEFAULT ''", "user_id, car, exam, question_id, created_at"},
};

struct Index {
    const char* name;
    const char* definition; // after "CREATE [UNIQUE] INDEX name ON "
    bool unique = false;
    bool sqliteOnly = false;
};
const Index kIndexes[] = {
    // SQLite databases have always refused names that differ in A-Z case alone; name_key now
    // carries that rule (and Unicode normalisation) on both engines.
    {"users_username", "users(username COLLATE NOCASE)", true, true},
    {"users_name_key", "users(name_key)", true},
    {"users_mobile", "users(mobile)"},
    {"sessions_user", "sessions(user_id)"},
    {"exam_logs_user", "exam_logs(user_id, car, exam, created_at)"},
    {"exam_logs_bank", "exam_logs(user_id, car, exam, bank, created_at)"},
    // A client's id for a log, so that a retried report stores it once (logs without one never
    // conflict: both engines keep NULLs apart in a unique index).
    {"exam_logs_client", "exam_logs(user_id, client_id)", true},
    {"throttle_expiry", "throttle(expires_at)"},
    {"operators_name_key", "operators(name_key)", true},
    {"audit_log_at", "audit_log(at)"},
};

const char* kDefaultSettings[][2] = {
    {"schema", "drovana-server 1"},
    {"register_enabled", "1"},
    {"bank_revision", "0"},
};

std::string spelled(std::string text, Engine engine) {
    bool pg = engine == Engine::postgresql;
    const std::pair<const char*, const char*> tokens[] = {
        {"{id}",
         pg ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT"},
        {"{int}", pg ? "BIGINT" : "INTEGER"},
        {"{seq}", pg ? ",\n    seq BIGINT GENERATED ALWAYS AS IDENTITY" : ""},
    };
    for (auto& [token, value] : tokens)
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at))
            text.replace(at, std::strlen(token), value), at += std::strlen(value);
    return text;
}

std::string createTable(const Table& t, Engine engine) {
    return "CREATE TABLE IF NOT EXISTS " + std::string(t.name) + " (" + spelled(t.columns, engine) + ")";
}

// The columns of a table's PRIMARY KEY(...) clause.
std::string primaryKeyOf(const Table& t) {
    std::string columns = t.columns;
    auto at = columns.find("PRIMARY KEY(");
    if (at == std::string::npos)
        throw DbError(std::string("no key in ") + t.name);
    at += std::strlen("PRIMARY KEY(");
    return columns.substr(at, columns.find(')', at) - at);
}

const Table& tableNamed(const char* name) {
    for (auto& t : kTables)
        if (std::strcmp(t.name, name) == 0)
            return t;
    throw DbError(std::string("no table ") + name);
}

std::string addKeyColumn(const LateKeyColumn& k, Engine engine) {
    std::string table = k.table;
    if (engine == Engine::postgresql)
        return "ALTER TABLE " + table + " ADD COLUMN " + k.name + " " + k.definition + ", DROP CONSTRAINT " +
               table + "_pkey, ADD PRIMARY KEY (" + primaryKeyOf(tableNamed(k.table)) + ")";
    std::string old = table + "_before_" + k.name;
    return "ALTER TABLE " + table + " RENAME TO " + old + ";\n" + createTable(tableNamed(k.table), engine) +
           ";\nINSERT INTO " + table + "(rowid, " + k.columnsBefore + ") SELECT rowid, " + k.columnsBefore +
           " FROM " + old + " ORDER BY rowid;\nDROP TABLE " + old + ";";
}

std::string createIndex(const Index& i) {
    return std::string(i.unique ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ") +
           i.name + " ON " + i.definition;
}

bool applies(const Index& i, Engine engine) {
    return !i.sqliteOnly || engine == Engine::sqlite;
}

bool exists(Connection& c, const char* sqliteSql, const char* postgresSql, const std::string& a,
            const std::string& b = {}) {
    auto st = c.prepare(c.engine() == Engine::sqlite ? sqliteSql : postgresSql);
    st->bind(1, a);
    if (!b.empty())
        st->bind(2, b);
    return st->step() && st->int64(0) != 0;
}

bool hasTable(Connection& c, const std::string& table) {
    return exists(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1",
                  "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                  "AND table_name = ?1",
                  table);
}

bool hasIndex(Connection& c, const std::string& index) {
    return exists(c, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?1",
                  "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?1",
                  index);
}

bool hasColumn(Connection& c, const std::string& table, const std::string& column) {
    return exists(c, "SELECT COUNT(*) FROM pragma_table_info(?1) WHERE name = ?2",
                  "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                  "AND table_name = ?1 AND column_name = ?2",
                  table, column);
}

// Runs `sql` unless `present` already holds; several processes starting at once may race to do
// the same, and the one that loses finds it done. Asking first also keeps a server that starts
// next to running ones from taking a lock on a busy table for nothing.
template <class Present> void addMissing(Connection& c, Present present, const std::string& sql) {
    if (present())
        return;
    try {
        c.exec(sql);
    } catch (const DbError&) {
        if (!present())
            throw;
    }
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
} // namespace

std::string schemaSql(Engine engine) {
    std::string out;
    for (auto& t : kTables)
        out += createTable(t, engine) + ";\n";
    for (auto& i : kIndexes)
        if (applies(i, engine))
            out += createIndex(i) + ";\n";
    return out;
}

void createSchema(Connection& c) {
    if (c.engine() == Engine::sqlite)
        c.exec("PRAGMA journal_mode=WAL;");
    c.exec(schemaSql(c.engine()));
    auto st = c.prepare("INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT DO NOTHING");
    for (auto& [key, value] : kDefaultSettings) {
        st->reset();
        st->bind(1, std::string(key)).bind(2, std::string(value)).run();
    }
}

void upgradeSchema(Connection& c) {
    Engine engine = c.engine();
    // SQLite upgrades in one transaction under its write lock; PostgreSQL statement by statement,
    // so that a process losing a race to add something does not undo the rest.
    std::optional<Transaction> tx;
    if (engine == Engine::sqlite)
        tx.emplace(c);
    for (auto& t : kTables)
        addMissing(
            c, [&] { return hasTable(c, t.name); }, createTable(t, engine));
    for (auto& col : kLateColumns)
        addMissing(
            c, [&] { return hasColumn(c, col.table, col.name); },
            std::string("ALTER TABLE ") + col.table + " ADD COLUMN " + col.name + " " + col.definition);
    for (auto& k : kLateKeyColumns)
        addMissing(
            c, [&] { return hasColumn(c, k.table, k.name); }, addKeyColumn(k, engine));
    fillNameKeys(c);
    for (auto& i : kIndexes)
        if (applies(i, engine))
            addMissing(
                c, [&] { return hasIndex(c, i.name); }, createIndex(i));
    if (tx)
        tx->commit();
}

bool hasSchema(Connection& c) {
    if (!hasTable(c, "settings"))
        return false;
    auto schema = c.prepare("SELECT value FROM settings WHERE key = 'schema'");
    return schema->step() && schema->text(0).rfind("drovana-server", 0) == 0;
}

void dropSchema(Connection& c) {
    std::string tables;
    for (auto it = std::rbegin(kTables); it != std::rend(kTables); ++it)
        tables += (tables.empty() ? "" : ", ") + std::string(it->name);
    c.exec("DROP TABLE IF EXISTS " + tables + " CASCADE");
}

} // namespace drovana::server
