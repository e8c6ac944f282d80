// Linux side of the updater: a private per-user work folder, posix_spawn for detached starts,
// pidfd for waiting, libarchive for unpacking and a freedesktop entry as the desktop shortcut.

#include "paths.h"
#include "platform.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn so that started programs inherit the updater's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one give the same result, so callers test only for empty.
std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// HOME takes precedence over the user database; the path is empty when neither names a folder.
fs::path HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// ${XDG_CACHE_HOME:-~/.cache}/drovana-update, a folder only its owner can enter. An existing one
// must be a real folder (not a link) owned by this user.
std::optional<fs::path> PrivateFolder(std::string* problem) {
    fs::path base;
    std::string cache = EnvironmentValue("XDG_CACHE_HOME");
    // A relative value is ignored, as it would make the folder depend on the current directory.
    if (!cache.empty() && fs::path(cache).is_absolute())
        base = cache;
    else if (fs::path home = HomeFolder(); !home.empty())
        base = home / ".cache";
    else {
        *problem = "no home folder";
        return std::nullopt;
    }
    std::error_code ec;
    fs::create_directories(base, ec);
    fs::path folder = base / "drovana-update";
    // mkdir sets the mode in the same step, so the folder is never open to others in between.
    // EEXIST is no failure yet; the checks below decide whether the existing entry is acceptable.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *problem = "cannot create " + folder.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    // lstat describes the entry itself, so a link under this name fails the folder test even if it
    // leads to a proper folder.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        *problem = folder.string() + " is not a folder of this user";
        return std::nullopt;
    }
    // The mask includes the set-id and sticky bits. A folder found with mode 0755, for instance,
    // is tightened to 0700.
    if ((info.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) {
        *problem = "cannot make " + folder.string() + " private";
        return std::nullopt;
    }
    return folder;
}

// Appends one line with local time and process id, which tells apart the updater and its temporary
// copy in the shared log. The folder is checked anew on each call, and without it the line is
// silently dropped, as there is no other place to report to.
void AppendLog(const std::string& text) {
    std::string problem;
    std::optional<fs::path> folder = PrivateFolder(&problem);
    if (!folder)
        return;
    std::ofstream out(*folder / "update.log", std::ios::app);
    std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    out << stamp << " [" << getpid() << "] " << text << '\n';
}

// Starts a program without waiting for it. True means that the start worked and says nothing about
// how the program ends.
bool Spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& workingDirectory) {
    std::vector<std::string> all;
    all.push_back(program.string());
    all.insert(all.end(), args.begin(), args.end());
    // argv holds pointers into the strings of all, so that vector must stay unchanged until
    // posix_spawn returns. The list ends with the null pointer that the call requires.
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder change happens in the child, so the updater's own working folder stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A new session, so the started program outlives whoever started the updater; default signal
    // handling and an empty mask, as a freshly started program expects.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all_signals;
    sigfillset(&all_signals);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all_signals);
    // The mask and the default signals set above take effect only through their flags here.
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    // The error number is the return value; errno is not the place to look.
    int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        AppendLog("cannot start " + program.string() + ": " + std::strerror(error));
        return false;
    }
    return true;
}

// Parent folder and escaping rules of a freedesktop entry.
std::string DesktopFolderFromUserDirs() {
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    fs::path configDir =
        (!config.empty() && fs::path(config).is_absolute()) ? fs::path(config) : HomeFolder() / ".config";
    std::ifstream in(configDir / "user-dirs.dirs");
    std::string line;
    // The first line with a usable value wins; a commented-out line does not match, because the
    // key must be the first text on it. XDG_DESKTOP_DIR="$HOME/Schreibtisch" gives the home folder
    // followed by /Schreibtisch.
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        // The size test keeps a lone quote, which is both first and last character, from being cut
        // as a pair.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME" is 5 characters long, so the rest starts with its slash. No other variable is
        // expanded, and such a value then fails the test for an absolute path.
        if (value.rfind("$HOME", 0) == 0)
            value = HomeFolder().string() + value.substr(5);
        if (!value.empty() && fs::path(value).is_absolute())
            return value;
    }
    return {};
}

// The user's settings file comes first, then the environment variable, then Desktop in the home
// folder.
fs::path DesktopFolder() {
    std::string fromFile = DesktopFolderFromUserDirs();
    if (!fromFile.empty())
        return fromFile;
    std::string fromEnvironment = EnvironmentValue("XDG_DESKTOP_DIR");
    if (!fromEnvironment.empty() && fs::path(fromEnvironment).is_absolute())
        return fromEnvironment;
    return HomeFolder() / "Desktop";
}

