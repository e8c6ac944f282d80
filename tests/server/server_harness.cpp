/*
 * Runs the real server binary in child processes, with a database of its own and, if asked, nginx
 * in front, and speaks to it over HTTP or plain sockets. Two environment variables choose the
 * setup: one swaps the SQLite file for a database in a PostgreSQL cluster shared by the whole test
 * run, the other puts nginx before two serve processes. A server object makes its folder, obtains
 * a database, lets the init command finish and then starts serve, whose first output line tells
 * the port to use. nginx starts after the serve processes, because their ports are written into
 * its configuration.
 */
#include "server_harness.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace drovana::test {

namespace {
// Reads up to end of file, which a pipe reports once no process holds its write end any more; a
// caller must therefore close its own copy first. A read error also ends the loop, and what came
// before it is returned.
std::string readAll(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

// Starts a program that ends with the test run: should the test process die (an aborting check,
// a crash), the kernel stops the child too instead of leaving it to hold the run's output open.
pid_t startChild(const std::vector<std::string>& args, int in, int out, int err) {
    // The pointers refer to the strings in args, which fork copies along with the rest of the
    // memory. Building the array before the fork leaves the child nothing to allocate before
    // execv.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork, so that the child can tell whether its parent is still the same one.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Linux ties this signal to the thread that called fork, so a child that should outlive a
        // helper thread must not be started from one.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died between fork and prctl, the signal would never arrive. The child then
        // already has another parent, sees a different id and ends by itself.
        if (getppid() != parent)
            _exit(1);
        // A negative descriptor leaves the child with the test's own stream.
        if (in >= 0)
            dup2(in, 0);
        if (out >= 0)
            dup2(out, 1);
        if (err >= 0)
            dup2(err, 2);
        execv(argv[0], argv.data());
        // Reached if execv fails, with 127 as a shell would report it. _exit skips the exit
        // handlers and buffered output copied from the test process.
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

int spawn(const std::vector<std::string>& args, int in, int out, int err) {
    std::vector<std::string> full{DROVANA_SERVER_BIN};
    full.insert(full.end(), args.begin(), args.end());
    return startChild(full, in, out, err);
}
} // namespace

// mkdtemp replaces the X's inside the string itself, so tmpl holds the real name afterwards. The
// folder is open to its owner alone, and whoever asked for it must remove it.
std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "drovana-server-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

CommandResult runServerCommand(const std::vector<std::string>& args, const std::string& input) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe))
        throw std::runtime_error("pipe failed");
    int pid = spawn(args, inPipe[0], outPipe[1], errPipe[1]);
    close(inPipe[0]);
    // As long as the test kept these write ends open, readAll below would never see the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    if (!input.empty())
        (void)!write(inPipe[1], input.data(), input.size());
    close(inPipe[1]);
    CommandResult r;
    // Both outputs are drained at once. Read one after the other, a child that fills the error
    // pipe would block while the test still waits for the end of its standard output.
    std::thread errReader([&] { r.err = readAll(errPipe[0]); });
    r.out = readAll(outPipe[0]);
    errReader.join();
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137, so a
    // crash is not taken for success.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

namespace {
// A throwaway PostgreSQL cluster in a temporary folder, on a free loopback port. Tests run as
// root, and PostgreSQL refuses to run as root: then it runs as the unprivileged user "nobody".
class PostgresCluster {
public:
    // One cluster for the test process, constructed at first use. Constructing it starts nothing;
    // that is left to start().
    static PostgresCluster& instance() {
        static PostgresCluster cluster;
        return cluster;
    }

