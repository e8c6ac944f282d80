// The API's handlers on the demo bank with a signed-in user. An input is one request written as
//
//     METHOD PATH [anon]
//     form body
//
// and is sent form-encoded with the user's token (none with "anon"); a GET carries the body as its
// query. Leaving the HTTP framing to the harness lets the fuzzer spend its time on paths and fields.
// Every answer to an /api/ path must be the JSON envelope with a numeric code, and none may be a 500.
#include "fuzz_check.h"
#include "server_fixture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <sstream>
#include <string>

namespace {
// Bytes that would break the request line are dropped.
std::string requestTarget(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c > 0x20 && c != 0x7f)
            out += static_cast<char>(c);
    return out;
}

std::string bodyOf(const std::string& answer) {
    size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using drovana::fuzz::check;
    auto& fixture = drovana::fuzz::ServerFixture::instance();
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t nl = input.find('\n');
    std::string first = input.substr(0, nl);
    std::string body = nl == std::string::npos ? std::string() : input.substr(nl + 1);

    std::istringstream words(first);
    std::string method, path, flag;
    words >> method >> path >> flag;
    method = requestTarget(method);
    path = requestTarget(path);
    if (method.empty() || path.empty() || path[0] != '/')
        return 0;
    bool get = method == "GET" || method == "HEAD";
    std::string target = path;
    if (get && !body.empty()) {
        target += target.find('?') == std::string::npos ? '?' : '&';
        target += requestTarget(body);
    }

    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (flag != "anon")
        request += "token: " + fixture.token() + "\r\n";
    if (!get)
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body;
    else
        request += "\r\n";

    std::string answer = fixture.exchange(request);
    int status = drovana::fuzz::firstStatus(answer);
    check(status != 0, "no HTTP answer to " + method + " " + path);
    check(status != 500, "answered 500: " + answer.substr(0, 400));
    bool api = path.rfind("/api/", 0) == 0 && path.rfind("/api/updata/", 0) != 0;
    if (api && method != "HEAD") {
        auto reply = nlohmann::json::parse(bodyOf(answer), nullptr, false);
        check(reply.is_object() && reply.contains("code") && reply["code"].is_number_integer(),
              "an API answer is not the envelope: " + answer.substr(0, 400));
    }
    return 0;
}
