/*
 * Turns the state of an UpgradeCoordinator into widgets and sends the user's clicks back to it.
 * The coordinator holds the phase, progress and collapsed flag; its changed signal runs
 * UpgradeBanner::refresh(), which sets the widgets and emits layoutChanged, and the host answers
 * by placing the banner again. The host also listens to changed itself, to decide whether the
 * mandatory dialog is due. Both classes hold the coordinator through a QPointer and check it
 * before use, because it may be null or be destroyed before they are. Work that waits for a dialog
 * or a download runs as a detached coroutine.
 */
#include "update/upgrade_banner.h"

#include "question_views/text_style.h"
#include "theme.h"
#include "update/upgrade_confirm_dialog.h"
#include "update/upgrade_coordinator.h"
#include "utils/async.h"
#include "widgets/overlay_host.h"
#include "widgets/translated.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// One flag for the whole process, kept in a function-local static. It is returned by reference so
// that setAutoStartInTests() can assign through it and afterFrame() can read it.
bool& autoStartInTests() {
    static bool enabled = false;
    return enabled;
}

// All colours go in through a single multi-argument arg() call, so the order of the list must
// match the numbers: %1 is the banner colour and %8 the primary one. A number used twice, such as
// %1 or %6, is filled in at both places.
QString panelStyle() {
    using namespace theme;
    return QStringLiteral(
               "QWidget#upgradePanel { background: %1; border-radius: 12px; }"
               "QLabel#upgradeStatus { color: %2; font-size: 15px; font-weight: 600; }"
               "QToolButton#upgradeCollapse { border: none; border-radius: 14px; background: transparent; }"
               "QToolButton#upgradeCollapse:hover { background: %3; }"
               "QProgressBar#upgradeProgress { background: %4; border: none; border-radius: 4px; }"
               "QProgressBar#upgradeProgress::chunk { background: %5; border-radius: 4px; }"
               "QPushButton#upgradeRetry, QPushButton#upgradeLater { color: %6; background: transparent;"
               " border: 1px solid %6; border-radius: 16px; padding: 6px 16px; font-size: 14px; }"
               "QPushButton#upgradeInstall { color: %7; background: %8; border: none; border-radius: 16px;"
               " padding: 6px 18px; font-size: 14px; font-weight: 600; }"
               "QToolButton#upgradeExpand { background: %1; border: none; border-radius: 24px; }")
        .arg(css(color::banner), css(color::onBanner), css(withAlpha(color::onBanner, 40)),
             css(withAlpha(color::onBanner, 50)), css(color::bannerProgress), css(color::bannerAction),
             css(color::onPrimary), css(color::primary));
}

// Draws on a transparent square with points given as fractions of the size. For size 28 the line
// runs from (7.84, 11.2) down to (14, 17.36) and up to (20.16, 11.2), with a pen about 3.1 wide.
QPixmap chevronDown(const QColor& color, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, size / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(size * 0.28, size * 0.4), QPointF(size * 0.5, size * 0.62),
                             QPointF(size * 0.72, size * 0.4)});
    return pm;
}
} // namespace