    // May be called again at will: with a running cluster it returns at once, which lets
    // createDatabase call it each time.
    void start() {
        if (_pid > 0)
            return;
        std::string bin = binDir();
        _dir = makeTempDir();
        std::string data = _dir + "/data", run = _dir + "/run";
        std::filesystem::create_directories(run);
        bool root = geteuid() == 0;
        if (root) {
            passwd* nobody = getpwnam("nobody");
            if (!nobody)
                throw std::runtime_error("no user \"nobody\" to run PostgreSQL as");
            _uid = nobody->pw_uid;
            _gid = nobody->pw_gid;
            // makeTempDir leaves the folder closed to others. 0711 lets "nobody" pass through to
            // data and run without being able to list the folder.
            chmod(_dir.c_str(), 0711);
            // The folder itself still belongs to root, so "nobody" could not create data in it. It
            // is made here and handed over; without root, initdb creates it itself.
            if (chown(run.c_str(), _uid, _gid) != 0 || mkdir(data.c_str(), 0700) != 0 ||
                chown(data.c_str(), _uid, _gid) != 0)
                throw std::runtime_error("cannot prepare " + _dir + " for PostgreSQL");
        }
        _port = freePort();
        // No password is needed ("trust"), which fits a server that listens on loopback alone.
        // Skipping the sync here, and fsync below, gives up crash protection for speed, as the
        // data is thrown away after the run.
        int rc = runAs({bin + "/initdb", "-D", data, "-U", "drovana", "-A", "trust", "-E", "UTF8",
                        "--locale=C", "--no-sync"},
                       _dir + "/initdb.log", true);
        if (rc != 0)
            throw std::runtime_error("initdb failed; see " + _dir + "/initdb.log");
        // Not waited for, so the result is the process id that stop() needs. The -k option keeps
        // the Unix socket inside the test folder too.
        _pid = runAs({bin + "/postgres", "-D", data, "-p", std::to_string(_port), "-k", run, "-c",
                      "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                      "full_page_writes=off", "-c", "max_connections=400", "-c", "shared_buffers=32MB"},
                     _dir + "/postgres.log", false);
        std::string ping = "host=127.0.0.1 port=" + std::to_string(_port) + " user=drovana dbname=postgres";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // PQPING_OK means that the server accepts connections. While it is still starting up the
        // ping gives another result, and the loop tries again every 100 ms for up to 60 seconds.
        while (PQping(ping.c_str()) != PQPING_OK) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("PostgreSQL did not start; see " + _dir + "/postgres.log");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Does nothing for a cluster that was never started, since both the process id and the folder
    // name are then unset.
    void stop() {
        if (_pid > 0) {
            kill(_pid, SIGINT); // fast shutdown
            int status = 0;
            // Allows 200 rounds of 50 ms, about 10 seconds. waitpid gives 0 while the process
            // runs; once it has returned the id the process is reaped, so the call after the loop
            // gives -1 rather than 0 and the SIGKILL is skipped.
            for (int i = 0; i < 200 && waitpid(_pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (waitpid(_pid, &status, WNOHANG) == 0) {
                kill(_pid, SIGKILL);
                waitpid(_pid, &status, 0);
            }
            _pid = -1;
        }
        if (!_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(_dir, ec);
            _dir.clear();
        }
    }

    std::string url(const std::string& database) const {
        return "postgresql://drovana@127.0.0.1:" + std::to_string(_port) + "/" + database;
    }

    // Gives each caller an empty database of its own, numbered drovana_test_1, drovana_test_2 and
    // so on. They are not dropped one by one but vanish with the cluster's folder.
    std::string createDatabase() {
        start();
        std::string name = "drovana_test_" + std::to_string(++_databases);
        // The new database cannot be connected to before it exists, so the command goes through
        // "postgres", which initdb creates in each cluster.
        PGconn* c = PQconnectdb(url("postgres").c_str());
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // Copied before PQclear, which frees the text the result points to.
        std::string err = PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        if (!ok)
            throw std::runtime_error("CREATE DATABASE failed: " + err);
        return url(name);
    }

private:
    // Takes the first installed version that has initdb. With the error code passed in, a missing
    // folder gives an empty loop and so ends in the message below instead of a filesystem
    // exception.
    static std::string binDir() {
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb"))
                return (entry.path() / "bin").string();
        throw std::runtime_error("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)");
    }

    // Runs a program as the cluster's user with its output in `log`; waits for it when `wait`
    // (returning the exit code), else returns its process id.
    int runAs(const std::vector<std::string>& args, const std::string& log, bool wait) {
        pid_t pid = fork();
        if (pid == 0) {
            // Opened before the change of user, while the process may still create files in the
            // folder that belongs to root.
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            int devnull = ::open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            // The order matters: after setuid the process may no longer change its groups. A _uid
            // of 0 means that the test does not run as root and the user stays as it is.
            if (_uid != 0 && (setgroups(0, nullptr) != 0 || setgid(_gid) != 0 || setuid(_uid) != 0))
                _exit(126);
            prctl(PR_SET_PDEATHSIG, SIGTERM); // after setuid, which clears it
            if (getppid() <= 1)
                _exit(1);
            setenv("LC_ALL", "C", 1);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (!wait)
            return pid;
        int status = 0;
        waitpid(pid, &status, 0);
        // Death by a signal gives 128, which is enough for start(), as it treats any code but 0 as
        // a failure.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }

    std::string _dir;
    pid_t _pid = -1;
    int _port = 0;
    uid_t _uid = 0;
    gid_t _gid = 0;
    int _databases = 0;
};

// SetUp looks at the chosen database but TearDown does not, because missingPostgresDatabase starts
// the cluster whatever the choice is.
class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (usingPostgres())
            PostgresCluster::instance().start();
    }
    void TearDown() override { PostgresCluster::instance().stop(); }
};
// Registered while the program's static objects are set up, before the tests run. googletest owns
// the object and deletes it; the variable exists to make the call happen.
[[maybe_unused]] auto* const postgresEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);
} // namespace

// Binding to port 0 lets the kernel pick an unused port, getsockname tells which one, and closing
// the socket frees it for the process that is to listen there.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Only the exact value "nginx" counts; an unset variable or another value means no proxy.
bool usingProxy() {
    const char* v = std::getenv("DROVANA_TEST_PROXY");
    return v && std::string(v) == "nginx";
}

bool usingPostgres() {
    const char* v = std::getenv("DROVANA_TEST_DB");
    return v && std::string(v) == "postgresql";
}

// For SQLite this is just a path in the server's folder; no file is created here. For PostgreSQL
// the database exists on return, and the cluster is started if need be.
std::string freshDatabase(const std::string& dir) {
    return usingPostgres() ? PostgresCluster::instance().createDatabase() : dir + "/drovana.db";
}

// A PostgreSQL address names no folder, so the places for media and packages must be given. init
// and serve both take them from here and therefore agree.
std::vector<std::string> folderArgs(const std::string& dir) {
    if (!usingPostgres())
        return {};
    return {"--media", dir + "/media", "--packages", dir + "/packages"};
}

// The cluster runs and answers, and createDatabase never makes this name, so a connection fails
// for the missing database and not for a missing server.
std::string missingPostgresDatabase() {
    PostgresCluster::instance().start();
    return PostgresCluster::instance().url("no_such_database");
}

// Spreads a counter over the last three bytes of a 10.x.x.x address: call 300 gives 300 >> 8 = 1
// and 300 & 255 = 44, so 10.0.1.44. The counter is atomic, so threads get different addresses, and
// they repeat only after 2^24 calls.
std::string freshAddress() {
    static std::atomic<unsigned> next{1};
    unsigned n = next++;
    return "10." + std::to_string((n >> 16) & 255) + "." + std::to_string((n >> 8) & 255) + "." +
           std::to_string(n & 255);
}

// _db is computed from _dir, so the class must declare _dir first: members are initialised in the
// order of declaration, not of this list.
ServerProcess::ServerProcess(bool demo, const std::vector<std::string>& serveArgs)
    : _dir(makeTempDir()), _db(freshDatabase(_dir)) {
    std::vector<std::string> init{"init", "--db", db()};
    auto folders = folderArgs(_dir);
    init.insert(init.end(), folders.begin(), folders.end());
    if (demo)
        init.push_back("--demo");
    // Waits until init has exited, so serve never meets a half-prepared database.
    auto r = runServerCommand(init);
    if (r.exitCode != 0)
        throw std::runtime_error("init failed: " + r.err);
    start(serveArgs);
}

void ServerProcess::start(const std::vector<std::string>& serveArgs) {
    int outPipe[2];
    if (pipe(outPipe))
        throw std::runtime_error("pipe failed");
    // Port 0 lets the kernel choose, so several servers can run side by side; the port is read
    // from the output below. The caller's arguments come last.
    std::vector<std::string> args{"serve", "--db", db(), "--listen", "127.0.0.1:0"};
    auto folders = folderArgs(_dir);
    args.insert(args.end(), folders.begin(), folders.end());
    args.insert(args.end(), serveArgs.begin(), serveArgs.end());
    _pid = spawn(args, -1, outPipe[1], -1);
    // With the test's copy closed, a serve process that exits early makes read return 0, and the
    // loop ends at once instead of running to the deadline.
    close(outPipe[1]);
    // The first line announces the address; read it with a deadline.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // Waits in slices of 100 ms so that the loop's deadline is checked even when nothing is
        // printed.
        pollfd p{outPipe[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[256];
            ssize_t n = read(outPipe[0], buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, static_cast<size_t>(n));
        }
    }
    close(outPipe[0]);
    const std::string prefix = "drovana-server listening on http://127.0.0.1:";
    // rfind with position 0 tests for a prefix. An empty line, after a timeout or an early exit,
    // fails here too.
    if (line.rfind(prefix, 0) != 0)
        throw std::runtime_error("unexpected first line: " + line);
    // atoi stops at the first character that is not a digit, so the newline and anything after it
    // do no harm.
    _port = std::atoi(line.c_str() + prefix.size());
}

// Joins the database that the first object has already initialised, so init is not run again. The
// folder stays the property of the first object, which must outlive this one.
ServerProcess::ServerProcess(const ServerProcess& first, const std::vector<std::string>& serveArgs)
    : _dir(first._dir), _db(first._db), _ownsDir(false) {
    start(serveArgs);
}

// The process is stopped before its folder goes, so it cannot write there during the removal.
// Errors land in ec, because a destructor must not throw.
ServerProcess::~ServerProcess() {
    stop();
    std::error_code ec;
    if (_ownsDir)
        std::filesystem::remove_all(_dir, ec);
}

// Waits for the process to exit, however long that takes. Resetting the id makes a second call
// harmless, such as the destructor's after an explicit stop.
void ServerProcess::stop() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
}

// ADD_FAILURE marks the test as failed and carries on, which the ASSERT macros cannot do in a
// function that returns a value. The caller then gets a null JSON value.
static json parseEnvelope(const httplib::Result& r, const std::string& path) {
    if (!r) {
        ADD_FAILURE() << path << ": no answer";
        return json();
    }
    try {
        return json::parse(r->body);
    } catch (const std::exception&) {
        ADD_FAILURE() << path << ": not JSON: " << r->body;
        return json();
    }
}

json ServerProcess::post(const std::string& path, const httplib::Params& form, const std::string& token,
                         const httplib::Headers& headers) const {
    httplib::Client cli("127.0.0.1", port());
    cli.set_read_timeout(20);
    httplib::Headers h = headers;
    if (!token.empty())
        h.emplace("Token", token);
    return parseEnvelope(cli.Post(path, h, form), path);
}

// The query comes without its question mark and is appended as given.
json ServerProcess::get(const std::string& path, const std::string& query) const {
    httplib::Client cli("127.0.0.1", port());
    return parseEnvelope(cli.Get(query.empty() ? path : path + "?" + query), path);
}

// Hands back the unparsed result, for answers that are not an envelope or whose status and headers
// matter.
httplib::Result ServerProcess::raw(const std::string& path, const httplib::Headers& headers) const {
    httplib::Client cli("127.0.0.1", port());
    return cli.Get(path, headers);
}

std::string ServerProcess::registerUser(const std::string& name) const {
    // Straight to the serve process even behind the proxy: nginx would put its own peer address in
    // X-Real-IP, and the suite's accounts would then add up under one address's limits.
    httplib::Client cli("127.0.0.1", ownPort());
    cli.set_read_timeout(20);
    httplib::Params form{{"account", name}, {"password", "secret123"}, {"confirmPassword", "secret123"}};
    auto r = parseEnvelope(cli.Post("/api/user/pcRegister", {{"X-Real-IP", freshAddress()}}, form),
                           "/api/user/pcRegister");
    EXPECT_EQ(r.value("code", -1), 1) << r.dump();
    return r["data"].value("token", "");
}

// Reads a line such as "VmRSS:   5120 kB": six characters are skipped, atol passes over the blanks
// and stops at the unit, giving 5120. A process that has ended gives -1.
long rssOf(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

long ServerProcess::rssKib() const {
    return rssOf(_pid);
}

namespace {
// A file that cannot be opened gives an empty string, not an error; NginxFront::rssKib depends on
// this when it walks through /proc.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Throws when the text is missing, so a changed configuration stops the tests instead of leaving
// nginx with the shipped port or folder.
void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("the shipped nginx.conf no longer has \"" + from + "\"");
    text.replace(at, from.size(), to);
}

bool accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}
} // namespace

NginxFront::NginxFront(const std::vector<int>& upstreamPorts, const std::string& mediaDir,
                       const std::string& packagesDir)
    : _dir(makeTempDir()), _port(freePort()) {
    std::string site = readFile(std::string(DROVANA_DEPLOY_DIR) + "/nginx.conf");
    replaceOnce(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(_port) + ";");
    // The trailing space is matched and put back, so whatever parameters follow the address stay
    // as shipped.
    const char* shipped[] = {"server 127.0.0.1:8787 ", "server 127.0.0.1:8788 "};
    if (upstreamPorts.size() != 2)
        throw std::runtime_error("the shipped configuration names two serve processes");
    for (size_t i = 0; i < 2; ++i)
        replaceOnce(site, shipped[i], "server 127.0.0.1:" + std::to_string(upstreamPorts[i]) + " ");
    replaceOnce(site, "alias /var/lib/drovana/media/;", "alias " + mediaDir + "/;");
    replaceOnce(site, "alias /var/lib/drovana/packages/;", "alias " + packagesDir + "/;");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before nginx reads it.
    std::ofstream(_dir + "/drovana.conf") << site;
    // The rest of a main configuration, as a distribution's would be, kept inside the test folder.
    std::ofstream(_dir + "/nginx.conf")
        << "daemon off;\nmaster_process on;\nworker_processes 1;\n"
        << (geteuid() == 0 ? "user root;\n" : "") << "pid " << _dir << "/nginx.pid;\nerror_log " << _dir
        << "/error.log warn;\nevents { worker_connections 1024; }\nhttp {\n"
        << "    include /etc/nginx/mime.types;\n"
        << "    default_type application/octet-stream;\n    access_log off;\n"
        << "    client_body_temp_path " << _dir << "/body;\n"
        << "    proxy_temp_path " << _dir << "/proxy;\n"
        << "    fastcgi_temp_path " << _dir << "/fastcgi;\n"
        << "    uwsgi_temp_path " << _dir << "/uwsgi;\n"
        << "    scgi_temp_path " << _dir << "/scgi;\n"
        << "    include " << _dir << "/drovana.conf;\n}\n";
    if (access("/usr/sbin/nginx", X_OK) != 0)
        throw std::runtime_error("nginx is not installed (scripts/packages.txt lists it)");
    // "daemon off" keeps the nginx master as the direct child of the test, so _pid stays valid for
    // waiting and signalling.
    _pid = startChild({"/usr/sbin/nginx", "-p", _dir, "-c", _dir + "/nginx.conf", "-e", _dir + "/error.log"},
                      -1, -1, -1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts(_port)) {
        int status = 0;
        // Notices an nginx that gave up, for instance over a configuration error, and reports its
        // log at once rather than after 10 seconds.
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            throw std::runtime_error("nginx stopped: " + readFile(_dir + "/error.log"));
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("nginx did not start: " + readFile(_dir + "/error.log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

NginxFront::~NginxFront() {
    if (_pid > 0) {
        // On SIGTERM the master stops its workers before it exits, so waiting for the master is
        // enough.
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
}

long NginxFront::rssKib() const {
    // Starts from the master, then adds the processes whose parent it is. Pages they share are
    // counted in each of them, so the total suits before-and-after comparisons better than exact
    // sizes.
    long total = rssOf(_pid);
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::string stat = readFile(entry.path().string() + "/stat");
        // The process name may itself contain blanks or brackets, hence the search for the last
        // one. In "4242 (nginx) S 4200 ...", skipping two characters from there leaves "S 4200
        // ...", so the parent is 4200.
        auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        // After the name: state, then the parent's id.
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        // A worker may end between the two reads; its -1 is then raised to 0 so that it does not
        // lower the total.
        if (parent == _pid)
            total += std::max(0L, rssOf(std::atoi(entry.path().filename().c_str())));
    }
    return total;
}

// Gives the first column of the first row, or -1 when there is no row, so it suits counts and ids
// that cannot be negative.
std::int64_t ServerProcess::queryInt(const std::string& sql) const {
    if (usingPostgres()) {
        PGconn* c = PQconnectdb(_db.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        // PQgetvalue returns an empty string for NULL, which atoll would turn into 0; the check
        // beforehand makes it -1.
        std::int64_t v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)
                             ? std::atoll(PQgetvalue(r, 0, 0))
                             : -1;
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r) << sql;
        PQclear(r);
        PQfinish(c);
        return v;
    }
    sqlite3* h = nullptr;
    sqlite3_open_v2(_db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    // The serve process uses the same file. Waiting up to 5 seconds for its lock avoids an
    // immediate "busy" error.
    sqlite3_busy_timeout(h, 5000);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
    std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

// Meant for statements that return no rows: with PostgreSQL a SELECT reports PGRES_TUPLES_OK and
// would fail the check.
void ServerProcess::execSql(const std::string& sql) const {
    if (usingPostgres()) {
        PGconn* c = PQconnectdb(_db.c_str());
        PGresult* r = PQexec(c, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r) << sql;
        PQclear(r);
        PQfinish(c);
        return;
    }
    sqlite3* h = nullptr;
    // ASSERT_EQ leaves this function alone, not the calling test, which goes on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open_v2(_db.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(h, 5000);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "") << sql;
    // SQLite allocates the message, so its own function must free it; null is allowed.
    sqlite3_free(err);
    sqlite3_close(h);
}

RawConnection::RawConnection(int port) {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot connect to port " + std::to_string(port));
}

RawConnection::~RawConnection() {
    if (_fd >= 0)
        ::close(_fd);
}

// The kernel may take only part of the bytes, so the loop continues from the offset. MSG_NOSIGNAL
// turns a write to a closed connection into an error; the default SIGPIPE would end the whole test
// process.
bool RawConnection::send(const std::string& bytes) {
    size_t off = 0;
    while (off < bytes.size()) {
        ssize_t n = ::send(_fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Closes one direction: the peer sees the end of the input while its answer can still be read.
void RawConnection::shutdownWrite() {
    ::shutdown(_fd, SHUT_WR);
}

std::string RawConnection::readAnswer(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Returns the length of the first whole answer, or 0 while bytes are missing. With the blank
    // line at 96 and a Content-Length of 20, the total is 96 + 4 + 20 = 120. Without that header
    // the length reads as 0 and the answer ends with its head.
    auto complete = [&]() -> size_t {
        auto end = _pending.find("\r\n\r\n");
        if (end == std::string::npos)
            return 0;
        std::string head = _pending.substr(0, end + 4);
        std::string length = headerOf(head, "Content-Length");
        size_t total = end + 4 + static_cast<size_t>(std::atoll(length.c_str()));
        return _pending.size() >= total ? total : 0;
    };
    size_t n;
    while ((n = complete()) == 0) {
        // Recomputed in each round, so a peer that sends a few bytes at a time cannot stretch the
        // wait beyond timeoutMs.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{_fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buf[16384];
        ssize_t got = ::recv(_fd, buf, sizeof buf, 0);
        if (got <= 0)
            return {};
        _pending.append(buf, static_cast<size_t>(got));
    }
    std::string answer = _pending.substr(0, n);
    // Bytes beyond this answer stay in _pending for the next call, so several answers on one
    // connection are returned one by one.
    _pending.erase(0, n);
    return answer;
}

// Discards whatever still arrives and waits for the end of the connection; a reset counts as
// closed as well. Read answers that matter beforehand, since these bytes do not go to _pending.
bool RawConnection::closedWithin(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{_fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buf[4096];
        ssize_t got = ::recv(_fd, buf, sizeof buf, 0);
        if (got <= 0)
            return true;
    }
}

// In "HTTP/1.1 404" the status occupies positions 9 to 11, hence the minimum of 12 characters. The
// empty string readAnswer returns on a timeout gives 0, which equals no real status.
int statusOf(const std::string& answer) {
    if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12)
        return 0;
    return std::atoi(answer.c_str() + 9);
}

// Searches a lower-case copy but cuts the value from the original; the positions agree because the
// change is made byte by byte. The line break in the key ties the match to the start of a line, so
// "Length" does not find "Content-Length".
std::string headerOf(const std::string& answer, const std::string& name) {
    std::string lower = answer, key = "\r\n" + name + ":";
    for (auto* s : {&lower, &key})
        for (auto& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto at = lower.find(key);
    if (at == std::string::npos)
        return {};
    auto begin = at + key.size();
    auto end = answer.find("\r\n", begin);
    // If no line break follows, end is npos and the count is large enough for substr to take all
    // that remains.
    std::string v = answer.substr(begin, end - begin);
    auto b = v.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : v.substr(b);
}

ServerProcess* ServerSuite::server = nullptr;
ServerProcess* ServerSuite::second = nullptr;
NginxFront* ServerSuite::front = nullptr;

// Runs once per suite, so the tests of a suite share one server and its data and must not assume
// an empty database.
void ServerSuite::SetUpTestSuite() {
    server = new ServerProcess();
    if (usingProxy()) {
        second = new ServerProcess(*server, {"--trusted-proxy", "127.0.0.1"});
        front = new NginxFront({server->ownPort(), second->ownPort()}, server->dir() + "/media",
                               server->packagesDir());
        server->setFront(front->port());
    }
}

void ServerSuite::TearDownTestSuite() {
    // Order matters: nginx goes before the processes it forwards to, and second before server,
    // whose destructor removes the folder they share. Without the proxy the first two are null,
    // and delete ignores them.
    delete front;
    delete second;
    delete server;
    front = nullptr;
    second = server = nullptr;
}

} // namespace drovana::test
