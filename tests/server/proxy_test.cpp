// The deployment under attack: nginx with the shipped configuration in front of two serve
// processes on one PostgreSQL database (all on loopback). What the server cannot bound by itself
// (slow clients holding its threads, floods of headers) must stop at nginx.
#include "server_harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

using namespace drovana::test;

namespace {

class Proxy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!usingProxy())
            return;
        first = new ServerProcess(false);
        second = new ServerProcess(*first, {"--trusted-proxy", "127.0.0.1"});
        front = new NginxFront({first->ownPort(), second->ownPort()}, first->dir() + "/media",
                               first->packagesDir());
    }
    static void TearDownTestSuite() {
        delete front;
        delete second;
        delete first;
        front = nullptr;
        second = first = nullptr;
    }
    void SetUp() override {
        if (!usingProxy())
            GTEST_SKIP() << "runs behind nginx only (ctest server_api_nginx)";
    }

    static long memoryKib() { return front->rssKib() + first->rssKib() + second->rssKib(); }
    static std::chrono::milliseconds timed(const std::function<bool()>& request, bool& ok) {
        auto start = std::chrono::steady_clock::now();
        ok = request();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start);
    }

    static ServerProcess* first;
    static ServerProcess* second;
    static NginxFront* front;
};
ServerProcess* Proxy::first = nullptr;
ServerProcess* Proxy::second = nullptr;
NginxFront* Proxy::front = nullptr;

