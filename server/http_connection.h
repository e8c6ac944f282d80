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

    // A connection carries a next request only when the answer to the current one was made by our
    // own handlers and the request's body was read to its end (or it had none): whatever the library
    // answers by itself (a head it cannot parse, an exception) ends the connection, so that bytes it
    // did not read are never taken for a request.
    //
    // From a handler: the current request was answered in full; the connection may go on.
    static void answeredInFull();
    // From a handler: close the connection once the current answer is written (its request body
    // was not read, or could not be); the answer says so in its Connection header.
    static void closeAfterReply(httplib::Response& res);
    // Whether the connection ends after the answer being written now.
    static bool closesAfterReply();
    // The Range header lines of the request being handled on this thread, as sent.
    static const std::vector<std::string>& rangeHeaders();

    // The body of the answer to a request head that was too large or too slow (status 431 or 408).
    std::function<std::string(int status)> headErrorBody;

    // Serves one connection accepted elsewhere (a socket pair in the fuzz harnesses) on the calling
    // thread, exactly as an accepted one, and closes it. The server must be bound: a stopped server
    // ends its connections.
    void serveConnection(socket_t sock) { process_and_close_socket(sock); }

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits _limits;
};

} // namespace drovana::server
