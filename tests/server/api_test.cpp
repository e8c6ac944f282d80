// HTTP-level tests of drovana-server: one real server with the demo bank for the suite.
#include "server_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <thread>

using namespace drovana::test;

namespace {

// Talks to a running server over HTTP and checks the JSON envelope, the HTTP status and, where
// answers are not enough, the stored rows. Requests go through the suite's shared `server`; the
// fixture adds a learner common to the cases, registered at first use, whose token goes with each
// call(). The database is shared as well, so cases that depend on exact lists or logs register
// learners of their own. Some cases change rows directly through SQL, to expire a session, raise
// the bank revision or set log times, and then look at how the running server answers.
class Api : public ServerSuite {
protected:
    // The local static registers the learner on the first call and hands out the same token
    // afterwards. Its initialisation is guarded by the language, so the worker threads in the
    // concurrency case may call this too.
    static std::string token() {
        static std::string t = server->registerUser("shared_learner");
        return t;
    }
    // Posts as the shared learner. The empty default form serves paths that need no parameters.
    static json call(const std::string& path, httplib::Params form = {}) {
        return server->post(path, form, token());
    }
    // Keeps the order and any duplicates of the answer, because callers compare whole sequences.
    // An id that is not a number makes get() throw and fails the test.
    static std::vector<std::int64_t> ids(const json& list) {
        std::vector<std::int64_t> out;
        for (auto& q : list)
            out.push_back(q["id"].get<std::int64_t>());
        return out;
    }
};

// Whole seconds since the epoch, the unit in which sessions.expires_at is written below.
std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(Api, EnvelopeHasTheFourKeysAndTimeIsText) {
    // Sent without a token: the settings have to be readable before anyone has logged in.
    auto r = server->get("/api/pcsettingapi/getSettings");
    ASSERT_TRUE(r.contains("code") && r.contains("msg") && r.contains("time") && r.contains("data"));
    // The envelope's code carries the outcome throughout these cases: 1 for success, 0 for a
    // refused request with its reason in msg, 401 for a missing or invalid login.
    EXPECT_EQ(r["code"], 1);
    EXPECT_TRUE(r["time"].is_string());
    EXPECT_EQ(r["data"]["register_enabled"], 1);
}

TEST_F(Api, EveryProtectedPathAnswers401WithoutAValidToken) {
    // The last path does not exist. It must still answer 401 here, so the token is checked before
    // the path is looked up.
    for (std::string path : {"/api/user/userSession",
                             "/api/index/flutterConfig",
                             "/api/index/flutterQuestions",
                             "/api/index/flutterExam",
                             "/api/index/bankRevision",
                             "/api/qutyarapi/getJingxuanQuestions",
                             "/api/qutyarapi/getLeimuQuestions",
                             "/api/index/cuoti",
                             "/api/index/like",
                             "/api/index/examlog",
                             "/api/index/examlogs",
                             "/api/manfenxuexiapi/getConfig",
                             "/api/manfenxuexiapi/getStatistics",
                             "/api/manfenxuexiapi/getTestQuestions",
                             "/api/zhuxiaohuifuapi/getConfig",
                             "/api/zhuxiaohuifuapi/getStatistics",
                             "/api/zhuxiaohuifuapi/getTestQuestions",
                             "/api/sanliapi/getStatistics",
                             "/api/sanliapi/getTestQuestions",
                             "/api/sanliapi/getQuestionList",
                             "/api/jiaotongtubiaoapi/getIconTypes",
                             "/api/jiaotongtubiaoapi/getAllIcons",
                             "/api/no/such/path"}) {
        EXPECT_EQ(server->post(path, {{"car", "xiaoche"}, {"exam", "1"}})["code"], 401) << path;
        // Same length as a real token, 64 characters, but never issued: the refusal has to come
        // from looking the token up, not from its length.
        EXPECT_EQ(server->post(path, {{"car", "xiaoche"}}, std::string(64, 'a'))["code"], 401) << path;
    }
    // With a token an unknown path is a plain failure, not a login problem.
    EXPECT_EQ(call("/api/no/such/path")["code"], 0);
}

TEST_F(Api, TokenIsAcceptedInEitherHeaderSpellingAndInTheBody) {
    // A client of its own, so that the case controls the exact spelling of the header name.
    httplib::Client cli("127.0.0.1", server->port());
    for (auto name : {"token", "Token"}) {
        auto r = cli.Post("/api/user/userSession", {{name, token()}}, httplib::Params{});
        // A failed request holds no response, and reading its body would be invalid; hence the
        // assertion before the pointer is used.
        ASSERT_TRUE(r);
        EXPECT_EQ(json::parse(r->body)["code"], 1) << name;
    }
    // No token argument is given here, so the login rests on the form field alone.
    auto r = server->post("/api/user/userSession", {{"token", token()}});
    EXPECT_EQ(r["code"], 1);
    auto info = r["data"]["userInfo"];
    EXPECT_EQ(info["username"], "shared_learner");
    for (auto key : {"id", "username", "nickname", "mobile", "avatar"})
        EXPECT_TRUE(info.contains(key)) << key;
    EXPECT_TRUE(info["id"].is_number_integer());
}

TEST_F(Api, ExpiredSessionsAreRefusedEvenAfterUse) {
    // Moves the expiry one second into the past directly in the database, so the server gets no
    // notice of it. The name is pasted into the SQL and must not contain a quote.
    auto expire = [](const std::string& name) {
        server->execSql("UPDATE sessions SET expires_at = " + std::to_string(nowSeconds() - 1) +
                        " WHERE user_id = (SELECT id FROM users WHERE username = '" + name + "')");
    };
    // This session is never used before it expires, so the server meets it for the first time when
    // it is already out of date and must refuse it immediately.
    std::string unused = server->registerUser("expires_unused");
    expire("expires_unused");
    EXPECT_EQ(server->post("/api/user/userSession", {}, unused)["code"], 401);

    // A session the server has just accepted is checked against the database again shortly after.
    std::string used = server->registerUser("expires_used");
    // Has to succeed, or the refusal below would say nothing about a session that was accepted
    // before.
    ASSERT_EQ(server->post("/api/user/userSession", {}, used)["code"], 1);
    expire("expires_used");
    // Must outlast the time for which the server relies on its last check of a session. With a
    // longer reliance than 1200 ms the request below would still be accepted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(server->post("/api/user/userSession", {}, used)["code"], 401);
}

TEST_F(Api, LoginAndRegistrationMessagesTheClientMaps) {
    // Registered first, because the wrong password and the taken name below both need an existing
    // account. registerUser gives it the password "secret123", as the later login shows.
    server->registerUser("login_user");
    // The inputs sit on the limits. " ab " has four characters but two once the blanks are
    // trimmed, below the minimum of 3; "12345" is one short of the minimum of 6; "123456" and
    // "123457" are long enough and differ only in the last character.
    struct Case {
        std::string path;
        httplib::Params form;
        std::string msg;
    } cases[] = {
        {"/api/user/pcLogin",
         {{"account", "nobody_here"}, {"password", "secret123"}},
         "Account is incorrect"},
        {"/api/user/pcLogin",
         {{"account", "login_user"}, {"password", "wrong-one"}},
         "Password is incorrect"},
        {"/api/user/pcRegister",
         {{"account", "login_user"}, {"password", "secret123"}, {"confirmPassword", "secret123"}},
         "Username already exist"},
        {"/api/user/pcRegister",
         {{"account", " ab "}, {"password", "secret123"}, {"confirmPassword", "secret123"}},
         "Account must have at least 3 characters"},
        {"/api/user/pcRegister",
         {{"account", "abcd"}, {"password", "12345"}, {"confirmPassword", "12345"}},
         "Password must have at least 6 characters"},
        {"/api/user/pcRegister",
         {{"account", "abcd"}, {"password", "123456"}, {"confirmPassword", "123457"}},
         "The two passwords do not match"},
    };
    // The client picks its own text by msg, so the message is compared exactly, and a refusal must
    // carry null data, not an empty object.
    for (auto& c : cases) {
        auto r = server->post(c.path, c.form);
        EXPECT_EQ(r["code"], 0) << c.msg;
        EXPECT_EQ(r["msg"], c.msg);
        EXPECT_TRUE(r["data"].is_null());
    }
    // The account was registered in lower case, so this login shows that letter case does not
    // matter in account names.
    auto ok = server->post("/api/user/pcLogin", {{"account", "LOGIN_USER"}, {"password", "secret123"}});
    EXPECT_EQ(ok["code"], 1);
    EXPECT_EQ(ok["data"]["token"].get<std::string>().size(), 64u);
    // A password of six blanks is a valid password.
    EXPECT_EQ(
        server->post("/api/user/pcRegister",
                     {{"account", "blanks"}, {"password", "      "}, {"confirmPassword", "      "}})["code"],
        1);
}

TEST_F(Api, InjectionLookingTextsAreStoredVerbatim) {
    // The quote would end an SQL string if the name were pasted into a statement. Login must find
    // the account under this exact text and return it unchanged, which also shows that the users
    // table is still there.
    std::string name = "x'); DROP TABLE users;--";
    server->registerUser(name);
    auto r = server->post("/api/user/pcLogin", {{"account", name}, {"password", "secret123"}});
    ASSERT_EQ(r["code"], 1) << r.dump();
    EXPECT_EQ(r["data"]["userInfo"]["username"], name);
    EXPECT_EQ(
        server->post("/api/user/pcLogin", {{"account", "' OR '1'='1"}, {"password", "' OR '1'='1"}})["msg"],
        "Account is incorrect");
}

TEST_F(Api, RepeatedFailedLoginsAreThrottledPerAccount) {
    server->registerUser("throttled");
    // Five wrong passwords are each answered with the ordinary message; the limit takes effect
    // only on the attempt after them.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            server->post("/api/user/pcLogin", {{"account", "throttled"}, {"password", "bad-pass"}})["msg"],
            "Password is incorrect");
    // The sixth attempt uses the right password on purpose: it is refused as well, so a throttled
    // account stays closed whatever password is sent.
    auto r = server->post("/api/user/pcLogin", {{"account", "throttled"}, {"password", "secret123"}});
    EXPECT_EQ(r["code"], 0);
    // Only a fragment is searched for, which leaves the rest of the message free.
    EXPECT_NE(r["msg"].get<std::string>().find("Too many failed logins"), std::string::npos) << r.dump();
    // Other accounts are not affected.
    EXPECT_EQ(
        server->post("/api/user/pcLogin", {{"account", "shared_learner"}, {"password", "secret123"}})["code"],
        1);
}

