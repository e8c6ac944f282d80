/*
 * Gives the updater tests an isolated home, packages built on the spot and real child processes. A
 * ScratchHome changes the environment of the test process itself and RunProcess hands that
 * environment on, so the scratch home must exist before a program is started, and two at once
 * would overwrite each other's variables. WriteZip packs the entries made by File, Folder and Link
 * through libarchive. Snapshot turns a folder into a map, so a test can compare its state before
 * and after a run.
 */
#include "test_support.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ScratchHome::ScratchHome() {
    // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
    // holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "drovana-updater-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    _root = pattern;
    fs::create_directories(home());
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CACHE_HOME", (_root / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (_root / "config").c_str(), 1);
    // A value inherited from the user's session could send shortcuts to a folder outside the
    // scratch home.
    unsetenv("XDG_DESKTOP_DIR");
}

// Uses the error_code overloads throughout, since an exception leaving a destructor would end the
// test program. The environment variables keep their values, so a later test needs its own
// ScratchHome.
ScratchHome::~ScratchHome() {
    std::error_code ec;
    // Read-only folders left by a test must not stop the cleanup.
    for (fs::recursive_directory_iterator it(_root, ec), end; !ec && it != end; it.increment(ec)) {
        // The iterator enters a folder only on the next increment, so the permissions are added
        // just in time. Links are skipped because the change would reach their target, possibly
        // outside the scratch folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(_root, ec);
}

ZipEntry File(std::string path, std::string content, unsigned mode) {
    return {std::move(path), std::move(content), ZipEntry::Type::File, mode};
}
ZipEntry Folder(std::string path) {
    return {std::move(path), {}, ZipEntry::Type::Folder, 0755};
}
ZipEntry Link(std::string path, std::string target) {
    return {std::move(path), std::move(target), ZipEntry::Type::Link, 0777};
}

void WriteZip(const fs::path& zip, const std::vector<ZipEntry>& entries, bool store) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (store)
        archive_write_set_options(writer, "zip:compression=store");
    if (archive_write_open_filename(writer, zip.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot create " + zip.string());
    for (const ZipEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.path.c_str());
        archive_entry_set_perm(entry, item.mode);
        // A fixed time keeps the entries' time stamps independent of when the test runs.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (item.type) {
        case ZipEntry::Type::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size is part of the entry's header and must be known before
            // archive_write_header.
            archive_entry_set_size(entry, static_cast<la_int64_t>(item.content.size()));
            break;
        case ZipEntry::Type::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ZipEntry::Type::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.c_str());
            break;
        }
        if (archive_write_header(writer, entry) != ARCHIVE_OK)
            throw std::runtime_error(std::string("cannot add ") + item.path + ": " +
                                     archive_error_string(writer));
        // Folders, links and empty files consist of their header alone; a link's content was
        // already stored as its target.
        if (item.type == ZipEntry::Type::File && !item.content.empty())
            archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, which readers use to find the entries.
    archive_write_close(writer);
    archive_write_free(writer);
}

// The inner block closes the stream, so all bytes are written before the mode is set. The mode
// replaces the existing bits, so the umask has no influence on it.
void WriteFile(const fs::path& path, const std::string& content, unsigned mode) {
    fs::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    fs::permissions(path, static_cast<fs::perms>(mode));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (fs::recursive_directory_iterator it(root), end; it != end; ++it) {
        std::string relative = it->path().lexically_relative(root).string();
        // Looks at the link itself, so a link is recorded with its target and not as the file it
        // points to.
        fs::file_status status = it->symlink_status();
        // The mode appears in decimal: a 0644 file containing "old" is recorded as "file 420 old".
        std::string mode = std::to_string(static_cast<unsigned>(status.permissions()));
        if (fs::is_symlink(status))
            entries[relative] = "link " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            entries[relative] = "folder " + mode;
        else
            entries[relative] = "file " + mode + " " + ReadFile(it->path());
    }
    return entries;
}

ProcessResult RunProcess(const fs::path& program, const std::vector<std::string>& args) {
    // Standard error goes to a file and not a pipe, so a process left running by the program
    // cannot hold up the reading.
    char errorPath[] = "/tmp/drovana-updater-stderr-XXXXXX";
    int errorFd = mkstemp(errorPath);
    if (errorFd < 0)
        throw std::runtime_error("mkstemp failed");
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer into the strings of all, which must be complete by now: adding to it
    // later could move them.
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    pid_t child = 0;
    int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errorFd);
    ProcessResult result;
    if (error == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        // An exit code of -1 stands for a program ended by a signal, and also for one that could
        // not be started, through the default value.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    result.errorOutput = ReadFile(errorPath);
    unlink(errorPath);
    return result;
}