// The pixmap has twice the requested pixels and a device pixel ratio of 2, so it stays sharp on
// dense screens. For size 22 it is 44 by 44 pixels, yet the painter still works in 0 to 22
// coordinates, which is why the drawing below uses the plain size.
QPixmap systemUpdateIcon(const QColor& color, int size) {
    const qreal dpr = 2.0;
    QPixmap pm(int(size * dpr), int(size * dpr));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(color, s / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A device outline with an arrow pointing into it.
    p.drawRoundedRect(QRectF(s * 0.22, s * 0.08, s * 0.56, s * 0.84), s * 0.08, s * 0.08);
    // The shaft stops at 0.62 of the height, just short of the arrow head's tip at 0.64, and the
    // round caps join the two.
    p.drawLine(QPointF(s * 0.5, s * 0.26), QPointF(s * 0.5, s * 0.62));
    p.drawPolyline(
        QPolygonF{QPointF(s * 0.36, s * 0.5), QPointF(s * 0.5, s * 0.64), QPointF(s * 0.64, s * 0.5)});
    p.drawLine(QPointF(s * 0.42, s * 0.8), QPointF(s * 0.58, s * 0.8));
    return pm;
}

// ---------------------------------------------------------------- UpgradeBanner

UpgradeBanner::UpgradeBanner(UpgradeCoordinator* coordinator, QWidget* parent)
    : QFrame(parent), _coordinator(coordinator), _panel(new QWidget(this)), _icon(new QLabel(_panel)),
      _status(new QLabel(_panel)), _collapse(new QToolButton(_panel)), _progress(new QProgressBar(_panel)),
      _retry(new QPushButton(_panel)), _later(new QPushButton(_panel)), _install(new QPushButton(_panel)),
      _expand(new QToolButton(this)) {
    setObjectName(QStringLiteral("upgradeBanner"));
    setStyleSheet(panelStyle());
    // The style sheet has no rule for the banner frame itself, so the page shows through around
    // the rounded panel and its shadow.
    setAttribute(Qt::WA_TranslucentBackground);
    buildPanel();
    buildExpandButton();

    // Panel and round button share one layout without margins. refresh() shows just one of them at
    // a time and a hidden widget takes no space, so the banner's size hint is that of the visible
    // one.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_panel);
    outer->addWidget(_expand, 0, Qt::AlignRight | Qt::AlignBottom);
    connectButtons();
    if (_coordinator)
        connect(_coordinator, &UpgradeCoordinator::changed, this, &UpgradeBanner::refresh);
    retranslated(this, [this] {
        //% "重试"
        _retry->setText(qtTrId("common_retry"));
        //% "稍后"
        _later->setText(qtTrId("update_later"));
        //% "安装并重启"
        _install->setText(qtTrId("update_install"));
        //% "收起"
        _collapse->setToolTip(qtTrId("update_collapse"));
        _expand->setToolTip(qtTrId("version_upgrade"));
        // Copies the labels set just above, so it has to stay after them.
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{_retry, _later, _install})
            b->setAccessibleName(b->text());
        // These two buttons have an icon and no text, so the tooltip also serves as the name for
        // screen readers.
        _collapse->setAccessibleName(_collapse->toolTip());
        _expand->setAccessibleName(_expand->toolTip());
        // The status line is translated text as well, and new labels can change the size the
        // banner needs, so the whole banner is refreshed last.
        refresh();
    });
}

// The open banner: icon, status, collapse button, progress and the three actions.
void UpgradeBanner::buildPanel() {
    _panel->setObjectName(QStringLiteral("upgradePanel"));
    _panel->setAttribute(Qt::WA_StyledBackground);
    auto* shadow = new QGraphicsDropShadowEffect(_panel);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(theme::withAlpha(theme::color::shadow, 90));
    _panel->setGraphicsEffect(shadow);

    _icon->setObjectName(QStringLiteral("upgradeIcon"));
    // Drawn at the same logical size as the label's fixed size on the next line, so the icon is
    // neither cut nor padded.
    _icon->setPixmap(systemUpdateIcon(theme::color::onBanner, 22));
    _icon->setFixedSize(22, 22);
    _status->setObjectName(QStringLiteral("upgradeStatus"));
    _status->setTextFormat(Qt::PlainText); // holds the server's version text
    // Wrapping makes the panel's height depend on its width; UpgradeBannerHost::placeBanner() asks
    // for the height at the width it is about to give.
    _status->setWordWrap(true);
    _collapse->setObjectName(QStringLiteral("upgradeCollapse"));
    _collapse->setIcon(QIcon(chevronDown(theme::color::onBanner, 28)));
    _collapse->setIconSize(QSize(24, 24));
    _collapse->setFixedSize(28, 28);
    _collapse->setCursor(Qt::PointingHandCursor);
    _progress->setObjectName(QStringLiteral("upgradeProgress"));
    _progress->setFixedHeight(8);
    // The percentage is already part of the status line while downloading.
    _progress->setTextVisible(false);
    _retry->setObjectName(QStringLiteral("upgradeRetry"));
    _later->setObjectName(QStringLiteral("upgradeLater"));
    _install->setObjectName(QStringLiteral("upgradeInstall"));
    for (QPushButton* b : {_retry, _later, _install})
        b->setCursor(Qt::PointingHandCursor);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addWidget(_status, 1);
    row->addWidget(_collapse, 0, Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The stretch pushes the buttons to the trailing edge, whichever of them are visible in the
    // current phase.
    buttons->addStretch();
    buttons->addWidget(_retry);
    buttons->addWidget(_later);
    buttons->addWidget(_install);
    auto* column = new QVBoxLayout(_panel);
    column->setContentsMargins(16, 12, 12, 12);
    column->setSpacing(10);
    column->addLayout(row);
    column->addWidget(_progress);
    column->addLayout(buttons);
}

// The round button that opens the collapsed banner again.
void UpgradeBanner::buildExpandButton() {
    _expand->setObjectName(QStringLiteral("upgradeExpand"));
    _expand->setIcon(QIcon(systemUpdateIcon(theme::color::onBanner, 24)));
    _expand->setIconSize(QSize(24, 24));
    _expand->setFixedSize(48, 48);
    _expand->setCursor(Qt::PointingHandCursor);
}

// The handlers change no widget themselves. They call the coordinator, and the banner follows when
// changed arrives, so the screen cannot drift from the coordinator's state. Each handler checks
// the QPointer because a click may come after the coordinator is gone.
void UpgradeBanner::connectButtons() {
    connect(_collapse, &QToolButton::clicked, this, [this] {
        if (_coordinator)
            _coordinator->setCollapsed(true);
    });
    // Postponing does the same as the collapse button: it sets the collapsed flag and leaves the
    // update itself alone.
    connect(_later, &QPushButton::clicked, this, [this] {
        if (_coordinator)
            _coordinator->setCollapsed(true);
    });
    connect(_expand, &QToolButton::clicked, this, [this] {
        if (_coordinator)
            _coordinator->setCollapsed(false);
    });
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_coordinator)
            runDetached(_coordinator->retryDownload());
    });
    connect(_install, &QPushButton::clicked, this, [this] { runDetached(confirmAndInstall()); });
}

