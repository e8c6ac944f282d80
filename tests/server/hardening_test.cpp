// Requests an attacker sends: compressed and conflicting bodies, oversized heads, password
// guessing (in parallel, from many addresses, against a victim), mass registration, Range abuse,
// overflowing page numbers, rotating Host headers, tokens in addresses and look-alike names.
#include "server_harness.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

using namespace drovana::test;

namespace {

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// `size` zero bytes, gzip-compressed (about a thousandth of the size).
std::string gzipZeros(size_t size) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string zeros(1 << 20, '\0'), out;
    char buf[1 << 16];
    for (size_t done = 0; done < size;) {
        size_t n = std::min(zeros.size(), size - done);
        done += n;
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(n);
        int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, sizeof buf - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

class Hardening : public ::testing::Test {
protected:
    // Address limits small enough to reach in a test (a classroom's defaults are ten times these).
    static void SetUpTestSuite() {
        server = new ServerProcess(
            true, {"--trusted-proxy", "127.0.0.1", "--login-limit", "20", "--register-limit", "20"});
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static ServerProcess* server;

    static json login(const std::string& account, const std::string& password, const std::string& address) {
        return server->post("/api/user/pcLogin", {{"account", account}, {"password", password}}, {},
                            {{"X-Real-IP", address}});
    }
    static json registerFrom(const std::string& account, const std::string& address) {
        return server->post(
            "/api/user/pcRegister",
            {{"account", account}, {"password", "secret123"}, {"confirmPassword", "secret123"}}, {},
            {{"X-Real-IP", address}});
    }
    static bool tooMany(const json& r) {
        return r.value("code", -1) == 0 &&
               r.value("msg", "").rfind("Too many failed logins, try again in ", 0) == 0;
    }
    static std::string listBody(const std::string& page = "1") {
        return "car=xiaoche&exam=1&mode=order&limit=200&page=" + page + "&lang=zh";
    }
};
ServerProcess* Hardening::server = nullptr;

TEST_F(Hardening, CompressedBodiesAreRefusedBeforeTheBodyIsRead) {
    for (std::string encoding : {"gzip", "br", "deflate", "identity, gzip", "x-unknown"}) {
        RawConnection conn(server->port());
        // Only the head goes out: the answer must come without the body.
        ASSERT_TRUE(conn.send("POST /api/user/pcLogin HTTP/1.1\r\nHost: t\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Encoding: " +
                              encoding + "\r\nContent-Length: 300000\r\n\r\n"));
        std::string answer = conn.readAnswer();
        EXPECT_EQ(statusOf(answer), 415) << encoding << "\n" << answer;
        EXPECT_NE(answer.find("\"code\":0"), std::string::npos) << answer;
        // The unread body is never taken for a next request: the connection ends.
        conn.shutdownWrite();
        EXPECT_TRUE(conn.closedWithin(3000)) << encoding;
    }
    // "identity" is no coding at all: such a body is read as it is.
    for (std::string encoding : {"identity", "Identity", "identity, identity"}) {
        auto r = httplib::Client("127.0.0.1", server->port())
                     .Post("/api/pcsettingapi/getSettings", httplib::Headers{{"Content-Encoding", encoding}},
                           "a=1", "application/x-www-form-urlencoded");
        ASSERT_TRUE(r) << encoding;
        EXPECT_EQ(r->status, 200) << encoding;
        EXPECT_EQ(json::parse(r->body)["code"], 1) << encoding;
    }
    // A real bomb (100 MB of zeros in about 100 KB), four times: memory stays where it was.
    std::string bomb = gzipZeros(100 << 20);
    ASSERT_LT(bomb.size(), 1u << 20);
    long before = server->rssKib();
    httplib::Client cli("127.0.0.1", server->port());
    for (int i = 0; i < 4; ++i) {
        auto r = cli.Post("/api/user/pcRegister", httplib::Headers{{"Content-Encoding", "gzip"}}, bomb,
                          "application/x-www-form-urlencoded");
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(r->status, 415);
    }
    EXPECT_LT(server->rssKib() - before, 20 * 1024);
    EXPECT_EQ(server->get("/api/pcsettingapi/getSettings")["code"], 1);
}

TEST_F(Hardening, ConflictingContentLengthsAreRefused) {
    RawConnection two(server->port());
    two.send("POST /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n"
             "Content-Length: 50\r\n\r\nhello");
    EXPECT_EQ(statusOf(two.readAnswer()), 400);
    two.shutdownWrite();
    EXPECT_TRUE(two.closedWithin(3000));
    // The same length twice is one length.
    RawConnection same(server->port());
    same.send("POST /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n"
              "Content-Length: 5\r\n\r\nhello");
    EXPECT_EQ(statusOf(same.readAnswer()), 200);
}

TEST_F(Hardening, OversizedRequestHeadsAreRefused) {
    RawConnection conn(server->port());
    std::string head = "GET /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\n";
    for (int i = 0; i < 300; ++i)
        head += "X-Filler-" + std::to_string(i) + ": " + std::string(400, 'f') + "\r\n";
    conn.send(head + "\r\n");
    EXPECT_EQ(statusOf(conn.readAnswer()), 431);
    EXPECT_TRUE(conn.closedWithin(3000));
    EXPECT_EQ(server->get("/api/pcsettingapi/getSettings")["code"], 1);

    // One header line of 200 KB that never ends: refused by its size, not by a count of lines.
    RawConnection longLine(server->port());
    longLine.send("GET /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\nX-Long: " +
                  std::string(200 * 1024, 'a'));
    EXPECT_EQ(statusOf(longLine.readAnswer()), 431);
    EXPECT_TRUE(longLine.closedWithin(3000));
}

// A head trickled in a byte every 2 s: each byte alone comes in time, but the whole head must arrive
// within 10 s of its start, so the answer is 408 at 10 s, not never.
TEST_F(Hardening, AHeadTrickledInIsCutOffAtItsDeadline) {
    RawConnection conn(server->port());
    ASSERT_TRUE(conn.send("GET /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\n"));
    for (int i = 0; i < 4; ++i) { // 2, 4, 6 and 8 s in
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_TRUE(conn.send("X"));
    }
    // Ten seconds from when the server starts reading the head; under load that may start a little late.
    EXPECT_EQ(statusOf(conn.readAnswer(15000)), 408);
}

// 41 guesses at once, the right password among them: no more passwords are checked than the limit.
TEST_F(Hardening, SimultaneousGuessesAreCountedBeforeThePasswordIsChecked) {
    server->registerUser("race_target");
    std::string attacker = freshAddress();
    std::vector<json> answers(41);
    std::vector<std::thread> pool;
    for (size_t i = 0; i < answers.size(); ++i)
        pool.emplace_back([&, i] {
            answers[i] = login("race_target", i == 20 ? "secret123" : "guess-" + std::to_string(i), attacker);
        });
    for (auto& t : pool)
        t.join();
    int checked = 0, refused = 0;
    for (auto& a : answers) {
        if (a["code"] == 1 || a["msg"] == "Password is incorrect")
            ++checked;
        else if (tooMany(a))
            ++refused;
    }
    EXPECT_LE(checked, 5);
    EXPECT_EQ(checked + refused, 41);
}

TEST_F(Hardening, GuessingDoesNotLockTheOwnerOutButStopsTheGuesser) {
    server->registerUser("victim");
    std::string attacker = freshAddress();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("victim", "guess-" + std::to_string(i), attacker)["msg"], "Password is incorrect");
    EXPECT_TRUE(tooMany(login("victim", "guess-5", attacker)));
    // The right password does not help the address that has been guessing.
    EXPECT_TRUE(tooMany(login("victim", "secret123", attacker)));
    // The owner, from an address without failures, gets in; the guesser stays refused.
    EXPECT_EQ(login("victim", "secret123", freshAddress())["code"], 1);
    EXPECT_TRUE(tooMany(login("victim", "guess-6", attacker)));
}

// A right password gives back the attempt counted before the hash was checked: signing in again and
// again from one address is never taken for guessing.
TEST_F(Hardening, RightPasswordsAreNeverCountedAsGuesses) {
    server->registerUser("steady");
    std::string address = freshAddress();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(login("steady", "secret123", address)["code"], 1) << "sign-in " << i + 1;
}

// Failed logins count for the account however its name is typed.
TEST_F(Hardening, FailedLoginsCountForTheAccountWhateverTheCaseTyped) {
    server->registerUser("throttled_case");
    std::string address = freshAddress();
    for (auto spelling :
         {"THROTTLED_CASE", "Throttled_Case", "throttled_CASE", "tHROTTLED_case", "THROTTLED_case"})
        EXPECT_EQ(login(spelling, "bad-pass", address)["msg"], "Password is incorrect") << spelling;
    EXPECT_TRUE(tooMany(login("THROTTLED_CASE", "secret123", address)));
    // Unknown names are counted case-folded as well.
    std::string other = freshAddress();
    for (auto spelling : {"GHOST_USER", "ghost_user", "Ghost_User", "gHOST_USER", "GHOST_user"})
        EXPECT_EQ(login(spelling, "bad-pass", other)["msg"], "Account is incorrect") << spelling;
    EXPECT_TRUE(tooMany(login("ghost_user", "bad-pass", other)));
}

// One member of a school behind one address keeps failing on a made-up account until the address
// is over its limit: its classmates still get in from there, each account with a few tries of its
// own, so guessing across accounts gets no more than that per account.
TEST_F(Hardening, AnAddressOverItsLimitKeepsEachAccountsOwnAllowance) {
    server->registerUser("bystander");
    server->registerUser("typo_learner");
    std::string school = freshAddress();
    std::string invented = std::string(8000, 'n'); // counters are kept under fixed-size digests
    int incorrect = 0, refused = 0;
    for (int i = 0; i < 40; ++i) {
        auto r = login(invented, "whatever", school);
        incorrect += r["msg"] == "Account is incorrect";
        refused += tooMany(r);
    }
    EXPECT_EQ(incorrect, 5);
    EXPECT_EQ(refused, 35);
    // The address is far over its limit; an account without failures of its own gets in, as often
    // as it likes (a right password gives its try back).
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(login("bystander", "secret123", school)["code"], 1) << i;
    // An account's own allowance is three tries; then that account waits, from there.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(login("typo_learner", "typo-" + std::to_string(i), school)["msg"], "Password is incorrect")
            << i;
    EXPECT_TRUE(tooMany(login("typo_learner", "secret123", school)));
    EXPECT_EQ(login("typo_learner", "secret123", freshAddress())["code"], 1);
    EXPECT_EQ(server->queryInt("SELECT MAX(LENGTH(key)) FROM throttle"), 32);
}

TEST_F(Hardening, InventedNamesFromManyAddressesKeepMemoryBounded) {
    long before = server->rssKib();
    std::atomic<int> answered{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; ++t)
        pool.emplace_back([&, t] {
            httplib::Client cli("127.0.0.1", server->port());
            for (int i = 0; i < 250; ++i) {
                std::string name = std::string(8000, 'z') + std::to_string(i) + "-" + std::to_string(t);
                auto r = cli.Post("/api/user/pcLogin", httplib::Headers{{"X-Real-IP", freshAddress()}},
                                  httplib::Params{{"account", name}, {"password", "whatever"}});
                if (r && r->status == 200)
                    ++answered;
            }
        });
    for (auto& t : pool)
        t.join();
    EXPECT_EQ(answered, 1000);
    EXPECT_LT(server->rssKib() - before, 20 * 1024);
    EXPECT_EQ(server->queryInt("SELECT MAX(LENGTH(key)) FROM throttle"), 32);
}

// A direct client cannot pick its address: X-Real-IP counts only from a configured proxy.
TEST(HardeningDirect, ClientAddressesComeOnlyFromTrustedProxies) {
    ServerProcess direct(false, {"--login-limit", "20"});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(direct.post("/api/user/pcLogin",
                              {{"account", "nobody" + std::to_string(i)}, {"password", "x"}}, {},
                              {{"X-Real-IP", freshAddress()}})["msg"],
                  "Account is incorrect");
    // Over the address's limit an account keeps three tries of its own; the fourth is refused (it
    // would be checked if each try came from the fresh address it claims).
    json r;
    for (int i = 0; i < 4; ++i)
        r = direct.post("/api/user/pcLogin", {{"account", "nobody"}, {"password", "x"}}, {},
                        {{"X-Real-IP", freshAddress()}});
    EXPECT_EQ(r["msg"].get<std::string>().rfind("Too many failed logins", 0), 0u) << r.dump();
}

// Registrations of one name racing each other end with one account; the others are told the name
// is taken, on either engine (PostgreSQL reports the clash in its own words).
TEST_F(Hardening, SimultaneousRegistrationsOfOneNameMakeOneAccount) {
    std::vector<json> answers(8);
    std::vector<std::thread> pool;
    for (size_t i = 0; i < answers.size(); ++i)
        pool.emplace_back([&, i] { answers[i] = registerFrom("racing_name", freshAddress()); });
    for (auto& t : pool)
        t.join();
    int made = 0, taken = 0;
    for (auto& a : answers) {
        made += a["code"] == 1;
        taken += a["msg"] == "Username already exist";
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(taken, 7);
    EXPECT_EQ(server->queryInt("SELECT COUNT(*) FROM users WHERE username = 'racing_name'"), 1);
}

TEST_F(Hardening, RegistrationsAreLimitedPerAddress) {
    std::string address = freshAddress();
    std::vector<json> answers(20);
    std::vector<std::thread> pool;
    for (size_t i = 0; i < answers.size(); ++i)
        pool.emplace_back([&, i] { answers[i] = registerFrom("mass_" + std::to_string(i), address); });
    for (auto& t : pool)
        t.join();
    for (auto& a : answers)
        EXPECT_EQ(a["code"], 1) << a.dump();
    auto refused = registerFrom("mass_extra", address);
    EXPECT_EQ(refused["msg"].get<std::string>().rfind("Too many registrations from this address", 0), 0u)
        << refused.dump();
    EXPECT_EQ(registerFrom("mass_extra", freshAddress())["code"], 1);
}

TEST_F(Hardening, RangesServeOneClampedRangeOrAreRefused) {
    std::string pkg = server->dir() + "/range_1.0.1.zip";
    std::string bytes(100000, '\0');
    std::mt19937 gen(11);
    for (auto& b : bytes)
        b = static_cast<char>(gen());
    std::ofstream(pkg, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(runServerCommand({"publish", pkg, "--version", "1.0.1", "--db", server->db(), "--packages",
                                server->packagesDir()})
                  .exitCode,
              0);
    std::string manyRanges = "bytes=0-";
    for (int i = 0; i < 900; ++i)
        manyRanges += ",0-";
    struct Case {
        std::string range;
        int status;
        std::string contentRange;
        size_t from = 0, length = 0;
    } cases[] = {
        {"bytes=0-999999999", 206, "bytes 0-99999/100000", 0, 100000},
        {"bytes=99990-", 206, "bytes 99990-99999/100000", 99990, 10},
        {"bytes=5-5", 206, "bytes 5-5/100000", 5, 1},
        {"bytes=-10", 206, "bytes 99990-99999/100000", 99990, 10},
        {"bytes=-200000", 206, "bytes 0-99999/100000", 0, 100000},
        {"bytes=100000-", 416, "bytes */100000"},
        {"bytes=100000-200000", 416, "bytes */100000"},
        {"bytes=5-2", 416, "bytes */100000"},
        {"bytes=0-1,5-6", 416, "bytes */100000"},
        {"bytes=-0", 416, "bytes */100000"},
        {"bytes=abc", 416, "bytes */100000"},
        {"bytes=18446744073709551616-", 416, "bytes */100000"},
        {manyRanges, 416, "bytes */100000"},
        {"items=0-5", 200, "", 0, 100000}, // another unit: ignored
    };
    httplib::Client cli("127.0.0.1", server->port());
    for (auto& c : cases) {
        auto r = cli.Get("/api/updata/range_1.0.1.zip", {{"Range", c.range}});
        std::string shown = c.range.substr(0, 40);
        ASSERT_TRUE(r) << shown;
        EXPECT_EQ(r->status, c.status) << shown;
        EXPECT_EQ(r->get_header_value("Content-Range"), c.contentRange) << shown;
        EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(r->body.size())) << shown;
        if (c.status != 416)
            EXPECT_TRUE(r->body == bytes.substr(c.from, c.length)) << shown;
        else
            EXPECT_LT(r->body.size(), 200u) << shown;
    }
    // Two Range headers are refused too.
    RawConnection raw(server->port());
    raw.send("GET /api/updata/range_1.0.1.zip HTTP/1.1\r\nHost: t\r\nRange: bytes=0-1\r\nRange: "
             "bytes=2-3\r\n\r\n");
    EXPECT_EQ(statusOf(raw.readAnswer()), 416);

    // API answers ignore Range, valid or not.
    std::string token = server->registerUser("range_reader");
    for (std::string range : {"bytes=0-10", "bytes=abc", "bytes=0-1,4-5"}) {
        auto r = cli.Post("/api/index/flutterQuestions", httplib::Headers{{"token", token}, {"Range", range}},
                          listBody(), "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << range;
        EXPECT_EQ(json::parse(r->body)["data"]["list"].size(), 123u) << range;
    }
}

TEST_F(Hardening, PageNumbersThatWouldOverflowGiveEmptyPages) {
    std::string token = server->registerUser("pager");
    for (std::string limit : {"1000", "7", "1"}) {
        auto r = server->post(
            "/api/index/flutterQuestions",
            {{"car", "xiaoche"}, {"exam", "1"}, {"limit", limit}, {"page", "184467440737095518"}}, token);
        ASSERT_EQ(r["code"], 1) << limit;
        EXPECT_TRUE(r["data"]["list"].empty()) << limit;
        EXPECT_EQ(r["data"]["total"], 123);
    }
    auto sanli = server->post("/api/sanliapi/getQuestionList",
                              {{"page", "184467440737095518"}, {"pageSize", "500"}}, token);
    ASSERT_EQ(sanli["code"], 1);
    EXPECT_TRUE(sanli["data"]["list"].empty());
    // The last real page is still served.
    auto last = server->post("/api/index/flutterQuestions",
                             {{"car", "xiaoche"}, {"exam", "1"}, {"limit", "100"}, {"page", "2"}}, token);
    EXPECT_EQ(last["data"]["list"].size(), 23u);
    for (auto [minut, sikut] : {std::pair{"999999999999", "60"}, std::pair{"1", "999999999999"}})
        EXPECT_EQ(
            server->post(
                "/api/index/examlog",
                {{"car", "xiaoche"}, {"exam", "1"}, {"score", "90"}, {"minut", minut}, {"sikut", sikut}},
                token)["msg"],
            "Invalid duration");
}

// Every Host gets its own media addresses, but no cache grows per Host.
TEST_F(Hardening, RotatingHostHeadersDoNotGrowTheCaches) {
    std::string token = server->registerUser("host_rotator");
    httplib::Client cli("127.0.0.1", server->port());
    auto list = [&](const std::string& host) {
        auto r = cli.Post("/api/index/flutterQuestions", httplib::Headers{{"token", token}, {"Host", host}},
                          listBody(), "application/x-www-form-urlencoded");
        return r && r->status == 200 ? json::parse(r->body) : json();
    };
    list("warm-up.example");
    long before = server->rssKib();
    for (int i = 0; i < 300; ++i) {
        std::string host = "host-" + std::to_string(i) + ".example:8080";
        auto r = list(host);
        ASSERT_EQ(r.value("code", -1), 1) << host;
        if (i % 50 != 0)
            continue;
        int pictures = 0;
        for (auto& q : r["data"]["list"]) {
            std::string image = q["image"];
            if (image.empty())
                continue;
            ++pictures;
            EXPECT_EQ(image.rfind("http://" + host + "/uploads/", 0), 0u) << image;
        }
        EXPECT_GT(pictures, 0);
    }
    EXPECT_LT(server->rssKib() - before, 15 * 1024);
}

TEST_F(Hardening, TokensAreTakenFromTheHeaderAndTheBodyOnly) {
    std::string token = server->registerUser("query_token");
    httplib::Client cli("127.0.0.1", server->port());
    auto viaQuery = cli.Post("/api/user/userSession?token=" + token, httplib::Params{});
    ASSERT_TRUE(viaQuery);
    EXPECT_EQ(json::parse(viaQuery->body)["code"], 401);
    auto getQuery = cli.Get("/api/index/flutterConfig?token=" + token);
    ASSERT_TRUE(getQuery);
    EXPECT_EQ(json::parse(getQuery->body)["code"], 401);
    EXPECT_EQ(server->post("/api/user/userSession", {{"token", token}})["code"], 1);
}

TEST_F(Hardening, LogOutEndsTheSessionAtOnce) {
    std::string token = server->registerUser("leaving");
    ASSERT_EQ(server->post("/api/user/userSession", {}, token)["code"], 1);
    EXPECT_EQ(server->post("/api/user/logout", {}, token)["code"], 1);
    EXPECT_EQ(server->post("/api/user/userSession", {}, token)["code"], 401);
    // With the token in the body, without one, or with one that is no longer valid: all answered.
    auto again = login("leaving", "secret123", freshAddress());
    std::string second = again["data"]["token"];
    EXPECT_EQ(server->post("/api/user/logout", {{"token", second}})["code"], 1);
    EXPECT_EQ(server->post("/api/user/userSession", {}, second)["code"], 401);
    EXPECT_EQ(server->post("/api/user/logout", {})["code"], 1);
    EXPECT_EQ(server->post("/api/user/logout", {}, token)["code"], 1);
}

TEST_F(Hardening, EachUserKeepsAtMostTenLiveSessions) {
    std::vector<std::string> tokens{server->registerUser("many_devices")};
    for (int i = 0; i < 10; ++i) {
        auto r = login("many_devices", "secret123", freshAddress());
        ASSERT_EQ(r["code"], 1);
        tokens.push_back(r["data"]["token"]);
    }
    EXPECT_EQ(server->queryInt("SELECT COUNT(*) FROM sessions WHERE user_id = "
                               "(SELECT id FROM users WHERE username = 'many_devices')"),
              10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // what a server still remembers
    EXPECT_EQ(server->post("/api/user/userSession", {}, tokens[0])["code"], 401);
    for (size_t i = 1; i < tokens.size(); ++i)
        EXPECT_EQ(server->post("/api/user/userSession", {}, tokens[i])["code"], 1) << i;
}

TEST_F(Hardening, SessionsLastExactlyThirtyDays) {
    server->registerUser("thirty_days");
    ASSERT_EQ(login("thirty_days", "secret123", freshAddress())["code"], 1);
    std::string user = "(SELECT id FROM users WHERE username = 'thirty_days')";
    EXPECT_EQ(server->queryInt("SELECT COUNT(*) FROM sessions WHERE user_id = " + user), 2);
    EXPECT_EQ(server->queryInt("SELECT MIN(expires_at - created_at) FROM sessions WHERE user_id = " + user),
              30 * 24 * 3600);
    EXPECT_EQ(server->queryInt("SELECT MAX(expires_at - created_at) FROM sessions WHERE user_id = " + user),
              30 * 24 * 3600);
}

// A session the server has just checked is still refused the moment it expires, although the
// server would not ask the database again for most of a second.
TEST_F(Hardening, ARememberedSessionIsRefusedOnceItExpires) {
    std::string token = server->registerUser("short_lived");
    std::int64_t expiry = nowSeconds() + 2;
    server->execSql("UPDATE sessions SET expires_at = " + std::to_string(expiry) +
                    " WHERE user_id = (SELECT id FROM users WHERE username = 'short_lived')");
    auto at = [&](int millis) {
        std::this_thread::sleep_until(std::chrono::system_clock::time_point(std::chrono::seconds(expiry)) +
                                      std::chrono::milliseconds(millis));
    };
    // 0.2 s before the end of its last second, then 0.2 s after: the second answer comes from the
    // remembered check (too soon for its half-way recheck), which must itself see the expiry.
    at(800); // valid until the end of this second; remembered from now on
    ASSERT_EQ(server->post("/api/user/userSession", {}, token)["code"], 1);
    at(1200); // expired, while the check is still remembered
    EXPECT_EQ(server->post("/api/user/userSession", {}, token)["code"], 401);
}

TEST_F(Hardening, AccountNamesAreNormalisedAndInvisibleCharactersRefused) {
    for (std::string name :
         {std::string("bell\x07name"), std::string("zero\u200Bwidth"), std::string("flip\u202Ename"),
          std::string("bom\uFEFFname"), std::string("iso\u2066late"), std::string("mark\u200Ename"),
          std::string("c1\u0085ctl"), std::string("bad\xC3\x28utf8"), std::string("lone\xE2\x82"),
          std::string("sep\u2028line")}) {
        auto r = registerFrom(name, freshAddress());
        EXPECT_EQ(r["msg"], "Account contains invalid characters") << r.dump();
    }
    // Decomposed and composed spellings are one account, stored composed.
    std::string decomposed = "Jose\u0301_nfc", composed = "Jos\u00E9_nfc";
    auto made = registerFrom(decomposed, freshAddress());
    ASSERT_EQ(made["code"], 1) << made.dump();
    EXPECT_EQ(made["data"]["userInfo"]["username"], composed);
    EXPECT_EQ(registerFrom(composed, freshAddress())["msg"], "Username already exist");
    EXPECT_EQ(login(composed, "secret123", freshAddress())["code"], 1);
    EXPECT_EQ(login(decomposed, "secret123", freshAddress())["code"], 1);
}

TEST_F(Hardening, FormBodiesAreReadUpToTheConfiguredLimit) {
    // Far beyond the library's own 8 KB form limit, within the default 1 MiB.
    std::string longPassword(100 * 1024, 'p');
    auto r = server->post(
        "/api/user/pcRegister",
        {{"account", "long_form"}, {"password", longPassword}, {"confirmPassword", longPassword}});
    EXPECT_EQ(r["msg"], "Password is too long");

    ServerProcess small(false, {"--max-body", "4096"});
    httplib::Client cli("127.0.0.1", small.port());
    auto within = cli.Post("/api/user/pcLogin", "account=" + std::string(3000, 'a') + "&password=x",
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(within);
    EXPECT_EQ(within->status, 200);
    EXPECT_EQ(json::parse(within->body)["msg"], "Account is incorrect");
    auto beyond = cli.Post("/api/user/pcLogin", "account=" + std::string(5000, 'a') + "&password=x",
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->status, 413);
    // A chunked body is held to the same limit.
    RawConnection chunked(small.port());
    std::string chunk(5000, 'a');
    chunked.send(
        "POST /api/user/pcLogin HTTP/1.1\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Transfer-Encoding: chunked\r\n\r\n1388\r\n" +
        chunk + "\r\n0\r\n\r\n");
    EXPECT_EQ(statusOf(chunked.readAnswer()), 413);
}

// Forms are the API's few short fields: beyond 100 fields, or one field beyond 128 KiB, a form is
// refused before it is parsed into memory many times its size.
TEST_F(Hardening, FormsAreBoundInFieldsAndFieldSize) {
    auto login = [](const std::string& body) {
        auto r = httplib::Client("127.0.0.1", server->port())
                     .Post("/api/user/pcLogin", body, "application/x-www-form-urlencoded");
        return r ? std::make_pair(r->status, json::parse(r->body)["msg"].get<std::string>())
                 : std::make_pair(0, std::string());
    };
    std::string fields = "account=nobody_here&password=x";
    for (int i = 2; i < 100; ++i)
        fields += "&f" + std::to_string(i) + "=1";
    EXPECT_EQ(login(fields), std::make_pair(200, std::string("Account is incorrect")));
    EXPECT_EQ(login(fields + "&one_more=1"),
              std::make_pair(413, std::string("Too many form fields (at most 100)")));
    EXPECT_EQ(login("account=nobody_here&password=x&pad=" + std::string(128 * 1024, 'p')),
              std::make_pair(413, std::string("A form field is too large (at most 131072 bytes)")));
}

// A token header that opens nothing is refused before a body is read; a body's own token is found
// without parsing the rest of it. Many large forms of tiny fields from clients not signed in leave
// the server's memory where it was.
TEST_F(Hardening, LargeFormsWithoutAUserCostNoMemory) {
    RawConnection early(server->port());
    ASSERT_TRUE(
        early.send("POST /api/index/examlog HTTP/1.1\r\nHost: t\r\ntoken: " + std::string(64, 'f') +
                   "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 900000\r\n\r\n"));
    std::string refused = early.readAnswer();
    EXPECT_EQ(statusOf(refused), 200) << refused;
    EXPECT_NE(refused.find("\"code\":401"), std::string::npos) << refused;
    early.shutdownWrite();
    EXPECT_TRUE(early.closedWithin(3000));

    std::string token = server->registerUser("form_probe");
    EXPECT_EQ(
        server->post(
            "/api/index/examlog",
            {{"f1", "1"}, {"token", token}, {"car", "xiaoche"}, {"exam", "1"}, {"score", "91"}})["code"],
        1);
    // About 1 MB of four-byte fields each, as an attacker would send them.
    std::string many;
    while (many.size() < 1000 * 1000)
        many += "a=1&";
    long before = server->rssKib();
    std::vector<std::thread> clients;
    std::atomic<int> unauthorised{0};
    for (int c = 0; c < 16; ++c)
        clients.emplace_back([&] {
            httplib::Client cli("127.0.0.1", server->port());
            cli.set_read_timeout(20);
            for (int i = 0; i < 4; ++i) {
                auto r = cli.Post("/api/index/examlog", many, "application/x-www-form-urlencoded");
                if (r && r->status == 200 && json::parse(r->body)["code"] == 401)
                    ++unauthorised;
            }
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(unauthorised, 64);
    long grown = server->rssKib() - before;
    std::cout << "64 forms of 250,000 fields: serve memory " << grown / 1024 << " MB more\n";
    EXPECT_LT(grown, 32 * 1024);
    EXPECT_EQ(server->post("/api/user/userSession", {}, token)["code"], 1);
}

// A database that fails under a request is "try again": 503 with Retry-After and the envelope,
// never a bare 500.
TEST(HardeningDatabase, DatabaseFailuresSayTryAgain) {
    ServerProcess server(false);
    std::string token = server.registerUser("patient_reporter");
    server.execSql(usingPostgres() ? "DROP TABLE exam_logs CASCADE" : "DROP TABLE exam_logs");
    auto r = httplib::Client("127.0.0.1", server.port())
                 .Post("/api/index/examlog", httplib::Headers{{"token", token}},
                       "car=xiaoche&exam=1&score=90", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->get_header_value("Retry-After"), "2");
    auto e = json::parse(r->body);
    EXPECT_EQ(e["code"], 0);
    EXPECT_EQ(e["msg"], "Server unavailable, please try again later");
    // Also when the token itself cannot be checked.
    server.execSql(usingPostgres() ? "DROP TABLE sessions CASCADE" : "DROP TABLE sessions");
    auto unchecked = httplib::Client("127.0.0.1", server.port())
                         .Post("/api/index/examlog", httplib::Headers{{"token", std::string(64, 'e')}},
                               "car=xiaoche&exam=1&score=90", "application/x-www-form-urlencoded");
    ASSERT_TRUE(unchecked);
    EXPECT_EQ(unchecked->status, 503);
    EXPECT_EQ(json::parse(unchecked->body)["msg"], "Server unavailable, please try again later");
}

// The bank is read in one transaction: an import committing meanwhile is in the snapshot entirely
// or not at all, so an answer never mixes two banks.
TEST(HardeningImport, AnswersNeverMixTwoImports) {
    ServerProcess server(false);
    auto bank = [&](const std::string& letter) {
        json questions = json::array();
        for (int id = 1; id <= 3000; ++id)
            questions.push_back({{"id", id},
                                 {"kemu", 1},
                                 {"type", 2},
                                 {"question", letter + " question " + std::to_string(id)},
                                 {"right", "A"}});
        json doc{{"questions", questions},
                 {"manfenxuexi",
                  {{"questions", json::array({{{"id", 900001},
                                               {"question_type", 1},
                                               {"question", letter},
                                               {"answer_correct", "A"}}})}}}};
        std::string file = server.dir() + "/bank_" + letter + ".json";
        std::ofstream(file) << doc.dump();
        return file;
    };
    std::string a = bank("A"), b = bank("B");
    ASSERT_EQ(runServerCommand({"import", a, "--db", server.db()}).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // a server sees an import within a second
    std::string token = server.registerUser("mixed_reader");
    for (auto id : {"1", "900001"})
        ASSERT_EQ(
            server.post("/api/index/cuoti", {{"car", "xiaoche"}, {"exam", "1"}, {"id", id}}, token)["code"],
            1);

    std::atomic<bool> importing{true};
    std::string last = a;
    std::thread importer([&] {
        for (int i = 0; i < 10; ++i) {
            last = i % 2 ? a : b;
            runServerCommand({"import", last, "--db", server.db()});
        }
        importing = false;
    });
    int answers = 0, mixed = 0;
    while (importing) {
        auto r = server.post("/api/index/flutterQuestions",
                             {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "cuoti"}}, token);
        auto list = r["data"]["list"];
        if (list.size() != 2)
            continue;
        ++answers;
        std::string q = list[0]["question"], special = list[1]["question"];
        if (q.substr(0, 1) != special)
            ++mixed;
    }
    importer.join();
    EXPECT_GT(answers, 0);
    EXPECT_EQ(mixed, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    auto final = server.post("/api/index/flutterQuestions",
                             {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "cuoti"}}, token)["data"]["list"];
    ASSERT_EQ(final.size(), 2u);
    EXPECT_EQ(final[1]["question"], last == a ? "A" : "B");
}

// Several serve processes on one database answer alike: sessions, log-outs, throttle counts and
// imports reach every process (within the second a process may remember them).
TEST(SharedDatabase, TwoServersGiveTheSameAnswers) {
    ServerProcess a(false);
    ServerProcess b(a, {"--trusted-proxy", "127.0.0.1"});
    std::string token = a.registerUser("roaming");
    EXPECT_EQ(b.post("/api/user/userSession", {}, token)["code"], 1);
    EXPECT_EQ(b.post("/api/user/logout", {}, token)["code"], 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(a.post("/api/user/userSession", {}, token)["code"], 401);

    // Guesses spread over both processes count together.
    std::string guesser = freshAddress();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((i % 2 ? a : b)
                      .post("/api/user/pcLogin", {{"account", "roaming"}, {"password", "guess"}}, {},
                            {{"X-Real-IP", guesser}})["msg"],
                  "Password is incorrect");
    auto sixth = a.post("/api/user/pcLogin", {{"account", "roaming"}, {"password", "secret123"}}, {},
                        {{"X-Real-IP", guesser}});
    EXPECT_EQ(sixth["msg"].get<std::string>().rfind("Too many failed logins", 0), 0u) << sixth.dump();

    // An import through either is seen by both within a second.
    std::string bank = a.dir() + "/one.json";
    std::ofstream(bank) << R"({"questions":[{"id":7,"kemu":1,"type":2,"question":"shared","right":"A"}]})";
    ASSERT_EQ(runServerCommand({"import", bank, "--db", a.db()}).exitCode, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    std::string fresh = b.registerUser("reader_of_both");
    for (auto* server : {&a, &b}) {
        auto list = server->post("/api/index/flutterQuestions", {{"car", "xiaoche"}, {"exam", "1"}}, fresh);
        ASSERT_EQ(list["data"]["list"].size(), 1u);
        EXPECT_EQ(list["data"]["list"][0]["question"], "shared");
    }
    // A wrong book written through one is read through the other.
    ASSERT_EQ(a.post("/api/index/cuoti", {{"car", "xiaoche"}, {"exam", "1"}, {"id", "7"}}, fresh)["code"], 1);
    auto book =
        b.post("/api/index/flutterQuestions", {{"car", "xiaoche"}, {"exam", "1"}, {"mode", "cuoti"}}, fresh);
    EXPECT_EQ(book["data"]["total"], 1);
}

} // namespace
