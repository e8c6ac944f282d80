#pragma once
// The running application as the operating system sees it: where its executable and per-user data
// live, which names the host and the updater have, starting a detached program and ending the process.
#include <QString>
#include <QStringList>

class AppProcess {
public:
    // The folder that holds the running host executable.
    static QString applicationFolder();
    // Full path of the running host executable (applicationFolder + the host's file name).
    static QString hostExecutablePath();
    // Per-user folder for the application's own data (survives restarts).
    static QString appDataFolder();

    // The file a distribution package installs beside the program's shared data:
    // <application folder>/../share/drovana/package-managed.
    static QString packageMarkerPath();
    // Installed by the system's package manager (the marker exists): the package manager updates it,
    // and the application never writes into its own folder.
    static bool isPackageManaged();

    // "drovana.exe" / "drovana" and "update.exe" / "update".
    static QString hostExecutableName();
    static QString updaterFileName();

    // Joins with the platform's separator ("\" on Windows, "/" elsewhere).
    static QString join(const QString& folder, const QString& name);

    static qint64 currentProcessId();

    // Starts `program` as a separate process in `workingDirectory`; does not wait. On failure gives
    // false and puts the reason into `error`.
    static bool startDetached(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory, QString* error = nullptr);

    // Ends the process at once with `code` (logs are written out first by the caller).
    [[noreturn]] static void exitProcess(int code);

    // Test seams: pretend the host executable lives in `folder` and the per-user data folder is
    // `dataFolder` (empty = the real ones).
    static void setApplicationFolderForTest(const QString& folder);
    static void setAppDataFolderForTest(const QString& dataFolder);
};
