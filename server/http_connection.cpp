/*
 * Serves one accepted socket from its first request to its close, with its own bounds on heads,
 * idle time and closing. For each request it waits for bytes, reads the whole head into memory,
 * then lets the library parse that head and run the handler through the same stream. Handlers
 * report back through thread-local flags, which works because they run on the thread that owns the
 * socket. A connection is kept only if the handler called answeredInFull() and nobody asked for a
 * close; otherwise it ends after the reply.
 */
#include "http_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace drovana::server {

namespace {
using Clock = std::chrono::steady_clock;

thread_local bool closeRequested = false;
thread_local bool answeredByHandler = false;
// Points into the stream on the stack of process_and_close_socket(), and is set only while a
// request is being processed.
thread_local const std::vector<std::string>* currentRanges = nullptr;
const std::vector<std::string> noRanges;

// Waits until the socket is ready for `events`; false after `ms` milliseconds.
bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        int rc = ::poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR)
            continue;
        // A hang-up or socket error also makes poll return above zero; the read or send that
        // follows then reports it.
        return rc > 0;
    }
}

int millis(Clock::duration d) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    // Fractions are cut, so 0.9 ms gives 0, and negative durations become 0; the cap of about 12
    // days keeps the value within int.
    return static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30));
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // On failure ip and port keep what the caller put in them.
    if (rc != 0)
        return;
    char buf[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
        port = ntohs(a->sin6_port);
    }
    ip = buf;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n)
        return false;
    // Only the text is lowered, so the prefix must be given in lower case.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// The socket as the library reads and writes it. The request head is read here first, whole,
// so that its size and arrival time are bounded and its Range lines can be set aside; the library
// then parses the head from memory and reads the body from the socket as usual.
class SocketStream final : public httplib::Stream {
public:
    enum class Head { ok, closed, tooLarge, timedOut };

    SocketStream(int fd, const ConnectionLimits& limits, int readMs, int writeMs)
        : _fd(fd), _limits(limits), _readMs(readMs), _writeMs(writeMs) {}

    bool hasBuffered() const { return _bufPos < _bufLen; }

    Head readHead() {
        _head.clear();
        _headPos = 0;
        _ranges.clear();
        auto deadline = Clock::now() + _limits.headTimeout;
        std::string line;
        size_t lines = 0;
        for (;;) {
            // Bytes left over from the previous request are used up before the socket is waited
            // on.
            if (_bufPos == _bufLen) {
                // One deadline covers the whole head, so a client sending a byte at a time doesn't
                // gain time with each byte.
                auto left = deadline - Clock::now();
                if (left <= Clock::duration::zero())
                    return Head::timedOut;
                // A wait cut short by the head's deadline is that deadline (poll counts whole
                // milliseconds and may wake a moment before it); one cut short by the read time-out
                // is a silent peer.
                const bool untilDeadline = millis(left) <= _readMs;
                if (!waitFor(_fd, POLLIN, std::min(millis(left), _readMs)))
                    return untilDeadline || Clock::now() >= deadline ? Head::timedOut : Head::closed;
                if (!fill())
                    return Head::closed;
            }
            const char* start = _buf + _bufPos;
            const char* end = _buf + _bufLen;
            const char* nl =
                static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
            size_t take = static_cast<size_t>((nl ? nl + 1 : end) - start);
            // Without a newline the piece stays in the line and the next fill continues it, so a
            // line may span several reads.
            line.append(start, take);
            _bufPos += take;
            // Checked before the newline is known to exist, so an endless line is stopped too. A
            // head of exactly maxHeadBytes still passes.
            if (_head.size() + line.size() > _limits.maxHeadBytes)
                return Head::tooLarge;
            if (!nl)
                continue;
            if (++lines > _limits.maxHeadLines)
                return Head::tooLarge;
            bool blank = line == "\r\n" || line == "\n";
            // Range lines are kept from the library and handed to handlers by rangeHeaders().
            // "Range: bytes=0-99" is stored as "bytes=0-99", and a line without a value as an
            // empty string.
            if (startsWithNoCase(line, "range:")) {
                std::string value = line.substr(6);
                while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
                    value.pop_back();
                auto b = value.find_first_not_of(" \t");
                _ranges.push_back(b == std::string::npos ? std::string() : value.substr(b));
            } else {
                _head += line;
            }
            line.clear();
            if (blank)
                return Head::ok;
        }
    }

    const std::vector<std::string>& ranges() const { return _ranges; }

    bool is_readable() const override {
        return _headPos < _head.size() || _bufPos < _bufLen || waitFor(_fd, POLLIN, _readMs);
    }
    bool is_writable() const override { return waitFor(_fd, POLLOUT, _writeMs); }

