/*
 * Takes one update from the version check to the hand-over, with _phase as the state that
 * changed() publishes. startInBackground() checks and keeps the offer in _info,
 * downloadWithRetries() turns that offer into _installerPath, and installNow() needs this path to
 * start the updater and end the process. The flags _started and _downloading keep a second check
 * or download from overlapping the first. Coroutines that touch members after a co_await test a
 * QPointer first, because the object may have been deleted while they were suspended.
 */
#include "update/upgrade_coordinator.h"

#include "platform/app_process.h"
#include "update/upgrade_installer_io.h"
#include "utils/async.h"
#include "utils/logger_util.h"

#include <QCoroTimer>
#include <QPointer>

UpgradeCoordinator::Hooks UpgradeCoordinator::defaultHooks() {
    Hooks h;
    h.delay = [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); };
    h.launchUpdater = [](const QString& path) { return launchPortableUpdater(path); };
    h.exitApp = [] { exitApplication(); };
    h.ensureShortcut = [] { ensureDesktopShortcut(); };
    return h;
}

UpgradeCoordinator::UpgradeCoordinator(QObject* parent) : QObject(parent), _hooks(defaultHooks()) {
    setObjectName(QStringLiteral("upgradeCoordinator"));
}

UpgradeCoordinator::~UpgradeCoordinator() = default;

void UpgradeCoordinator::setHooks(Hooks hooks) {
    // An empty hook falls back to its default, so a test can replace just one. delay and
    // launchUpdater are later called without a null check and depend on this.
    const Hooks d = defaultHooks();
    _hooks.delay = hooks.delay ? std::move(hooks.delay) : d.delay;
    _hooks.launchUpdater = hooks.launchUpdater ? std::move(hooks.launchUpdater) : d.launchUpdater;
    _hooks.exitApp = hooks.exitApp ? std::move(hooks.exitApp) : d.exitApp;
    _hooks.ensureShortcut = hooks.ensureShortcut ? std::move(hooks.ensureShortcut) : d.ensureShortcut;
}

void UpgradeCoordinator::setRetryWaits(std::chrono::milliseconds first, std::chrono::milliseconds second) {
    _firstWait = first;
    _secondWait = second;
}

void UpgradeCoordinator::setForceDialogShown(bool shown) {
    if (_forceDialogShown == shown)
        return;
    _forceDialogShown = shown;
    emit changed();
}

bool UpgradeCoordinator::isReadyMandatory() const {
    return _info && _info->enforce && _phase == UpgradePhase::ready;
}

bool UpgradeCoordinator::isPinned() const {
    return _info && _info->enforce &&
           (_phase == UpgradePhase::ready || _phase == UpgradePhase::viaPackageManager);
}

void UpgradeCoordinator::setPhase(UpgradePhase phase) {
    // Emits even when the phase stays the same: callers change the path, progress or error first
    // and let this one signal publish them together.
    _phase = phase;
    emit changed();
}

QCoro::Task<void> UpgradeCoordinator::startInBackground() {
    if (!_started)
        _packageManaged = AppProcess::isPackageManaged();
    // The shortcut request runs at every call and never holds up the start. A package brings its own
    // menu entry.
    try {
        if (_hooks.ensureShortcut && !_packageManaged)
            _hooks.ensureShortcut();
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("创建桌面快捷方式失败: ") + QString::fromUtf8(e.what()));
    }
    if (_started)
        co_return;
    // Set before the first co_await, so a call that arrives while the check is still running stops
    // at the test above.
    _started = true;
    setPhase(UpgradePhase::checking);
    QPointer<UpgradeCoordinator> self(this);
    const std::optional<UpgradeInfo> info = co_await UpgradeService::check();
    if (!self)
        co_return;
    // An offer with a blank download URL counts as no update, even when hasUpdate is set.
    if (info && info->hasUpdate && !info->downloadUrl.trimmed().isEmpty()) {
        _info = info;
        if (_packageManaged) {
            LoggerUtil::instance().info(
                QStringLiteral("版本更新"),
                QStringLiteral("新版本 %1 由系统软件包管理器安装，跳过下载和安装程序（%2）")
                    .arg(info->versionText(), AppProcess::packageMarkerPath()));
            setPhase(UpgradePhase::viaPackageManager);
            co_return;
        }
        // The phase stays at checking until the detached coroutine finds a finished package or
        // begins the transfer.
        runDetached(downloadWithRetries());
    } else {
        // _info is not set on this path, and that is what makes retryDownload() repeat the check
        // instead of the download.
        setPhase(UpgradePhase::idle);
    }
}

