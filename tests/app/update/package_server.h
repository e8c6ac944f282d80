#pragma once
// A loopback server for update packages with the misbehaviours a real one rarely shows: a connection
// dropped mid-body, a 200 answer to a range request, no Content-Length, corrupt bytes. Records the
// "range" header of every request.
#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PackageServer {
public:
    // Where dropOnce cuts the body. Kept below the client's 1 MiB read buffer: Qt holds back bytes
    // beyond that buffer in its network thread until the reader frees room, and drops them when the
    // connection ends first, so a later cut would leave a partial file of any length up to it.
    static constexpr size_t kDropAfter = 768 * 1024;

    enum class Mode {
        normal,      // Content-Length, honours Range with 206
        dropOnce,    // the first request sends kDropAfter bytes of the body and closes the connection
        ignoreRange, // always the whole package with 200
        noLength,    // chunked transfer, no Content-Length
        corruptOnce, // the first request gets a package with one byte changed
        notFound,    // 404
        pastEnd206,  // a range past the end answered 206 "bytes first-(size-1)/size" with no body
    };

    explicit PackageServer(QByteArray data, Mode mode = Mode::normal) : _data(std::move(data)), _mode(mode) {
        _server.set_keep_alive_max_count(1);
        _server.Get("/api/updata/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            const int n = ++_requests;
            {
                std::lock_guard lock(_mutex);
                _ranges.push_back(req.get_header_value("Range"));
            }
            const std::string body = _data.toStdString();
            if (!req.ranges.empty() && req.ranges.front().first >= ssize_t(body.size())) {
                // The library would slice past the end; answer it the way each mode means to.
                const auto first = req.ranges.front().first;
                const_cast<httplib::Request&>(req).ranges.clear();
                if (_mode == Mode::pastEnd206) {
                    res.status = 206;
                    res.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                        std::to_string(body.size() - 1) + "/" +
                                                        std::to_string(body.size()));
                    return;
                }
                if (_mode != Mode::ignoreRange) {
                    res.status = 416;
                    res.set_header("Content-Range", "bytes */" + std::to_string(body.size()));
                    return;
                }
            }
            switch (_mode.load()) {
            case Mode::notFound:
                res.status = 404;
                return;
            case Mode::ignoreRange:
                // httplib slices the body by the request's range after the handler returns, whatever
                // the status; a server that ignores ranges has to forget them first.
                const_cast<httplib::Request&>(req).ranges.clear();
                res.status = 200;
                res.set_content(body, "application/zip");
                return;
            case Mode::noLength:
                res.set_chunked_content_provider(
                    "application/zip", [body](size_t offset, httplib::DataSink& sink) {
                        const size_t n = std::min<size_t>(64 * 1024, body.size() - offset);
                        sink.write(body.data() + offset, n);
                        if (offset + n >= body.size())
                            sink.done();
                        return true;
                    });
                return;
            case Mode::corruptOnce:
                if (n == 1) {
                    std::string bad = body;
                    bad[bad.size() / 2] ^= 0x5A;
                    res.set_content(bad, "application/zip");
                    return;
                }
                break;
            default:
                break;
            }
            const bool drop = _mode == Mode::dropOnce && n == 1;
            const size_t cut = std::min(kDropAfter, body.size() / 2);
            res.set_content_provider(
                body.size(), "application/zip",
                [body, drop, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (drop && offset >= cut)
                        return false; // closes the connection mid-body
                    size_t n = std::min<size_t>(length, 64 * 1024);
                    if (drop)
                        n = std::min(n, cut - offset);
                    sink.write(body.data() + offset, n);
                    return true;
                });
        });
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }

    ~PackageServer() {
        _server.stop();
        if (_thread.joinable())
            _thread.join();
    }

    QString url(const QString& name = QStringLiteral("drovana_1.21.0.zip")) const {
        return QStringLiteral("http://127.0.0.1:%1/api/updata/%2").arg(_port).arg(name);
    }
    int requests() const { return _requests; }
    std::vector<std::string> ranges() const {
        std::lock_guard lock(_mutex);
        return _ranges;
    }
    void setMode(Mode m) { _mode = m; }

private:
    QByteArray _data;
    std::atomic<Mode> _mode;
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::atomic<int> _requests{0};
    mutable std::mutex _mutex;
    std::vector<std::string> _ranges;
};

// Bytes that look nothing alike at any offset, so a wrong splice shows in the digest.
inline QByteArray packageBytes(int size) {
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}