    ssize_t read(char* ptr, size_t size) override {
        // The stored head is handed out first. One read doesn't mix head and body: with 300 head
        // bytes left, a request for 4096 returns 300.
        if (_headPos < _head.size()) {
            size_t n = std::min(size, _head.size() - _headPos);
            std::memcpy(ptr, _head.data() + _headPos, n);
            _headPos += n;
            return static_cast<ssize_t>(n);
        }
        if (_bufPos == _bufLen) {
            if (!waitFor(_fd, POLLIN, _readMs))
                return -1;
            // A read at least as large as the buffer goes straight to the caller's memory. This
            // keeps the byte order because the buffer is empty here.
            if (size >= sizeof _buf)
                return recvSome(ptr, size);
            if (!fill())
                return 0;
        }
        size_t n = std::min(size, _bufLen - _bufPos);
        std::memcpy(ptr, _buf + _bufPos, n);
        _bufPos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable())
            return -1;
        for (;;) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
            // SIGPIPE, which would end the process by default. Fewer bytes than asked may be sent;
            // the count tells the caller.
            ssize_t n = ::send(_fd, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(_fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(_fd, false, ip, port); }
    socket_t socket() const override { return _fd; }

private:
    ssize_t recvSome(char* ptr, size_t size) {
        for (;;) {
            ssize_t n = ::recv(_fd, ptr, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    // Overwrites the buffer from its start, so it may be called only when all buffered bytes are
    // consumed. On end of stream or error the positions stay equal and the buffer remains empty.
    bool fill() {
        ssize_t n = recvSome(_buf, sizeof _buf);
        if (n <= 0)
            return false;
        _bufPos = 0;
        _bufLen = static_cast<size_t>(n);
        return true;
    }

    int _fd;
    const ConnectionLimits& _limits;
    int _readMs, _writeMs;
    char _buf[16 * 1024];
    // Unread bytes lie from _bufPos up to _bufLen. They outlive a request, since a client may send
    // the next one before the answer to the last.
    size_t _bufPos = 0, _bufLen = 0;
    std::string _head;
    size_t _headPos = 0;
    std::vector<std::string> _ranges;
};

// Answers without the library, for heads that never reached it. Each wait for the socket lasts at
// most a second, after which the rest is dropped.
void writeRaw(int fd, int status, const char* reason, const std::string& body) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                      "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    size_t off = 0;
    while (off < out.size() && waitFor(fd, POLLOUT, 1000)) {
        ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        off += static_cast<size_t>(n);
    }
}

// Ends the connection without resetting it while the client still sends: the answer already
// written reaches the client, and the rest of what it sends is read and dropped for a bounded time.
void lingeringClose(int fd, const ConnectionLimits& limits) {
    ::shutdown(fd, SHUT_WR);
    // Time and bytes are both limited, so neither a slow nor a fast sender can hold the thread for
    // long.
    auto deadline = Clock::now() + limits.lingerTime;
    size_t drained = 0;
    char sink[16 * 1024];
    while (drained < limits.lingerBytes) {
        auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero() || !waitFor(fd, POLLIN, millis(left)))
            break;
        ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n <= 0)
            break;
        drained += static_cast<size_t>(n);
    }
}
} // namespace

void ConnectionServer::answeredInFull() {
    // Must be called while the request is processed: both flags are cleared before and after it.
    answeredByHandler = true;
}

void ConnectionServer::closeAfterReply(httplib::Response& res) {
    closeRequested = true;
    // A Connection header that is already set is left alone; the flag alone decides that the
    // socket closes.
    if (!res.has_header("Connection"))
        res.set_header("Connection", "close");
}

bool ConnectionServer::closesAfterReply() {
    // True until answeredInFull() is called, so a request that never gets that far ends its
    // connection.
    return closeRequested || !answeredByHandler;
}

const std::vector<std::string>& ConnectionServer::rangeHeaders() {
    // The reference is good only during the current request; outside one, the shared empty list is
    // returned.
    return currentRanges ? *currentRanges : noRanges;
}

bool ConnectionServer::process_and_close_socket(socket_t sock) {
    // Turns off Nagle's algorithm, so small pieces of an answer aren't held back until earlier
    // ones are acknowledged.
    int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // Seconds and microseconds are joined into milliseconds: 5 s and 250000 µs make 5250.
    int readMs = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    int writeMs = static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    SocketStream strm(sock, _limits, readMs, writeMs);
    bool linger = false;
    for (size_t count = _limits.keepAliveMaxCount; count > 0; --count) {
        // Wait for the next request, noticing a stopped server within a tenth of a second.
        auto idleUntil = Clock::now() + _limits.keepAliveTimeout;
        // Buffered bytes have already left the socket, so poll wouldn't report them and a request
        // sent ahead would sit until the idle time-out.
        bool ready = strm.hasBuffered();
        while (!ready && svr_sock_ != INVALID_SOCKET && Clock::now() < idleUntil)
            ready = waitFor(sock, POLLIN, std::min(100, millis(idleUntil - Clock::now())));
        if (!ready || svr_sock_ == INVALID_SOCKET)
            break;
        auto head = strm.readHead();
        // A peer that left or fell silent in mid-head gets no answer and no lingering.
        if (head == SocketStream::Head::closed)
            break;
        if (head != SocketStream::Head::ok) {
            bool large = head == SocketStream::Head::tooLarge;
            int status = large ? 431 : 408;
            writeRaw(sock, status, large ? "Request Header Fields Too Large" : "Request Timeout",
                     headErrorBody ? headErrorBody(status) : std::string());
            linger = true;
            break;
        }
        closeRequested = false;
        answeredByHandler = false;
        currentRanges = &strm.ranges();
        bool closed = false;
        // With count at 1 this is the last request allowed, and the library is told to close the
        // connection after it.
        bool ok = process_request(strm, count == 1, closed, nullptr);
        currentRanges = nullptr;
        // Worked out before the flags are cleared on the next line.
        bool keep = answeredByHandler && !closeRequested;
        closeRequested = answeredByHandler = false;
        if (!ok)
            break;
        // Part of the request may still be unread, and would otherwise be taken for the next head;
        // hence the close, with a drain so that the answer still arrives.
        if (!keep) {
            linger = true;
            break;
        }
        if (closed)
            break;
    }
    if (linger)
        lingeringClose(sock, _limits);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

} // namespace drovana::server
