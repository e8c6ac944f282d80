/*
 * Runs one of two jobs chosen by the command line: writing the desktop shortcut, or applying a
 * package to the application folder. For an apply, an updater that sits inside that folder first
 * hands over to a copy in the work folder and exits, since a running executable could block its
 * own replacement. The process that carries on waits for the application to end, applies the
 * package and starts the application again. A zip is unpacked and checked before the first
 * application file changes, and a failed copy is rolled back from the backup. System access such
 * as starting processes goes through Platform.
 */
#include "updater.h"

#include "command_line.h"
#include "paths.h"

#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Compares in lower case, so "Setup.EXE" yields ".exe" and counts as an installer. Every other
// extension, or none, is treated as a zip by ApplyPackage.
bool IsInstallerPackage(const fs::path& package) {
    std::string extension = PathToUtf8(package.extension());
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".exe" || extension == ".msi";
}

bool ApplyZip(const fs::path& package, const fs::path& appDir, const std::string& exe, Platform& platform,
              RetryPolicy retry) {
    std::optional<fs::path> work = platform.workFolder();
    if (!work) {
        platform.log("no private work folder for the update");
        return false;
    }
    fs::path extract = *work / kExtractFolderName;
    fs::path backup = *work / kBackupFolderName;
    // Leftovers of an interrupted run must go first: old extracted files would be copied along
    // with the new ones, and an old backup would mix with this run's.
    DeleteTree(extract);
    DeleteTree(backup);
    std::error_code ec;
    fs::create_directories(extract, ec);
    if (ec) {
        platform.log("cannot create " + PathToUtf8(extract) + ": " + ec.message());
        return false;
    }
    if (!platform.extractZip(package, extract)) {
        platform.log("cannot unpack " + PathToUtf8(package));
        DeleteTree(extract);
        return false;
    }
    // Links are copied as links; one that leads out of the package would lead out of the
    // application folder too.
    if (std::string problem; !LinksStayInside(extract, &problem)) {
        platform.log(problem);
        DeleteTree(extract);
        return false;
    }
    // The search runs before the transaction starts, so a package without the executable is
    // refused while the application folder is still untouched.
    std::optional<fs::path> content = FindContentFolder(extract, exe);
    if (!content) {
        platform.log("the package holds no " + exe);
        DeleteTree(extract);
        return false;
    }

    // CopyTree makes its changes through this object, which is what lets rollBack undo them. The
    // backup folder therefore has to outlive it until the outcome is known.
    InstallTransaction transaction(appDir, backup, retry,
                                   [&](const std::string& line) { platform.log(line); });
    bool copied = CopyTree(*content, appDir, transaction);
    bool backupNeeded = false;
    if (!copied) {
        platform.log("copy failed after " + std::to_string(transaction.changeCount()) +
                     " changes; restoring the previous files");
        if (!transaction.rollBack()) {
            // Whatever could not be put back is still in the backup; keep it for a manual repair.
            backupNeeded = true;
            platform.log("some files could not be restored; their previous versions are in " +
                         PathToUtf8(backup));
        }
    }
    DeleteTree(extract);
    if (!backupNeeded)
        DeleteTree(backup);
    // Stays false after a successful rollback too: the old files are back, but the update was not
    // applied.
    return copied;
}

int RunApplyMode(const std::vector<std::string>& args, const UpdaterOptions& options, Platform& platform) {
    // The executable name is joined to the application folder and started afterwards, so it must
    // not lead anywhere else.
    if (options.package.empty() || options.appDir.empty() || !IsPlainFileName(options.exe)) {
        platform.showMessage(kMessageArgumentsMissing);
        return 1;
    }
    if (!options.fromTemp) {
        // This comes before the wait, because the copy receives the same arguments and does the
        // waiting itself. On HandedOver this process must end quickly so that its own file can be
        // replaced.
        switch (RelaunchFromTemp(args, options.appDir, platform)) {
        case RelaunchResult::HandedOver:
            return 0;
        case RelaunchResult::Failed:
            platform.showMessage(kMessageCannotStart);
            return 1;
        case RelaunchResult::NotNeeded:
            break;
        }
    }
    WaitForProcess(options.waitPid, platform);

    fs::path exePath = PathFromUtf8(JoinPath(options.appDir, options.exe));
    if (!ApplyPackage(options.package, options.appDir, options.exe, platform)) {
        platform.showMessage(kMessageUpdateFailed);
        // The previous version is back in place; the learner gets the application back either way.
        std::error_code ec;
        if (fs::is_regular_file(exePath, ec))
            platform.openApplication(exePath);
        return 1;
    }
    platform.log("update applied to " + options.appDir);
    // From here on the update counts as done: a missing shortcut or a failed start is logged, but
    // the exit code stays 0.
    if (!platform.createDesktopShortcut(exePath, options.name))
        platform.log("desktop shortcut not written");
    if (!platform.openApplication(exePath))
        platform.log("cannot start " + PathToUtf8(exePath));
    return 0;
}

} // namespace