// Escapes of the entry file's string values.
std::string EscapeValue(const std::string& text) {
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A raw line break would end the value and let the rest be read as another key. A space
        // needs its escape only in first place, where a reader would drop it as padding after the
        // equals sign.
        char c = text[i];
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == ' ' && i == 0)
            escaped += "\\s";
        else
            escaped += c;
    }
    return escaped;
}

// One argument of the Exec key: quoted, with the characters the quoting rules reserve escaped and
// "%" doubled so it is not taken for a field code; string escaping then applies on top.
std::string ExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // For /opt/a$b this step gives "/opt/a\$b" with its quotes, and EscapeValue then doubles
        // the backslash: "/opt/a\\$b". A backslash in the path itself ends up as four.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeValue(quoted);
}

// Values pass through EscapeValue or ExecArgument, so a name or path cannot add lines of its own
// to the entry.
std::string DesktopEntryText(const fs::path& target, const std::string& name) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.0\n";
    text += "Name=" + EscapeValue(name) + "\n";
    text += "Comment=" + EscapeValue(name) + "\n";
    text += "Exec=" + ExecArgument(target.string()) + "\n";
    text += "Path=" + EscapeValue(target.parent_path().string()) + "\n";
    // An icon shipped beside the program under its own name is used when present.
    for (const char* extension : {".svg", ".png"}) {
        fs::path icon = target;
        // For /opt/app/drovana this looks for drovana.svg and then drovana.png in the same folder;
        // the first one found ends the loop.
        icon.replace_extension(extension);
        std::error_code ec;
        if (fs::is_regular_file(icon, ec)) {
            text += "Icon=" + EscapeValue(icon.string()) + "\n";
            break;
        }
    }
    text += "Terminal=false\n";
    return text;
}

// Also true for a relative name such as "a:b", which is therefore refused in packages on this
// system as well.
bool HasDriveLetter(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Entry paths that stay inside the extraction folder: relative, no drive, no ".." component.
bool IsSafeEntryPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\' || HasDriveLetter(path))
        return false;
    std::size_t start = 0;
    // Both separators split components, so "a\..\b" is caught like "a/../b": there the second
    // component runs from 2 to 4 and equals "..". A name such as "..b" is 3 long and passes. The
    // last component sets start to size + 1, which ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// A link target, read from the link's own folder, that does not climb out of the package.
bool IsSafeLinkTarget(const std::string& entry, const std::string& target) {
    if (target.empty() || target.front() == '/' || target.front() == '\\' || HasDriveLetter(target))
        return false;
    // The entry lib/a with target ../b normalizes to b and passes; with ../../b it becomes ../b
    // and is refused. This works on text alone and does not follow links on disk, as
    // LinksStayInside does.
    fs::path resolved = (fs::path(entry).parent_path() / target).lexically_normal();
    return resolved.is_relative() && (resolved.empty() || *resolved.begin() != "..");
}

// Remembers the current folder and returns to it when the scope ends, on every way out of Extract.
// The current folder belongs to the whole process, so no other thread may rely on relative paths
// meanwhile. Copying is disabled because each object owns its descriptor and closes it.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard() : _fd(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~CurrentDirectoryGuard() {
        if (_fd >= 0) {
            if (fchdir(_fd) != 0)
                AppendLog("cannot return to the previous working folder");
            close(_fd);
        }
    }
    CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
    CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;
    bool valid() const { return _fd >= 0; }

private:
    int _fd;
};

// Reader and writer share the type archive but need different release functions, hence two
// deleters.
struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct DiskCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

// Copies the data of the current entry block by block, each at the offset the reader reports. Only
// the end-of-data status counts as success.
bool CopyEntryData(archive* reader, archive* writer, std::string* problem) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return true;
        // A warning while reading is a damaged entry (a bad checksum, for one).
        if (status != ARCHIVE_OK) {
            *problem = archive_error_string(reader) ? archive_error_string(reader) : "damaged entry";
            return false;
        }
        // ARCHIVE_WARN is negative and the worse results FAILED and FATAL lie below it, so this
        // comparison lets warnings of the writer pass. The error text can be null, which a
        // std::string must not be assigned.
        if (archive_write_data_block(writer, block, size, offset) < ARCHIVE_WARN) {
            *problem = archive_error_string(writer) ? archive_error_string(writer) : "write failed";
            return false;
        }
    }
}

