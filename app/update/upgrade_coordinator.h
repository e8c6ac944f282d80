#pragma once
// Brings a newer version onto the machine without disturbing the learner: checks once after the first
// frame, downloads the offered package in the background (resume, three attempts), tells the banner
// about its progress and, on the learner's word, hands the package to the updater and exits.
// An installation of the system's package manager (AppProcess::isPackageManaged) only checks: the
// offer ends in `viaPackageManager`, and nothing is downloaded, handed over or written.
#include "services/upgrade_service.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// viaPackageManager: a newer version is offered, and the system's package manager brings it.
enum class UpgradePhase { idle, checking, downloading, ready, installing, failed, viaPackageManager };

class UpgradeCoordinator : public QObject {
    Q_OBJECT
public:
    static inline const QString kDownloadFailed = QStringLiteral("更新包下载失败，可稍后重试");
    static inline const QString kNotReady = QStringLiteral("安装包尚未就绪");
    static inline const QString kLaunchFailed = QStringLiteral("启动安装程序失败");

    // What the coordinator does to the world, replaceable in tests: the waits between attempts,
    // starting the updater, ending the process and the shortcut request.
    struct Hooks {
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> delay;
        std::function<bool(const QString& packagePath)> launchUpdater;
        std::function<void()> exitApp;
        std::function<void()> ensureShortcut;
    };
    static Hooks defaultHooks();

    explicit UpgradeCoordinator(QObject* parent = nullptr);
    ~UpgradeCoordinator() override;

    void setHooks(Hooks hooks);
    // The waits after a failed first and second attempt (4 s and 8 s).
    void setRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds second);

    const std::optional<UpgradeInfo>& info() const { return _info; }
    UpgradePhase phase() const { return _phase; }
    double progress() const { return _progress; }
    bool collapsed() const { return _collapsed; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    const std::optional<QString>& installerPath() const { return _installerPath; }
    bool started() const { return _started; }
    bool forceDialogShown() const { return _forceDialogShown; }
    void setForceDialogShown(bool shown);

    // A ready mandatory update: cannot be collapsed or postponed.
    bool isReadyMandatory() const;
    // The banner stays open: a ready mandatory update, or a mandatory one the package manager brings.
    bool isPinned() const;
    // Decided at the start: the running program belongs to a system package.
    bool packageManaged() const { return _packageManaged; }

    // Runs once after the first frame: shortcut request, then the check and (not awaited) the download.
    // A package-managed program makes no shortcut request and no download.
    QCoro::Task<void> startInBackground();
    // The banner's "重试".
    QCoro::Task<void> retryDownload();
    // Starts the updater and ends the application; false when that cannot be done.
    QCoro::Task<bool> installNow();
    void setCollapsed(bool value);

    // Test seam: puts the coordinator in a phase directly (screens and screenshots of every phase).
    void setStateForTest(std::optional<UpgradeInfo> info, UpgradePhase phase, double progress = 0,
                         std::optional<QString> errorMessage = std::nullopt,
                         std::optional<QString> installerPath = std::nullopt);

signals:
    // Any field changed.
    void changed();

private:
    QCoro::Task<void> downloadWithRetries();
    void setPhase(UpgradePhase phase);
    void handleProgress(double p);

    Hooks _hooks;
    std::chrono::milliseconds _firstWait{4000};
    std::chrono::milliseconds _secondWait{8000};
    std::optional<UpgradeInfo> _info;
    UpgradePhase _phase = UpgradePhase::idle;
    double _progress = 0;
    bool _collapsed = false;
    std::optional<QString> _errorMessage;
    std::optional<QString> _installerPath;
    bool _started = false;
    bool _forceDialogShown = false;
    bool _downloading = false; // one download at a time
    bool _packageManaged = false;
};
