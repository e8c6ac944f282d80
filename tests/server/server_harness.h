// Starts the real drovana-server on a free loopback port with a temporary database, and talks
// to it over HTTP like the application does (form-encoded POST, token header).
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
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

// Which storage the servers of this run use: SQLite files, or (with DROVANA_TEST_DB=postgresql)
// databases in a throwaway PostgreSQL cluster that the test run starts and stops itself.
bool usingPostgres();
// A new, empty database: a file name in `dir` (not created yet), or a fresh PostgreSQL database.
std::string freshDatabase(const std::string& dir);
// The folder options a command needs besides --db (PostgreSQL has no database folder).
std::vector<std::string> folderArgs(const std::string& dir);
// An address of a database that does not exist on the cluster.
std::string missingPostgresDatabase();
// Whether this run talks to the servers through nginx (DROVANA_TEST_PROXY=nginx).
bool usingProxy();
// A TCP port on loopback that nothing listens on right now.
int freePort();

// A client address for X-Real-IP that no other caller in this test run got.
std::string freshAddress();

// A plain TCP connection for requests the HTTP client would not send (raw heads, partial bodies).
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // False once the peer stopped reading.
    bool send(const std::string& bytes);
    void shutdownWrite();
    // One HTTP answer (head and Content-Length body); empty when none came within `timeoutMs`.
    std::string readAnswer(int timeoutMs = 5000);
    // Whether the server closed the connection within `timeoutMs`.
    bool closedWithin(int timeoutMs);

private:
    int _fd = -1;
    std::string _pending;
};

// The status code of a raw HTTP answer (0 when there is none).
int statusOf(const std::string& answer);
// A header value of a raw HTTP answer.
std::string headerOf(const std::string& answer, const std::string& name);

class ServerProcess {
public:
    // Creates <tmp>/drovana.db (with the demo bank unless demo = false) and starts serve with
    // `serveArgs` added; by default X-Real-IP is trusted from loopback, as behind the proxy.
    explicit ServerProcess(bool demo = true,
                           const std::vector<std::string>& serveArgs = {"--trusted-proxy", "127.0.0.1"});
    // A second serve process on the database and folders of `first` (which must outlive it).
    ServerProcess(const ServerProcess& first, const std::vector<std::string>& serveArgs);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& dir() const { return _dir; }
    // The --db value: a SQLite file in dir(), or a PostgreSQL address.
    const std::string& db() const { return _db; }
    std::string packagesDir() const { return _dir + "/packages"; }
    // Where requests go: the proxy in front once setFront() was called, else the server itself.
    int port() const { return _frontPort ? _frontPort : _port; }
    int ownPort() const { return _port; }
    void setFront(int port) { _frontPort = port; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }

    int pid() const { return _pid; }
    // Resident memory of the serve process in KiB.
    long rssKib() const;

    // POST form fields; the envelope parsed (fails the test on a non-JSON answer). `headers` are
    // sent as well (X-Real-IP stands for the client address behind a trusted proxy).
    json post(const std::string& path, const httplib::Params& form, const std::string& token = {},
              const httplib::Headers& headers = {}) const;
    json get(const std::string& path, const std::string& query = {}) const;
    httplib::Result raw(const std::string& path, const httplib::Headers& headers = {}) const;
    // Registers `name` with a fixed password and returns its token. Each registration comes from
    // its own client address, so that the per-address limit does not add up across tests; behind
    // the proxy it goes to the serve process directly, for the same reason.
    std::string registerUser(const std::string& name) const;

    // The database the server uses: one whole number from a query, or a statement run.
    std::int64_t queryInt(const std::string& sql) const;
    void execSql(const std::string& sql) const;
    void stop();

private:
    void start(const std::vector<std::string>& serveArgs);

    std::string _dir;
    std::string _db;
    bool _ownsDir = true;
    int _pid = -1;
    int _port = 0;
    int _frontPort = 0;
};

// nginx with the shipped configuration (server/deploy/nginx.conf, only its addresses and folders
// changed) on a free loopback port, in front of serve processes on loopback.
class NginxFront {
public:
    NginxFront(const std::vector<int>& upstreamPorts, const std::string& mediaDir,
               const std::string& packagesDir);
    ~NginxFront();
    NginxFront(const NginxFront&) = delete;
    NginxFront& operator=(const NginxFront&) = delete;

    int port() const { return _port; }
    // Resident memory of the master and its workers in KiB.
    long rssKib() const;

private:
    std::string _dir;
    int _pid = -1;
    int _port = 0;
};

// Resident memory of a process in KiB (-1 when it is gone).
long rssOf(int pid);

// A test suite on one serve process; in the proxy run, on nginx in front of two serve processes on one
// database.
class ServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static ServerProcess* server;
    static ServerProcess* second;
    static NginxFront* front;
};

} // namespace drovana::test
