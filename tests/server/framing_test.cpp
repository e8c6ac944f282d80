// Where one request ends and the next begins: a body the server does not read to its end must never
// be taken for a request of its own. Each shape hides a registration in the body of another
// request; one connection must get exactly one answer and the hidden registration must not run,
// both on a serve process directly and through nginx with the shipped configuration.
#include "server_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace drovana::test;

namespace {

class Framing : public ServerSuite {
protected:
    // A complete registration request, as an attacker would hide it, from an address of its choosing.
    static std::string hiddenRegistration(const std::string& account) {
        std::string form = "account=" + account + "&password=secret123&confirmPassword=secret123";
        return "POST /api/user/pcRegister HTTP/1.1\r\nHost: t\r\nX-Real-IP: " + freshAddress() +
               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(form.size()) + "\r\n\r\n" + form;
    }
    static std::int64_t accountsNamed(const std::string& account) {
        return server->queryInt("SELECT COUNT(*) FROM users WHERE username = '" + account + "'");
    }
};

struct Shape {
    const char* name;
    // The request up to the point where the server may stop reading, and the rest, which carries
    // the hidden request; the pause between them lets the server act on the first part alone.
    std::string first, rest;
    int directStatus, proxiedStatus;
};

TEST_F(Framing, ABodyLeftUnreadNeverRunsAsASecondRequest) {
    const std::string pad(4096, 'p');
    auto shapes = [&](const std::string& hidden) {
        std::string boundary = "----drovana";
        std::string partHead = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"pad\"\r\n\r\n";
        std::string firstBlock = partHead + pad.substr(partHead.size());
        std::string multipartEnd = "\r\n--" + boundary + "--\r\n";
        std::string multipartHead = "POST /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\n"
                                    "Content-Type: multipart/form-data; boundary=" +
                                    boundary + "\r\n";
        char chunkSize[16];
        std::snprintf(chunkSize, sizeof chunkSize, "%zx\r\n", firstBlock.size());
        auto withLength = [](const std::string& method, const std::string& version, const std::string& body) {
            return method + " /api/pcsettingapi/getSettings " + version +
                   "\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n";
        };
        return std::vector<Shape>{
            {"multipart with Content-Length",
             multipartHead + "Content-Length: " +
                 std::to_string(firstBlock.size() + hidden.size() + multipartEnd.size()) + "\r\n\r\n" +
                 firstBlock,
             hidden + multipartEnd, 415, 415},
            // Not valid chunked framing past the first chunk, which nginx refuses by itself.
            {"chunked multipart",
             multipartHead + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + firstBlock + "\r\n",
             hidden + "\r\n0\r\n\r\n", 415, 400},
            // nginx refuses methods the API does not use; a serve process cannot parse the head.
            {"unknown method", withLength("PROPFIND", "HTTP/1.1", hidden), hidden, 400, 405},
            // nginx speaks HTTP/1.1 to the serve processes, so the body stays a body there.
            {"HTTP/1.2", withLength("POST", "HTTP/1.2", hidden), hidden, 400, 200},
        };
    };
    const size_t count = shapes(std::string()).size();
    for (size_t i = 0; i < count; ++i) {
        std::string account = "smuggled_" + std::to_string(i);
        Shape shape = shapes(hiddenRegistration(account))[i];
        RawConnection conn(server->port());
        ASSERT_TRUE(conn.send(shape.first)) << shape.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        conn.send(shape.rest);
        std::string answer = conn.readAnswer();
        EXPECT_EQ(statusOf(answer), usingProxy() ? shape.proxiedStatus : shape.directStatus)
            << shape.name << "\n"
            << answer;
        EXPECT_NE(answer.find("\"code\":"), std::string::npos) << shape.name << "\n" << answer;
        conn.shutdownWrite();
        std::string second = conn.readAnswer(1500);
        EXPECT_EQ(second, "") << shape.name;
        EXPECT_EQ(accountsNamed(account), 0) << shape.name;
    }
}

// Answers the server makes in full keep the connection for the next request, as nginx relies on.
TEST_F(Framing, RequestsReadToTheirEndKeepTheConnection) {
    RawConnection conn(server->port());
    std::string form = "car=xiaoche&exam=1";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(conn.send("GET /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\n\r\n"
                              "POST /api/pcsettingapi/getSettings HTTP/1.1\r\nHost: t\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(form.size()) + "\r\n\r\n" + form +
                              "POST /api/user/userSession HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n"));
        EXPECT_EQ(statusOf(conn.readAnswer()), 200) << i;
        EXPECT_EQ(statusOf(conn.readAnswer()), 200) << i;
        std::string refused = conn.readAnswer();
        EXPECT_EQ(statusOf(refused), 200) << i;
        EXPECT_NE(refused.find("\"code\":401"), std::string::npos) << refused;
    }
}

} // namespace