TEST_F(Api, VehicleTypesAreConfigItemsWithCarCodes) {
    auto cats = call("/api/index/flutterConfig")["data"]["categories"];
    // An assertion, because entries 0 and 3 are read by index further down.
    ASSERT_EQ(cats.size(), 4u);
    std::vector<std::string> codes;
    for (auto& c : cats) {
        codes.push_back(c["type"]);
        EXPECT_TRUE(c["id"].is_number_integer());
        for (auto key : {"name", "ug_name", "pinyin", "image", "desc", "status", "type_text"})
            EXPECT_TRUE(c[key].is_string()) << key;
        // Being a string is not enough for this field: an empty Uyghur name would pass the type
        // check above.
        EXPECT_FALSE(c["ug_name"].get<std::string>().empty());
    }
    // Compared as a sequence, so the order of the vehicle types is part of the contract as well as
    // their codes.
    EXPECT_EQ(codes, (std::vector<std::string>{"xiaoche", "huoche", "keche", "motuoche"}));
    EXPECT_EQ(cats[0]["name"], "小车");
    EXPECT_EQ(cats[3]["desc"], "D/E/F");
}

TEST_F(Api, QuestionRecordsHaveTheClientsKeysAndTypes) {
    auto r = call("/api/index/flutterQuestions", {{"car", "xiaoche"},
                                                  {"exam", "1"},
                                                  {"mode", "order"},
                                                  {"limit", "5"},
                                                  {"page", "1"},
                                                  {"lang", "zh"}});
    // Stops here on a refusal, since the next line reads the first entry of the list.
    ASSERT_EQ(r["code"], 1);
    auto q = r["data"]["list"][0];
    // Only the id and the status are numbers. The other fields are text or null, including the
    // subject, which comes back as "1" and not 1.
    EXPECT_TRUE(q["id"].is_number_integer());
    for (auto key : {"lang", "cate", "kemu", "type", "question", "a", "b", "c", "d", "right", "explain",
                     "image", "hard"})
        EXPECT_TRUE(q[key].is_string() || q[key].is_null()) << key;
    EXPECT_TRUE(q["status"].is_number());
    EXPECT_EQ(q["kemu"], "1");
    EXPECT_NE(q["explain"].get<std::string>().find("题中有"), std::string::npos);
}

TEST_F(Api, PagingCoversTheWholeListOnceAndTotalsAgree) {
    // The same list by numeric car id and by car code.
    for (std::string car : {"1", "xiaoche"}) {
        // Asks for the total alone, in random mode, while the pages below are read in order mode.
        // Both modes must therefore count the same questions.
        auto count =
            call("/api/index/flutterQuestions",
                 {{"car", car}, {"exam", "1"}, {"mode", "random"}, {"countOnly", "true"}, {"lang", "zh"}});
        ASSERT_EQ(count["code"], 1);
        ASSERT_FALSE(count["data"].contains("list"));
        std::int64_t total = count["data"]["total"];
        // Guarantees that paging is really exercised: 100 questions at 40 a page need three pages.
        EXPECT_GE(total, 100);
        std::set<std::int64_t> seen;
        // There is no upper bound; the loop ends at the first empty page. With a total of 100 the
        // pages hold 40, 40 and 20, and the fourth is empty.
        for (int page = 1;; ++page) {
            auto r = call("/api/index/flutterQuestions", {{"car", car},
                                                          {"exam", "1"},
                                                          {"mode", "order"},
                                                          {"limit", "40"},
                                                          {"page", std::to_string(page)},
                                                          {"lang", "zh"}});
            // Checked before the loop can end, so the empty page past the end must still report
            // the full total.
            EXPECT_EQ(r["data"]["total"], total);
            auto list = r["data"]["list"];
            if (list.empty())
                break;
            for (auto id : ids(list))
                EXPECT_TRUE(seen.insert(id).second) << "duplicate " << id;
        }
        // With each id seen once, an equal size means that no question was skipped at a page
        // boundary either.
        EXPECT_EQ(static_cast<std::int64_t>(seen.size()), total);
    }
}

