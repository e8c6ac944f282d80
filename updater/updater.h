#pragma once
// The updater's two modes on top of a Platform: making sure the desktop shortcut exists, and
// applying a downloaded package to the installed application after it has ended.

#include "file_tree.h"
#include "platform.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kMessageArgumentsMissing[] = "Update arguments missing.";
inline constexpr char kMessageCannotStart[] = "Could not start updater.";
inline constexpr char kMessageUpdateFailed[] =
    "Update failed. Upload a portable zip that contains drovana.exe.";

inline constexpr std::chrono::milliseconds kProcessWaitLimit{120000};
inline constexpr std::chrono::milliseconds kEndedProcessPause{800};
inline constexpr std::chrono::milliseconds kSettlePause{400};

inline constexpr char kExtractFolderName[] = "drovana_extract";
inline constexpr char kBackupFolderName[] = "drovana_backup";

enum class RelaunchResult { HandedOver, Failed, NotNeeded };

// When the running updater sits inside appDir (so the package may replace it), copies it to the
// work folder and starts the copy with the same arguments plus "--from-temp".
RelaunchResult RelaunchFromTemp(const std::vector<std::string>& args, const std::string& appDir,
                                Platform& platform);

// Waits (bounded) for process pid to end, then lets the system settle; pid 0 only settles.
void WaitForProcess(std::uint32_t pid, Platform& platform);

// Applies package to appDir: an installer is run, a zip is unpacked and copied over appDir. A zip
// that cannot be applied completely leaves appDir as it was.
bool ApplyPackage(const std::string& package, const std::string& appDir, const std::string& exe,
                  Platform& platform, RetryPolicy retry = {});

// The whole program: returns the exit code.
int RunUpdater(const std::vector<std::string>& args, Platform& platform);