// 64 clients send their requests a byte at a time (half of them the head, half the body); a
// normal client is still answered within a second, by either serve process.
TEST_F(Proxy, TricklingClientsDoNotStopAnyoneElse) {
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 64; ++i) {
        slow.push_back(std::make_unique<RawConnection>(front->port()));
        if (i % 2)
            slow.back()->send(
                "POST /api/user/pcLogin HTTP/1.1\r\nHost: t\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 10000\r\n\r\n");
        else
            slow.back()->send("GET /api/pcsettingapi/getSettings HTTP/1.1\r\n");
    }
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        while (trickling) {
            for (auto& c : slow)
                c->send("a");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    std::string token = first->registerUser("patient_learner");
    for (int i = 0; i < 6; ++i) {
        httplib::Client cli("127.0.0.1", front->port());
        cli.set_connection_timeout(1);
        cli.set_read_timeout(1);
        bool ok = false;
        auto took = timed(
            [&] {
                auto r = i % 2 ? cli.Get("/api/pcsettingapi/getSettings")
                               : cli.Post("/api/user/userSession", httplib::Headers{{"token", token}},
                                          httplib::Params{});
                return r && r->status == 200 && json::parse(r->body)["code"] == 1;
            },
            ok);
        EXPECT_TRUE(ok) << i;
        EXPECT_LT(took.count(), 1000) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    trickling = false;
    trickler.join();
}

// Two connections each try to send 100 MB of headers: nginx refuses them after its few header
// buffers, and nothing's memory grows.
TEST_F(Proxy, HeaderFloodsAreRefusedWithBoundedMemory) {
    long before = memoryKib();
    std::atomic<long long> accepted{0};
    std::vector<std::thread> floods;
    std::vector<std::string> answers(2);
    for (int f = 0; f < 2; ++f)
        floods.emplace_back([&, f] {
            RawConnection conn(front->port());
            conn.send("GET /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\n");
            std::string block;
            for (int i = 0; i < 512; ++i)
                block += "X-Flood-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
            long long sent = 0;
            while (sent < 100LL << 20 && conn.send(block))
                sent += static_cast<long long>(block.size());
            accepted += sent;
            answers[static_cast<size_t>(f)] = conn.readAnswer(3000);
        });
    for (auto& t : floods)
        t.join();
    // nginx answers 400 at once and drops the rest it is sent while it closes the connection.
    for (auto& a : answers)
        EXPECT_EQ(statusOf(a), 400) << a.substr(0, 200);
    std::cout << "header flood: " << (accepted.load() >> 20) << " MB sent, memory "
              << (memoryKib() - before) / 1024 << " MB more\n";
    EXPECT_LT(memoryKib() - before, 20 * 1024);
    EXPECT_EQ(
        json::parse(
            httplib::Client("127.0.0.1", front->port()).Get("/api/pcsettingapi/getSettings")->body)["code"],
        1);
}

// Forms larger than the API's few short fields stop at nginx with the envelope.
TEST_F(Proxy, LargeFormsStopAtTheEdge) {
    httplib::Client cli("127.0.0.1", front->port());
    auto refused = cli.Post("/api/index/examlog", "pad=" + std::string(20 * 1024, 'p'),
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(json::parse(refused->body)["code"], 0);
    auto within = cli.Post("/api/user/pcLogin", "account=nobody_at_all&password=" + std::string(256, 'p'),
                           "application/x-www-form-urlencoded");
    ASSERT_TRUE(within);
    EXPECT_EQ(json::parse(within->body)["msg"], "Account is incorrect");
}

// Every failure nginx answers itself is the JSON envelope, with a 4xx status when the request is
// wrong and 503 with Retry-After when no serve process answered.
TEST_F(Proxy, FailuresNginxAnswersAreEnvelopes) {
    struct Case {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"unknown path", "GET /nothing HTTP/1.1\r\nHost: t\r\n\r\n", 404},
        {"missing media", "GET /uploads/none.png HTTP/1.1\r\nHost: t\r\n\r\n", 404},
        {"address too long", "GET /api/" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n", 414},
        {"unknown coding", "POST /api/user/pcLogin HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip\r\n\r\n",
         501},
        {"broken head", "GET /api/user/pcLogin HTTP/1.1\r\nHost t\r\n\r\n", 400},
    };
    for (auto& c : cases) {
        RawConnection conn(front->port());
        conn.send(c.request);
        std::string answer = conn.readAnswer();
        EXPECT_EQ(statusOf(answer), c.status) << c.name << "\n" << answer;
        auto body = answer.substr(answer.find("\r\n\r\n") + 4);
        EXPECT_TRUE(json::accept(body) && json::parse(body).value("code", -1) == 0) << c.name << "\n"
                                                                                    << answer;
    }
    // No serve process behind it: "try again", the same envelope.
    ServerProcess alone(false);
    NginxFront orphan({freePort(), freePort()}, alone.dir() + "/media", alone.packagesDir());
    auto r = httplib::Client("127.0.0.1", orphan.port())
                 .Post("/api/user/userSession", "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->get_header_value("Retry-After"), "5");
    EXPECT_EQ(json::parse(r->body)["msg"], "Server unavailable, please try again later");
}

// After refusing a flood of headers nginx stops taking it in within a few seconds, instead of
// reading what the client keeps sending for half a minute.
TEST_F(Proxy, ARefusedFloodIsCutOff) {
    RawConnection conn(front->port());
    conn.send("GET /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\n");
    std::string block;
    for (int i = 0; i < 512; ++i)
        block += "X-Flood-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
    auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    bool open = true;
    while (open && elapsed() < std::chrono::seconds(15))
        open = conn.send(block);
    EXPECT_FALSE(open) << "still taken in after 15 s";
    std::cout << "flood cut off after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count() << " ms\n";
    EXPECT_LT(elapsed(), std::chrono::seconds(8));
}

// Logins beyond nginx's rate for one address get 429 with the server's envelope.
TEST_F(Proxy, PasswordPathsAreRateLimited) {
    int limited = 0, envelopes = 0;
    httplib::Client cli("127.0.0.1", front->port());
    // The shipped rate lets a classroom of 200 sign in at once: beyond that burst, logins are limited.
    for (int i = 0; i < 260; ++i) {
        auto r = cli.Post("/api/user/pcLogin", httplib::Params{{"account", "nobody"}, {"password", "x"}});
        ASSERT_TRUE(r);
        if (r->status == 429) {
            ++limited;
            auto e = json::parse(r->body);
            if (e["code"] == 0 && e["msg"].is_string())
                ++envelopes;
        }
    }
    EXPECT_GE(limited, 20);
    EXPECT_EQ(envelopes, limited);
}

} // namespace