TEST_F(Api, ModesSelectTheRightQuestions) {
    // Each mode is paired with a condition that every question it returns has to meet. Multiple
    // choice is asked under subject 4, the others under subject 1.
    struct Case {
        std::string mode, exam;
        std::function<bool(const json&)> ok;
    } cases[] = {
        {"danxuan", "1", [](auto& q) { return q["type"] == "1"; }},
        {"panduan", "1", [](auto& q) { return q["type"] == "2"; }},
        {"duoxuan", "4",
         [](auto& q) {
             // Several right answers are joined with '|', so its presence means at least two. The
             // word template is needed because q has a deduced type inside the generic lambda.
             return q["type"] == "3" && q["right"].template get<std::string>().find('|') != std::string::npos;
         }},
        {"pic", "1",
         [](auto& q) { return q["image"].template get<std::string>().rfind("http://127.0.0.1:", 0) == 0; }},
    };
    for (auto& c : cases) {
        auto r = call("/api/index/flutterQuestions", {{"car", "huoche"},
                                                      {"exam", c.exam},
                                                      {"mode", c.mode},
                                                      {"limit", "200"},
                                                      {"page", "1"},
                                                      {"lang", "zh"}});
        ASSERT_EQ(r["code"], 1) << c.mode;
        // An empty list would let the loop below pass without checking a single question.
        ASSERT_FALSE(r["data"]["list"].empty()) << c.mode;
        for (auto& q : r["data"]["list"])
            EXPECT_TRUE(c.ok(q)) << c.mode << " " << q.dump();
    }
    // Subjects 2 and 3 have no theory questions: an empty list, not an error.
    auto r = call("/api/index/flutterQuestions", {{"car", "xiaoche"}, {"exam", "2"}, {"mode", "order"}});
    // Only the total is looked at: a subject without questions counts 0.
    EXPECT_EQ(r["data"]["total"], 0);
}

TEST_F(Api, UyghurRequestsGetUyghurTextWhereItExists) {
    // A page of 200 is asked for, so the few translated questions are not lost on a later page.
    auto r = call("/api/index/flutterQuestions",
                  {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "panduan"}, {"limit", "200"}, {"lang", "ug"}});
    // Counts the records marked "ug". The rest are allowed to come back in another language, since
    // not every question has a translation.
    int ug = 0;
    for (auto& q : r["data"]["list"])
        if (q["lang"] == "ug")
            ++ug;
    EXPECT_GE(ug, 3);
}

TEST_F(Api, SelectedAndCategoryLists) {
    auto j = call("/api/qutyarapi/getJingxuanQuestions", {{"car", "xiaoche"},
                                                          {"exam", "1"},
                                                          {"mode", "random"},
                                                          {"limit", "200"},
                                                          {"page", "1"},
                                                          {"lang", "zh"}});
    ASSERT_EQ(j["code"], 1);
    // The selected list must offer at least 30 questions, a lower bound that leaves room for the
    // demo bank to grow.
    EXPECT_GE(j["data"]["list"].size(), 30u);
    for (int categoryId = 1; categoryId <= 6; ++categoryId) {
        auto r = call("/api/qutyarapi/getLeimuQuestions", {{"car", "xiaoche"},
                                                           {"exam", "1"},
                                                           {"leimu", std::to_string(categoryId)},
                                                           {"mode", "order"},
                                                           {"limit", "200"},
                                                           {"page", "1"},
                                                           {"lang", "zh"}});
        auto list = r["data"]["list"];
        EXPECT_FALSE(list.empty()) << categoryId;
        // The total equals the size of the page, so each category has to fit within the limit of
        // 200. A larger category would break this line without anything being wrong in the server.
        EXPECT_EQ(r["data"]["total"], list.size());
        auto v = ids(list);
        // Order mode means rising ids, also within a category.
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
        for (auto& q : list)
            EXPECT_EQ(q["cate"], std::to_string(categoryId));
    }
}

TEST_F(Api, ExamSetHoldsEnoughOfEveryTypeAndIsShuffled) {
    // Counts by the type code, which is text: "1" single choice, "2" true/false, "3" multiple
    // choice, as the modes case pairs them.
    auto count = [](const json& arr, const char* type) {
        return std::count_if(arr.begin(), arr.end(), [&](auto& q) { return q["type"] == type; });
    };
    auto a = call("/api/index/flutterExam", {{"car", "xiaoche"}, {"exam", "1"}})["data"];
    auto b = call("/api/index/flutterExam", {{"car", "xiaoche"}, {"exam", "1"}})["data"];
    ASSERT_TRUE(a.is_array());
    EXPECT_GE(count(a, "2"), 40);
    EXPECT_GE(count(a, "1"), 60);
    // The sequences are compared, not the sets, so the same questions in another order count as
    // different. With 100 questions or more an equal shuffle by chance is practically impossible.
    EXPECT_NE(ids(a), ids(b));
    // The demo bank holds a full paper of both subjects for every vehicle type: the largest paper of
    // subject 1 asks 40 + 60, of subject 4 (truck or bus) 40 + 40 + 20.
    for (const char* car : {"xiaoche", "huoche", "keche", "motuoche"}) {
        // Adds the vehicle type to the message of any failure in this pass.
        SCOPED_TRACE(car);
        auto k1 = call("/api/index/flutterExam", {{"car", car}, {"exam", "1"}})["data"];
        EXPECT_EQ(count(k1, "2"), 40);
        EXPECT_EQ(count(k1, "1"), 60);
        auto k4 = call("/api/index/flutterExam", {{"car", car}, {"exam", "4"}})["data"];
        EXPECT_EQ(count(k4, "2"), 40);
        // Single choice is held only to a lower bound, while the other two types must match
        // exactly.
        EXPECT_GE(count(k4, "1"), 40);
        EXPECT_EQ(count(k4, "3"), 20);
    }
}

TEST_F(Api, BankRevisionFollowsAnImport) {
    const auto before = call("/api/index/bankRevision")["data"]["revision"];
    // Must be an integer, since the end of the case calculates with it.
    ASSERT_TRUE(before.is_number_integer());
    EXPECT_EQ(server->get("/api/index/bankRevision", "token=" + token())["code"], 401)
        << "never from the address";
    // An import bumps the setting; every process sees it within a second.
    server->execSql("UPDATE settings SET value = CAST(CAST(value AS INTEGER) + 1 AS TEXT) WHERE key = "
                    "'bank_revision'");
    json after;
    // Polls for up to about 4 seconds, 40 tries at 100 ms, because the server may go on answering
    // with the revision it read earlier. The loop ends as soon as the value changes.
    for (int i = 0; i < 40; ++i) {
        after = call("/api/index/bankRevision")["data"]["revision"];
        if (after != before)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Exactly one higher: some other change of the value would also have ended the loop.
    EXPECT_EQ(after.get<std::int64_t>(), before.get<std::int64_t>() + 1);
}

TEST_F(Api, BadParametersGiveAClearEnvelope) {
    // The quoted value is cut to 32 characters plus an ellipsis. In the mixed value, carriage
    // return, line feed and escape become three marks, the three-byte direction mark becomes one
    // and the stray byte 0xff another, while the valid Chinese character stays. The literal is
    // split after \xae because the letter c that follows would otherwise be read as a further hex
    // digit.
    struct Case {
        httplib::Params form;
        std::string msg;
    } cases[] = {
        {{{"exam", "1"}}, "Missing parameter: car"},
        {{{"car", "bicycle"}, {"exam", "1"}}, "Unknown vehicle type: bicycle"},
        {{{"car", "xiaoche"}, {"exam", "x"}}, "Invalid exam: must be a whole number"},
        {{{"car", "xiaoche"}, {"exam", "7"}}, "Invalid exam: must be 1, 2, 3 or 4"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "0"}}, "Invalid limit: must be at least 1"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"page", "-2"}}, "Invalid page: must be at least 1"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"mode", "everything"}}, "Unknown mode: everything"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"lang", "fr"}}, "Invalid lang: must be zh or ug"},
        // What the client sent is quoted short and with controls, direction marks and bad bytes shown
        // as "?", however much of it came.
        {{{"car", std::string(10000, 'x')}, {"exam", "1"}},
         "Unknown vehicle type: " + std::string(32, 'x') + "…"},
        {{{"car", "a\r\n\x1b[2Jb\xe2\x80\xae"
                  "c\xff单"},
          {"exam", "1"}},
         "Unknown vehicle type: a???[2Jb?c?单"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"mode", std::string(50, 'm')}},
         "Unknown mode: " + std::string(32, 'm') + "…"},
    };
    // Each form has a single fault, so the exact message shows which check refused it.
    for (auto& c : cases) {
        auto r = call("/api/index/flutterQuestions", c.form);
        EXPECT_EQ(r["code"], 0);
        EXPECT_EQ(r["msg"], c.msg);
    }
}

