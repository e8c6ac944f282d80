// The HTTP side of drovana-server: routing of the /api/ paths, the {"code","msg","time","data"}
// envelope, token checks, limits and time-outs, and the static media and package folders.
#pragma once

#include "auth.h"
#include "bank.h"
#include "database.h"
#include "http_connection.h"
#include "util.h"

#include <httplib.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace drovana::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string dbPath;
    std::string mediaDir;
    std::string packagesDir;
    std::string publicUrl;        // base for media addresses; empty: from the request's Host
    size_t maxBody = 1024 * 1024; // larger request bodies get 413
    size_t dbConnections = 16;    // database connections of this process (requests share them)
    // Peers (a proxy on this machine) whose X-Real-IP header names the client.
    std::vector<std::string> trustedProxies;
    int threads = 64; // a keep-alive connection holds one thread
    // Failed logins per client address in 15 minutes, and registrations per address in an hour.
    int loginLimit = 200;
    int registerLimit = 200;
    std::int64_t tokenTtl = 30 * 24 * 3600;
};

// A failure answered as an envelope: code 0 (with an English message) or 401.
class ApiError : public std::runtime_error {
public:
    ApiError(int code, const std::string& msg) : std::runtime_error(msg), code(code) {}
    explicit ApiError(const std::string& msg) : ApiError(0, msg) {}
    int code;
};

class ApiServer;

class Call {
public:
    Call(ApiServer& server, const httplib::Request& req, httplib::Response& res, const httplib::Params& form,
         std::string base);

    ApiServer& server;
    const httplib::Request& req;
    httplib::Response& res;
    const httplib::Params& form; // fields of a form-encoded body
    std::string base;            // scheme://host[:port], no closing slash
    std::string baseJson;        // the same, escaped for use inside a JSON string
    std::int64_t userId = 0;

    // A field of the body, else of the query.
    bool has(const char* name) const;
    std::string param(const char* name) const;
    // The client's address for throttling.
    std::string clientAddress() const;
    // A whole number; `fallback` when absent or empty, ApiError when not a number.
    std::int64_t intParam(const char* name, std::int64_t fallback) const;
    std::int64_t requiredInt(const char* name) const;

    void ok(const json& data);
    // `dataJson` is already serialized JSON.
    void okRaw(const std::string& dataJson);
    // A cached answer, written from its finished envelope without copying it.
    void okShared(const SharedAnswer& answer);
};

using Handler = std::function<void(Call&)>;

class ApiServer {
public:
    explicit ApiServer(ServerOptions options);

    // Binds the listening socket; returns the port (useful with port 0). Throws on failure.
    int bind();
    // Serves until stop(). Returns false when the server could not run.
    bool run();
    void stop();
    // Serves one already-connected socket on the calling thread and closes it (after bind()).
    void serveConnection(int fd) { _http.serveConnection(fd); }

    const ServerOptions& options() const { return _options; }
    Database& db() { return _db; }
    Bank& bank() { return _bank; }
    Throttle& throttle() { return _throttle; }
    SessionCache& sessions() { return _sessions; }

    void route(const std::string& path, Handler handler, bool isPublic = false, bool allowGet = false);

private:
    // Answers a request whose body was read to its end (or that has none); the connection then
    // stays open for the next request.
    // `body` is the whole body read, nullptr for a request without one.
    void dispatch(const httplib::Request& req, httplib::Response& res, const std::string* body);
    void answer(const httplib::Request& req, httplib::Response& res, const std::string* body);
    // Whether answering `path` needs a signed-in user.
    bool needsToken(const std::string& path) const;
    // Answers 401 (closing the connection, the body unread) when the path needs a user and the
    // token header names no live session.
    bool refuseHeaderToken(const httplib::Request& req, httplib::Response& res);
    // Refuses what must not reach a handler (compressed or conflicting bodies, oversized ones)
    // before any of the body is read.
    bool refuseEarly(const httplib::Request& req, httplib::Response& res);
    // Whether a served folder's files may be kept by clients: media are published once under their
    // name and never change; update packages make no such promise.
    enum class FileFreshness { unknown, immutable };
    // A file of a served folder; Range as ConnectionServer::rangeHeaders() gives it. Immutable files
    // carry Cache-Control, ETag and Last-Modified and answer a matching conditional request with 304.
    void serveFile(const std::string& root, const std::string& rel, const httplib::Request& req,
                   httplib::Response& res, FileFreshness freshness);
    std::string baseFor(const httplib::Request& req) const;

    struct Route {
        Handler handler;
        bool isPublic = false;
        bool allowGet = false;
    };
    ServerOptions _options;
    Database _db;
    Bank _bank;
    Throttle _throttle;
    SessionCache _sessions;
    ConnectionServer _http;
    std::unordered_map<std::string, Route> _routes;
    int _listenFd = -1;
};

std::string envelope(int code, const std::string& msg, const std::string& dataJson);
// Same, with the "time" given.
std::string envelope(int code, const std::string& msg, const std::string& dataJson, std::int64_t time);

// The session token of a request: the "token" header, else the body's "token" field (never the query).
std::string sessionToken(const httplib::Request& req, const httplib::Params& form);
// A form's bounds: its fields are the API's few short values, and a body of many small fields
// would cost far more memory parsed than read.
inline constexpr size_t kMaxFields = 100;
inline constexpr size_t kMaxFieldBytes = 128 * 1024; // one name=value pair as sent
class FormLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Fields of an application/x-www-form-urlencoded body; FormLimitError beyond the bounds above.
httplib::Params parseForm(const std::string& body);
// The first field called `name` of such a body (decoded), read without parsing the others.
std::string formField(const std::string& body, const std::string& name);

void registerAccountRoutes(ApiServer& s);
void registerQuestionRoutes(ApiServer& s);
void registerSpecialRoutes(ApiServer& s);
void registerMiscRoutes(ApiServer& s);

} // namespace drovana::server
