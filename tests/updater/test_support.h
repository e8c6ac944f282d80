#pragma once
// Shared helpers of the updater tests: scratch folders with an isolated home, zips built on the spot,
// folder snapshots and running real processes.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A scratch folder that also becomes HOME and the XDG folders of this process (and so of every
// process it starts); removed again at the end.
class ScratchHome {
public:
    ScratchHome();
    ~ScratchHome();
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    const fs::path& root() const { return _root; }
    fs::path home() const { return _root / "home"; }
    // The updater's private work folder for this home.
    fs::path workFolder() const { return _root / "cache" / "drovana-update"; }

private:
    fs::path _root;
};

struct ZipEntry {
    enum class Type { File, Folder, Link };
    std::string path;
    std::string content; // file bytes, or the link's target
    Type type = Type::File;
    unsigned mode = 0644;
};

ZipEntry File(std::string path, std::string content, unsigned mode = 0644);
ZipEntry Folder(std::string path);
ZipEntry Link(std::string path, std::string target);

// Deflated by default; stored entries keep their bytes readable in the file (to damage them).
void WriteZip(const fs::path& zip, const std::vector<ZipEntry>& entries, bool store = false);

void WriteFile(const fs::path& path, const std::string& content, unsigned mode = 0644);
std::string ReadFile(const fs::path& path);

// Every entry below root, by relative path: its type, permission bits and content (or link target).
std::map<std::string, std::string> Snapshot(const fs::path& root);

struct ProcessResult {
    int exitCode = -1;
    std::string errorOutput;
};

// Runs program with args (argument 0 excluded), waits, and collects its standard error.
ProcessResult RunProcess(const fs::path& program, const std::vector<std::string>& args);