TEST_F(Api, ToggleFlipsMembershipLikeTheClientExpects) {
    // A learner of its own, so both lists start empty and the exact contents below hold.
    std::string t = server->registerUser("toggler");
    // The same request adds a question that is not in the list and removes one that is. Sending it
    // twice changes nothing in the end, so a client must not repeat it blindly.
    auto flip = [&](const std::string& path, int id) {
        auto r = server->post(path, {{"car", "xiaoche"}, {"exam", "1"}, {"id", std::to_string(id)}}, t);
        EXPECT_EQ(r["code"], 1) << r.dump();
    };
    // The two lists are read through the question path itself, with the name of the list as the
    // mode.
    auto members = [&](const std::string& mode) {
        auto r = server->post("/api/index/flutterQuestions",
                              {{"car", "xiaoche"}, {"exam", "1"}, {"mode", mode}, {"limit", "200"}}, t);
        return ids(r["data"]["list"]);
    };
    flip("/api/index/cuoti", 3);
    flip("/api/index/cuoti", 5);
    EXPECT_EQ(members("cuoti"), (std::vector<std::int64_t>{3, 5}));
    // The client's sync with local [5, 7]: it flips 3 (surplus) and 7 (missing).
    flip("/api/index/cuoti", 3);
    flip("/api/index/cuoti", 7);
    EXPECT_EQ(members("cuoti"), (std::vector<std::int64_t>{5, 7}));
    // The flips so far went to the wrong book; none of them may show up in the collection.
    EXPECT_TRUE(members("collect").empty());
    flip("/api/index/like", 5);
    // Question 5 is now in both lists, and being in one does not disturb the other.
    EXPECT_EQ(members("collect"), (std::vector<std::int64_t>{5}));
    // Kept per vehicle type and subject.
    auto other =
        server->post("/api/index/flutterQuestions", {{"car", "huoche"}, {"exam", "1"}, {"mode", "cuoti"}}, t);
    EXPECT_TRUE(other["data"]["list"].empty());
    auto count =
        server->post("/api/index/flutterQuestions",
                     {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "cuoti"}, {"countOnly", "true"}}, t);
    // countOnly has to count the learner's list, not the whole subject.
    EXPECT_EQ(count["data"]["total"], 2);
    // Special-bank questions practised under subject 1 can be kept too.
    flip("/api/index/cuoti", 2001);
    EXPECT_EQ(members("cuoti"), (std::vector<std::int64_t>{5, 7, 2001}));
    auto bad = server->post("/api/index/cuoti", {{"car", "xiaoche"}, {"exam", "1"}, {"id", "99999999"}}, t);
    // An id that names no question is refused instead of being stored as a dangling entry.
    EXPECT_EQ(bad["msg"], "Question not found");
}

TEST_F(Api, ConcurrentTogglesAndExamLogsLoseNothing) {
    // The product must stay even: each round flips question 100 once for the shared learner, and 8
    // x 15 = 120 flips bring it back to where it began. An odd product would leave it in the
    // collection and fail the check at the end.
    constexpr int threads = 8, perThread = 15;
    std::vector<std::string> tokens;
    // Registered before the threads start, so the workers only read this vector.
    for (int i = 0; i < threads; ++i)
        tokens.push_back(server->registerUser("racer" + std::to_string(i)));
    // Workers add to it at the same time, hence atomic. They count failures and leave the verdict
    // to the main thread after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        // i is captured by value, because the loop goes on changing it while the worker runs.
        pool.emplace_back([&, i] {
            // One client for each worker, so the requests travel on separate connections and
            // really compete in the server.
            httplib::Client cli("127.0.0.1", server->port());
            httplib::Headers h{{"token", tokens[static_cast<size_t>(i)]}};
            for (int k = 1; k <= perThread; ++k) {
                // Every racer also flips the shared user's question 100 twice: net no change.
                for (auto [path, tok] : {std::pair{"/api/index/cuoti", tokens[static_cast<size_t>(i)]},
                                         std::pair{"/api/index/like", token()}}) {
                    // The prefix "/api/index/" is 11 characters long, so path[11] is the first
                    // letter of the last part: 'c' for cuoti, 'l' for like. The wrong book gets
                    // ids 1 to 15, one a round, and the collection always 100.
                    auto r = cli.Post(path, httplib::Headers{{"token", tok}},
                                      httplib::Params{{"car", "xiaoche"},
                                                      {"exam", "1"},
                                                      {"id", std::to_string(path[11] == 'c' ? k : 100)}});
                    if (!r || json::parse(r->body)["code"] != 1)
                        ++failures;
                }
                // The duration of 750 also serves as a marker: the count at the end selects the
                // rows by it.
                auto r = cli.Post("/api/index/examlog", h,
                                  httplib::Params{{"car", "xiaoche"},
                                                  {"exam", "1"},
                                                  {"score", std::to_string(80 + k)},
                                                  {"minut", "12"},
                                                  {"sikut", "750"}});
                if (!r || json::parse(r->body)["code"] != 1)
                    ++failures;
            }
        });
    }
    // All workers must have finished before the totals are read, and the vectors they refer to
    // must outlive them.
    for (auto& t : pool)
        t.join();
    EXPECT_EQ(failures, 0);
    for (int i = 0; i < threads; ++i) {
        auto r = server->post("/api/index/flutterQuestions",
                              {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "cuoti"}, {"countOnly", "1"}},
                              tokens[static_cast<size_t>(i)]);
        // Each racer flipped 15 different ids once, so a lost update would show as a smaller
        // total.
        EXPECT_EQ(r["data"]["total"], perThread);
    }
    // 8 x 15 flips of the same id is even: question 100 ends where it started.
    auto likes = call("/api/index/flutterQuestions",
                      {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "collect"}, {"limit", "200"}});
    auto v = ids(likes["data"]["list"]);
    // Relies on question 100 not being in the shared learner's collection before this case.
    // Another case that keeps it there would turn the result round.
    EXPECT_EQ(std::count(v.begin(), v.end(), 100), 0);
    // Counted in the table itself: 120 rows, one for each accepted report. The name pattern and
    // the duration keep logs of other cases out.
    EXPECT_EQ(server->queryInt("SELECT COUNT(*) FROM exam_logs e JOIN users u ON u.id = e.user_id "
                               "WHERE u.username LIKE 'racer%' AND e.sikut = 750"),
              threads * perThread);
}