RelaunchResult RelaunchFromTemp(const std::vector<std::string>& args, const std::string& appDir,
                                Platform& platform) {
    std::string self = PathToUtf8(platform.executablePath());
    std::error_code ec;
    // The folder may be named through a link or a relative path while the executable path is
    // resolved; either spelling counts.
    std::string resolvedAppDir = PathToUtf8(fs::weakly_canonical(PathFromUtf8(appDir), ec));
    // If resolving failed, ec is set and only the spelling as given decides. Otherwise a match
    // with either spelling forces the relaunch.
    if (!IsInsideFolder(self, appDir) && (ec || !IsInsideFolder(self, resolvedAppDir)))
        return RelaunchResult::NotNeeded;

    std::optional<fs::path> work = platform.workFolder();
    if (!work) {
        platform.log("no private work folder for the updater copy");
        return RelaunchResult::Failed;
    }
    fs::path copy = *work / PathFromUtf8(platform.updaterCopyName());
    fs::path fresh = copy;
    fresh += ".new";
    // Written beside and renamed over, so an older copy that may still be running is never torn.
    fs::remove(fresh, ec);
    // Without options copy_file fails when the target exists, hence the removal just before. It
    // also resets ec, so an error from that removal is not counted here.
    fs::copy_file(platform.executablePath(), fresh, ec);
    if (!ec)
        fs::rename(fresh, copy, ec);
    if (ec) {
        platform.log("cannot copy the updater to " + PathToUtf8(copy) + ": " + ec.message());
        fs::remove(fresh, ec);
        return RelaunchResult::Failed;
    }
    // Drops the first entry, the program name, because startDetached puts the copy's path in
    // front. Three entries become two plus "--from-temp"; an empty list is left alone.
    std::vector<std::string> copyArgs(args.begin() + (args.empty() ? 0 : 1), args.end());
    copyArgs.push_back("--from-temp");
    if (!platform.startDetached(copy, copyArgs, *work)) {
        platform.log("cannot start " + PathToUtf8(copy));
        return RelaunchResult::Failed;
    }
    return RelaunchResult::HandedOver;
}

// The pauses add up: pid 0 or a process seen ending costs 400 ms at the end, one already gone 800
// + 400 = 1200 ms. After the 120 second limit the update goes ahead regardless.
void WaitForProcess(std::uint32_t pid, Platform& platform) {
    if (pid != 0) {
        ProcessWaitResult result = platform.waitForExit(pid, kProcessWaitLimit);
        if (result == ProcessWaitResult::NotRunning)
            std::this_thread::sleep_for(kEndedProcessPause);
        else if (result == ProcessWaitResult::TimedOut)
            platform.log("process " + std::to_string(pid) + " still runs; updating anyway");
    }
    std::this_thread::sleep_for(kSettlePause);
}

bool ApplyPackage(const std::string& package, const std::string& appDir, const std::string& exe,
                  Platform& platform, RetryPolicy retry) {
    fs::path packagePath = PathFromUtf8(package);
    // A trailing separator leaves the path without a file name, so the loop steps to the parent
    // once per pass. A bare root such as "/" has no relative part and stops it.
    fs::path appPath = PathFromUtf8(appDir);
    // "/opt/drovana/" and "/opt/drovana" are the same folder; backup paths are taken relative to it.
    while (!appPath.has_filename() && appPath.has_relative_path())
        appPath = appPath.parent_path();
    if (IsInstallerPackage(packagePath))
        return platform.runInstaller(packagePath, appPath);
    return ApplyZip(packagePath, appPath, exe, platform, retry);
}

int RunUpdater(const std::vector<std::string>& args, Platform& platform) {
    UpdaterOptions options = ParseCommandLine(args, platform.defaultExeName());
    // The shortcut request wins when both modes are given, so no package is applied then. With
    // neither mode the exit code is 1.
    if (options.ensureShortcut) {
        if (options.app.empty())
            return 1;
        return platform.createDesktopShortcut(PathFromUtf8(options.app), options.name) ? 0 : 1;
    }
    if (options.apply)
        return RunApplyMode(args, options, platform);
    return 1;
}
