#include "server_harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace drovana::test {

namespace {
std::string readAll(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

int spawn(const std::vector<std::string>& args, int in, int out, int err) {
    std::vector<std::string> full{DROVANA_SERVER_BIN};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : full)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&fa, in, 0);
    if (out >= 0)
        posix_spawn_file_actions_adddup2(&fa, out, 1);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&fa, err, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        throw std::runtime_error("cannot start drovana-server");
    return pid;
}
} // namespace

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
    close(outPipe[1]);
    close(errPipe[1]);
    if (!input.empty())
        (void)!write(inPipe[1], input.data(), input.size());
    close(inPipe[1]);
    CommandResult r;
    std::thread errReader([&] { r.err = readAll(errPipe[0]); });
    r.out = readAll(outPipe[0]);
    errReader.join();
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

ServerProcess::ServerProcess(bool demo) : _dir(makeTempDir()) {
    std::vector<std::string> init{"init", "--db", db()};
    if (demo)
        init.push_back("--demo");
    auto r = runServerCommand(init);
    if (r.exitCode != 0)
        throw std::runtime_error("init failed: " + r.err);

    int outPipe[2];
    if (pipe(outPipe))
        throw std::runtime_error("pipe failed");
    _pid = spawn({"serve", "--db", db(), "--listen", "127.0.0.1:0"}, -1, outPipe[1], -1);
    close(outPipe[1]);
    // The first line announces the address; read it with a deadline.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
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
    if (line.rfind(prefix, 0) != 0)
        throw std::runtime_error("unexpected first line: " + line);
    _port = std::atoi(line.c_str() + prefix.size());
}

ServerProcess::~ServerProcess() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
}

void ServerProcess::stop() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
    }
}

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

json ServerProcess::post(const std::string& path, const httplib::Params& form,
                         const std::string& token) const {
    httplib::Client cli("127.0.0.1", _port);
    cli.set_read_timeout(20);
    httplib::Headers h;
    if (!token.empty())
        h.emplace("Token", token);
    return parseEnvelope(cli.Post(path, h, form), path);
}

json ServerProcess::get(const std::string& path, const std::string& query) const {
    httplib::Client cli("127.0.0.1", _port);
    return parseEnvelope(cli.Get(query.empty() ? path : path + "?" + query), path);
}

httplib::Result ServerProcess::raw(const std::string& path, const httplib::Headers& headers) const {
    httplib::Client cli("127.0.0.1", _port);
    return cli.Get(path, headers);
}

std::string ServerProcess::registerUser(const std::string& name) const {
    auto r = post("/api/user/pcRegister",
                  {{"account", name}, {"password", "secret123"}, {"confirmPassword", "secret123"}});
    EXPECT_EQ(r.value("code", -1), 1) << r.dump();
    return r["data"].value("token", "");
}

} // namespace drovana::test