TEST_F(Api, ExamLogValidatesItsNumbers) {
    EXPECT_EQ(
        call(
            "/api/index/examlog",
            {{"car", "xiaoche"}, {"exam", "1"}, {"score", "90"}, {"minut", "20"}, {"sikut", "1234"}})["code"],
        1);
    // The duration is missing here too, yet the message names the score.
    EXPECT_EQ(call("/api/index/examlog", {{"car", "xiaoche"}, {"exam", "1"}, {"minut", "20"}})["msg"],
              "Missing parameter: score");
    // The minutes are left out without complaint; the negative seconds are what is refused.
    EXPECT_EQ(call("/api/index/examlog",
                   {{"car", "xiaoche"}, {"exam", "1"}, {"score", "90"}, {"sikut", "-5"}})["msg"],
              "Invalid duration");
}

// A report sent again with the same client id (its answer was lost, the client retries, maybe
// several times at once) is stored once and answered like the first; ids are per user.
TEST_F(Api, ExamLogsWithAClientIdAreStoredOnce) {
    std::string first = server->registerUser("retrying_learner");
    std::string second = server->registerUser("other_retrier");
    // An empty clientId leaves the field out of the form altogether, which is how a report without
    // an id is sent, as opposed to one with a blank id.
    auto report = [](const std::string& token, const std::string& clientId, const std::string& score = "93") {
        httplib::Params form{
            {"car", "xiaoche"}, {"exam", "4"}, {"score", score}, {"minut", "30"}, {"sikut", "1801"}};
        if (!clientId.empty())
            form.emplace("client_id", clientId);
        return server->post("/api/index/examlog", form, token);
    };
    // Counts rows in the database, so a duplicate that the list hides would still be found.
    auto stored = [](const std::string& account) {
        return server->queryInt("SELECT COUNT(*) FROM exam_logs e JOIN users u ON u.id = e.user_id WHERE "
                                "u.username = '" +
                                account + "'");
    };
    const std::string id = "3f1c2a9e-7b4d-4e0a-9c55-1d2e3f4a5b6c";
    // Sized before the threads start. Each thread writes only its own element and the vector is
    // not resized meanwhile, so no lock is needed.
    std::vector<json> answers(6);
    std::vector<std::thread> retries;
    // Six reports with one id at about the same moment: looking for the id and then inserting as
    // separate steps could let two of them through.
    for (size_t i = 0; i < answers.size(); ++i)
        retries.emplace_back([&, i] { answers[i] = report(first, id); });
    for (auto& t : retries)
        t.join();
    for (auto& a : answers) {
        EXPECT_EQ(a["code"], 1) << a;
        // Every retry must get the id of the one stored log, whichever request came first.
        EXPECT_EQ(a["data"]["id"], answers[0]["data"]["id"]) << a;
    }
    // Even a repeat that differs keeps the first report: the id names one exam.
    EXPECT_EQ(report(first, id, "40")["data"]["id"], answers[0]["data"]["id"]);
    EXPECT_EQ(stored("retrying_learner"), 1);
    auto listed =
        server->post("/api/index/examlogs", {{"car", "xiaoche"}, {"exam", "4"}}, first)["data"]["list"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["client_id"], id);
    // Still the 93 of the first report; the 40 sent later under the same id was dropped.
    EXPECT_EQ(listed[0]["score"], 93);
    // Another learner's log under the same id is a log of its own; logs without an id never merge.
    EXPECT_NE(report(second, id)["data"]["id"], answers[0]["data"]["id"]);
    EXPECT_EQ(report(second, "")["code"], 1);
    EXPECT_EQ(report(second, "")["code"], 1);
    // One log with the id and two without: 1 + 2 = 3.
    EXPECT_EQ(stored("other_retrier"), 3);
    // The first value is one character over the limit of 64; the others are short enough and fail
    // for a blank and for punctuation.
    for (std::string bad : {std::string(65, 'a'), std::string("a b"), std::string("x';--")})
        EXPECT_EQ(report(first, bad)["msg"], "Invalid client_id: at most 64 letters, digits, '-' or '_'")
            << bad;
}

TEST_F(Api, ExamLogsListOnlyTheUsersOwnNewestFirstAPageAtATime) {
    std::string mine = server->registerUser("log_reader");
    std::string other = server->registerUser("log_other");
    // ASSERT_EQ returns from the function it stands in, so this lambda has to return nothing, and
    // a failure ends only the lambda, not the whole case.
    auto log = [](const std::string& t, const std::string& car, int exam, int score) {
        auto r = server->post("/api/index/examlog",
                              {{"car", car},
                               {"exam", std::to_string(exam)},
                               {"score", std::to_string(score)},
                               {"minut", "21"},
                               {"sikut", "1290"}},
                              t);
        ASSERT_EQ(r["code"], 1) << r.dump();
    };
    // The scores differ so that they can serve as names for the logs in the expected sequences.
    for (int score : {81, 82, 83, 84, 85})
        log(mine, "xiaoche", 1, score);
    log(mine, "xiaoche", 4, 70);
    log(mine, "huoche", 1, 60);
    log(other, "xiaoche", 1, 99);
    log(other, "xiaoche", 1, 98);
    // Times set apart, the first log the newest: the order follows the time, not the order of arrival.
    server->execSql(
        "UPDATE exam_logs SET created_at = CASE WHEN score = 81 THEN 1700001000 ELSE 1700000000 + "
        "score END WHERE user_id = (SELECT id FROM users WHERE username = 'log_reader')");
    auto scores = [](const json& r) {
        std::vector<int> out;
        for (auto& e : r["data"]["list"])
            out.push_back(e["score"].get<int>());
        return out;
    };
    auto read = [](const std::string& t, httplib::Params form) {
        return server->post("/api/index/examlogs", form, t);
    };

    // Without limit and page the first page comes back, and the default size has room for these
    // five logs.
    auto all = read(mine, {{"car", "xiaoche"}, {"exam", "1"}});
    ASSERT_EQ(all["code"], 1) << all.dump();
    EXPECT_EQ(scores(all), (std::vector<int>{81, 85, 84, 83, 82}));
    EXPECT_EQ(all["data"]["total"], 5);
    auto first = all["data"]["list"][0];
    EXPECT_TRUE(first["id"].is_number_integer());
    EXPECT_EQ(first["car"], "xiaoche");
    // Numbers here, unlike the question records, where the subject is text.
    EXPECT_EQ(first["exam"], 1);
    EXPECT_EQ(first["minut"], 21);
    EXPECT_EQ(first["sikut"], 1290);
    EXPECT_EQ(first["created_at"], 1700001000);

    // With a limit of 2 the five logs fall into pages of 2, 2 and 1, and the total stays 5 on
    // each, even past the end. For the far page, (10^18 - 2) x 1000 is about 10^21, above the
    // 64-bit maximum of about 9.2 x 10^18, so the offset must not simply be multiplied out.
    struct Case {
        httplib::Params form;
        std::vector<int> scores;
        std::int64_t total;
    } cases[] = {
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "2"}, {"page", "1"}}, {81, 85}, 5},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "2"}, {"page", "2"}}, {84, 83}, 5},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "2"}, {"page", "3"}}, {82}, 5},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "2"}, {"page", "4"}}, {}, 5},
        // Far past the end, where (page - 1) x limit does not fit in 64 bits: an empty page, not an error.
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "1000"}, {"page", "999999999999999999"}}, {}, 5},
        // A limit above the largest page is cut to it.
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "100000000"}}, {81, 85, 84, 83, 82}, 5},
        // The vehicle type by id, and the other subject and vehicle type kept apart.
        {{{"car", "1"}, {"exam", "1"}, {"limit", "1"}}, {81}, 5},
        {{{"car", "xiaoche"}, {"exam", "4"}}, {70}, 1},
        {{{"car", "huoche"}, {"exam", "1"}}, {60}, 1},
        {{{"car", "keche"}, {"exam", "1"}}, {}, 0},
    };
    for (auto& c : cases) {
        auto r = read(mine, c.form);
        ASSERT_EQ(r["code"], 1) << r.dump();
        EXPECT_EQ(scores(r), c.scores) << r.dump();
        EXPECT_EQ(r["data"]["total"], c.total);
    }

    // Another learner sees only their own.
    auto theirs = read(other, {{"car", "xiaoche"}, {"exam", "1"}});
    // These times were not set by hand and may well fall in the same second. The log stored later,
    // 98, must come first even then.
    EXPECT_EQ(scores(theirs), (std::vector<int>{98, 99}));
    EXPECT_EQ(theirs["data"]["total"], 2);

    // A page of twenty nines does not fit in 64 bits and is reported as not a whole number, the
    // same as "2.5" and "ten". Zero and negative values are whole numbers and get the message
    // about the minimum instead.
    struct Bad {
        httplib::Params form;
        std::string msg;
    } bad[] = {
        {{{"exam", "1"}}, "Missing parameter: car"},
        {{{"car", "xiaoche"}, {"exam", "5"}}, "Invalid exam: must be 1, 2, 3 or 4"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"page", "0"}}, "Invalid page: must be at least 1"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"page", "-3"}}, "Invalid page: must be at least 1"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"page", "2.5"}}, "Invalid page: must be a whole number"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"page", "99999999999999999999"}},
         "Invalid page: must be a whole number"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "0"}}, "Invalid limit: must be at least 1"},
        {{{"car", "xiaoche"}, {"exam", "1"}, {"limit", "ten"}}, "Invalid limit: must be a whole number"},
    };
    for (auto& b : bad) {
        auto r = read(mine, b.form);
        EXPECT_EQ(r["code"], 0);
        EXPECT_EQ(r["msg"], b.msg);
    }
}

