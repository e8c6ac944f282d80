// Starts the real drovana-server on a free loopback port with a temporary database, and talks
// to it over HTTP like the application does (form-encoded POST, token header).
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace drovana::test {

using json = nlohmann::json;

struct CommandResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs drovana-server with arguments; `input` goes to its standard input.
CommandResult runServerCommand(const std::vector<std::string>& args, const std::string& input = {});

std::string makeTempDir();

class ServerProcess {
public:
    // Creates <tmp>/drovana.db (with the demo bank unless demo = false) and starts serve.
    explicit ServerProcess(bool demo = true);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& dir() const { return _dir; }
    std::string db() const { return _dir + "/drovana.db"; }
    int port() const { return _port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

    // POST form fields; the envelope parsed (fails the test on a non-JSON answer).
    json post(const std::string& path, const httplib::Params& form, const std::string& token = {}) const;
    json get(const std::string& path, const std::string& query = {}) const;
    httplib::Result raw(const std::string& path, const httplib::Headers& headers = {}) const;
    // Registers `name` with a fixed password and returns its token.
    std::string registerUser(const std::string& name) const;
    void stop();

private:
    std::string _dir;
    int _pid = -1;
    int _port = 0;
};

} // namespace drovana::test
