// A drovana-server for the request harnesses, in the fuzzing process itself: a temporary SQLite
// database made by `init --demo`, one signed-in user, and the server bound to a loopback port (never
// listening) so that each input can be served as one connection over a socket pair.
//
// Password hashing is made cheap for the whole process (see server_fixture.cpp): at the interactive
// level a sign-in or a registration would cost 64 MiB and a tenth of a second, and the fuzzer would
// spend its time hashing.
#pragma once

#include "api_server.h"

#include <memory>
#include <string>

namespace drovana::fuzz {

class ServerFixture {
public:
    // The one server of this process, made at the first call.
    static ServerFixture& instance();

    server::ApiServer& server() { return *_server; }
    // A valid session token of the seeded user; a new one when a request ended the last.
    const std::string& token();
    // Sends `request` on a new connection, half-closes it, and returns everything answered.
    std::string exchange(const std::string& request);

private:
    ServerFixture();

    std::string _dir;
    std::unique_ptr<server::ApiServer> _server;
    std::int64_t _userId = 0;
    std::string _token;
};

// The status of the first answer in `answer` ("HTTP/1.1 200 OK..."), 0 when there is none.
int firstStatus(const std::string& answer);

} // namespace drovana::fuzz
