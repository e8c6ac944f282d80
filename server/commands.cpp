#include "commands.h"

#include "api_server.h"
#include "bank_import.h"
#include "drovana_version.h"
#include "names.h"
#include "operator_store.h"
#include "package_signing.h"
#include "release_store.h"
#include "schema.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <map>
#include <pthread.h>
#include <set>
#include <sstream>
#include <thread>

namespace drovana::server {

namespace fs = std::filesystem;

namespace {
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Args {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::set<std::string> flags;
    bool help = false;

    std::string opt(const std::string& k, const std::string& fallback = {}) const {
        auto it = options.find(k);
        return it == options.end() ? fallback : it->second;
    }
};

// An option of a command: its help lines and its parsing come from this one entry, so that
// every option the help lists is one the command takes.
struct Option {
    const char* name;
    const char* value; // the value's placeholder in the help; nullptr for a flag
    const char* help;  // may hold line breaks
};
using Options = std::vector<Option>;

Args parse(const std::vector<std::string>& in, const Options& known) {
    Args a;
    auto find = [&known](const std::string& key) -> const Option* {
        for (auto& o : known)
            if (key == o.name)
                return &o;
        return nullptr;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string& s = in[i];
        if (s == "--help" || s == "-h") {
            a.help = true;
        } else if (s.rfind("--", 0) == 0) {
            std::string key = s, value;
            auto eq = s.find('=');
            bool hasValue = eq != std::string::npos;
            if (hasValue)
                key = s.substr(0, eq), value = s.substr(eq + 1);
            const Option* o = find(key);
            if (o && o->value) {
                if (!hasValue) {
                    if (i + 1 >= in.size())
                        throw UsageError(key + " needs a value");
                    value = in[++i];
                }
                a.options[key] = value;
            } else if (o && !hasValue) {
                a.flags.insert(key);
            } else {
                throw UsageError("unknown option " + s);
            }
        } else {
            a.positional.push_back(s);
        }
    }
    return a;
}

// The options block of a command's help: "  --name VALUE   help", the help's further lines
// indented under its first.
std::string optionHelp(const Options& known) {
    constexpr size_t kColumn = 22;
    std::string out;
    for (auto& o : known) {
        std::string head =
            std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : std::string());
        head.resize(std::max(head.size() + 1, kColumn), ' ');
        out += head;
        for (const char* c = o.help; *c; ++c) {
            out += *c;
            if (*c == '\n')
                out += std::string(kColumn, ' ');
        }
        out += '\n';
    }
    return out;
}

const char* kMainHelp = R"(drovana-server — reference question-bank server of 汀禾学车

Usage: drovana-server COMMAND [options]   (COMMAND --help for details)

--db takes a SQLite file (the default engine) or a PostgreSQL database as
postgresql://user[:password]@host[:port]/dbname, which several serve processes can share.

Commands:
  serve     answer the application's requests
  init      create a database (optionally with the demo bank)
  import    replace the question bank with a JSON bank file
  user      add, lock or unlock an account
  operator  add an operator of the console
  set       change a server setting (register_enabled 0|1)
  publish   publish an update package for the version check
  version   print the version
)";

std::string requireDb(const Args& a) {
    std::string db = a.opt("--db");
    if (db.empty())
        throw UsageError("--db PATH is required");
    return db;
}

fs::path dbFolder(const std::string& db) {
    fs::path p = fs::absolute(db).parent_path();
    return p;
}

// A folder next to a SQLite file; a PostgreSQL database has no place of its own, so the folder
// must be given.
std::string folderOption(const Args& a, const std::string& option, const std::string& db, const char* name) {
    if (a.options.count(option))
        return a.opt(option);
    if (isPostgresAddress(db))
        throw UsageError(option + " DIR is required with a PostgreSQL database");
    return (dbFolder(db) / name).string();
}
std::string defaultMedia(const Args& a, const std::string& db) {
    return folderOption(a, "--media", db, "media");
}
std::string defaultPackages(const Args& a, const std::string& db) {
    return folderOption(a, "--packages", db, "packages");
}

