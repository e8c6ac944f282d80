// The library's HTTP server with our own loop over each accepted connection. Owning the loop lets
// the server close a connection after refusing a request whose body it did not read (instead of
// parsing that body as the next request), bound the request head in size and time, and keep
// Range headers away from the library so that only the file handler interprets them.
#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace drovana::server {

struct ConnectionLimits {
    size_t maxHeadBytes = 64 * 1024; // request line and headers together
    size_t maxHeadLines = 100;
    std::chrono::seconds headTimeout{10};      // the whole head must arrive within this
    std::chrono::seconds keepAliveTimeout{10}; // idle time allowed between requests
    size_t keepAliveMaxCount = 100000;
    // After a refused request the unread rest of its body is drained for at most this long (and
    // this many bytes) so that the client reads the answer instead of a connection reset.
    std::chrono::milliseconds lingerTime{2000};
    size_t lingerBytes = 4 * 1024 * 1024;
};

class ConnectionServer : public httplib::Server {
public:
    explicit ConnectionServer(ConnectionLimits limits = {}) : _limits(limits) {}

    // From a handler: close the connection once the current answer is written (its request body
    // was not read, or could not be).
    static void closeAfterReply();
    // The Range header lines of the request being handled on this thread, as sent.
    static const std::vector<std::string>& rangeHeaders();

    // The body of the answer to a request head that was too large or too slow (status 431 or 408).
    std::function<std::string(int status)> headErrorBody;

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits _limits;
};

} // namespace drovana::server
