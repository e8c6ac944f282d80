#pragma once
// Folder walks of the apply mode: finding the application inside an extracted package, copying it
// over the installed folder with a backup of every replaced file, and deleting trees.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct RetryPolicy {
    int attempts = 8;
    std::chrono::milliseconds pause{250};
};

// The folder that directly holds a regular file named exe: folder itself, else the first hit of a
// depth-first search through its subfolders in listing order. Symbolic links are not followed.
std::optional<std::filesystem::path> FindContentFolder(const std::filesystem::path& folder,
                                                       const std::string& exe);

// True when every link below folder resolves, through any further links, to a place inside it.
// Otherwise problem names the first link that leads out (or cannot be resolved).
bool LinksStayInside(const std::filesystem::path& folder, std::string* problem);

// Removes folder and everything below it, read-only entries too. Links are removed, never
// followed. Errors are ignored; a missing folder is fine.
void DeleteTree(const std::filesystem::path& folder);

// Records every change made to the installed folder so that a failed update can be undone. A file
// that is about to be overwritten is first moved (or, across file systems, copied) into the backup
// folder under the same relative path.
class InstallTransaction {
public:
    using Logger = std::function<void(const std::string&)>;

    InstallTransaction(std::filesystem::path installRoot, std::filesystem::path backupRoot,
                       RetryPolicy retry = {}, Logger log = {});

    // Copies one file (or link) over destination, which lies below the install root, trying up to
    // the policy's number of attempts.
    bool installFile(const std::filesystem::path& source, const std::filesystem::path& destination);

    // Makes sure destination is a folder, creating it (and remembering that) when missing.
    bool ensureFolder(const std::filesystem::path& destination);

    // Undoes every change in reverse order: restores replaced files, removes added files and
    // folders. False when some replaced file could not be put back (the backup is then kept).
    bool rollBack();

    std::size_t changeCount() const { return _changes.size(); }

private:
    enum class Kind { AddedFile, ReplacedFile, CreatedFolder };
    struct Change {
        Kind kind;
        std::filesystem::path destination;
        std::filesystem::path backup;
    };

    bool tryInstallOnce(const std::filesystem::path& source, const std::filesystem::path& destination,
                        std::optional<std::size_t>& change, std::string& error);
    bool retry(const std::function<bool(std::string&)>& step, const std::string& what);
    void note(const std::string& text) const;

    std::filesystem::path _installRoot;
    std::filesystem::path _backupRoot;
    RetryPolicy _retry;
    Logger _log;
    std::vector<Change> _changes;
};

// Copies the tree below source over destination (created when missing) through the transaction.
// Entries that destination has and source lacks are left alone. Stops at the first entry that
// cannot be copied and gives false; the caller then rolls the transaction back.
bool CopyTree(const std::filesystem::path& source, const std::filesystem::path& destination,
              InstallTransaction& transaction);