// Checks the database and brings it up to date for this version.
void openExisting(const std::string& db) {
    checkDatabase(db);
    auto c = openConnection(db);
    upgradeSchema(*c);
}

fs::path demoDir() {
    if (const char* env = std::getenv("DROVANA_SERVER_DEMO_DIR"); env && *env)
        return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Installed: <prefix>/share/drovana-server/demo beside <prefix>/bin/drovana-server; a build
    // folder may also hold a demo folder beside the program.
    for (fs::path candidate :
         {exe.parent_path().parent_path() / "share" / "drovana-server" / "demo", exe.parent_path() / "demo"})
        if (!ec && fs::is_regular_file(candidate / "bank.json"))
            return candidate;
    return DROVANA_SERVER_DEMO_DIR;
}

// ---------------------------------------------------------------- serve
const Options kServeOptions = {
    {"--db", "PATH|URL", "database file (created by init), or postgresql://user@host/dbname"},
    {"--listen", "HOST:PORT",
     "address to listen on (default 127.0.0.1:8787; port 0 picks a free port);\n"
     "keep it on loopback and expose the server through the proxy"},
    {"--media", "DIR",
     "media folder served under /uploads/ (default: <db folder>/media;\nrequired with PostgreSQL)"},
    {"--packages", "DIR",
     "update packages served under /api/updata/ (default: <db folder>/packages;\nrequired with PostgreSQL)"},
    {"--db-connections", "N", "database connections this process may open (default 16)"},
    {"--public-url", "URL", "base address put in front of media paths (default: from the request's Host)"},
    {"--threads", "N", "worker threads; each keep-alive connection holds one (default 64)"},
    {"--max-body", "BYTES", "largest request body accepted (default 1048576)"},
    {"--trusted-proxy", "IP",
     "a proxy (comma-separated list allowed) whose X-Real-IP header names the\n"
     "client; login and registration limits count per client address"},
    {"--login-limit", "N",
     "failed logins per client address in 15 minutes (default 200, a classroom\n"
     "behind one address); beyond it only accounts without failures of their own get in"},
    {"--register-limit", "N", "registrations per client address in an hour (default 200)"},
};

