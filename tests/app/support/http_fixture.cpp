/*
 * Runs an httplib server on a thread of its own and answers from a map of handlers that tests fill
 * by path. One catch-all function turns each GET or POST into a RecordedRequest, stores it, looks
 * up the handler and copies its FixtureReply into the response. The map and the request log are
 * shared between the test's thread and the server's threads, so both are touched only under the
 * mutex.
 */
#include "http_fixture.h"

#include <httplib.h>

#include <QUrlQuery>
#include <thread>

struct HttpFixture::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::map<QString, Handler> handlers;
    std::vector<RecordedRequest> requests;
};

namespace {
QMap<QString, QString> decodeForm(const std::string& body) {
    QMap<QString, QString> out;
    // Plus signs become spaces before percent-decoding, so an encoded plus survives:
    // "a=1+2&b=x%2By" gives "1 2" and "x+y". A repeated key keeps its last value.
    QUrlQuery q(
        QString::fromUtf8(QByteArray::fromStdString(body)).replace(QLatin1Char('+'), QLatin1Char(' ')));
    for (const auto& [k, v] : q.queryItems(QUrl::FullyDecoded))
        out.insert(k, v);
    return out;
}
} // namespace

HttpFixture::HttpFixture() : _impl(std::make_unique<Impl>()) {
    Impl* impl = _impl.get();
    auto handle = [impl](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        for (const auto& [k, v] : req.params)
            r.query.insert(QString::fromStdString(k), QString::fromStdString(v));
        for (const auto& [k, v] : req.headers)
            r.headers.insert(QString::fromStdString(k).toLower(), QString::fromStdString(v));
        r.body = QByteArray::fromStdString(req.body);
        if (req.get_header_value("Content-Type").find("application/x-www-form-urlencoded") !=
            std::string::npos)
            r.form = decodeForm(req.body);
        Handler handler;
        {
            std::lock_guard lock(impl->mutex);
            // Recorded before the lookup, so requests answered with 404 are logged too.
            impl->requests.push_back(r);
            auto it = impl->handlers.find(r.path);
            if (it != impl->handlers.end())
                handler = it->second;
        }
        if (!handler) {
            res.status = 404;
            return;
        }
        // The handler was copied under the lock but runs outside it, so it may call on() or
        // requests() itself, and a delayed reply does not block other threads that need the mutex.
        const FixtureReply reply = handler(r);
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        for (auto it = reply.headers.cbegin(); it != reply.headers.cend(); ++it)
            res.set_header(it.key().toStdString(), it.value().toStdString());
        if (!reply.body.isEmpty() || reply.status != 204)
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    // One request per connection: a kept-alive connection would hold the stop for seconds.
    impl->server.set_keep_alive_max_count(1);
    impl->server.Get(".*", handle);
    impl->server.Post(".*", handle);
    // Binding here, before the thread starts, makes the port known to baseUrl as soon as the
    // constructor returns.
    impl->port = impl->server.bind_to_any_port("127.0.0.1");
    impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
    // stop() is ignored until the loop runs, so a fixture destroyed at once would never stop.
    while (!impl->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpFixture::~HttpFixture() {
    _impl->server.stop();
    // The thread uses Impl, so it must have ended before Impl is destroyed; destroying a joinable
    // std::thread would also terminate the program.
    if (_impl->thread.joinable())
        _impl->thread.join();
}

QString HttpFixture::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(_impl->port);
}

void HttpFixture::on(const QString& path, Handler handler) {
    std::lock_guard lock(_impl->mutex);
    _impl->handlers[path] = std::move(handler);
}

FixtureReply HttpFixture::envelope(int code, const QByteArray& dataJson, const QByteArray& msgJson) {
    FixtureReply r;
    // Both JSON arguments are pasted in as they are, so a string needs its own quotes and
    // malformed JSON can be sent on purpose. envelope(1, "{}") yields code 1, msg null and an
    // empty data object.
    r.body = "{\"code\":" + QByteArray::number(code) + ",\"msg\":" + msgJson +
             ",\"time\":\"1700000000\",\"data\":" + dataJson + "}";
    return r;
}

std::vector<RecordedRequest> HttpFixture::requests() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->requests;
}

void HttpFixture::clearRequests() {
    std::lock_guard lock(_impl->mutex);
    _impl->requests.clear();
}