UpgradeBanner::~UpgradeBanner() = default;

// Builds the line from the coordinator's current state on each call and keeps nothing. Without
// update info the version is empty and the sentence is still returned; without a coordinator the
// result is empty.
QString UpgradeBanner::statusText() const {
    if (!_coordinator)
        return {};
    const UpgradeCoordinator& c = *_coordinator;
    QString version = c.info() ? c.info()->newVersion : QString();
    if (QGuiApplication::layoutDirection() == Qt::RightToLeft)
        version = leftToRightUnit(version); // "1.21.0+21", not "21+1.21.0", inside a Uyghur line
    switch (c.phase()) {
    // The percentage is cut, not rounded: a progress of 0.427 shows 42, and 0.999 shows 99.
    case UpgradePhase::downloading:
        //% "正在后台下载 %1  %2%"
        return qtTrId("update_downloading").arg(version).arg(int(c.progress() * 100));
    case UpgradePhase::ready:
        //% "新版本 %1 已下载，可安装并重启"
        return qtTrId("update_ready").arg(version);
    case UpgradePhase::installing:
        //% "正在启动安装程序..."
        return qtTrId("update_installing");
    case UpgradePhase::viaPackageManager:
        // An enforced update gets the sentence that says it is required; missing info counts as
        // not enforced.
        if (c.info() && c.info()->enforce)
            //% "必须更新到新版本 %1，请用系统的软件包管理器更新（sudo apt update && sudo apt upgrade）"
            return qtTrId("update_package_manager_required").arg(version);
        //% "新版本 %1 已发布，请用系统的软件包管理器更新（sudo apt update && sudo apt upgrade）"
        return qtTrId("update_package_manager").arg(version);
    case UpgradePhase::failed: {
        // A failure without a message becomes an empty string here, matches none of the known
        // messages and ends in the general download-failed text.
        const QString error = c.errorMessage().value_or(QString());
        // The coordinator's own messages in the learner's language; anything else as it came.
        if (error == UpgradeCoordinator::kDownloadFailed)
            //% "更新包下载失败，可稍后重试"
            return qtTrId("update_download_failed_retry");
        if (error == UpgradeCoordinator::kNotReady)
            //% "安装包尚未就绪"
            return qtTrId("update_not_ready");
        if (error == UpgradeCoordinator::kLaunchFailed)
            //% "启动安装程序失败"
            return qtTrId("update_launch_failed");
        //% "更新包下载失败"
        return error.isEmpty() ? qtTrId("update_download_failed") : error;
    }
    // The phases without a line are also the ones in which placeBanner() hides the banner. A new
    // visible phase needs both a case here and an entry there.
    default:
        return {};
    }
}