// A special bank's wrong book, collection and exam logs are its own (`bank`); without `bank` a request is
// about the subject's own bank, as before the special banks kept lists of their own.
TEST_F(Api, SpecialBanksKeepTheirOwnListsAndExamLogs) {
    std::string learner = server->registerUser("bank_keeper");
    auto as = [&](const std::string& path, httplib::Params form) {
        return server->post(path, form, learner);
    };
    // An empty bank leaves the parameter out, so "" stands for a request that does not mention a
    // bank at all.
    auto listed = [&](const std::string& mode, const std::string& bank) {
        httplib::Params form{{"car", "xiaoche"}, {"exam", "1"}, {"mode", mode}};
        if (!bank.empty())
            form.emplace("bank", bank);
        return ids(as("/api/index/flutterQuestions", form)["data"]["list"]);
    };
    // Random is off and a single question is asked for; its id is taken from the answer, so the
    // case does not depend on the numbering of the bank.
    auto puzzle = call("/api/sanliapi/getTestQuestions",
                       {{"test_type", "1"}, {"count", "1"}, {"random", "0"}, {"question_type", "1"}})["data"];
    ASSERT_EQ(puzzle["questions"].size(), 1u);
    std::int64_t sanliId = puzzle["questions"][0]["id"];
    // Returns the state after the flip: 1 when the question is now in the list, 0 when it was
    // taken out.
    auto flip = [&](const std::string& path, std::int64_t id, const std::string& bank) {
        httplib::Params form{{"car", "xiaoche"}, {"exam", "1"}, {"id", std::to_string(id)}};
        if (!bank.empty())
            form.emplace("bank", bank);
        return as(path, form)["data"]["state"];
    };
    EXPECT_EQ(flip("/api/index/cuoti", sanliId, "sanli"), 1);
    EXPECT_EQ(flip("/api/index/like", sanliId, "sanli"), 1);
    // The same question in the subject's own list is a membership of its own.
    EXPECT_EQ(flip("/api/index/cuoti", sanliId, ""), 1);
    // Taking it out of the subject's list must leave the entry under "sanli" alone, which the
    // lists below confirm.
    EXPECT_EQ(flip("/api/index/cuoti", sanliId, ""), 0);
    EXPECT_EQ(flip("/api/index/cuoti", 100, ""), 1);
    // Only question 100 is left in the subject's own list, since the bank's question was flipped
    // in and out again.
    EXPECT_EQ(listed("cuoti", ""), std::vector<std::int64_t>{100});
    EXPECT_EQ(listed("cuoti", "sanli"), std::vector<std::int64_t>{sanliId});
    EXPECT_EQ(listed("collect", "sanli"), std::vector<std::int64_t>{sanliId});
    EXPECT_TRUE(listed("collect", "").empty());
    // A bank that was never written to has an empty list; entries do not leak from one special
    // bank into another.
    EXPECT_TRUE(listed("cuoti", "manfenxuexi").empty());

    // The minutes are left out, so the server has to accept a report that gives only the score and
    // the seconds.
    auto log = [&](const std::string& bank, const std::string& score) {
        httplib::Params form{{"car", "xiaoche"}, {"exam", "1"}, {"score", score}, {"sikut", "600"}};
        if (!bank.empty())
            form.emplace("bank", bank);
        return as("/api/index/examlog", form);
    };
    EXPECT_EQ(log("sanli", "95")["code"], 1);
    EXPECT_EQ(log("", "70")["code"], 1);
    // Filters by bank in the same way as listed, with the parameter left out for the subject's own
    // logs.
    auto logs = [&](const std::string& bank) {
        httplib::Params form{{"car", "xiaoche"}, {"exam", "1"}};
        if (!bank.empty())
            form.emplace("bank", bank);
        return as("/api/index/examlogs", form)["data"]["list"];
    };
    ASSERT_EQ(logs("").size(), 1u);
    EXPECT_EQ(logs("")[0]["score"], 70);
    // The subject's own logs carry an empty text, not null and not a missing key.
    EXPECT_EQ(logs("")[0]["bank"], "");
    ASSERT_EQ(logs("sanli").size(), 1u);
    EXPECT_EQ(logs("sanli")[0]["score"], 95);
    EXPECT_EQ(logs("sanli")[0]["bank"], "sanli");
    EXPECT_TRUE(logs("zhuxiaohuifu").empty());

    // The same message is expected from reporting a log, flipping a question and reading a list.
    // The last of them sends "SANLI", so bank names are matched with their letter case.
    const std::string invalid = "Invalid bank: must be manfenxuexi, zhuxiaohuifu or sanli";
    EXPECT_EQ(log("kemu1", "90")["msg"], invalid);
    EXPECT_EQ(
        as("/api/index/cuoti", {{"car", "xiaoche"}, {"exam", "1"}, {"id", "100"}, {"bank", "x"}})["msg"],
        invalid);
    EXPECT_EQ(as("/api/index/flutterQuestions",
                 {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "cuoti"}, {"bank", "SANLI"}})["msg"],
              invalid);
}