// Checks each entry's path, kind and link target before anything of it is written, and stops at
// the first one refused. Entries unpacked up to then remain in folder, so false means an
// incomplete tree that must not be installed.
bool Extract(const fs::path& package, const fs::path& folder, std::string* problem) {
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    std::unique_ptr<archive, DiskCloser> writer(archive_write_disk_new());
    // Only the zip reader is enabled; an archive of another format is reported as an error.
    archive_read_support_format_zip(reader.get());
    // No ownership and no set-id bits from the package; times and ordinary modes (the executable
    // bit) are kept.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS);
    // Opened before the change of folder below, so that a relative package path still refers to
    // the caller's current folder.
    if (archive_read_open_filename(reader.get(), package.c_str(), 1 << 16) != ARCHIVE_OK) {
        *problem = archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "cannot open";
        return false;
    }
    // Entries are written relative to the extraction folder, so the secure-extraction checks see the
    // package's own paths and nothing above the folder.
    CurrentDirectoryGuard guard;
    if (!guard.valid() || chdir(folder.c_str()) != 0) {
        *problem = "cannot enter " + folder.string();
        return false;
    }
    for (;;) {
        archive_entry* entry = nullptr;
        int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Stricter than on the writing side: even a warning about a header rejects the package.
        if (status != ARCHIVE_OK) {
            *problem =
                archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "damaged archive";
            return false;
        }
        const char* rawPath = archive_entry_pathname(entry);
        std::string path = rawPath ? rawPath : "";
        if (!IsSafeEntryPath(path)) {
            *problem = "entry outside the package folder: " + path;
            return false;
        }
        // A hard link names a second path that the check above has not looked at, so such entries
        // are refused outright.
        if (archive_entry_hardlink(entry) != nullptr) {
            *problem = "hard link entry: " + path;
            return false;
        }
        mode_t type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const char* rawTarget = archive_entry_symlink(entry);
            // A missing target becomes an empty string, which IsSafeLinkTarget refuses.
            std::string target = rawTarget ? rawTarget : "";
            if (!IsSafeLinkTarget(path, target)) {
                *problem = "link pointing outside the package: " + path + " -> " + target;
                return false;
            }
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            *problem = "unsupported entry type: " + path;
            return false;
        }
        // The writer needs this order for each entry: header, then data, then finish.
        if (archive_write_header(writer.get(), entry) < ARCHIVE_WARN) {
            *problem =
                archive_error_string(writer.get()) ? archive_error_string(writer.get()) : "cannot write";
            return false;
        }
        if (type == AE_IFREG && archive_entry_size(entry) > 0 &&
            !CopyEntryData(reader.get(), writer.get(), problem))
            return false;
        if (archive_write_finish_entry(writer.get()) < ARCHIVE_WARN) {
            *problem =
                archive_error_string(writer.get()) ? archive_error_string(writer.get()) : "cannot finish";
            return false;
        }
    }
    // Closing applies the folder times that were put off until the contents were written. It uses
    // the relative entry paths, so it has to happen while the extraction folder is still the
    // current one, before guard goes out of scope.
    if (archive_write_close(writer.get()) < ARCHIVE_WARN) {
        *problem = archive_error_string(writer.get()) ? archive_error_string(writer.get()) : "cannot close";
        return false;
    }
    return true;
}

// Connects the Platform interface to the helpers above. The helpers describe a failure in a
// problem text or log it, and the methods turn it into a plain result for the caller.
class PosixPlatform final : public Platform {
public:
    std::string defaultExeName() const override { return "drovana"; }
    std::string updaterCopyName() const override { return "drovana_update"; }

    // The kernel's link names the running program however it was started; an empty path means that
    // it could not be read.
    fs::path executablePath() override {
        std::error_code ec;
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : self;
    }

    // The problem goes to the error stream because the log file lives in the very folder that is
    // not available.
    std::optional<fs::path> workFolder() override {
        std::string problem;
        std::optional<fs::path> folder = PrivateFolder(&problem);
        if (!folder)
            std::cerr << "drovana update: " << problem << '\n';
        return folder;
    }

    bool startDetached(const fs::path& program, const std::vector<std::string>& args,
                       const fs::path& workingDirectory) override {
        return Spawn(program, args, workingDirectory);
    }

