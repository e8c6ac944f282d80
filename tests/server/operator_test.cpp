// The operator commands: bank import validation, settings, accounts, and bad database files.
#include "server_harness.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

using namespace drovana::test;

namespace {

// Builds the init command line with the folder options added. The folders matter when the database
// comes from freshDatabase, because a PostgreSQL init without --media is refused with exit code 2.
// Tests that only touch an SQLite file call init with --db alone.
std::vector<std::string> initArgs(const std::string& db, const std::string& dir) {
    std::vector<std::string> args{"init", "--db", db};
    auto folders = folderArgs(dir);
    args.insert(args.end(), folders.begin(), folders.end());
    return args;
}

// The stream is a temporary, so it is flushed and closed at the end of its statement and the
// command started next reads the whole content. An existing file is truncated, which lets the
// loops below reuse one name for each case. Binary mode keeps the bytes as given.
std::string writeFile(const std::string& dir, const std::string& name, const std::string& content) {
    std::string p = dir + "/" + name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

// Feeds one bad document after another to the same database and looks for a fragment of the error
// text. The complete messages are pinned by the next test, so wording around a fragment may change
// here without a failure.
TEST(Operator, ImportRejectsBadRecordsNamingRecordAndField) {
    std::string dir = makeTempDir();
    std::string db = freshDatabase(dir);
    ASSERT_EQ(runServerCommand(initArgs(db, dir)).exitCode, 0);
    // One valid record with id 1. It serves twice: as the first of two records in the duplicate id
    // case, where the fault must be reported at index 1, and as the whole content of the good file
    // at the end.
    const std::string ok = R"({"id":1,"kemu":1,"type":1,"question":"Q","a":"x","b":"y","right":"A"})";
    // A bank document and the piece of stderr it must produce. Apart from the first two, which are
    // refused as a whole, each document aims at one rule: for instance, right is "D" while only a
    // and b are given, so the message has to list the existing options as A-B.
    struct Case {
        std::string doc, expected;
    } cases[] = {
        {"not json", "is not valid JSON"},
        {"[]", "the bank must be a JSON object"},
        {R"({"questions":[{"kemu":1,"type":2,"question":"Q","right":"A"}]})",
         "questions[0]: field \"id\": is required"},
        {R"({"questions":[)" + ok + R"(,{"id":1,"kemu":1,"type":2,"question":"Q","right":"A"}]})",
         "questions[1] (id 1): field \"id\": is used by another record"},
        {R"({"questions":[{"id":2,"kemu":3,"type":2,"question":"Q","right":"A"}]})",
         "questions[0] (id 2): field \"kemu\": must be 1 or 4"},
        {R"({"questions":[{"id":2,"kemu":1,"type":2,"question":"Q","right":"C"}]})",
         "field \"right\": must be A (correct) or B (wrong)"},
        {R"({"questions":[{"id":2,"kemu":1,"type":1,"question":"Q","a":"x","b":"y","right":"D"}]})",
         "field \"right\": \"D\" is not a letter of an existing option (A-B)"},
        {R"({"questions":[{"id":2,"kemu":1,"type":3,"question":"Q","a":"x","b":"y","right":"A|B"}]})",
         "field \"type\": multiple-choice questions belong to kemu 4"},
        {R"({"questions":[{"id":2,"kemu":4,"type":3,"question":"Q","a":"x","b":"y","right":"A"}]})",
         "must be two or more letters joined by \"|\""},
        {R"({"questions":[{"id":2,"kemu":1,"type":2,"question":5,"right":"A"}]})",
         "field \"question\": must be a text"},
        {R"({"questions":[{"id":2,"kemu":1,"type":2,"question":"Q","right":"A","cars":["bike"]}]})",
         "field \"cars\": must list known vehicle codes (bike)"},
        {R"({"zhuxiaohuifu":{"questions":[{"id":9,"question_type":2,"question":"Q","answer_options":["a","b"],"answer_correct":"A"}]}})",
         "zhuxiaohuifu.questions[0] (id 9): field \"answer_correct\""},
        {R"({"manfenxuexi":{"questions":[{"id":9,"question_type":1,"question":"Q","answer_correct":"A","car_types":[7]}]}})",
         "manfenxuexi.questions[0] (id 9): field \"car_types\""},
        {R"({"sign_types":[{"id":1,"name":"警告"}],"signs":[{"id":1,"name":"S","icon_type":2}]})",
         "signs[0] (id 1): field \"icon_type\": is not one of sign_types"},
    };
    for (auto& c : cases) {
        auto file = writeFile(dir, "bad.json", c.doc);
        auto r = runServerCommand({"import", file, "--db", db});
        EXPECT_EQ(r.exitCode, 1) << c.doc;
        // On failure the actual stderr is printed beside the expected fragment, since find alone
        // would only show two numbers.
        EXPECT_NE(r.err.find(c.expected), std::string::npos)
            << "expected: " << c.expected << "\ngot: " << r.err;
    }
    // A good file replaces the bank; the failed ones changed nothing before it.
    auto good = writeFile(dir, "good.json", R"({"questions":[)" + ok + "]}");
    // Uses the same database that refused all the cases above, so a failed import must not leave
    // it unable to take a correct one. The count in the output is that of the file's single
    // record.
    auto r = runServerCommand({"import", good, "--db", db});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("imported 1 questions"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// One refused document per section of the bank, with the whole message pinned: the checks of
// every section, and what later sections learn from earlier ones (vehicle codes, categoryId ids,
// sign types, ids shared by all banks), must keep their exact wording and order.
TEST(Operator, ImportRefusalsNameTheSectionRecordAndField) {
    std::string dir = makeTempDir();
    std::string db = freshDatabase(dir);
    ASSERT_EQ(runServerCommand(initArgs(db, dir)).exitCode, 0);
    // Left without its closing brace on purpose, so that a case can add members before closing the
    // record: q1 followed by ,"leimu":2} gives a question that names category 2. A case that adds
    // nothing has to supply the brace itself.
    const std::string q1 = R"({"id":1,"kemu":1,"type":2,"question":"Q","right":"A")";
    // A true/false question; zhuxiaohuifu answers with the option's number, the others with its letter.
    const std::string tf = R"("question":"Q","title":"T","answer_options":["对","错"])";
    // A document and the message that follows the fixed import prefix. In the first case "
    // XiaoChe" collides with "xiaoche", so types are compared without regard to case or outer
    // spaces. In the wide id cases 9223372036854775808 is 2^63, one above the signed limit, and
    // 18446744073709551615 is 2^64 - 1, which would turn into -1 if it were wrapped.
    struct Case {
        std::string doc, message;
    } cases[] = {
        {R"({"categories":[{"id":1,"type":"xiaoche","name":"小车"},{"id":2,"type":" XiaoChe","name":"轿车"}]})",
         R"(categories[1] (id 2): field "type": is used by another vehicle type)"},
        {R"({"categories":[]})", "categories: at least one vehicle type is needed"},
        {R"({"leimu":[{"id":1,"name":"安全"},{"id":1,"name":"标志"}]})",
         R"(leimu[1] (id 1): field "id": must be a unique positive whole number)"},
        {R"({"leimu":[{"id":1,"name":"安全"}],"questions":[)" + q1 + R"(,"leimu":2}]})",
         R"(questions[0] (id 1): field "leimu": is not one of the listed categories)"},
        {R"({"categories":[{"id":1,"type":"bus","name":"客车"}],"questions":[)" + q1 +
             R"(,"cars":["xiaoche"]}]})",
         R"(questions[0] (id 1): field "cars": must list known vehicle codes (xiaoche))"},
        {R"({"questions":[)" + q1 + R"(,"ug":{"a":"x"}}]})",
         R"(questions[0] (id 1): field "ug.question": is required when ug is given)"},
        {R"({"manfenxuexi":{"questions":[{"id":9,"question_type":4,)" + tf + R"(,"answer_correct":"A"}]}})",
         R"(manfenxuexi.questions[0] (id 9): field "question_type": must be 1 (true/false), 2 (single choice) or 3 (multiple choice))"},
        {R"({"zhuxiaohuifu":{"categories":[{"id":0,"name":"小车"}]}})",
         R"(zhuxiaohuifu.categories[0] (id 0): field "id": must be a unique positive whole number)"},
        {R"({"zhuxiaohuifu":{"questions":[{"id":9,)" + tf + R"(,"answer_correct":"1","car_types":"1"}]}})",
         R"(zhuxiaohuifu.questions[0] (id 9): field "car_types": must be an array of car type ids)"},
        {R"({"sanli":[]})", "sanli: must be an object"},
        {R"({"sanli":{"questions":[{"id":9,"title":"T","answer_options":["a","b"],"answer_correct":"A"}]}})",
         R"(sanli.questions[0] (id 9): field "question_type": is required)"},
        {R"({"questions":[)" + q1 + R"(}],"sanli":{"questions":[{"id":1,"question_type":1,)" + tf +
             R"(,"answer_correct":"A"}]}})",
         R"(sanli.questions[0] (id 1): field "id": is used by another record (ids are unique across all banks))"},
        {R"({"sign_types":[{"id":1}]})", R"(sign_types[0] (id 1): field "name": is required)"},
        {R"({"sign_types":[{"id":1,"name":"警告"}],"signs":[{"id":1,"name":"S","icon_type":1,"category_id":"x"}]})",
         R"(signs[0] (id 1): field "category_id": must be a whole number or null)"},
        {R"({"settings":[]})", "settings: must be an object"},
        {R"({"settings":{"register_enabled":2}})", R"(settings: field "register_enabled": must be 0 or 1)"},
        // Ids beyond what the database stores (64 bits, signed) are refused, not wrapped round.
        {R"({"leimu":[{"id":9223372036854775808,"name":"安全"}]})",
         R"(leimu[0] (id 9223372036854775808): field "id": must be at most 9223372036854775807)"},
        {R"({"questions":[{"id":18446744073709551615,"kemu":1,"type":2,"question":"Q","right":"A"}]})",
         R"(questions[0] (id 18446744073709551615): field "id": must be at most 9223372036854775807)"},
        {R"({"zhuxiaohuifu":{"questions":[{"id":9,)" + tf +
             R"(,"answer_correct":"1","car_types":[18446744073709551617]}]}})",
         R"(zhuxiaohuifu.questions[0] (id 9): field "car_types": must list car type ids of zhuxiaohuifu.categories)"},
    };
    // Compares the whole of stderr, prefix and line end included, so a second message or a warning
    // printed beside the first would fail the case too.
    for (auto& c : cases) {
        auto r = runServerCommand({"import", writeFile(dir, "bad.json", c.doc), "--db", db});
        EXPECT_EQ(r.exitCode, 1) << c.doc;
        EXPECT_EQ(r.err, "drovana-server import: invalid bank: " + c.message + "\n") << c.doc;
    }
    // Sections are checked in a fixed order whatever the document's order: with every section
    // bad, the first one reports; drop it and the next one does.
    const std::pair<std::string, std::string> order[] = {
        {R"("categories":"x")", R"(bank: "categories" must be an array)"},
        {R"("leimu":[5])", "leimu[0]: must be an object"},
        {R"("questions":[{}])", R"(questions[0]: field "id": is required)"},
        {R"("manfenxuexi":[])", "manfenxuexi: must be an object"},
        {R"("zhuxiaohuifu":[])", "zhuxiaohuifu: must be an object"},
        {R"("sanli":[])", "sanli: must be an object"},
        {R"("sign_types":7)", R"(bank: "sign_types" must be an array)"},
        {R"("signs":7)", R"(bank: "signs" must be an array)"},
        {R"("settings":[])", "settings: must be an object"},
    };
    // Every way the JSON reader refuses a file reads the same, a number too large for it included.
    for (std::string doc : {R"({"questions":[{"id":1e400}]})", R"({"questions":[)"}) {
        // 1e400 is valid JSON grammar but lies beyond the range of a double (about 1.8e308), while
        // the other document simply breaks off. Both must give the same opening words with the
        // path of the file in them.
        std::string file = writeFile(dir, "unreadable.json", doc);
        auto r = runServerCommand({"import", file, "--db", db});
        EXPECT_EQ(r.exitCode, 1) << doc;
        // rfind with position 0 can match only at the start, so this is a test for a prefix. The
        // text after the prefix is the reader's own explanation and is left unpinned.
        EXPECT_EQ(r.err.rfind("drovana-server import: invalid bank: " + file + " is not valid JSON: ", 0), 0u)
            << r.err;
    }
    // Round number first leaves out the sections before it, so the section at that index must be
    // the one reported. With first = 7 the document is {"settings":[],"signs":7} and the message
    // must be about signs, although settings stands in front of it.
    for (size_t first = 0; first < std::size(order); ++first) {
        std::string doc;
        // Counts down from the last section to first, inclusive: the comparison uses i before the
        // decrement and the body uses it after. The document is thus written in the reverse of the
        // checking order, and an import that checked sections as they appear would report the
        // wrong one.
        for (size_t i = std::size(order); i-- > first;)
            doc += (doc.empty() ? "{" : ",") + order[i].first;
        auto r = runServerCommand({"import", writeFile(dir, "bad.json", doc + "}"), "--db", db});
        EXPECT_EQ(r.err, "drovana-server import: invalid bank: " + order[first].second + "\n") << doc;
    }
    std::filesystem::remove_all(dir);
}

// Covers three states of the path given with --db: no file, a file that is no database, and a file
// that init must not overwrite. The first two end with exit code 1, the refused init with 2.
TEST(Operator, MissingOrCorruptDatabaseGivesAClearMessage) {
    std::string dir = makeTempDir();
    auto missing = runServerCommand({"serve", "--db", dir + "/none.db", "--listen", "127.0.0.1:0"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("database file not found"), std::string::npos) << missing.err;
    // SQLite does not read a file's content when it opens it, so junk like this is noticed only at
    // the first real access. The message therefore has to come from that later failure as well,
    // not just from a failed open.
    auto junk = writeFile(dir, "junk.db", std::string(8192, 'x'));
    // One command that would keep running and one that does a single change, so that both ways of
    // opening the database give the same message.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"serve", "--db", junk, "--listen", "127.0.0.1:0"},
          std::vector<std::string>{"set", "register_enabled", "0", "--db", junk}}) {
        auto r = runServerCommand(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_NE(r.err.find("cannot use database"), std::string::npos) << r.err;
    }
    // init refuses because the path is taken, whatever the file holds. Junk is enough to show it,
    // and the message differs from the one for a database that cannot be used.
    auto again = runServerCommand({"init", "--db", junk});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("already exists"), std::string::npos);
    // Help is asked for without --db or other arguments, so it has to be handled before required
    // options are checked. The text must arrive on stdout with exit code 0, not on stderr like an
    // error.
    for (auto cmd : {"serve", "init", "import", "user", "set", "publish"}) {
        auto h = runServerCommand({cmd, "--help"});
        EXPECT_EQ(h.exitCode, 0) << cmd;
        EXPECT_NE(h.out.find("Usage: drovana-server"), std::string::npos) << cmd;
    }
    std::filesystem::remove_all(dir);
}

// The PostgreSQL counterpart of the test above. There is no file whose absence could be checked,
// so a missing database is reported with the general message, and init decides by what the
// database contains.
TEST(Operator, PostgresDatabasesThatCannotBeUsedGiveAClearMessage) {
    if (!usingPostgres())
        GTEST_SKIP() << "PostgreSQL runs only";
    std::string dir = makeTempDir();
    // The folders are given here so that the database is the one thing wrong with this command.
    auto missing = runServerCommand({"serve", "--db", missingPostgresDatabase(), "--listen", "127.0.0.1:0",
                                     "--media", dir + "/m", "--packages", dir + "/p"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot use database"), std::string::npos) << missing.err;
    // An empty database is not ours until init made its tables; init twice is refused.
    std::string empty = freshDatabase(dir);
    auto notOurs = runServerCommand({"set", "register_enabled", "0", "--db", empty});
    EXPECT_EQ(notOurs.exitCode, 1);
    EXPECT_NE(notOurs.err.find("not a drovana-server database"), std::string::npos) << notOurs.err;
    // The refused init must not have created tables on the way, because the next line runs init on
    // the same database and expects it to succeed.
    EXPECT_EQ(runServerCommand({"init", "--db", empty}).exitCode, 2) << "--media is required";
    ASSERT_EQ(runServerCommand(initArgs(empty, dir)).exitCode, 0);
    auto again = runServerCommand(initArgs(empty, dir));
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("already initialised"), std::string::npos) << again.err;
    // A password in the address never shows in a message.
    std::string withPassword = missingPostgresDatabase();
    // Replaces the 8 characters of "drovana@" with the same user name followed by a password. The
    // address must contain that text: if it did not, find would return npos and replace would
    // throw.
    withPassword.replace(withPassword.find("drovana@"), 8, "drovana:s3cret-pw@");
    // Two conditions are checked on one message: the password is absent, and the masked form is
    // present. The second keeps the first from passing merely because the message says nothing
    // about the address.
    auto hidden = runServerCommand({"import", dir + "/none.json", "--db", withPassword});
    EXPECT_EQ(hidden.err.find("s3cret-pw"), std::string::npos) << hidden.err;
    EXPECT_NE(hidden.err.find("drovana:***@"), std::string::npos) << hidden.err;
    std::filesystem::remove_all(dir);
}

// A database made before account names had a key: the key is filled in when a command opens it,
// from the composed form of each name, so old accounts log in under any spelling of their name.
TEST(Operator, DatabasesOfEarlierVersionsAreUpgraded) {
    // The old layout is produced by editing the file through the SQLite library, which a
    // PostgreSQL run cannot do.
    if (usingPostgres())
        GTEST_SKIP() << "SQLite files only";
    std::string dir = makeTempDir();
    std::string db = dir + "/old.db";
    // The database is first built by the current commands and then taken back to the older shape,
    // so the accounts have genuine password hashes and other columns.
    ASSERT_EQ(runServerCommand({"init", "--db", db}).exitCode, 0);
    ASSERT_EQ(runServerCommand({"user", "add", "Zoe_Old", "--db", db}, "pass-word\n").exitCode, 0);
    ASSERT_EQ(runServerCommand({"user", "add", "Jos\u00E9_Old", "--db", db}, "pass-word\n").exitCode, 0);
    // As an earlier version left it: names as typed (one decomposed), no key, no throttle table.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    // The index goes before the column because SQLite refuses to drop a column that is still
    // indexed. The update turns the single character U+00E9 into e followed by U+0301: it looks
    // the same but has different bytes, so a plain comparison of names would not find the account.
    ASSERT_EQ(sqlite3_exec(
                  h,
                  "UPDATE users SET username = 'Jose\u0301_Old' WHERE username = 'Jos\u00E9_Old';"
                  "DROP INDEX users_name_key; ALTER TABLE users DROP COLUMN name_key; DROP TABLE throttle;",
                  nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(h);
    // Closed before the commands run, so this connection cannot hold a lock while they upgrade the
    // file.
    sqlite3_close(h);
    // The first command to open the altered file, hence the one that has to upgrade it. Finding
    // Zoe_Old as zoe_old works only if the key was filled in from the stored name and ignores
    // case.
    auto locked = runServerCommand({"user", "lock", "zoe_old", "--db", db});
    EXPECT_EQ(locked.exitCode, 0) << locked.err;
    EXPECT_EQ(runServerCommand({"user", "unlock", "ZOE_OLD", "--db", db}).exitCode, 0);
    // Needs both halves of the key at once: the stored name is decomposed with capitals, the one
    // typed here is composed and in lower case.
    EXPECT_EQ(runServerCommand({"user", "lock", "jos\u00E9_old", "--db", db}).exitCode, 0);
    // The key must be unique again after the upgrade, otherwise this would create a second account
    // whose name differs from Zoe_Old in case alone.
    EXPECT_EQ(runServerCommand({"user", "add", "zoe_old", "--db", db}, "pass-word\n").exitCode, 2);
    std::filesystem::remove_all(dir);
}

// A database an earlier version made (either engine) gains the exam logs' client ids when a
// server starts on it, and keeps its logs.
TEST(Operator, ExamLogClientIdsReachDatabasesMadeBefore) {
    ServerProcess before(false);
    std::string token = before.registerUser("early_learner");
    // The same form, client id included, is sent once before the change and twice after it, so any
    // difference in the outcome comes from what the database remembers.
    httplib::Params form{{"car", "xiaoche"}, {"exam", "1"}, {"score", "95"}, {"client_id", "exam-1"}};
    ASSERT_EQ(before.post("/api/index/examlog", form, token)["code"], 1);
    // The server is stopped before the tables are altered, so the missing column is met at a start
    // and not in the middle of its work.
    before.stop();
    // The index is dropped first, because SQLite will not drop the column while an index uses it.
    before.execSql("DROP INDEX exam_logs_client");
    before.execSql("ALTER TABLE exam_logs DROP COLUMN client_id");
    // Starts on the database of the stopped server. The token issued there is used again below, so
    // the session has to survive the restart too.
    ServerProcess after(before, {});
    // The early log lost its client id with the column, so the first post counts as new. The
    // second repeats a known id: it is answered with success but adds no row, which leaves 1 + 1 =
    // 2 logs.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(after.post("/api/index/examlog", form, token)["code"], 1);
    EXPECT_EQ(after.queryInt("SELECT COUNT(*) FROM exam_logs"), 2); // the early one and one more
    EXPECT_EQ(after.queryInt("SELECT COUNT(*) FROM exam_logs WHERE client_id = 'exam-1'"), 1);
}

// A database made before the special banks kept lists of their own (either engine): its wrong books
// and collections become the subjects' own lists, in the order they were kept, and its exam logs the
// subjects' own logs, when a server starts on it.
TEST(Operator, ListsOfDatabasesMadeBeforeBanksStayTheSubjectsOwn) {
    ServerProcess before(true);
    std::string token = before.registerUser("list_keeper");
    // Neither ascending nor descending, so a list that came back sorted by question id would be
    // told apart from one in the order of adding.
    for (int id : {30, 10, 20})
        ASSERT_EQ(before.post("/api/index/cuoti",
                              {{"car", "xiaoche"}, {"exam", "1"}, {"id", std::to_string(id)}}, token)["code"],
                  1);
    ASSERT_EQ(before.post("/api/index/examlog", {{"car", "xiaoche"}, {"exam", "1"}, {"score", "88"}},
                          token)["code"],
              1);
    before.stop();
    // The tables as an earlier version made them.
    const std::string types = usingPostgres() ? "BIGINT" : "INTEGER";
    // PostgreSQL rows have no lasting order of their own, so the old table gets an identity column
    // there. SQLite needs none, since its row ids grow as the rows are inserted.
    const std::string seq = usingPostgres() ? ", seq BIGINT GENERATED ALWAYS AS IDENTITY" : "";
    // Each table is copied aside, dropped, created again without the bank column and refilled. A
    // plain column drop would not do, because the primary key has to be the older one as well.
    // Nothing was put into likes, but it gets the old shape too, so the upgrade has both tables to
    // convert.
    for (std::string table : {"cuoti", "likes"}) {
        // The copy is written in the order the rows were added. Reading it back then hands out new
        // row ids or seq values in that order, which is what the order check further down relies
        // on.
        before.execSql("CREATE TABLE old_" + table +
                       " AS SELECT user_id, car, exam, question_id, created_at FROM " + table +
                       (usingPostgres() ? " ORDER BY seq" : " ORDER BY rowid"));
        before.execSql("DROP TABLE " + table);
        // With this key a learner can hold a question once for each car and exam, whatever the
        // bank. The upgrade has to widen it, not merely add a column, for the last check of this
        // test to pass.
        before.execSql("CREATE TABLE " + table + " (user_id " + types +
                       " NOT NULL REFERENCES users(id) ON DELETE CASCADE, car TEXT NOT NULL, exam " + types +
                       " NOT NULL, question_id " + types + " NOT NULL, created_at " + types + " NOT NULL" +
                       seq + ", PRIMARY KEY(user_id, car, exam, question_id))");
        before.execSql("INSERT INTO " + table +
                       "(user_id, car, exam, question_id, created_at) SELECT * FROM old_" + table);
        before.execSql("DROP TABLE old_" + table);
    }
    // As with the tables above, the exam logs lose what tells banks apart, with the index removed
    // before the column it covers.
    before.execSql("DROP INDEX exam_logs_bank");
    before.execSql("ALTER TABLE exam_logs DROP COLUMN bank");

    ServerProcess after(before, {});
    auto list = after.post("/api/index/flutterQuestions",
                           {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "cuoti"}}, token)["data"]["list"];
    std::vector<std::int64_t> ids;
    for (auto& q : list)
        ids.push_back(q["id"]);
    // Comparing the whole vector checks the three ids, their order and that no further question
    // slipped in.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{30, 10, 20}));
    auto logs = after.post("/api/index/examlogs", {{"car", "xiaoche"}, {"exam", "1"}}, token)["data"]["list"];
    // An assertion rather than an expectation, because the next line reads element 0.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["score"], 88);
    // The same question now has a place in a special bank's list too.
    EXPECT_EQ(after.post("/api/index/cuoti",
                         {{"car", "xiaoche"}, {"exam", "1"}, {"id", "10"}, {"bank", "sanli"}},
                         token)["data"]["state"],
              1);
    // The three converted rows plus the new one for sanli. Had the new entry replaced the old
    // place of question 10, the count would still be 3.
    EXPECT_EQ(after.queryInt("SELECT COUNT(*) FROM cuoti"), 4);
}

// Runs operator commands against the database of a server that stays up throughout. The changes
// must show in its next answers without a restart, even where it has kept something in memory.
TEST(Operator, RegistrationSwitchAndLockedAccounts) {
    ServerProcess server(false);
    EXPECT_EQ(runServerCommand({"user", "add", "operator_made", "--db", server.db()}, "pass-word\n").exitCode,
              0);
    // Accounts are refused with exit code 2 both for a name already taken and, below, for a
    // password of three characters.
    auto dup = runServerCommand({"user", "add", "operator_made", "--db", server.db()}, "pass-word\n");
    EXPECT_EQ(dup.exitCode, 2);
    EXPECT_EQ(runServerCommand({"user", "add", "shortpw", "--db", server.db()}, "123\n").exitCode, 2);
    auto login = server.post("/api/user/pcLogin", {{"account", "operator_made"}, {"password", "pass-word"}});
    ASSERT_EQ(login["code"], 1);
    std::string token = login["data"]["token"];
    // The session is in use (and remembered by the server) when the account is locked.
    EXPECT_EQ(server.post("/api/user/userSession", {}, token)["code"], 1);

    EXPECT_EQ(runServerCommand({"user", "lock", "operator_made", "--db", server.db()}).exitCode, 0);
    EXPECT_EQ(
        server.post("/api/user/pcLogin", {{"account", "operator_made"}, {"password", "pass-word"}})["msg"],
        "Account is locked");
    // The token was valid a moment ago and was never logged out. It must be refused straight away,
    // so locking has to reach existing sessions and not only new logins.
    EXPECT_EQ(server.post("/api/user/userSession", {}, token)["code"], 401);
    EXPECT_EQ(runServerCommand({"user", "unlock", "operator_made", "--db", server.db()}).exitCode, 0);
    EXPECT_EQ(
        server.post("/api/user/pcLogin", {{"account", "operator_made"}, {"password", "pass-word"}})["code"],
        1);

    EXPECT_EQ(runServerCommand({"set", "register_enabled", "0", "--db", server.db()}).exitCode, 0);
    // Compared with the number 0, so the setting has to be served as a number although it was
    // typed as text on the command line.
    EXPECT_EQ(server.get("/api/pcsettingapi/getSettings")["data"]["register_enabled"], 0);
    EXPECT_EQ(
        server.post("/api/user/pcRegister",
                    {{"account", "late"}, {"password", "secret1"}, {"confirmPassword", "secret1"}})["msg"],
        "Registration is closed");
    // A value other than a switch state is refused as a bad argument.
    EXPECT_EQ(runServerCommand({"set", "register_enabled", "maybe", "--db", server.db()}).exitCode, 2);
}

// The first request shows that the server was answering on this port, without which the failed
// request at the end would prove nothing. httplib's result converts to false when no response
// arrived.
TEST(Operator, ServeStopsCleanlyOnSigterm) {
    ServerProcess server(false);
    EXPECT_EQ(server.get("/api/pcsettingapi/getSettings")["code"], 1);
    server.stop();
    httplib::Client cli("127.0.0.1", server.port());
    EXPECT_FALSE(cli.Get("/api/pcsettingapi/getSettings"));
}

} // namespace

namespace {

// The words of the serve command in the notes' systemd unit (its ExecStart line and the lines it
// continues on), without the program.
std::vector<std::string> documentedServeLine() {
    std::ifstream in(std::string(DROVANA_DEPLOY_DIR) + "/README.md");
    std::string line, joined;
    bool inside = false;
    while (std::getline(in, line)) {
        // Lines are skipped until one starts with ExecStart=. From then on each line is taken,
        // however it begins, until one does not end in a backslash.
        if (!inside && line.rfind("ExecStart=", 0) != 0)
            continue;
        inside = true;
        bool continues = !line.empty() && line.back() == '\\';
        // The backslash is cut off and a space put in its place, so the last word of one line and
        // the first of the next stay apart.
        joined += (continues ? line.substr(0, line.size() - 1) : line) + " ";
        if (!continues)
            break;
    }
    // Only the first equals sign is used, so later ones inside option values survive. If the file
    // or the line is absent, find returns npos, adding 1 gives 0, and the substring of the empty
    // text is empty. The function then returns no words, which the caller's size assertion
    // catches.
    std::istringstream words(joined.substr(joined.find('=') + 1));
    std::vector<std::string> out{std::istream_iterator<std::string>(words),
                                 std::istream_iterator<std::string>()};
    if (!out.empty())
        out.erase(out.begin());
    return out;
}

} // namespace

// The unit in the deployment notes, option for option: only the values that name places on the
// operator's machine (database, port, folders) are this test's own.
TEST(Operator, TheDocumentedServiceStarts) {
    auto words = documentedServeLine();
    ASSERT_GT(words.size(), 2u);
    ASSERT_EQ(words[0], "serve");
    // This server supplies the database and the folders that the documented one is then pointed
    // at.
    ServerProcess server(false, {});
    std::map<std::string, std::string> ours{{"--db", server.db()}, {"--listen", "127.0.0.1:0"}};
    auto folders = folderArgs(server.dir());
    // folderArgs gives options and values in turn, so the list is walked in steps of two to make a
    // map from option to value.
    for (size_t i = 0; i + 1 < folders.size(); i += 2)
        ours[folders[i]] = folders[i + 1];
    std::vector<std::string> args;
    std::set<std::string> documented;
    // Starts at 1 to leave out the word serve. A documented --listen with its value becomes
    // --listen with port 0, while an option that is not in the map keeps the value from the notes.
    for (size_t i = 1; i < words.size(); ++i) {
        args.push_back(words[i]);
        // An option has a value when the next word exists and does not begin with two dashes; both
        // words are then consumed together. Otherwise the option is passed on alone and the next
        // word is looked at in its own right.
        if (words[i].rfind("--", 0) == 0 && i + 1 < words.size() && words[i + 1].rfind("--", 0) != 0) {
            documented.insert(words[i]);
            auto it = ours.find(words[i]);
            args.push_back(it != ours.end() ? it->second : words[i + 1]);
            ++i;
        }
    }
    // These two must be named in the notes, so that the start below really exercises them with
    // their documented values.
    EXPECT_TRUE(documented.count("--db-connections"));
    EXPECT_TRUE(documented.count("--threads"));
    ServerProcess documentedServer(server, args);
    EXPECT_EQ(documentedServer.get("/api/pcsettingapi/getSettings")["code"], 1);
}

// Every option a command's --help lists is one its parser takes.
TEST(Operator, EveryOptionTheHelpListsIsTaken) {
    std::string dir = makeTempDir();
    int checked = 0;
    for (std::string command : {"serve", "init", "import", "user", "operator", "set", "publish"}) {
        auto help = runServerCommand({command, "--help"});
        ASSERT_EQ(help.exitCode, 0) << command;
        std::istringstream lines(help.out);
        std::string line;
        while (std::getline(lines, line)) {
            // Only lines indented by two spaces and then starting with -- are taken as option
            // entries. Usage lines and wrapped descriptions do not match, so a change to the help
            // layout has to be followed here.
            if (line.rfind("  --", 0) != 0)
                continue;
            // Cuts the option out between the indent and the first space or equals sign. For "
            // --db FILE" the space is at 6, so 4 characters from position 2 give --db. Without
            // either sign the length is huge and substr stops at the end of the line.
            std::string option = line.substr(2, line.find_first_of(" =", 2) - 2);
            // Values point into a scratch folder, so nothing the command does reaches further.
            auto r = runServerCommand({command, option, dir + "/value"});
            // The exit code is not looked at, because a single option is rarely a complete command
            // and may well be refused for other reasons.
            EXPECT_EQ(r.err.find("unknown option"), std::string::npos)
                << command << " " << option << ": " << r.err;
            ++checked;
        }
    }
    // A lower bound, so the test cannot pass because the filter above matched nothing.
    EXPECT_GE(checked, 20);
    std::filesystem::remove_all(dir);
}

// Ids wider than 32 bits are served under themselves, not under the number their low bits make.
TEST(Operator, WideIdsAreServedAtTheirFullWidth) {
    ServerProcess server(false);
    const std::string wide = "4294967297"; // 2^32 + 1
    // Both lists contain id 1 next to the wide id, and the questions refer to the wide one alone.
    // Cutting 4294967297 to 32 bits leaves 1, so a narrowed id would land on a real neighbour and
    // show up as a wrong count rather than an error.
    std::string bank = R"({"leimu":[{"id":1,"name":"安全"},{"id":)" + wide + R"(,"name":"标志"}],
        "questions":[{"id":5,"kemu":1,"type":2,"question":"Q","right":"A","leimu":)" +
                       wide + R"(}],
        "zhuxiaohuifu":{"categories":[{"id":1,"name":"小车"},{"id":)" +
                       wide + R"(,"name":"货车"}],
            "questions":[{"id":6,"question_type":1,"question":"Q","answer_options":["对","错"],
                          "answer_correct":"1","car_types":[)" +
                       wide + R"(]}]}})";
    ASSERT_EQ(runServerCommand({"import", writeFile(server.dir(), "wide.json", bank), "--db", server.db()})
                  .exitCode,
              0);
    // A running server takes up a new bank within a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    std::string token = server.registerUser("wide_reader");
    auto category = [&](const std::string& leimu) {
        return server
            .post("/api/qutyarapi/getLeimuQuestions", {{"car", "xiaoche"}, {"exam", "1"}, {"leimu", leimu}},
                  token)["data"]["total"]
            .get<int>();
    };
    // Each pair of checks asks for the wide id and for 1. The zero matters as much as the one: it
    // shows that the question is not also found under the shortened number.
    EXPECT_EQ(category(wide), 1);
    EXPECT_EQ(category("1"), 0);
    auto forCar = [&](const std::string& carType) {
        return server.post("/api/zhuxiaohuifuapi/getTestQuestions", {{"car_type", carType}},
                           token)["data"]["total"];
    };
    EXPECT_EQ(forCar(wide), 1u);
    EXPECT_EQ(forCar("1"), 0u);
}

// Both engines get the same tables and columns from the one schema (PostgreSQL adds the column
// that keeps the order rows were added in, which SQLite keeps in its row ids).
TEST(Operator, BothEnginesHaveTheSameTables) {
    if (!usingPostgres())
        GTEST_SKIP() << "compares with PostgreSQL";
    ServerProcess postgres(false);
    std::string dir = makeTempDir();
    ASSERT_EQ(runServerCommand({"init", "--db", dir + "/same.db"}).exitCode, 0);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/same.db").c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "SELECT m.name, p.name FROM sqlite_master m JOIN pragma_table_info(m.name) p "
                       "WHERE m.type = 'table' AND m.name <> 'sqlite_sequence'",
                       -1, &st, nullptr);
    std::int64_t columns = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string column = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        // Checks one direction: a column found in SQLite must exist in PostgreSQL under the same
        // table. current_schema() keeps tables of other schemas in the same database out of the
        // count.
        EXPECT_EQ(postgres.queryInt("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND table_name = '" +
                                    table + "' AND column_name = '" + column + "'"),
                  1)
            << table << "." << column;
        ++columns;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    // If the listing had failed or come back empty, the loop would have compared nothing; this
    // bound catches that.
    EXPECT_GT(columns, 60);
    // Gives the other direction. As each SQLite column was found, equal totals mean PostgreSQL has
    // no further ones, apart from seq, which is left out by name.
    EXPECT_EQ(postgres.queryInt("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                "current_schema() AND column_name <> 'seq'"),
              columns);
    std::filesystem::remove_all(dir);
}

// Console operators are accounts of their own: argon2id like learners, a longer password, names
// normalised and unique, every addition in the audit log; a learner of the same name is another person.
TEST(Operator, OperatorsAreAccountsOfTheirOwnAndAudited) {
    std::string dir = makeTempDir();
    std::string db = freshDatabase(dir);
    ASSERT_EQ(runServerCommand(initArgs(db, dir)).exitCode, 0);
    // The password goes in through stdin, ended by a line break, and is not part of the arguments.
    auto add = [&](const std::string& name, const std::string& password) {
        return runServerCommand({"operator", "add", name, "--db", db}, password + "\n");
    };
    auto added = add("banzhang", "kongzhitai-2026");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_NE(added.out.find("added operator banzhang"), std::string::npos);

    // The operator name, the password and a part of the refusal. "short-pw" has 8 characters
    // against the 10 needed. The bytes in the last name are a zero-width space, which would make
    // it look just like banzhang; the z after \x8b is no hex digit, so the escape ends there.
    struct Case {
        std::string name, password, message;
    } refused[] = {
        {"BanZhang", "kongzhitai-2026", "operator already exists"}, // names differ in case only
        {"ab", "kongzhitai-2026", "at least 3 characters"},
        {"xiaozhang", "short-pw", "at least 10 characters"},
        {std::string("ban\xe2\x80\x8bzhang"), "kongzhitai-2026", "invalid characters"},
    };
    for (const Case& c : refused) {
        auto r = add(c.name, c.password);
        EXPECT_EQ(r.exitCode, 2) << c.name;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }

    // What was stored, read straight from the file (the PostgreSQL run checks the commands alone).
    if (!usingPostgres()) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
        // Joins the first column of all rows, one to a line. An expected text with a single line
        // therefore also shows that there was exactly one row.
        auto text = [&](const char* sql) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
            std::string out;
            while (sqlite3_step(st) == SQLITE_ROW)
                out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "\n";
            sqlite3_finalize(st);
            return out;
        };
        // The first 10 characters are exactly "$argon2id$". One line means that none of the
        // refused additions left an operator behind.
        EXPECT_EQ(text("SELECT substr(password_hash, 1, 10) FROM operators"), "$argon2id$\n");
        // Successful additions are the ones recorded: four refusals followed, yet the log holds
        // one entry, with "(command line)" where the acting operator's name would stand.
        EXPECT_EQ(text("SELECT operator || ' ' || action || ' ' || detail FROM audit_log"),
                  "(command line) operator add banzhang\n");
        // No learner account came with it, and a learner of the same name is a separate account.
        EXPECT_EQ(text("SELECT COUNT(*) FROM users"), "0\n");
        sqlite3_close(h);
    }
    // The password has 9 characters, one too few for an operator but enough for a learner. The
    // name is free here because learners and operators are kept in separate tables.
    EXPECT_EQ(runServerCommand({"user", "add", "banzhang", "--db", db}, "xuesheng1\n").exitCode, 0);
    std::filesystem::remove_all(dir);
}

// What the shell changes is audited like the console's actions: accounts, the registration switch, an
// import, a release; a refused import records nothing.
TEST(Operator, ShellActionsAreAudited) {
    if (usingPostgres())
        GTEST_SKIP() << "reads the SQLite file";
    std::string dir = makeTempDir();
    std::string db = freshDatabase(dir);
    ASSERT_EQ(runServerCommand(initArgs(db, dir)).exitCode, 0);
    ASSERT_EQ(runServerCommand({"user", "add", "xuesheng", "--db", db}, "mima12345\n").exitCode, 0);
    ASSERT_EQ(runServerCommand({"user", "lock", "xuesheng", "--db", db}).exitCode, 0);
    ASSERT_EQ(runServerCommand({"set", "register_enabled", "0", "--db", db}).exitCode, 0);
    // The record has an id and nothing else, so it is refused.
    const std::string bad = writeFile(dir, "bad.json", R"({"questions":[{"id":1}]})");
    ASSERT_NE(runServerCommand({"import", bad, "--db", db}).exitCode, 0);
    const std::string bank =
        writeFile(dir, "bank.json",
                  R"({"questions":[{"id":1,"kemu":1,"type":1,"question":"Q","a":"x","b":"y","right":"A"}]})");
    auto imported = runServerCommand({"import", bank, "--db", db});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;

    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Sorted by id, so the rows come in the order they were written and can be compared as one
    // list.
    sqlite3_prepare_v2(h, "SELECT action || ': ' || detail FROM audit_log ORDER BY id", -1, &st, nullptr);
    std::vector<std::string> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(h);
    // The exact list also shows what is absent: init adds no entry, and nothing stands between the
    // set and the good import. An import is recorded under the bare file name, without its folder.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"user add: xuesheng", "user lock: xuesheng",
                                        "set: register_enabled = 0", "import: bank.json, 1 questions"}));
    std::filesystem::remove_all(dir);
}