TEST_F(Api, SpecialBanksAnswerInTheirOwnRecordForms) {
    auto m = call("/api/manfenxuexiapi/getTestQuestions",
                  {{"car_type", "2"}, {"count", "7"}, {"random", "1"}, {"question_type", "2"}})["data"];
    // Exactly as many as asked for, so the bank must hold at least seven single-choice questions
    // for this vehicle type.
    ASSERT_EQ(m["questions"].size(), 7u);
    for (auto& q : m["questions"]) {
        EXPECT_EQ(q["question_type"], 2);
        EXPECT_EQ(q["car_type"], 2);
        EXPECT_EQ(q["car_type_text"], "货车");
        EXPECT_TRUE(q["answer_options"].is_array());
        // This bank gives the right answer as a single letter from A to D; the next one below
        // gives a digit from 1 to 4 as text.
        std::string right = q["answer_correct"];
        EXPECT_TRUE(right.size() == 1 && right[0] >= 'A' && right[0] <= 'D') << right;
    }
    // 500 is meant to exceed the bank, so that this is the whole list in order. The comparison
    // with the statistics further down fails once the bank outgrows the count.
    auto ordered = call("/api/manfenxuexiapi/getTestQuestions",
                        {{"car_type", "1"}, {"count", "500"}, {"random", "0"}})["data"]["questions"];
    EXPECT_GE(ordered.size(), 120u);
    EXPECT_TRUE(
        std::is_sorted(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a["id"] < b["id"]; }));
    auto ms = call("/api/manfenxuexiapi/getStatistics", {{"car_type", "1"}})["data"];
    EXPECT_EQ(ms["total"], ordered.size());
    // The entries are read by position below, so their number and order matter.
    ASSERT_EQ(ms["types"].size(), 3u);
    // Enough for the bank's largest mock exam: 40 true/false, 60 single, 20 multiple choice.
    EXPECT_GE(ms["types"][0]["count"].get<int>(), 40);
    EXPECT_GE(ms["types"][1]["count"].get<int>(), 60);
    EXPECT_GE(ms["types"][2]["count"].get<int>(), 20);
    auto cfg = call("/api/manfenxuexiapi/getConfig")["data"]["categories"];
    EXPECT_EQ(cfg.size(), 3u);

    auto z = call(
        "/api/zhuxiaohuifuapi/getTestQuestions",
        {{"car_type", "1"}, {"count", "30"}, {"random", "1"}, {"question_type", "2"}})["data"]["questions"];
    ASSERT_EQ(z.size(), 30u);
    for (auto& q : z) {
        std::string right = q["answer_correct"];
        EXPECT_TRUE(right == "1" || right == "2" || right == "3" || right == "4") << right;
        EXPECT_EQ(q["car_type_id"], 1);
        EXPECT_TRUE(q.contains("question_voice_woman"));
    }
    // Asked without a vehicle type, which this path has to accept.
    auto zs = call("/api/zhuxiaohuifuapi/getStatistics")["data"]["types"];
    EXPECT_GE(zs[0]["count"].get<int>(), 25);
    EXPECT_GE(zs[1]["count"].get<int>(), 35);

    // Both question types of this bank go through the same checks, and ten of each must exist.
    for (int qt : {1, 2}) {
        auto s = call("/api/sanliapi/getTestQuestions",
                      {{"test_type", "1"},
                       {"count", "10"},
                       {"random", "1"},
                       {"question_type", std::to_string(qt)}})["data"]["questions"];
        ASSERT_EQ(s.size(), 10u);
        for (auto& q : s) {
            EXPECT_EQ(q["question_type"], qt);
            // Text, unlike the numeric id by which the lists are kept.
            EXPECT_TRUE(q["question_id"].is_string());
            EXPECT_TRUE(q["difficulty"].is_number_integer());
        }
    }
    auto page = call("/api/sanliapi/getQuestionList", {{"test_type", "0"},
                                                       {"question_type", "0"},
                                                       {"difficulty", "0"},
                                                       {"page", "2"},
                                                       {"pageSize", "10"}})["data"];
    // A full second page, so the bank must hold at least 20 questions.
    EXPECT_EQ(page["list"].size(), 10u);
    EXPECT_EQ(page["page"], 2);
    // Adding 9 before the division rounds up: 40 questions give 49 / 10 = 4 pages, 41 give 50 / 10
    // = 5.
    EXPECT_EQ(page["totalPages"], (page["total"].get<int>() + 9) / 10);
    // Zero is refused; it does not mean "all".
    EXPECT_EQ(call("/api/manfenxuexiapi/getTestQuestions", {{"count", "0"}})["msg"],
              "Invalid count: must be at least 1");
}

TEST_F(Api, TrafficSignsCarryEveryKeyWithItsType) {
    auto types = call("/api/jiaotongtubiaoapi/getIconTypes")["data"];
    ASSERT_TRUE(types.is_array());
    ASSERT_GE(types.size(), 5u);
    httplib::Client cli("127.0.0.1", server->port());
    // The filter is sent in the address while the form is empty, so the server must read
    // parameters from the query of a POST as well.
    auto all = cli.Post("/api/jiaotongtubiaoapi/getAllIcons?icon_type=0",
                        httplib::Headers{{"token", token()}}, httplib::Params{});
    auto icons = json::parse(all->body)["data"]["icons"];
    // The counts of the single types must add up to the full list, so type 0 stands for every sign
    // and none is listed twice or left out.
    size_t sum = 0;
    for (auto& t : types)
        sum += t["count"].get<size_t>();
    EXPECT_EQ(icons.size(), sum);
    for (auto& s : icons) {
        EXPECT_TRUE(s["id"].is_number_integer());
        EXPECT_TRUE(s["icon_type"].is_number_integer());
        // The category and the remark may be null; the client has to be ready for that, while the
        // text fields below are always strings.
        EXPECT_TRUE(s["category_id"].is_number_integer() || s["category_id"].is_null());
        EXPECT_TRUE(s["remark"].is_string() || s["remark"].is_null());
        for (auto key : {"code", "name", "icon_type_text", "image", "description"})
            EXPECT_TRUE(s[key].is_string()) << key;
    }
    // The picture address is used unchanged by the client, so it must be complete and served.
    std::string image = icons[0]["image"];
    // rfind with position 0 tests for a prefix: a result of 0 means that the address starts with
    // the server's own base.
    ASSERT_EQ(image.rfind(server->baseUrl() + "/uploads/", 0), 0u) << image;
    // Cuts the base off again, because raw() takes a path on this server.
    auto png = server->raw(image.substr(server->baseUrl().size()));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    auto two = cli.Post("/api/jiaotongtubiaoapi/getAllIcons?icon_type=2",
                        httplib::Headers{{"token", token()}}, httplib::Params{});
    // The parsed answer must outlive the loop (a temporary would be gone before the first pass).
    auto typeTwo = json::parse(two->body);
    for (auto& s : typeTwo["data"]["icons"])
        EXPECT_EQ(s["icon_type"], 2);
}

