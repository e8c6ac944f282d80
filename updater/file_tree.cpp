/*
 * Copies a package tree over an installed folder so that the copy can be undone, and searches,
 * checks and deletes trees around that step. CopyTree works from the top down, handing each folder
 * to ensureFolder and each other entry to installFile. Both add what they did to the shared
 * _changes list, which rollBack reads backwards. File changes go through retry, which repeats a
 * failing step after a pause. Folder tests look at an entry itself, so a link to a folder is
 * handled as a link and not entered.
 */
#include "file_tree.h"

#include "paths.h"

#include <system_error>
#include <thread>

namespace fs = std::filesystem;

std::optional<fs::path> FindContentFolder(const fs::path& folder, const std::string& exe) {
    std::error_code ec;
    // A folder that merely carries the executable's name (a product-named subfolder on Linux,
    // where the executable has no extension) does not count as the executable.
    if (fs::is_regular_file(fs::symlink_status(folder / PathFromUtf8(exe), ec)))
        return folder;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return std::nullopt;
    for (const fs::directory_entry& entry : it) {
        // is_directory follows links, so a link to a folder passes the first test and is caught by
        // the second. Skipping it keeps the search within the tree and out of link cycles.
        if (!entry.is_directory(ec) || entry.is_symlink(ec))
            continue;
        if (auto found = FindContentFolder(entry.path(), exe))
            return found;
    }
    return std::nullopt;
}

bool LinksStayInside(const fs::path& folder, std::string* problem) {
    std::error_code ec;
    // The root must be resolved too, since the resolved links are compared with it as text; with a
    // linked parent folder, inner targets would otherwise seem to lie elsewhere.
    fs::path root = fs::canonical(folder, ec);
    if (ec) {
        *problem = "cannot resolve " + PathToUtf8(folder);
        return false;
    }
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    // The loop also ends when the iterator cannot advance. ec then marks the listing as
    // incomplete, and the result is false because some links may not have been looked at.
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!it->is_symlink(ec))
            continue;
        std::error_code resolveError;
        fs::path resolved = fs::weakly_canonical(it->path(), resolveError);
        if (resolveError || !IsInsideFolder(PathToUtf8(resolved), PathToUtf8(root))) {
            *problem = "link " + PathToUtf8(it->path()) + " leads outside the package";
            return false;
        }
    }
    if (ec)
        *problem = "cannot list " + PathToUtf8(folder) + ": " + ec.message();
    return !ec;
}

void DeleteTree(const fs::path& folder) {
    std::error_code ec;
    // The status is that of the entry itself: a link is not a folder here, so it goes to the plain
    // removal below and its target stays untouched.
    fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(status))
        return;
    if (!fs::is_directory(status)) {
        // Read-only files (the Windows attribute) cannot be deleted until they are writable again.
        if (fs::is_regular_file(status))
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove(folder, ec);
        return;
    }
    // A read-only folder can neither be listed nor emptied by its owner.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    // The names are collected before anything is deleted, because an iterator need not give a
    // reliable listing of a folder that changes under it.
    std::vector<fs::path> children;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path());
    for (const fs::path& child : children)
        DeleteTree(child);
    // This removes only an empty folder, so a child that could not be deleted keeps its parent
    // folders in place as well.
    fs::remove(folder, ec);
}

InstallTransaction::InstallTransaction(fs::path installRoot, fs::path backupRoot, RetryPolicy retry,
                                       Logger log)
    : _installRoot(std::move(installRoot)), _backupRoot(std::move(backupRoot)), _retry(retry),
      _log(std::move(log)) {}

// Calling an empty std::function throws, so without a logger the text is dropped.
void InstallTransaction::note(const std::string& text) const {
    if (_log)
        _log(text);
}

// Runs step until it succeeds or the attempts are used up, and logs only the error of the last
// attempt. With the default policy that is 8 attempts with 7 pauses of 250 ms, so 1750 ms of
// waiting at most. With attempts at 0 the step never runs and the result is false.
bool InstallTransaction::retry(const std::function<bool(std::string&)>& step, const std::string& what) {
    std::string error;
    for (int attempt = 1; attempt <= _retry.attempts; ++attempt) {
        if (step(error))
            return true;
        if (attempt < _retry.attempts)
            std::this_thread::sleep_for(_retry.pause);
    }
    note(what + ": " + error);
    return false;
}

namespace {

// Moves a file or link to target, copying instead when a move is impossible (another file system).
bool MoveOrCopy(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    // A leftover at the target would make copy_symlink fail. Errors of this call and the one
    // before are overwritten by the rename, which fails itself if they mattered.
    fs::remove(to, ec);
    fs::rename(from, to, ec);
    if (!ec)
        return true;
    if (fs::is_symlink(fs::symlink_status(from, ec)))
        fs::copy_symlink(from, to, ec);
    else
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

// Neither copy overwrites, so the destination must be free; tryInstallOnce clears it first.
bool CopyEntry(const fs::path& source, const fs::path& destination, std::string& error) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(source, ec)))
        fs::copy_symlink(source, destination, ec);
    else
        fs::copy_file(source, destination, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

} // namespace

