#include "api_server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace drovana::server {

namespace {
const char* kJsonType = "application/json; charset=utf-8"; // with a charset httplib never recompresses it
const char* kExpiredLogin = "Login expired or invalid, please log in again";
// The one message of every "try again" answer, from the server and from nginx alike.
const char* kTryAgain = "Server unavailable, please try again later";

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
    case 415:
        return "Compressed request bodies are not accepted";
    case 416:
        return "Requested range not satisfiable";
    case 408:
        return "Request timed out";
    case 431:
        return "Request headers too large";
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

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string formDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool isFormBody(const httplib::Request& req) {
    return toLower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0;
}
} // namespace

httplib::Params parseForm(const std::string& body) {
    httplib::Params out;
    size_t start = 0;
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        size_t length = (amp == std::string::npos ? body.size() : amp) - start;
        if (length > kMaxFieldBytes)
            throw FormLimitError("A form field is too large (at most " + std::to_string(kMaxFieldBytes) +
                                 " bytes)");
        if (length > 0 && out.size() == kMaxFields)
            throw FormLimitError("Too many form fields (at most " + std::to_string(kMaxFields) + ")");
        std::string pair = body.substr(start, length);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            if (eq == std::string::npos)
                out.emplace(formDecode(pair), std::string());
            else
                out.emplace(formDecode(pair.substr(0, eq)), formDecode(pair.substr(eq + 1)));
        }
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return out;
}

std::string formField(const std::string& body, const std::string& name) {
    size_t start = 0;
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        size_t end = amp == std::string::npos ? body.size() : amp;
        size_t eq = body.find('=', start);
        size_t nameEnd = eq < end ? eq : end;
        // A name spelled with escapes is at most three bytes a character.
        if (nameEnd - start <= 3 * name.size() && formDecode(body.substr(start, nameEnd - start)) == name)
            return eq < end ? formDecode(body.substr(eq + 1, end - eq - 1)) : std::string();
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return {};
}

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

Call::Call(ApiServer& server, const httplib::Request& req, httplib::Response& res,
           const httplib::Params& form, std::string base)
    : server(server), req(req), res(res), form(form), base(std::move(base)) {
    std::string quoted = dumpJson(this->base);
    baseJson = quoted.substr(1, quoted.size() - 2);
}

bool Call::has(const char* name) const {
    return form.count(name) > 0 || req.has_param(name);
}

std::string Call::param(const char* name) const {
    auto it = form.find(name);
    if (it != form.end())
        return it->second;
    return req.get_param_value(name);
}

std::string Call::clientAddress() const {
    return throttleAddress(req.remote_addr, req.get_header_value("X-Real-IP"),
                           server.options().trustedProxies);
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
    auto body = answer.envelope(nowSeconds(), baseJson);
    res.set_content_provider(body->size(), kJsonType,
                             [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                             });
}

ApiServer::ApiServer(ServerOptions options)
    : _options(std::move(options)), _db(_options.dbPath, _options.dbConnections), _bank(_db),
      _throttle(_db, [this] {
          Throttle::Limits limits;
          limits.addressLimit = _options.loginLimit;
          limits.registrationLimit = _options.registerLimit;
          return limits;
      }()) {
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
    _http.headErrorBody = [](int status) { return envelope(0, statusMessage(status), "null"); };
    _http.Get(".*",
              [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res, nullptr); });
    // Bodies are read here rather than by the library: its own form parsing stops at 8 KB, and
    // this way --max-body is the one limit, also for chunked bodies.
    _http.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                            const httplib::ContentReader& reader) {
        // A token in the header that opens nothing is refused before the body is read.
        if (refuseHeaderToken(req, res))
            return;
        std::string body;
        bool tooLarge = false;
        size_t max = _options.maxBody;
        // One allocation of the announced size (already checked against the limit), not a doubling
        // series that leaves twice that behind.
        if (auto length = parseInt(req.get_header_value("Content-Length")); length && *length > 0)
            body.reserve(std::min(static_cast<size_t>(*length), max));
        bool complete = reader([&](const char* data, size_t n) {
            if (body.size() + n > max) {
                tooLarge = true;
                return false;
            }
            body.append(data, n);
            return true;
        });
        if (!complete) {
            ConnectionServer::closeAfterReply(res);
            res.status = tooLarge ? 413 : 400;
            res.set_content(envelope(0, statusMessage(res.status), "null"), kJsonType);
            return;
        }
        dispatch(req, res, &body);
    });
    _http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (refuseEarly(req, res))
            return httplib::Server::HandlerResponse::Handled;
        // A POST without Content-Length or chunked body has no body (RFC 9112); the library would
        // wait for the connection to close instead, so such requests are answered right here.
        if (req.method == "POST" && !req.has_header("Content-Length") &&
            !req.has_header("Transfer-Encoding")) {
            dispatch(req, res, nullptr);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    _http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Refusals the library makes by itself end the connection; clients and nginx must not
        // send another request on it.
        if (ConnectionServer::closesAfterReply() && !res.has_header("Connection"))
            res.set_header("Connection", "close");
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
            // Where the request's body stopped being read is unknown: the connection ends.
            ConnectionServer::closeAfterReply(res);
            res.status = 500;
            res.set_content(envelope(0, "Internal server error", "null"), kJsonType);
        });
}