TEST_F(Api, StaticServingNeverLeavesItsFolders) {
    // The ways up are tried plainly, percent-encoded, from the package folder and from a
    // subfolder. The last two ask for the folder itself and for a picture that does not exist, and
    // they get the same 404.
    for (std::string path :
         {"/uploads/../drovana.db", "/uploads/%2e%2e/drovana.db", "/api/updata/../drovana.db",
          "/uploads/signs/../../drovana.db", "/uploads/", "/uploads/nothing.png"}) {
        auto r = server->raw(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        // An SQLite database file starts with the word "SQLite", so finding it in the body would
        // mean that the database was sent.
        EXPECT_EQ(r->body.find("SQLite"), std::string::npos);
    }
}

// Media are kept by clients: a year's Cache-Control with validators, and a conditional request that
// matches is answered 304 without the picture; a stale or foreign validator gets the picture again.
TEST_F(Api, MediaCarryValidatorsAndAnswerConditionalRequests) {
    const std::string path = "/uploads/signs/stop.png";
    auto first = server->raw(path);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    // Both validators are sent back exactly as received in the table below, so they must be read
    // from the first answer.
    const std::string etag = first->get_header_value("ETag");
    const std::string modified = first->get_header_value("Last-Modified");
    ASSERT_FALSE(etag.empty());
    // A quote as the first character also rules out the weak form, which would begin with W/.
    EXPECT_EQ(etag.front(), '"');
    EXPECT_EQ(etag.back(), '"');
    EXPECT_NE(modified.find(" GMT"), std::string::npos) << modified;

    // The second row puts the tag in a list and marks it weak: it still has to match, as the
    // comparison ignores the W/ mark. The date in 1970 is older than the file, so the picture is
    // sent again, and a date that cannot be read is ignored instead of causing an error.
    struct Case {
        httplib::Headers headers;
        int status;
    } cases[] = {
        {{{"If-None-Match", etag}}, 304},
        {{{"If-None-Match", "\"other\", W/" + etag}}, 304},
        {{{"If-None-Match", "*"}}, 304},
        {{{"If-None-Match", "\"other\""}}, 200},
        {{{"If-Modified-Since", modified}}, 304},
        {{{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}}, 200},
        {{{"If-Modified-Since", "not a date"}}, 200},
        // A validator that does not match wins over a date that would.
        {{{"If-None-Match", "\"other\""}, {"If-Modified-Since", modified}}, 200},
    };
    for (auto& c : cases) {
        auto r = server->raw(path, c.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.headers.begin()->second;
        // The tag comes with the 304 too, so the client can go on using it.
        EXPECT_EQ(r->get_header_value("ETag"), etag);
        // A 304 has no body at all; in the other rows the size must equal that of the first
        // download.
        EXPECT_EQ(r->body.size(), c.status == 304 ? 0u : first->body.size());
    }
    // Update packages promise nothing of the kind.
    auto none = server->raw("/api/updata/nothing.zip");
    // The package does not exist, but the request must still get some answer before its headers
    // can be inspected.
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_header("Cache-Control"));
}

TEST_F(Api, OversizedBodiesAreRefused) {
    httplib::Client cli("127.0.0.1", server->port());
    // 2 MiB for the account alone, far more than a login form needs.
    std::string big = "account=" + std::string(2 * 1024 * 1024, 'a') + "&password=x";
    auto r = cli.Post("/api/user/pcLogin", big, "application/x-www-form-urlencoded");
    // The server may close the connection while the client is still sending, and then there is no
    // answer to read. That counts as a refusal as well; only an answer that did arrive is checked.
    if (r) {
        EXPECT_EQ(r->status, 413);
        EXPECT_EQ(json::parse(r->body)["code"], 0);
    }
    // The server is still there.
    EXPECT_EQ(server->get("/api/pcsettingapi/getSettings")["code"], 1);
}

TEST_F(Api, VersionCheckAndPackageDownloadWithRange) {
    // Runs before anything is published, since the package stays in the shared database
    // afterwards. Without an update the answer must still hold every key, because the client reads
    // them regardless.
    auto none = server->get("/api/pcsettingapi/checkVersion", "version=1.20.0");
    EXPECT_EQ(none["data"]["hasUpdate"], 0);
    for (auto key :
         {"hasUpdate", "enforce", "newversion", "downloadurl", "packagesize", "upgradetext", "md5"})
        EXPECT_TRUE(none["data"].contains(key)) << key;

    std::string pkg = server->dir() + "/drovana_portable_1.21.0.zip";
    // 307217 bytes, not a multiple of a usual block size, so an error in the last partial block
    // would show.
    std::string bytes(300 * 1024 + 17, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    for (auto& b : bytes)
        b = static_cast<char>(gen());
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // publish reads the file. Binary mode keeps bytes that look like line ends unchanged.
    std::ofstream(pkg, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Publishes into the database and package folder of the server that is already running, which
    // has to notice the new version without a restart.
    auto pub = runServerCommand({"publish", pkg, "--version", "1.21.0+21", "--notes", "新增练习记录",
                                 "--enforce", "--db", server->db(), "--packages", server->packagesDir()});
    ASSERT_EQ(pub.exitCode, 0) << pub.err;

    // Versions are compared part by part as numbers: 1.9.9 is older than 1.21.0 because 9 < 21,
    // and 1.100.0 is newer. What follows the plus sign does not count, so 1.20.0+99 still gets the
    // update and 1.21.0+5 does not, and a missing part counts as 0, which makes 1.21 equal to
    // 1.21.0.
    struct Case {
        std::string version;
        int hasUpdate;
    } cases[] = {{"1.20.0", 1},   {"1.20.0+99", 1}, {"1.9.9", 1},   {"1.21.0", 0},
                 {"1.21.0+5", 0}, {"1.21", 0},      {"1.100.0", 0}, {"2.0", 0}};
    for (auto& c : cases) {
        auto r = server->get("/api/pcsettingapi/checkVersion", "version=" + c.version)["data"];
        EXPECT_EQ(r["hasUpdate"], c.hasUpdate) << c.version;
    }
    // %2B is the encoded plus sign; a bare one in a query is commonly read as a blank.
    auto up = server->get("/api/pcsettingapi/checkVersion", "version=1.20.0%2B20")["data"];
    EXPECT_EQ(up["enforce"], 1);
    // The build part is reported in full, although it plays no role in the comparison.
    EXPECT_EQ(up["newversion"], "1.21.0+21");
    EXPECT_EQ(up["upgradetext"], "新增练习记录");
    // An MD5 digest written in hexadecimal has 32 digits.
    EXPECT_EQ(up["md5"].get<std::string>().size(), 32u);
    std::string url = up["downloadurl"];
    ASSERT_EQ(url.rfind(server->baseUrl() + "/api/updata/", 0), 0u) << url;
    std::string path = url.substr(server->baseUrl().size());

    auto full = server->raw(path);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 200);
    EXPECT_EQ(full->get_header_value("Content-Length"), std::to_string(bytes.size()));
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of 300 KB.
    EXPECT_TRUE(full->body == bytes);

    // A resumed download: 123457 bytes are taken as already there, and the remaining 307217 -
    // 123457 = 183760 are requested with an open end.
    size_t offset = 123457;
    auto part = server->raw(path, {{"range", "bytes=" + std::to_string(offset) + "-"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    // The last position is inclusive, hence the size less one: "bytes 123457-307216/307217".
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes " + std::to_string(offset) + "-" +
                                                           std::to_string(bytes.size() - 1) + "/" +
                                                           std::to_string(bytes.size()));
    EXPECT_TRUE(part->body == bytes.substr(offset));
    // The first position after the last byte, as when the file is already complete: nothing is
    // left to send, so the range is refused and no empty part is sent.
    auto beyond = server->raw(path, {{"range", "bytes=" + std::to_string(bytes.size()) + "-"}});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 416);

    // A missing version and an unreadable one get different messages, and the second quotes what
    // was sent.
    EXPECT_EQ(server->get("/api/pcsettingapi/checkVersion")["msg"], "Missing parameter: version");
    EXPECT_EQ(server->get("/api/pcsettingapi/checkVersion", "version=abc")["msg"], "Invalid version: abc");
}

} // namespace
