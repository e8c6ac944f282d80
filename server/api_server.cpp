#include "api_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace drovana::server {

namespace {
const char* kJsonType = "application/json; charset=utf-8"; // with a charset httplib never recompresses it

std::string statusMessage(int status) {
    switch (status) {
    case 400:
        return "Bad request";
    case 404:
        return "Not found";
    case 405:
        return "Method not allowed";
    case 413:
        return "Request body too large";
    case 414:
        return "Request URI too long";
    case 416:
        return "Requested range not satisfiable";
    case 500:
        return "Internal server error";
    default:
        return "Request failed";
    }
}

bool saneHost(const std::string& h) {
    if (h.empty() || h.size() > 253)
        return false;
    for (char c : h)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
              c == ']'))
            return false;
    return true;
}
} // namespace

std::string envelope(int code, const std::string& msg, const std::string& dataJson) {
    return envelope(code, msg, dataJson, nowSeconds());
}

std::string envelope(int code, const std::string& msg, const std::string& dataJson, std::int64_t time) {
    std::string out;
    out.reserve(dataJson.size() + msg.size() + 64);
    out += "{\"code\":";
    out += std::to_string(code);
    out += ",\"msg\":";
    out += dumpJson(msg);
    out += ",\"time\":\"";
    out += std::to_string(time);
    out += "\",\"data\":";
    out += dataJson;
    out += '}';
    return out;
}

std::int64_t Call::intParam(const char* name, std::int64_t fallback) const {
    std::string v = trim(param(name));
    if (v.empty())
        return fallback;
    auto n = parseInt(v);
    if (!n)
        throw ApiError(std::string("Invalid ") + name + ": must be a whole number");
    return *n;
}

std::int64_t Call::requiredInt(const char* name) const {
    if (trim(param(name)).empty())
        throw ApiError(std::string("Missing parameter: ") + name);
    return intParam(name, 0);
}

void Call::ok(const json& data) {
    okRaw(dumpJson(data));
}

void Call::okRaw(const std::string& dataJson) {
    res.status = 200;
    res.set_content(envelope(1, "ok", dataJson), kJsonType);
}

void Call::okShared(const SharedAnswer& answer) {
    res.status = 200;
    auto body = answer.envelope(nowSeconds());
    res.set_content_provider(body->size(), kJsonType,
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                             });
}

ApiServer::ApiServer(ServerOptions options) : _options(std::move(options)), _db(_options.dbPath), _bank(_db) {
    registerAccountRoutes(*this);
    registerQuestionRoutes(*this);
    registerSpecialRoutes(*this);
    registerMiscRoutes(*this);

    int threads = _options.threads;
    _http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Small answers must not wait for Nagle's algorithm.
    _http.set_tcp_nodelay(true);
    _http.set_keep_alive_max_count(100000);
    _http.set_keep_alive_timeout(10);
    _http.set_read_timeout(10);
    _http.set_write_timeout(30);
    _http.set_payload_max_length(_options.maxBody);
    _http.set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        _listenFd = sock;
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    _http.Get(".*", handler);
    _http.Post(".*", handler);
    // A POST without Content-Length or chunked body has no body (RFC 9112); the library would
    // wait for the connection to close instead, so such requests are answered right here.
    _http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "POST" && !req.has_header("Content-Length") &&
            !req.has_header("Transfer-Encoding")) {
            dispatch(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    _http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content(envelope(0, statusMessage(res.status), "null"), kJsonType);
    });
    _http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            std::cerr << "drovana-server: error in " << req.path << ": " << what << std::endl;
            res.status = 500;
            res.set_content(envelope(0, "Internal server error", "null"), kJsonType);
        });
}

void ApiServer::route(const std::string& path, Handler handler, bool isPublic, bool allowGet) {
    _routes[path] = Route{std::move(handler), isPublic, allowGet};
}

int ApiServer::bind() {
    int port = _options.port;
    if (port == 0) {
        port = _http.bind_to_any_port(_options.host);
        if (port <= 0)
            throw std::runtime_error("cannot listen on " + _options.host + ": no free port");
    } else if (!_http.bind_to_port(_options.host, port)) {
        throw std::runtime_error("cannot listen on " + _options.host + ":" + std::to_string(port) +
                                 " (address in use or not available)");
    }
    // The library listens with a tiny backlog; many clients connecting at once would see
    // dropped handshakes and one-second retries. Listening again only raises the backlog.
    if (_listenFd >= 0)
        ::listen(_listenFd, SOMAXCONN);
    _options.port = port;
    return port;
}

bool ApiServer::run() {
    return _http.listen_after_bind();
}

void ApiServer::stop() {
    _http.stop();
}

std::string ApiServer::baseFor(const httplib::Request& req) const {
    if (!_options.publicUrl.empty())
        return _options.publicUrl;
    std::string host = req.get_header_value("Host");
    if (saneHost(host))
        return "http://" + host;
    std::string h = _options.host == "0.0.0.0" ? "127.0.0.1" : _options.host;
    if (h.find(':') != std::string::npos)
        h = "[" + h + "]";
    return "http://" + h + ":" + std::to_string(_options.port);
}

void ApiServer::dispatch(const httplib::Request& req, httplib::Response& res) {
    const std::string& path = req.path;
    auto reply = [&](int status, int code, const std::string& msg) {
        res.status = status;
        res.set_content(envelope(code, msg, "null"), kJsonType);
    };
    bool isMedia = path.rfind("/uploads/", 0) == 0, isPackage = path.rfind("/api/updata/", 0) == 0;
    if (isMedia || isPackage) {
        if (req.method != "GET" && req.method != "HEAD")
            return reply(405, 0, "Method not allowed");
        if (isMedia)
            return serveFile(_options.mediaDir, path.substr(9), req, res);
        return serveFile(_options.packagesDir, path.substr(12), req, res);
    }
    if (path.rfind("/api/", 0) != 0)
        return reply(404, 0, "Not found");

    auto it = _routes.find(path);
    Call call(*this, req, res, baseFor(req));
    try {
        if (it == _routes.end() || !it->second.isPublic) {
            std::string token = req.get_header_value("token");
            if (token.empty())
                token = req.get_param_value("token");
            token = trim(token);
            if (token.empty())
                return reply(200, 401, "Please log in first");
            auto uid = _sessions.userFor(_db, token);
            if (!uid)
                return reply(200, 401, "Login expired or invalid, please log in again");
            call.userId = *uid;
        }
        if (it == _routes.end())
            return reply(404, 0, "Unknown API path: " + path);
        if (req.method != "POST" && !it->second.allowGet)
            return reply(405, 0, "Method not allowed, use POST");
        it->second.handler(call);
    } catch (const ApiError& e) {
        reply(200, e.code, e.what());
    } catch (const DbError& e) {
        std::cerr << "drovana-server: database error in " << path << ": " << e.what() << std::endl;
        reply(500, 0, "Database error, please try again later");
    } catch (const json::exception& e) {
        std::cerr << "drovana-server: data error in " << path << ": " << e.what() << std::endl;
        reply(500, 0, "Internal data error");
    }
}

} // namespace drovana::server
