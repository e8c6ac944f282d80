// The HTTP side of drovana-server: routing of the /api/ paths, the {"code","msg","time","data"}
// envelope, token checks, limits and time-outs, and the static media and package folders.
#pragma once

#include "auth.h"
#include "bank.h"
#include "database.h"
#include "util.h"

#include <httplib.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace drovana::server {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8787;
    std::string dbPath;
    std::string mediaDir;
    std::string packagesDir;
    std::string publicUrl;        // base for media addresses; empty: from the request's Host
    size_t maxBody = 1024 * 1024; // larger request bodies get 413
    int threads = 64;             // a keep-alive connection holds one thread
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
    Call(ApiServer& server, const httplib::Request& req, httplib::Response& res, std::string base)
        : server(server), req(req), res(res), base(std::move(base)) {}

    ApiServer& server;
    const httplib::Request& req;
    httplib::Response& res;
    std::string base; // scheme://host[:port], no closing slash
    std::int64_t userId = 0;

    bool has(const char* name) const { return req.has_param(name); }
    std::string param(const char* name) const { return req.get_param_value(name); }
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

    const ServerOptions& options() const { return _options; }
    Database& db() { return _db; }
    Bank& bank() { return _bank; }
    LoginThrottle& throttle() { return _throttle; }

    void route(const std::string& path, Handler handler, bool isPublic = false, bool allowGet = false);

private:
    void dispatch(const httplib::Request& req, httplib::Response& res);
    void serveFile(const std::string& root, const std::string& rel, const httplib::Request& req,
                   httplib::Response& res);
    std::string baseFor(const httplib::Request& req) const;

    struct Route {
        Handler handler;
        bool isPublic = false;
        bool allowGet = false;
    };
    ServerOptions _options;
    Database _db;
    Bank _bank;
    LoginThrottle _throttle;
    SessionCache _sessions;
    httplib::Server _http;
    std::unordered_map<std::string, Route> _routes;
    int _listenFd = -1;
};

std::string envelope(int code, const std::string& msg, const std::string& dataJson);
// Same, with the "time" given.
std::string envelope(int code, const std::string& msg, const std::string& dataJson, std::int64_t time);

void registerAccountRoutes(ApiServer& s);
void registerQuestionRoutes(ApiServer& s);
void registerSpecialRoutes(ApiServer& s);
void registerMiscRoutes(ApiServer& s);

} // namespace drovana::server