    ProcessWaitResult waitForExit(std::uint32_t pid, std::chrono::milliseconds limit) override {
        // The descriptor stays tied to this one process, so a later process that gets the same
        // number is not mistaken for it.
        int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
        if (fd >= 0) {
            pollfd watch{fd, POLLIN, 0};
            auto deadline = std::chrono::steady_clock::now() + limit;
            int ready = 0;
            for (;;) {
                // The remaining time is worked out again after each interruption by a signal: with
                // a limit of 10000 ms and a signal after 4000, the next poll gets 6000. It is held
                // at 0 or more because poll takes a negative timeout as no limit.
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                ready = poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
                if (ready >= 0 || errno != EINTR)
                    break;
            }
            close(fd);
            return ready > 0 ? ProcessWaitResult::Ended : ProcessWaitResult::TimedOut;
        }
        // No process has this number, so there is nothing to wait for. Other errors lead to the
        // slower way below.
        if (errno == ESRCH)
            return ProcessWaitResult::NotRunning;
        // Kernels without pidfd: poll the process table.
        if (!IsAlive(pid))
            return ProcessWaitResult::NotRunning;
        // The end is noticed up to about 50 ms late here, and a limit of 0 gives TimedOut at once
        // for a running process.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!IsAlive(pid))
                return ProcessWaitResult::Ended;
        }
        return ProcessWaitResult::TimedOut;
    }

    bool extractZip(const fs::path& package, const fs::path& folder) override {
        std::error_code ec;
        // An error here needs no test of its own, since Extract then fails to enter the folder and
        // reports that.
        fs::create_directories(folder, ec);
        std::string problem;
        if (!Extract(package, folder, &problem)) {
            log("unpacking " + package.string() + " failed: " + problem);
            return false;
        }
        return true;
    }

    bool runInstaller(const fs::path& package, const fs::path&) override {
        // Installer packages are built for Windows; a Linux installation is updated from a zip.
        log("installer packages cannot be applied on this system: " + package.string());
        return false;
    }

    bool createDesktopShortcut(const fs::path& target, const std::string& name) override {
        fs::path desktop = DesktopFolder();
        std::error_code ec;
        fs::create_directories(desktop, ec);
        if (ec) {
            log("cannot create the desktop folder " + desktop.string() + ": " + ec.message());
            return false;
        }
        // Only the file name is made harmless; the visible name keeps its characters. "A/B" gives
        // the file A_B.desktop with Name=A/B inside.
        fs::path file = PathFromUtf8(JoinPath(desktop.string(), SafeFileName(name) + ".desktop"));
        // The entry is written under a second name in the same folder and renamed when complete,
        // so an existing shortcut stays intact if writing fails and is never seen half written.
        fs::path fresh = file;
        fresh += ".new";
        {
            std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
            out << DesktopEntryText(target, name);
            // Buffered output can fail as late as the flush, so the test comes after it. The
            // enclosing block closes the file before it is renamed.
            if (!out.flush()) {
                log("cannot write " + fresh.string());
                fs::remove(fresh, ec);
                return false;
            }
        }
        // Desktops start only entries that are marked executable.
        fs::permissions(fresh,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        ec);
        // Replaces an older shortcut of the same name in one step.
        fs::rename(fresh, file, ec);
        if (ec) {
            // The message is taken before the cleanup, because remove overwrites ec.
            log("cannot write " + file.string() + ": " + ec.message());
            fs::remove(fresh, ec);
            return false;
        }
        return true;
    }

    bool openApplication(const fs::path& exePath) override {
        return Spawn(exePath, {}, exePath.parent_path());
    }

    // The error stream may go unseen when the updater was started from a desktop, so the text is
    // logged too.
    void showMessage(const std::string& text) override {
        std::cerr << "drovana update: " << text << '\n';
        AppendLog(text);
    }

    void log(const std::string& text) override { AppendLog(text); }

private:
    static bool IsAlive(std::uint32_t pid) {
        // Signal 0 delivers nothing and only tests for the process. A refusal for lack of
        // permission still proves that it exists, so only ESRCH means gone.
        if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return false;
        // A zombie has ended; only its parent's wait is missing.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The line looks like "1234 (my app) Z 1 ...". The name may itself contain spaces and
        // parentheses, so the last ")" marks its end and the state letter stands two characters
        // later. If the line cannot be read, the process counts as alive.
        std::size_t close = content.rfind(')');
        return !(close != std::string::npos && close + 2 < content.size() && content[close + 2] == 'Z');
    }
};

} // namespace

std::unique_ptr<Platform> CreatePlatform() {
    return std::make_unique<PosixPlatform>();
}
