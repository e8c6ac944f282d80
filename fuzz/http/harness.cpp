// The bytes of one client connection, as sent, through the server's own connection loop (head
// limits, Range lines set aside, bodies read or refused, keep-alive) and on to the handlers.
// "{{token}}" in an input stands for a live session token of the fixture's user, so that recorded
// requests of a signed-in learner reach the handlers behind the token check.
// Whatever arrives, every answer must be an HTTP answer and none may be a 500: an internal error
// means a handler or the loop met a request it did not expect.
#include "fuzz_check.h"
#include "server_fixture.h"

#include <cstdint>
#include <string>

namespace {
// Whether an answer that starts a response (at the start or after a blank line) says 500.
bool hasInternalError(const std::string& answer) {
    return answer.rfind("HTTP/1.1 500", 0) == 0 || answer.find("\r\n\r\nHTTP/1.1 500") != std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using drovana::fuzz::check;
    auto& fixture = drovana::fuzz::ServerFixture::instance();
    std::string request(reinterpret_cast<const char*>(data), size);
    static const std::string placeholder = "{{token}}";
    for (size_t at = request.find(placeholder); at != std::string::npos;) {
        const std::string& token = fixture.token();
        request.replace(at, placeholder.size(), token);
        at = request.find(placeholder, at + token.size());
    }
    std::string answer = fixture.exchange(request);
    check(answer.empty() || answer.rfind("HTTP/1.1 ", 0) == 0,
          "the connection answered something that is not HTTP: " + answer.substr(0, 80));
    check(!hasInternalError(answer), "a request was answered 500: " + answer.substr(0, 400));
    return 0;
}