int cmdServe(const std::vector<std::string>& in) {
    Args a = parse(in, kServeOptions);
    if (a.help) {
        std::cout
            << "Usage: drovana-server serve --db PATH [options]\n\n"
            << optionHelp(kServeOptions)
            << "\nPrints \"drovana-server listening on http://HOST:PORT/\" once it accepts connections;\n"
               "stops cleanly on SIGINT or SIGTERM.\n";
        return 0;
    }
    ServerOptions o;
    o.dbPath = requireDb(a);
    openExisting(o.dbPath);
    std::string listen = a.opt("--listen", "127.0.0.1:8787");
    auto colon = listen.rfind(':');
    if (colon == std::string::npos)
        throw UsageError("--listen must be HOST:PORT");
    o.host = listen.substr(0, colon);
    if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
        o.host = o.host.substr(1, o.host.size() - 2);
    auto port = parseInt(listen.substr(colon + 1));
    if (o.host.empty() || !port || *port < 0 || *port > 65535)
        throw UsageError("--listen must be HOST:PORT");
    o.port = static_cast<int>(*port);
    o.mediaDir = defaultMedia(a, o.dbPath);
    o.packagesDir = defaultPackages(a, o.dbPath);
    o.publicUrl = a.opt("--public-url");
    while (!o.publicUrl.empty() && o.publicUrl.back() == '/')
        o.publicUrl.pop_back();
    if (a.options.count("--threads")) {
        auto n = parseInt(a.opt("--threads"));
        if (!n || *n < 2 || *n > 1024)
            throw UsageError("--threads must be 2..1024");
        o.threads = static_cast<int>(*n);
    }
    for (auto& ip : split(a.opt("--trusted-proxy"), ','))
        if (!trim(ip).empty())
            o.trustedProxies.push_back(trim(ip));
    if (a.options.count("--db-connections")) {
        auto n = parseInt(a.opt("--db-connections"));
        if (!n || *n < 1 || *n > 1000)
            throw UsageError("--db-connections must be 1..1000");
        o.dbConnections = static_cast<size_t>(*n);
    }
    for (auto [option, limit] :
         {std::pair{"--login-limit", &o.loginLimit}, std::pair{"--register-limit", &o.registerLimit}})
        if (a.options.count(option)) {
            auto n = parseInt(a.opt(option));
            if (!n || *n < 1 || *n > 1000000)
                throw UsageError(std::string(option) + " must be 1..1000000");
            *limit = static_cast<int>(*n);
        }
    if (a.options.count("--max-body")) {
        auto n = parseInt(a.opt("--max-body"));
        if (!n || *n < 1024)
            throw UsageError("--max-body must be at least 1024");
        o.maxBody = static_cast<size_t>(*n);
    }

    // Request bodies (up to --max-body) are allocated and freed by many threads: from a fixed size
    // on they are mapped and unmapped on their own, so that memory goes back to the system after a
    // burst instead of staying in the threads' heaps (glibc would raise this size as it goes).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);

    // Signals are taken by one thread with sigwait; every other thread keeps them blocked.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ApiServer server(o);
    server.bank().current(); // load the bank (and fail here, not at the first request)
    server.db().release();
    server.db().openAhead(4);
    int bound = server.bind();
    std::string shownHost = o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host;
    std::cout << "drovana-server listening on http://" << shownHost << ":" << bound << "/" << std::endl;

    std::thread watcher([&server, set] {
        int sig = 0;
        sigwait(&set, &sig);
        server.stop();
    });
    bool ok = server.run();
    pthread_kill(watcher.native_handle(), SIGTERM); // wakes the watcher if run() ended by itself
    watcher.join();
    std::cerr << "drovana-server: stopped" << std::endl;
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------- init
void copyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

const Options kInitOptions = {
    {"--db", "PATH|URL", "the new SQLite file, or an empty PostgreSQL database"},
    {"--demo", nullptr, "load the demo bank and copy its pictures and recordings into the media folder"},
    {"--synthetic", "N", "add N generated questions (for benchmarks)"},
    {"--media", "DIR", "media folder (default: <db folder>/media; required with PostgreSQL)"},
    {"--packages", "DIR", "package folder to create (default: <db folder>/packages)"},
};

int cmdInit(const std::vector<std::string>& in) {
    Args a = parse(in, kInitOptions);
    if (a.help) {
        std::cout
            << "Usage: drovana-server init --db PATH|URL [--demo] [--synthetic N] [--media DIR] [--packages "
               "DIR]\n\n"
               "Creates a new database with the four vehicle types and registration enabled: a SQLite file, "
               "or\n"
               "the tables in an existing, empty PostgreSQL database (--db postgresql://user@host/dbname).\n"
            << optionHelp(kInitOptions);
        return 0;
    }
    std::string db = requireDb(a);
    bool postgres = isPostgresAddress(db);
    std::int64_t synthetic = 0;
    if (a.options.count("--synthetic")) {
        auto n = parseInt(a.opt("--synthetic"));
        if (!n || *n < 0 || *n > 10000000)
            throw UsageError("--synthetic must be a number of questions");
        synthetic = *n;
    }
    std::string media = defaultMedia(a, db);
    std::unique_ptr<Connection> c;
    if (postgres) {
        c = openConnection(db);
        if (hasSchema(*c))
            throw UsageError("database already initialised: " + shownLocation(db) +
                             " (drop its tables first to start again)");
    } else {
        if (fs::exists(db))
            throw UsageError("database already exists: " + db + " (remove it first to start again)");
        fs::create_directories(dbFolder(db));
    }
    try {
        if (!postgres)
            c = openConnection(db, true);
        createSchema(*c);
        if (a.flags.count("--demo")) {
            fs::path demo = demoDir();
            auto sum = importBankFile(*c, (demo / "bank.json").string());
            if (fs::is_directory(demo / "media"))
                copyTree(demo / "media", media);
            std::cout << "demo bank: " << sum.questions << " questions, " << sum.manfenxuexi
                      << " full-score, " << sum.zhuxiaohuifu << " cancellation-recovery, " << sum.sanli
                      << " three-ability, " << sum.signs << " signs; media in " << media << "\n";
        } else {
            importBank(*c, json::object());
            fs::create_directories(media);
        }
        if (synthetic > 0) {
            auto first = addSyntheticQuestions(*c, synthetic);
            std::cout << "added " << synthetic << " generated questions from id " << first << "\n";
        }
    } catch (...) {
        // A half-made database is worse than none.
        if (postgres) {
            try {
                dropSchema(*c);
            } catch (...) {
            }
        } else {
            c.reset();
            std::error_code ec;
            fs::remove(db, ec);
            fs::remove(db + "-wal", ec);
            fs::remove(db + "-shm", ec);
        }
        throw;
    }
    if (!postgres || a.options.count("--packages"))
        fs::create_directories(defaultPackages(a, db));
    std::cout << "created " << shownLocation(db) << "\n";
    return 0;
}

const Options kDbOnly = {{"--db", "PATH|URL", "the server's database"}};

// An action taken from the shell, in the audit log next to the console's.
void auditCommandLine(Connection& c, const std::string& action, const std::string& detail) {
    OperatorStore(c).addAudit(AuditEntry{0, 0, "(command line)", action, detail, nowSeconds()});
}

// ---------------------------------------------------------------- import
int cmdImport(const std::vector<std::string>& in) {
    Args a = parse(in, kDbOnly);
    if (a.help || a.positional.size() != 1) {
        std::cout
            << "Usage: drovana-server import FILE.json --db PATH\n\n"
               "Replaces the question bank (questions, special banks, vehicle types, signs) with the\n"
               "contents of FILE.json; accounts, wrong books and exam logs are kept. The file is checked\n"
               "completely first; an error names the record and the field and changes nothing.\n"
               "The format is described in the README (section \"Reference server\").\n";
        return a.help ? 0 : 2;
    }
    std::string db = requireDb(a);
    openExisting(db);
    auto c = openConnection(db);
    auto sum = importBankFile(*c, a.positional[0]);
    auditCommandLine(*c, "import",
                     fs::path(a.positional[0]).filename().string() + ", " + std::to_string(sum.questions) +
                         " questions");
    std::cout << "imported " << sum.questions << " questions, " << sum.manfenxuexi << " full-score, "
              << sum.zhuxiaohuifu << " cancellation-recovery, " << sum.sanli << " three-ability questions, "
              << sum.signTypes << " sign types, " << sum.signs << " signs, " << sum.categories
              << " vehicle types\n";
    return 0;
}

// ---------------------------------------------------------------- user
int cmdUser(const std::vector<std::string>& in) {
    Args a = parse(in, kDbOnly);
    if (a.help || a.positional.size() != 2) {
        std::cout << "Usage: drovana-server user add NAME --db PATH     (password read from standard input)\n"
                     "       drovana-server user lock NAME --db PATH\n"
                     "       drovana-server user unlock NAME --db PATH\n";
        return a.help ? 0 : 2;
    }
    std::string db = requireDb(a);
    openExisting(db);
    Database d(db);
    const std::string& action = a.positional[0];
    std::string name = trim(a.positional[1]);
    if (auto normal = normalizedAccountName(name))
        name = *normal;
    else
        throw UsageError("the account name holds invalid characters (control, invisible or direction marks)");
    if (action == "add") {
        if (utf8Length(name) < 3)
            throw UsageError("the account name needs at least 3 characters");
        std::string password;
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
        if (utf8Length(password) < 6)
            throw UsageError("the password (standard input) needs at least 6 characters");
        try {
            auto u = createUser(d, name, password);
            auditCommandLine(d.conn(), "user add", u.username);
            std::cout << "added user " << u.username << " (id " << u.id << ")\n";
        } catch (const std::invalid_argument&) {
            throw UsageError("user already exists: " + name);
        }
        return 0;
    }
    if (action == "lock" || action == "unlock") {
        auto u = findUserByAccount(d, name);
        if (!u)
            throw UsageError("no such user: " + name);
        setUserLocked(d, u->id, action == "lock");
        auditCommandLine(d.conn(), "user " + action, u->username);
        // A running server trusts a session it has checked for a moment; once this command
        // returns, no server accepts the locked account's tokens any more.
        if (action == "lock")
            std::this_thread::sleep_for(kSessionRecheck + std::chrono::milliseconds(100));
        std::cout << (action == "lock" ? "locked " : "unlocked ") << u->username << "\n";
        return 0;
    }
    throw UsageError("unknown user action: " + action);
}

// ---------------------------------------------------------------- operator
int cmdOperator(const std::vector<std::string>& in) {
    Args a = parse(in, kDbOnly);
    if (a.help || a.positional.size() != 2 || a.positional[0] != "add") {
        std::cout
            << "Usage: drovana-server operator add NAME --db PATH     (password read from standard input)\n"
               "Operators sign in to the console; they are not learners' accounts.\n";
        return a.help ? 0 : 2;
    }
    std::string db = requireDb(a);
    openExisting(db);
    Database d(db);
    std::string name = trim(a.positional[1]);
    if (auto normal = normalizedAccountName(name))
        name = *normal;
    else
        throw UsageError(
            "the operator name holds invalid characters (control, invisible or direction marks)");
    if (utf8Length(name) < 3)
        throw UsageError("the operator name needs at least 3 characters");
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    // Operators change the bank and the releases every learner gets: a longer password than learners'.
    if (utf8Length(password) < 10)
        throw UsageError("the password (standard input) needs at least 10 characters");
    auto& c = d.conn();
    OperatorStore operators(c);
    const std::string key = accountKey(name);
    if (operators.operatorByNameKey(key))
        throw UsageError("operator already exists: " + name);
    const std::string hash = hashPassword(password);
    Transaction tx(c);
    if (operators.operatorByNameKey(key))
        throw UsageError("operator already exists: " + name);
    const std::int64_t id = operators.addOperator(name, key, hash, nowSeconds());
    auditCommandLine(c, "operator add", name);
    tx.commit();
    std::cout << "added operator " << name << " (id " << id << ")\n";
    return 0;
}

// ---------------------------------------------------------------- set
int cmdSet(const std::vector<std::string>& in) {
    Args a = parse(in, kDbOnly);
    if (a.help || a.positional.size() != 2) {
        std::cout << "Usage: drovana-server set register_enabled 0|1 --db PATH\n";
        return a.help ? 0 : 2;
    }
    if (a.positional[0] != "register_enabled")
        throw UsageError("unknown setting: " + a.positional[0]);
    if (a.positional[1] != "0" && a.positional[1] != "1")
        throw UsageError("register_enabled must be 0 or 1");
    std::string db = requireDb(a);
    openExisting(db);
    Database d(db);
    d.setSetting("register_enabled", a.positional[1]);
    auditCommandLine(d.conn(), "set", "register_enabled = " + a.positional[1]);
    std::cout << "register_enabled = " << a.positional[1] << "\n";
    return 0;
}

// ---------------------------------------------------------------- publish
const Options kPublishOptions = {
    {"--db", "PATH|URL", "the server's database"},
    {"--version", "V", "version of the package, e.g. 1.21.0+21"},
    {"--notes", "TEXT", "release notes shown to learners (or --notes-file FILE)"},
    {"--notes-file", "FILE", "release notes read from a file"},
    {"--enforce", nullptr, "the update is mandatory"},
    {"--packages", "DIR", "package folder (default: <db folder>/packages; required with PostgreSQL)"},
    {"--sign-key", "FILE",
     "sign the package with this Ed25519 key (PEM from\n"
     "\"openssl genpkey -algorithm ed25519\", or base64 of a libsodium\n"
     "seed or secret key); clients with the matching public key\n"
     "in update/public_key accept only signed packages"},
};

int cmdPublish(const std::vector<std::string>& in) {
    Args a = parse(in, kPublishOptions);
    if (a.help || a.positional.size() != 1) {
        std::cout << "Usage: drovana-server publish FILE.zip --version V --db PATH [options]\n\n"
                     "Copies the package into the package folder, computes its size and MD5, and records it "
                     "as the\n"
                     "newest version offered by the version check.\n"
                  << optionHelp(kPublishOptions);
        return a.help ? 0 : 2;
    }
    std::string db = requireDb(a);
    std::optional<SigningKey> signingKey;
    if (a.options.count("--sign-key"))
        signingKey = readSigningKey(a.opt("--sign-key"));
    openExisting(db);
    std::string version = trim(a.opt("--version"));
    if (!isValidVersion(version))
        throw UsageError("--version must be a dotted version such as 1.21.0 or 1.21.0+21");
    fs::path src = a.positional[0];
    if (!fs::is_regular_file(src))
        throw UsageError("package not found: " + src.string());
    std::string name = src.filename().string();
    if (name.empty() ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-+") !=
            std::string::npos ||
        name[0] == '.')
        throw UsageError("package file names may use letters, digits, '.', '_', '-' and '+' only");
    std::string notes = a.opt("--notes");
    if (a.options.count("--notes-file")) {
        std::ifstream nf(a.opt("--notes-file"));
        if (!nf)
            throw UsageError("cannot read " + a.opt("--notes-file"));
        std::stringstream ss;
        ss << nf.rdbuf();
        notes = trim(ss.str());
    }
    fs::path dir = defaultPackages(a, db);
    fs::create_directories(dir);
    fs::path dest = dir / name;
    if (!fs::exists(dest) || !fs::equivalent(src, dest)) {
        fs::path tmp = dest;
        tmp += ".part";
        fs::copy_file(src, tmp, fs::copy_options::overwrite_existing);
        fs::rename(tmp, dest);
    }
    auto size = static_cast<std::int64_t>(fs::file_size(dest));
    std::string md5 = md5File(dest.string());
    std::string signature = signingKey ? signFile(*signingKey, dest.string()) : "";
    Database d(db);
    ReleaseStore(d.conn()).add(
        Release{version, notes, name, md5, signature, size, a.flags.count("--enforce") > 0, nowSeconds()});
    auditCommandLine(d.conn(), "publish", version + (a.flags.count("--enforce") ? ", mandatory" : ""));
    std::cout << "published " << version << ": " << dest.string() << " (" << size << " bytes, md5 " << md5
              << ")" << (a.flags.count("--enforce") ? ", mandatory" : "") << "\n";
    if (signingKey)
        std::cout << "signed; public key " << signingKey->publicKeyBase64() << "\n";
    return 0;
}
} // namespace

int runCommand(const std::vector<std::string>& args) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kMainHelp;
        return args.empty() ? 2 : 0;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    const std::string& cmd = args[0];
    try {
        if (cmd == "serve")
            return cmdServe(rest);
        if (cmd == "init")
            return cmdInit(rest);
        if (cmd == "import")
            return cmdImport(rest);
        if (cmd == "user")
            return cmdUser(rest);
        if (cmd == "set")
            return cmdSet(rest);
        if (cmd == "operator")
            return cmdOperator(rest);
        if (cmd == "publish")
            return cmdPublish(rest);
        if (cmd == "version" || cmd == "--version") {
            std::cout << "drovana-server " << DROVANA_VERSION << "\n";
            return 0;
        }
        std::cerr << "drovana-server: unknown command " << cmd << "\n\n" << kMainHelp;
        return 2;
    } catch (const UsageError& e) {
        std::cerr << "drovana-server " << cmd << ": " << e.what() << "\n";
        return 2;
    } catch (const ImportError& e) {
        std::cerr << "drovana-server " << cmd << ": invalid bank: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "drovana-server " << cmd << ": " << e.what() << "\n";
        return 1;
    }
}

} // namespace drovana::server
