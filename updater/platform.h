#pragma once
// What the updater needs from the operating system. One implementation per system
// (platform_win32.cpp, platform_posix.cpp); the core in updater.cpp never tests the OS.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class ProcessWaitResult { Ended, NotRunning, TimedOut };

class Platform {
public:
    virtual ~Platform() = default;

    // File name of the application executable and of the updater's own temporary copy.
    virtual std::string defaultExeName() const = 0;
    virtual std::string updaterCopyName() const = 0;

    // Full path of the running updater.
    virtual std::filesystem::path executablePath() = 0;

    // Per-user folder that holds the temporary copy, the extraction and the backup folder; created
    // when missing. None when no such folder can be had safely.
    virtual std::optional<std::filesystem::path> workFolder() = 0;

    // Starts program with args (argument 0 excluded) in workingDirectory and does not wait.
    virtual bool startDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workingDirectory) = 0;

    // Waits for process pid to end, at most limit.
    virtual ProcessWaitResult waitForExit(std::uint32_t pid, std::chrono::milliseconds limit) = 0;

    // Unpacks the zip package into folder (which exists). Entries that would land outside folder
    // make the whole extraction fail.
    virtual bool extractZip(const std::filesystem::path& package, const std::filesystem::path& folder) = 0;

    // Runs an installer package hidden in appDir, waits for it; true for exit code 0.
    virtual bool runInstaller(const std::filesystem::path& package, const std::filesystem::path& appDir) = 0;

    // Writes (or rewrites) the desktop shortcut named name that starts target in target's folder.
    virtual bool createDesktopShortcut(const std::filesystem::path& target, const std::string& name) = 0;

    // Starts the application detached, in its own folder, with a normal window.
    virtual bool openApplication(const std::filesystem::path& exePath) = 0;

    // Tells the user about a failure.
    virtual void showMessage(const std::string& text) = 0;

    // One line for the updater's log.
    virtual void log(const std::string& text) = 0;
};

std::unique_ptr<Platform> CreatePlatform();