bool ApiServer::refuseEarly(const httplib::Request& req, httplib::Response& res) {
    auto refuse = [&](int status, const std::string& msg = {}) {
        ConnectionServer::closeAfterReply(res);
        res.status = status;
        res.set_content(envelope(0, msg.empty() ? statusMessage(status) : msg, "null"), kJsonType);
        return true;
    };
    // The library would unpack a compressed body before any size limit applies. "identity" (no
    // coding at all) is the one coding taken.
    for (size_t i = 0, n = req.get_header_value_count("Content-Encoding"); i < n; ++i)
        for (auto& coding : split(req.get_header_value("Content-Encoding", i), ','))
            if (toLower(trim(coding)) != "identity")
                return refuse(415);
    // The API takes form-encoded fields only. The library hands a multipart body to a reader of
    // its own, which would stop part-way through it.
    if (toLower(req.get_header_value("Content-Type")).rfind("multipart/", 0) == 0)
        return refuse(415, "Multipart bodies are not accepted, send the fields form-encoded");
    // A body is framed one way only: chunked, or by its length (RFC 9112); any other transfer
    // coding or both at once would leave where it ends open to two readings.
    size_t codings = req.get_header_value_count("Transfer-Encoding");
    if (codings > 1 ||
        (codings == 1 && toLower(trim(req.get_header_value("Transfer-Encoding"))) != "chunked"))
        return refuse(400);
    size_t lengths = req.get_header_value_count("Content-Length");
    if (codings > 0 && lengths > 0)
        return refuse(400);
    for (size_t i = 1; i < lengths; ++i)
        if (trim(req.get_header_value("Content-Length", i)) != trim(req.get_header_value("Content-Length")))
            return refuse(400);
    if (lengths > 0) {
        std::string text = trim(req.get_header_value("Content-Length"));
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
            return refuse(400);
        if (text.size() > 15 || std::stoull(text) > _options.maxBody)
            return refuse(413);
    }
    // A body the library does not read (it reads none on GET) must not be taken for the next request.
    if (req.method != "POST" && (req.has_header("Transfer-Encoding") ||
                                 (lengths > 0 && trim(req.get_header_value("Content-Length")) != "0")))
        ConnectionServer::closeAfterReply(res);
    return false;
}

std::string sessionToken(const httplib::Request& req, const httplib::Params& form) {
    std::string token = req.get_header_value("token");
    if (trim(token).empty()) {
        auto it = form.find("token");
        if (it != form.end())
            token = it->second;
    }
    return token;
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

bool ApiServer::needsToken(const std::string& path) const {
    if (path.rfind("/api/", 0) != 0 || path.rfind("/api/updata/", 0) == 0)
        return false;
    auto it = _routes.find(path);
    return it == _routes.end() || !it->second.isPublic;
}

bool ApiServer::refuseHeaderToken(const httplib::Request& req, httplib::Response& res) {
    std::string token = trim(req.get_header_value("token"));
    if (token.empty() || !needsToken(req.path))
        return false;
    bool known = true;
    try {
        known = _sessions.userFor(_db, token).has_value();
    } catch (const DbError&) {
        // The database is away: the body is read and the request answered the usual way (503).
    }
    _db.release();
    if (known)
        return false;
    ConnectionServer::closeAfterReply(res);
    res.status = 200;
    res.set_content(envelope(401, kExpiredLogin, "null"), kJsonType);
    return true;
}

void ApiServer::dispatch(const httplib::Request& req, httplib::Response& res, const std::string* body) {
    answer(req, res, body);
    // Reached only when no exception escaped: the library's exception handler ends the connection.
    ConnectionServer::answeredInFull();
}

void ApiServer::answer(const httplib::Request& req, httplib::Response& res, const std::string* body) {
    // The database connection this request took goes back to the pool when it is answered.
    struct Release {
        Database& db;
        ~Release() { db.release(); }
    } release{_db};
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
            return serveFile(_options.mediaDir, path.substr(9), req, res, FileFreshness::immutable);
        return serveFile(_options.packagesDir, path.substr(12), req, res, FileFreshness::unknown);
    }
    if (path.rfind("/api/", 0) != 0)
        return reply(404, 0, "Not found");

    auto it = _routes.find(path);
    bool form = body && isFormBody(req);
    try {
        std::int64_t userId = 0;
        if (needsToken(path)) {
            // Tokens come in a header or the body only: addresses end up in proxy and server logs.
            // The body's token is picked out without parsing the rest, so that a large form from
            // someone not signed in costs no more than reading it.
            std::string token = trim(req.get_header_value("token"));
            if (token.empty() && form)
                token = trim(formField(*body, "token"));
            if (token.empty())
                return reply(200, 401, "Please log in first");
            auto uid = _sessions.userFor(_db, token);
            if (!uid)
                return reply(200, 401, kExpiredLogin);
            userId = *uid;
        }
        httplib::Params fields;
        try {
            if (form)
                fields = parseForm(*body);
        } catch (const FormLimitError& e) {
            return reply(413, 0, e.what());
        }
        Call call(*this, req, res, fields, baseFor(req));
        call.userId = userId;
        if (it == _routes.end())
            return reply(404, 0, "Unknown API path: " + excerpt(path, 64));
        if (req.method != "POST" && !it->second.allowGet)
            return reply(405, 0, "Method not allowed, use POST");
        it->second.handler(call);
    } catch (const ApiError& e) {
        reply(200, e.code, e.what());
    } catch (const DbError& e) {
        // The database is away or overloaded: the request itself was fine, so the answer says
        // "try again" in the one way clients and proxies understand.
        std::cerr << "drovana-server: database error in " << path << ": " << e.what() << std::endl;
        reply(503, 0, kTryAgain);
        res.set_header("Retry-After", "2");
    } catch (const json::exception& e) {
        std::cerr << "drovana-server: data error in " << path << ": " << e.what() << std::endl;
        reply(500, 0, "Internal data error");
    }
}

} // namespace drovana::server
