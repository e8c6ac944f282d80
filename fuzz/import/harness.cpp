// The bank import (`drovana-server import FILE.json`) on a database made by `init --demo`. An input
// is the file's content. The import either replaces the bank or refuses the file; a refusal must
// leave the bank exactly as it was, and either way the database must pass SQLite's integrity check.
// A bank the import took must also load the way a running server loads it.
#include "bank.h"
#include "bank_import.h"
#include "commands.h"
#include "fuzz_check.h"

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {
using drovana::fuzz::check;
namespace server = drovana::server;

// Every row of the tables an import writes, as text, in a fixed order.
const char* const kBankTables[] = {"settings",          "categories",         "leimu",      "questions",
                                   "special_questions", "special_categories", "sign_types", "signs"};

class RawDb {
public:
    explicit RawDb(const std::string& path) {
        check(sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK,
              "cannot open the database to inspect it");
    }
    ~RawDb() { sqlite3_close(_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    std::string rows(const std::string& sql) {
        std::string out;
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(_db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK, "cannot run: " + sql);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                out += text ? text : "<null>";
                out += '\x1f';
            }
            out += '\n';
        }
        sqlite3_finalize(st);
        return out;
    }

    std::string bank() {
        std::string all;
        for (const char* table : kBankTables)
            all += std::string(table) + ":\n" + rows(std::string("SELECT * FROM ") + table + " ORDER BY 1");
        return all;
    }

private:
    sqlite3* _db = nullptr;
};

struct Fixture {
    std::string dir = drovana::fuzz::scratchFolder("import");
    std::string db = dir + "/drovana.db";
    std::string file = dir + "/bank.json";
    std::unique_ptr<server::Connection> conn;
    std::string bank; // the bank's rows as the last import left them

    Fixture() {
        check(server::runCommand({"init", "--db", db, "--media", dir + "/media", "--packages",
                                  dir + "/packages", "--demo"}) == 0,
              "init --demo failed");
        conn = server::openConnection(db);
        bank = RawDb(db).bank();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture f;
    {
        std::ofstream out(f.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bool refused = false;
    std::string why;
    try {
        server::importBankFile(*f.conn, f.file);
    } catch (const server::ImportError& e) {
        refused = true;
        why = e.what();
    } catch (const server::DbError& e) {
        refused = true;
        why = e.what();
    }
    RawDb raw(f.db);
    check(raw.rows("PRAGMA integrity_check") == "ok\x1f\n", "the database fails its integrity check");
    std::string now = raw.bank();
    if (refused) {
        check(now == f.bank, "a refused import changed the bank (" + why + ")");
        return 0;
    }
    f.bank = std::move(now);
    server::Database db(f.db, 1);
    server::Bank loaded(db);
    auto snap = loaded.current();
    check(snap != nullptr, "the imported bank does not load");
    snap->serialized(server::Lang::zh);
    snap->serialized(server::Lang::ug);
    db.release();
    return 0;
}