bool InstallTransaction::tryInstallOnce(const fs::path& source, const fs::path& destination,
                                        std::optional<std::size_t>& change, std::string& error) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(destination, ec);
    if (fs::is_directory(status)) {
        error = "a folder stands where the package has a file";
        return false;
    }
    // change is empty until this file has a record. A later attempt therefore skips the backup,
    // which would otherwise replace the user's old file with a half-written new one.
    if (fs::exists(status) && !change) {
        // With install root /opt/app, the file /opt/app/lib/a.so is backed up as lib/a.so below
        // the backup root.
        fs::path backup = _backupRoot / destination.lexically_relative(_installRoot);
        if (!MoveOrCopy(destination, backup, error))
            return false;
        _changes.push_back({Kind::ReplacedFile, destination, backup});
        change = _changes.size() - 1;
    }
    // The old file is safe in the backup; remove it (after a copy-backup it is still here) so the
    // new file is written fresh and never through a link that stands in its place.
    if (fs::exists(fs::symlink_status(destination, ec))) {
        fs::remove(destination, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
    }
    // Recorded before the copy starts, so that rollBack also removes a file whose copy broke off
    // midway.
    if (!change) {
        _changes.push_back({Kind::AddedFile, destination, {}});
        change = _changes.size() - 1;
    }
    return CopyEntry(source, destination, error);
}

bool InstallTransaction::installFile(const fs::path& source, const fs::path& destination) {
    // Lives outside the lambda so that all attempts share it and one file gets at most one entry
    // in _changes.
    std::optional<std::size_t> change;
    return retry([&](std::string& error) { return tryInstallOnce(source, destination, change, error); },
                 "cannot replace " + PathToUtf8(destination));
}

bool InstallTransaction::ensureFolder(const fs::path& destination) {
    std::error_code ec;
    // A link to a folder is not accepted as a folder, so nothing is written through it to another
    // place.
    fs::file_status status = fs::symlink_status(destination, ec);
    if (fs::is_directory(status))
        return true;
    if (fs::exists(status)) {
        note("cannot create folder " + PathToUtf8(destination) + ": a file stands there");
        return false;
    }
    bool created = retry(
        [&](std::string& error) {
            std::error_code createError;
            fs::create_directory(destination, createError);
            if (createError) {
                error = createError.message();
                return false;
            }
            return true;
        },
        "cannot create folder " + PathToUtf8(destination));
    // Only folders created here are recorded; rollBack must not touch one that was there before.
    if (created)
        _changes.push_back({Kind::CreatedFolder, destination, {}});
    return created;
}

bool InstallTransaction::rollBack() {
    bool restored = true;
    // Reverse order empties a created folder of its added files before the folder's own record
    // comes up.
    for (auto it = _changes.rbegin(); it != _changes.rend(); ++it) {
        const Change& change = *it;
        switch (change.kind) {
        case Kind::AddedFile:
            retry(
                [&](std::string& error) {
                    std::error_code ec;
                    // A folder at this place is not what installFile put there, so it is left
                    // alone.
                    if (!fs::is_directory(fs::symlink_status(change.destination, ec)))
                        fs::remove(change.destination, ec);
                    error = ec ? ec.message() : "";
                    return !ec;
                },
                "cannot remove added file " + PathToUtf8(change.destination));
            break;
        case Kind::ReplacedFile:
            // retry stands before "&& restored" so that the remaining files are still put back
            // after one has failed.
            restored = retry(
                           [&](std::string& error) {
                               std::error_code ec;
                               if (!fs::is_directory(fs::symlink_status(change.destination, ec)))
                                   fs::remove(change.destination, ec);
                               if (ec) {
                                   error = ec.message();
                                   return false;
                               }
                               return MoveOrCopy(change.backup, change.destination, error);
                           },
                           "cannot restore " + PathToUtf8(change.destination)) &&
                       restored;
            break;
        case Kind::CreatedFolder: {
            std::error_code ec;
            // Succeeds only on an empty folder, so anything else that has appeared in it survives.
            fs::remove(change.destination, ec);
            break;
        }
        }
    }
    // A second call finds nothing to undo and returns true, so the result of the first call is the
    // one that counts.
    _changes.clear();
    return restored;
}

bool CopyTree(const fs::path& source, const fs::path& destination, InstallTransaction& transaction) {
    if (!transaction.ensureFolder(destination))
        return false;
    std::error_code listError;
    fs::directory_iterator it(source, listError);
    for (fs::directory_iterator end; !listError && it != end; it.increment(listError)) {
        const fs::path& from = it->path();
        fs::path to = destination / from.filename();
        std::error_code statusError;
        // Links, including links to folders, go to installFile and are recreated as links.
        bool ok = fs::is_directory(fs::symlink_status(from, statusError)) ? CopyTree(from, to, transaction)
                                                                          : transaction.installFile(from, to);
        if (!ok)
            return false;
    }
    return !listError;
}