QCoro::Task<void> UpgradeCoordinator::downloadWithRetries() {
    if (!_info || _downloading || _packageManaged)
        co_return;
    _downloading = true;
    QPointer<UpgradeCoordinator> self(this);
    // Cleared however this ends, so a later "重试" is never locked out.
    struct Busy {
        QPointer<UpgradeCoordinator> c;
        ~Busy() {
            if (c)
                c->_downloading = false;
        }
    } busy{self};

    // Copied into the coroutine frame, because _info can be replaced or destroyed during the waits
    // below.
    const UpgradeInfo info = *_info;
    const QString version = info.versionText();
    const QString url = info.downloadUrl;
    const PackageExpectation expected{info.md5, info.signature};

    // A package finished in an earlier run is verified again and goes straight to ready, without
    // passing through downloading.
    if (auto existing = co_await existingCompleteInstaller(url, version, expected)) {
        if (!self)
            co_return;
        _installerPath = existing;
        _progress = 1;
        setPhase(UpgradePhase::ready);
        co_return;
    }
    if (!self)
        co_return;
    _progress = 0;
    _errorMessage.reset();
    setPhase(UpgradePhase::downloading);

    // A named callback: GCC 12 destroys temporaries built for a co_await's arguments twice.
    const std::function<void(double)> onProgress = [self](double p) {
        if (self)
            self->handleProgress(p);
    };
    // Each attempt can continue the partial file the previous one left. With the default waits the
    // sequence is try, 4 s, try, 8 s, try, and then failed at once.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const auto path = co_await downloadInstallerFile(url, onProgress, version, expected);
        if (!self)
            co_return;
        if (path) {
            _installerPath = path;
            _progress = 1;
            setPhase(UpgradePhase::ready);
            co_return;
        }
        LoggerUtil::instance().warning(QStringLiteral("版本更新"),
                                       QStringLiteral("安装包下载失败（第 %1 次）").arg(attempt));
        if (attempt < 3) {
            co_await _hooks.delay(attempt == 1 ? _firstWait : _secondWait);
            if (!self)
                co_return;
        }
    }
    _errorMessage = kDownloadFailed;
    setPhase(UpgradePhase::failed);
}

void UpgradeCoordinator::handleProgress(double p) {
    const double clamped = qBound(0.0, p, 1.0);
    if (clamped == _progress)
        return;
    _progress = clamped;
    // The value is stored in any phase but announced only while downloading, so a late callback
    // does not redraw a finished or failed banner.
    if (_phase == UpgradePhase::downloading)
        emit changed();
}

QCoro::Task<void> UpgradeCoordinator::retryDownload() {
    if (!_info) {
        // Without an offer there is nothing to download, so clearing _started lets the whole start
        // run again, shortcut request included.
        _started = false;
        co_await startInBackground();
        co_return;
    }
    _errorMessage.reset();
    co_await downloadWithRetries();
}

QCoro::Task<bool> UpgradeCoordinator::installNow() {
    if (_packageManaged)
        co_return false; // the package manager replaces the program, never the updater
    if (!_installerPath || _installerPath->isEmpty()) {
        _errorMessage = kNotReady;
        emit changed();
        co_return false;
    }
    setPhase(UpgradePhase::installing);
    QPointer<UpgradeCoordinator> self(this);
    // false means no updater was started, so the process must keep running.
    if (_hooks.launchUpdater(*_installerPath)) {
        // Give the updater a moment to start before we go away.
        co_await _hooks.delay(std::chrono::milliseconds(500));
        if (self && _hooks.exitApp)
            _hooks.exitApp();
        co_return true;
    }
    _errorMessage = kLaunchFailed;
    // _installerPath is kept, so going back to ready lets the learner try the same package again.
    setPhase(UpgradePhase::ready);
    co_return false;
}

void UpgradeCoordinator::setCollapsed(bool value) {
    _collapsed = isPinned() ? false : value;
    emit changed();
}

void UpgradeCoordinator::setStateForTest(std::optional<UpgradeInfo> info, UpgradePhase phase, double progress,
                                         std::optional<QString> errorMessage,
                                         std::optional<QString> installerPath) {
    _info = std::move(info);
    _progress = progress;
    _errorMessage = std::move(errorMessage);
    _installerPath = std::move(installerPath);
    // Keeps a later startInBackground() from running a check that would overwrite the state set
    // here.
    _started = true;
    setPhase(phase);
}