// Pinning wins over the collapsed flag: a pinned banner stays open even if it was collapsed
// before. refresh() and placeBanner() both ask here, so contents and geometry agree on the form in
// use.
bool UpgradeBanner::showsCollapsedButton() const {
    return _coordinator && _coordinator->collapsed() && !_coordinator->isPinned();
}

// Sets every widget that depends on the phase, whatever was shown before, so it can be called at
// any time and repeatedly. The order at the end matters: visibility and text first, then the
// layout, then the size, then the signal.
void UpgradeBanner::refresh() {
    if (!_coordinator)
        return;
    const UpgradeCoordinator& c = *_coordinator;
    const bool collapsed = showsCollapsedButton();
    const bool viaPackageManager = c.phase() == UpgradePhase::viaPackageManager;
    _panel->setVisible(!collapsed);
    _expand->setVisible(collapsed);
    _status->setText(statusText());
    // The package manager's command can be selected and copied.
    _status->setTextInteractionFlags(viaPackageManager ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // A pinned banner offers no way to collapse it, in line with showsCollapsedButton().
    _collapse->setVisible(!c.isPinned());
    const bool downloading = c.phase() == UpgradePhase::downloading;
    _progress->setVisible(downloading);
    if (downloading) {
        if (c.progress() <= 0) {
            _progress->setRange(0, 0); // runs without a value until the first bytes arrive
        } else {
            // The range has to be set back each time, since the branch above may have left it at 0
            // to 0. Steps of a thousandth make the bar move more finely than the percentage: 0.427
            // gives 427.
            _progress->setRange(0, 1000);
            _progress->setValue(int(c.progress() * 1000));
        }
    }
    _retry->setVisible(c.phase() == UpgradePhase::failed);
    // An enforced update cannot be put off, so this button is left out for it in both phases.
    _later->setVisible((c.phase() == UpgradePhase::ready || viaPackageManager) &&
                       !(c.info() && c.info()->enforce));
    _install->setVisible(c.phase() == UpgradePhase::ready);
    // The parent of the retry button is the panel. Its layout would otherwise be recalculated only
    // when the event loop runs again, and adjustSize() would work with the old visibility.
    _retry->parentWidget()->layout()->activate();
    adjustSize();
    emit layoutChanged();
}

// Asks first and installs only on a clear yes. The dialog may stay open for long, and the banner
// or the coordinator can be destroyed meanwhile, so both are watched through local QPointers and
// tested after the wait.
QCoro::Task<void> UpgradeBanner::confirmAndInstall() {
    if (!_coordinator || !_coordinator->info())
        co_return;
    QPointer<UpgradeBanner> self(this);
    QPointer<UpgradeCoordinator> coordinator(_coordinator);
    // A copy, so the dialog's data does not depend on what the coordinator does while it is open.
    const UpgradeInfo info = *_coordinator->info();
    const std::optional<int> choice = co_await showUpgradeConfirm(this, info);
    // An empty choice (dismissed) and 0 (cancelled) both differ from 1 and end here.
    if (!self || !coordinator || choice != 1)
        co_return;
    co_await coordinator->installNow();
}

// ---------------------------------------------------------------- UpgradeBannerHost

void UpgradeBannerHost::setAutoStartInTests(bool enabled) {
    autoStartInTests() = enabled;
}

// The child fills the host through the layout, while the banner stays outside it and is placed by
// hand on top. With a null child an empty widget fills the area, but child() still returns null.
UpgradeBannerHost::UpgradeBannerHost(QWidget* child, UpgradeCoordinator* coordinator, QWidget* parent)
    : QWidget(parent), _child(child), _coordinator(coordinator),
      _banner(new UpgradeBanner(coordinator, this)) {
    setObjectName(QStringLiteral("upgradeBannerHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child ? child : new QWidget(this));
    connect(_banner, &UpgradeBanner::layoutChanged, this, &UpgradeBannerHost::placeBanner);
    // The banner connected its refresh() to this signal earlier, in its own constructor. Slots run
    // in the order of connection, so its contents are up to date when the host measures it.
    if (_coordinator)
        connect(_coordinator, &UpgradeCoordinator::changed, this, &UpgradeBannerHost::maybeForceDialog);
    // Signals the banner emitted while it was being built came before the connection above, so the
    // first placement is made here.
    placeBanner();
}

UpgradeBannerHost::~UpgradeBannerHost() = default;

void UpgradeBannerHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing the host again must not start the coordinator a second time.
    if (_firstFrameSeen)
        return;
    _firstFrameSeen = true;
    // After the first frame has been painted.
    QTimer::singleShot(0, this, &UpgradeBannerHost::afterFrame);
}

// Runs once. The dialog check follows even when the start is skipped, because calls to
// maybeForceDialog() before the first show returned early and a ready update may already be
// waiting.
void UpgradeBannerHost::afterFrame() {
    if (_coordinator && (!QStandardPaths::isTestModeEnabled() || autoStartInTests()))
        runDetached(_coordinator->startInBackground());
    maybeForceDialog();
}

void UpgradeBannerHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBanner();
}

// Puts the banner at the bottom of the host, or hides it when the phase has nothing to show. It is
// called for every resize, layout change and coordinator change, so it works everything out
// afresh.
void UpgradeBannerHost::placeBanner() {
    if (!_coordinator) {
        _banner->hide();
        return;
    }
    const UpgradePhase phase = _coordinator->phase();
    const bool shown = phase == UpgradePhase::downloading || phase == UpgradePhase::ready ||
                       phase == UpgradePhase::failed || phase == UpgradePhase::installing ||
                       phase == UpgradePhase::viaPackageManager;
    if (!shown) {
        _banner->hide();
        return;
    }
    // The open banner spans the host less a margin on both sides: a width of 1000 leaves 968. The
    // qMax keeps a very narrow host from giving a negative width. Collapsed, a 48 wide button in
    // the same host sits at x = 1000 - 16 - 48 = 936.
    const int available = qMax(0, width() - 2 * kMargin);
    if (_banner->showsCollapsedButton()) {
        const QSize s = _banner->sizeHint();
        // In the trailing bottom corner: the left one right to left.
        const int x = layoutDirection() == Qt::RightToLeft ? kMargin : width() - kMargin - s.width();
        _banner->setGeometry(x, height() - kMargin - s.height(), s.width(), s.height());
    } else {
        const int h =
            _banner->hasHeightForWidth() ? _banner->heightForWidth(available) : _banner->sizeHint().height();
        _banner->setGeometry(kMargin, height() - kMargin - h, available, h);
    }
    _banner->show();
    // The child joined the host after the banner was created and would otherwise cover it.
    _banner->raise();
}

// Called on every coordinator change, so it must be cheap to repeat. It opens nothing before the
// first frame, while a check is already queued, or once the dialog has been shown.
void UpgradeBannerHost::maybeForceDialog() {
    placeBanner();
    if (!_firstFrameSeen || _forcePending || !_coordinator)
        return;
    if (!_coordinator->isReadyMandatory() || _coordinator->forceDialogShown())
        return;
    _forcePending = true;
    // Shown after the frame that shows the ready banner, if the conditions still hold then.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the second check, so that if the conditions no longer hold, a later
        // change can queue a new attempt.
        _forcePending = false;
        if (!_coordinator || !isVisible() || !_coordinator->isReadyMandatory() ||
            _coordinator->forceDialogShown())
            return;
        // Set before the dialog opens, so changes that arrive while it is open do not bring up
        // another.
        _coordinator->setForceDialogShown(true);
        runDetached(showForceDialog());
    });
}

// After the wait only the guarded coordinator is used and no member of the host, which may be gone
// by then. The builder holds its own copy of the version for the same reason.
QCoro::Task<void> UpgradeBannerHost::showForceDialog() {
    QPointer<UpgradeCoordinator> coordinator(_coordinator);
    const QString version = coordinator && coordinator->info() ? coordinator->info()->newVersion : QString();
    // Named, not temporaries: GCC 12 destroys temporaries built for a co_await's arguments twice.
    const std::function<QWidget*()> builder = [version] { return buildForceInstallDialog(version); };
    const QColor barrier = theme::color::barrier;
    const QVariant result = co_await showCustomDialog(this, builder, false, barrier);
    // A dialog closed without a result gives an invalid QVariant, whose toInt() is 0, so nothing
    // is installed.
    if (coordinator && result.toInt() == 1)
        co_await coordinator->installNow();
}
