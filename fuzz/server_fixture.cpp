#include "server_fixture.h"

#include "auth.h"
#include "commands.h"
#include "fuzz_check.h"

#include <sodium.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

// The harness executables link with --wrap=crypto_pwhash_str: every hash the server makes uses the
// smallest cost libsodium allows. Verification reads the cost from the stored hash, so it is cheap too.
extern "C" int __real_crypto_pwhash_str(char* out, const char* passwd, unsigned long long passwdlen,
                                        unsigned long long opslimit, size_t memlimit);
extern "C" int __wrap_crypto_pwhash_str(char* out, const char* passwd, unsigned long long passwdlen,
                                        unsigned long long, size_t) {
    return __real_crypto_pwhash_str(out, passwd, passwdlen, crypto_pwhash_OPSLIMIT_MIN,
                                    crypto_pwhash_MEMLIMIT_MIN);
}

namespace drovana::fuzz {

namespace {
// The client side of one connection: writes the request, half-closes, reads until the server closes.
// Reading and writing interleave, so a large answer cannot stall a request still being written.
std::string talk(int fd, const std::string& request) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string answer;
    size_t sent = 0;
    bool writing = true;
    if (request.empty()) {
        ::shutdown(fd, SHUT_WR);
        writing = false;
    }
    char buf[16 * 1024];
    for (;;) {
        pollfd p{fd, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 60000) <= 0)
            break;
        if (writing && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == request.size()) {
                ::shutdown(fd, SHUT_WR);
                writing = false;
            }
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n > 0)
                answer.append(buf, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                break;
        }
    }
    ::close(fd);
    return answer;
}
} // namespace

ServerFixture& ServerFixture::instance() {
    static ServerFixture fixture;
    return fixture;
}

ServerFixture::ServerFixture() : _dir(scratchFolder("server")) {
    check(sodium_init() >= 0, "libsodium did not start");
    std::string db = _dir + "/drovana.db", media = _dir + "/media", packages = _dir + "/packages";
    check(server::runCommand({"init", "--db", db, "--media", media, "--packages", packages, "--demo"}) == 0,
          "init --demo failed");
    server::ServerOptions options;
    options.port = 0;
    options.dbPath = db;
    options.mediaDir = media;
    options.packagesDir = packages;
    options.dbConnections = 2;
    // Counters that fill up would turn every later sign-in or registration into the same refusal.
    options.loginLimit = 1 << 30;
    options.registerLimit = 1 << 30;
    _server = std::make_unique<server::ApiServer>(options);
    _server->bind();
    _userId = server::createUser(_server->db(), "fuzzer", "fuzzer-password").id;
    _server->db().release();
}

const std::string& ServerFixture::token() {
    auto& db = _server->db();
    if (_token.empty() || !_server->sessions().userFor(db, _token))
        _token = server::createSession(db, _userId, 3600);
    db.release();
    return _token;
}

std::string ServerFixture::exchange(const std::string& request) {
    int sv[2];
    check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0, "socketpair failed");
    std::string answer;
    std::thread client([&] { answer = talk(sv[1], request); });
    _server->serveConnection(sv[0]);
    client.join();
    return answer;
}

int firstStatus(const std::string& answer) {
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12)
        return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

} // namespace drovana::fuzz
