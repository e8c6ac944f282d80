// The banner and the update dialogs as a learner sees them (offscreen): texts and controls per phase,
// collapsing, the mandatory-install dialog once per run, the confirmation, and the app root wiring.
// Saves a screenshot of every phase and of the dialogs under <build>/screenshots.
#include "coro_wait.h"
#include "http_fixture.h"
#include "package_server.h"
#include "page_test_base.h"
#include "upgrade_test_env.h"

#include "app.h"
#include "generated/intl/catalogue.h"
#include "platform/app_process.h"
#include "services/net.h"
#include "sign_in/login_page.h"
#include "update/upgrade_banner.h"
#include "update/upgrade_confirm_dialog.h"
#include "update/upgrade_coordinator.h"
#include "update/upgrade_installer_io.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QAccessible>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace upgrade_test;
using namespace std::chrono_literals;

namespace {
// The base offer for the tests, which then change single fields of their own copy. The values come
// back in the expected texts: 1.21.0+21 in the banner, and both versions, the size and the three
// note lines in the confirmation dialog. A test that really downloads replaces downloadUrl and md5
// with those of a local PackageServer.
UpgradeInfo offered(bool enforce = false) {
    UpgradeInfo i;
    i.hasUpdate = true;
    i.enforce = enforce;
    i.currentVersion = QStringLiteral("1.20.0+20");
    i.newVersion = QStringLiteral("1.21.0+21");
    i.downloadUrl = QStringLiteral("http://127.0.0.1:1/api/updata/drovana_1.21.0.zip");
    i.packageSize = QStringLiteral("86.4 MB");
    i.upgradeText = QStringLiteral("1. 新增错题本云同步\n2. 模拟考试交卷更快\n3. 修复若干问题");
    i.md5 = QStringLiteral("00000000000000000000000000000000");
    return i;
}
} // namespace

// Most tests put the coordinator straight into a phase with setStateForTest and then look at the
// widgets by object name. The two at the end run the whole path instead, from a version check
// against a local HTTP server to the banner.
class UpgradeBannerTest : public PageTest {
    Q_OBJECT
    QTemporaryDir root;
    // These three pointers do not own anything. initPage sets them anew together with the window,
    // so a value kept from an earlier test must not be used.
    OverlayHost* overlays = nullptr;
    UpgradeCoordinator* coordinator = nullptr;
    UpgradeBannerHost* host = nullptr;
    // Together with exits this is the trace an installation leaves: the package paths passed to
    // the launchUpdater hook, in order of the calls. An empty list means that nothing was handed
    // to the updater.
    QStringList launched;
    int exits = 0;

    // findChild matches the object name and the type T together and searches all levels below the
    // window. It gives null when either does not match, so a control that changes its class needs
    // a change here too.
    template <typename T> T* find(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // isVisible is also false while a parent is hidden, so the controls inside a collapsed panel
    // count as not shown. An unknown name gives false just like a hidden control, so the names
    // used here must stay equal to the object names the widgets set.
    bool shown(const char* name) const {
        QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisible();
    }
    UpgradeBanner* banner() const { return host->banner(); }
    // Pending layout and paint events run first, so that the picture shows the state just set. A
    // failed QVERIFY marks the test as failed but returns only from this helper; the calling test
    // goes on.
    void shoot(const QString& name) {
        QCoreApplication::processEvents();
        QVERIFY(window->grab().save(QDir(screenshotFolder()).filePath(name + QStringLiteral(".png"))));
    }
    // The last entry of dialogs() is taken as the topmost one. An entry is the whole layer,
    // including the area around the dialog, and content() is the dialog itself: tests send Escape
    // and outside taps to the layer, and look for labels and buttons in the content. Null means no
    // dialog is open, which is why callers test the pointer before isVisible.
    QWidget* openDialog() const {
        const auto dialogs = overlays->dialogs();
        return dialogs.isEmpty() ? nullptr : dialogs.last()->content();
    }

    void initSuite() override {
        isolate(root.path());
        LoggerUtil::instance().setDocumentsPath(root.path());
        runTask(LoggerUtil::instance().init());
    }

    // A plain window with an overlay host and a banner over a stand-in page; the coordinator's waits
    // are short and it launches and exits nothing.
    void initPage() override {
        // Assigning the new window destroys one still held from before, along with its Qt
        // children, so no banner or dialog is carried over into the next test.
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        overlays = new OverlayHost(window.get());
        // openDialog looks only into overlays, so the root registered here has to be that same
        // host.
        OverlayHost::setRoot(overlays);
        coordinator = new UpgradeCoordinator(window.get());
        UpgradeCoordinator::Hooks hooks;
        // The requested time is ignored, but the hook still suspends for 1 ms. The coordinator's
        // coroutines therefore go through the event loop as they would with a real wait.
        hooks.delay = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_await QCoro::sleepFor(1ms); };
        // Records the path and reports success without starting a process, so the flow can go on
        // to exitApp, which only counts. The test process survives and can check both.
        hooks.launchUpdater = [this](const QString& p) {
            launched << p;
            return true;
        };
        hooks.exitApp = [this] { ++exits; };
        hooks.ensureShortcut = [] {};
        coordinator->setHooks(hooks);
        auto* page = new QLabel(QStringLiteral("练习页面"));
        page->setAlignment(Qt::AlignCenter);
        page->setStyleSheet(QStringLiteral("background: #F3EDF7; font-size: 28px; color: #65558F;"));
        host = new UpgradeBannerHost(page, coordinator, window.get());
        layout->addWidget(host);
        window->show();
        // isVisible is false for every child of a window that is not shown, so the checks made
        // through shown() need the window up before a test begins.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Qt Test uses one object of this class for all slots and data rows, so the member
        // initialisers run only once. Without this reset a path or an exit from one test would be
        // counted in the next.
        launched.clear();
        exits = 0;
    }

private slots:
    // An empty text means the banner has to be hidden, and an empty shot means no screenshot is
    // saved. The words in controls must stand in the order of the names list in phases(), because
    // the joined string is compared as a whole: "collapse later install" matches, "install later
    // collapse" would not.
    void phases_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("controls"); // visible controls, in a fixed order
        QTest::addColumn<QString>("shot");
        QTest::newRow("idle") << int(UpgradePhase::idle) << 0.0 << false << ""
                              << ""
                              << ""
                              << "";
        QTest::newRow("checking") << int(UpgradePhase::checking) << 0.0 << false << ""
                                  << ""
                                  << ""
                                  << "";
        QTest::newRow("downloading, nothing yet") << int(UpgradePhase::downloading) << 0.0 << false << ""
                                                  << "正在后台下载 1.21.0+21  0%"
                                                  << "collapse progress"
                                                  << "upgrade_banner_downloading_start";
        // The percentage is cut off, not rounded: 0.427 is 42.7 percent and the banner has to say
        // 42%.
        QTest::newRow("downloading") << int(UpgradePhase::downloading) << 0.427 << false << ""
                                     << "正在后台下载 1.21.0+21  42%"
                                     << "collapse progress"
                                     << "upgrade_banner_downloading";
        QTest::newRow("ready") << int(UpgradePhase::ready) << 1.0 << false << ""
                               << "新版本 1.21.0+21 已下载，可安装并重启"
                               << "collapse later install"
                               << "upgrade_banner_ready";
        // Same phase and text as the row above, but enforce takes away both ways to put the banner
        // aside, collapse and later, and leaves install alone.
        QTest::newRow("ready, mandatory") << int(UpgradePhase::ready) << 1.0 << true << ""
                                          << "新版本 1.21.0+21 已下载，可安装并重启"
                                          << "install"
                                          << "";
        QTest::newRow("installing") << int(UpgradePhase::installing) << 1.0 << false << ""
                                    << "正在启动安装程序..."
                                    << "collapse"
                                    << "upgrade_banner_installing";
        QTest::newRow("failed") << int(UpgradePhase::failed) << 0.3 << false << "更新包下载失败，可稍后重试"
                                << "更新包下载失败，可稍后重试"
                                << "collapse retry"
                                << "upgrade_banner_failed";
        QTest::newRow("via package manager")
            << int(UpgradePhase::viaPackageManager) << 0.0 << false << ""
            << "新版本 1.21.0+21 已发布，请用系统的软件包管理器更新（sudo apt update && sudo apt upgrade）"
            << "collapse later"
            << "upgrade_banner_package_manager";
        // With enforce the wording changes from an offer to a demand, and no control is left at
        // all: the banner can neither be collapsed nor put off, and there is nothing to install
        // from here.
        QTest::newRow("via package manager, mandatory")
            << int(UpgradePhase::viaPackageManager) << 0.0 << true << ""
            << "必须更新到新版本 1.21.0+21，请用系统的软件包管理器更新（sudo apt update && sudo apt upgrade）"
            << ""
            << "upgrade_banner_package_manager_mandatory";
        // The counterpart of the "failed" row: with a message the banner shows that message,
        // without one it falls back to its own short text.
        QTest::newRow("failed, no message") << int(UpgradePhase::failed) << 0.3 << false << ""
                                            << "更新包下载失败"
                                            << "collapse retry"
                                            << "";
    }
    void phases() {
        QFETCH(int, phase);
        QFETCH(double, progress);
        QFETCH(bool, enforce);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QFETCH(QString, controls);
        QFETCH(QString, shot);
        // This has to come before setStateForTest: the "ready, mandatory" row would otherwise open
        // the dialog over the banner as soon as the state is set.
        coordinator->setForceDialogShown(true); // the mandatory dialog has its own test
        // An empty error column becomes nullopt and not an empty string, so the "failed, no
        // message" row tests a missing message.
        coordinator->setStateForTest(offered(enforce), UpgradePhase(phase), progress,
                                     error.isEmpty() ? std::nullopt : std::optional<QString>(error),
                                     QStringLiteral("/tmp/p.zip"));
        QCoreApplication::processEvents();
        const bool visible = !text.isEmpty();
        QCOMPARE(banner()->isVisible(), visible);
        // The idle and checking rows end here, since a hidden banner has no text, controls or
        // position to compare.
        if (!visible)
            return;
        QCOMPARE(find<QLabel>("upgradeStatus")->text(), text);
        QStringList seen;
        // This order decides the order of the words in seen, so a control added here also needs
        // its word at the same place in the rows of phases_data.
        const QList<QPair<const char*, const char*>> names{{"upgradeCollapse", "collapse"},
                                                           {"upgradeProgress", "progress"},
                                                           {"upgradeRetry", "retry"},
                                                           {"upgradeLater", "later"},
                                                           {"upgradeInstall", "install"}};
        for (const auto& [object, label] : names)
            if (shown(object))
                seen << QString::fromLatin1(label);
        QCOMPARE(seen.join(' '), controls);
        if (shown("upgradeProgress")) {
            auto* bar = find<QProgressBar>("upgradeProgress");
            QCOMPARE(bar->height(), 8);
            // Qt draws a progress bar whose minimum and maximum are both 0 as a busy indicator. So
            // the row with 0.0 must have maximum 0, and the row with 0.427 must have a real range.
            QCOMPARE(bar->maximum() == 0, progress == 0.0); // runs without a value until bytes arrive
        }
        // 16 from the left, right and bottom edges.
        const QRect g = banner()->geometry();
        // QRect::right() and bottom() give the last pixel inside the rectangle, hence the extra 1
        // below. In a host 1280 wide, a banner ending at pixel 1263 leaves 1280 - 1263 - 1 = 16.
        QCOMPARE(g.left(), 16);
        QCOMPARE(host->width() - g.right() - 1, 16);
        QCOMPARE(host->height() - g.bottom() - 1, 16);
        if (!shot.isEmpty())
            shoot(shot);
    }

    // The collapsed state is held by the coordinator and not by the phase, so it outlasts the step
    // from downloading to ready. The test follows that one flag through the collapse button, the
    // expand button, "稍后" and finally a mandatory update.
    void collapseAndExpand() {
        coordinator->setStateForTest(offered(), UpgradePhase::downloading, 0.6);
        QCoreApplication::processEvents();
        QTest::mouseClick(find<QToolButton>("upgradeCollapse"), Qt::LeftButton);
        QVERIFY(coordinator->collapsed());
        QVERIFY(!shown("upgradePanel"));
        QVERIFY(shown("upgradeExpand"));
        auto* expand = find<QToolButton>("upgradeExpand");
        QCOMPARE(expand->toolTip(), QStringLiteral("版本更新"));
        const QRect g = banner()->geometry();
        QCOMPARE(host->width() - g.right() - 1, 16); // bottom right
        QCOMPARE(host->height() - g.bottom() - 1, 16);
        // Tells the small round-up button from the full panel, which with 16 on both sides of a
        // 1280 wide host takes 1248.
        QVERIFY(g.width() < 100);
        shoot(QStringLiteral("upgrade_banner_collapsed"));
        // Still collapsed when the download finishes; "稍后" collapses again after expanding.
        coordinator->setStateForTest(offered(), UpgradePhase::ready, 1.0, std::nullopt,
                                     QStringLiteral("/tmp/p.zip"));
        QVERIFY(shown("upgradeExpand"));
        // The pointer was fetched before the phase changed, so the banner has to keep its button
        // across a change of state and not build a new one.
        QTest::mouseClick(expand, Qt::LeftButton);
        QVERIFY(!coordinator->collapsed());
        QVERIFY(shown("upgradePanel"));
        QTest::mouseClick(find<QPushButton>("upgradeLater"), Qt::LeftButton);
        QVERIFY(coordinator->collapsed());
        // A ready mandatory update cannot be hidden, even if it was collapsed before.
        coordinator->setForceDialogShown(true);
        // The flag is still set from the click on "稍后" just before. The panel has to show all the
        // same, without the button that would collapse it.
        coordinator->setStateForTest(offered(true), UpgradePhase::ready, 1.0, std::nullopt,
                                     QStringLiteral("/tmp/p.zip"));
        QVERIFY(shown("upgradePanel"));
        QVERIFY(!shown("upgradeExpand"));
        QVERIFY(!shown("upgradeCollapse"));
    }

    // A switch to Uyghur retranslates the open banner at once and mirrors it: the collapsed button goes to
    // the bottom left corner; back in Chinese nothing is left in Uyghur.
    void languageSwitchRetranslatesAndMirrors() {
        coordinator->setStateForTest(offered(), UpgradePhase::ready, 1.0, std::nullopt,
                                     QStringLiteral("/tmp/p.zip"));
        QCoreApplication::processEvents();
        catalogue::use(QStringLiteral("zh_UG"));
        // A failed comparison returns from the test at once. The guard switches back to Chinese
        // even then, so that the tests that follow do not compare their Chinese texts with Uyghur
        // ones.
        const auto chinese = qScopeGuard([] { catalogue::use(QString()); });
        // The characters U+2066 and U+2069 around the version are a left-to-right isolate and its
        // end. They keep the digits, dots and plus sign in order inside right-to-left text, and
        // they are part of the string that is compared.
        QTRY_COMPARE(
            find<QLabel>("upgradeStatus")->text(),
            QStringLiteral("يېڭى نەشرى \u20661.21.0+21\u2069 چۈشۈرۈلدى، قاچىلاپ قايتا قوزغاتسىڭىز بولىدۇ"));
        QCOMPARE(find<QPushButton>("upgradeInstall")->text(), QStringLiteral("قاچىلاپ قايتا قوزغىتىش"));
        QCOMPARE(find<QPushButton>("upgradeInstall")->accessibleName(),
                 QStringLiteral("قاچىلاپ قايتا قوزغىتىش"));
        QCOMPARE(find<QPushButton>("upgradeLater")->text(), QStringLiteral("كېيىن"));
        // The buttons keep to the trailing end: the left one.
        QVERIFY(find<QPushButton>("upgradeInstall")->x() < find<QPushButton>("upgradeLater")->x());
        shoot(QStringLiteral("upgrade_banner_uyghur"));
        QTest::mouseClick(find<QToolButton>("upgradeCollapse"), Qt::LeftButton);
        QTRY_VERIFY(shown("upgradeExpand"));
        QCOMPARE(find<QToolButton>("upgradeExpand")->accessibleName(), QStringLiteral("نەشىر يېڭىلاش"));
        QCOMPARE(banner()->geometry().left(), 16);

        catalogue::use(QString());
        QTRY_COMPARE(find<QToolButton>("upgradeExpand")->toolTip(), QStringLiteral("版本更新"));
        QTest::mouseClick(find<QToolButton>("upgradeExpand"), Qt::LeftButton);
        QTRY_COMPARE(find<QLabel>("upgradeStatus")->text(),
                     QStringLiteral("新版本 1.21.0+21 已下载，可安装并重启"));
        QCOMPARE(find<QPushButton>("upgradeInstall")->text(), QStringLiteral("安装并重启"));
    }

    // No button is clicked to open this dialog: reaching ready with a mandatory offer is enough.
    // forceDialogShown on the coordinator remembers that it has been shown, and other tests set
    // that flag beforehand to keep the dialog away.
    void mandatoryDialogOncePerRun() {
        coordinator->setStateForTest(offered(true), UpgradePhase::ready, 1.0, std::nullopt,
                                     QStringLiteral("/tmp/p.zip"));
        QTRY_VERIFY(openDialog() && openDialog()->isVisible());
        QVERIFY(coordinator->forceDialogShown());
        QWidget* dialog = openDialog();
        // The name tells this dialog from the confirmation dialog, which appears in the same
        // overlay host.
        QCOMPARE(dialog->objectName(), QStringLiteral("forceInstallDialog"));
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>())
            texts << l->text();
        QCOMPARE(texts, (QStringList{"需要安装新版本", "新版本 1.21.0+21 已下载完成，请安装后继续使用。"}));
        // The single button is the install button, so the dialog offers no way to cancel.
        QCOMPARE(dialog->findChildren<QPushButton*>().size(), 1);
        shoot(QStringLiteral("upgrade_force_install_dialog"));
        // Neither Escape nor a tap outside closes it.
        QTest::keyClick(overlays->dialogs().last(), Qt::Key_Escape);
        QTest::mouseClick(overlays->dialogs().last(), Qt::LeftButton, {}, QPoint(5, 5));
        // A check that something does not happen cannot poll for success. The fixed wait gives a
        // wrongly accepted Escape or tap the time to close the dialog before the count is taken.
        QTest::qWait(300);
        QCOMPARE(overlays->dialogs().size(), 1);
        QTest::mouseClick(dialog->findChild<QPushButton*>("forceInstall"), Qt::LeftButton);
        QTRY_COMPARE(launched, QStringList{"/tmp/p.zip"});
        QTRY_COMPARE(exits, 1);
        QTRY_VERIFY(overlays->dialogs().isEmpty());
        // Back to ready (say the updater could not start): the dialog does not come again this run.
        coordinator->setStateForTest(offered(true), UpgradePhase::ready, 1.0,
                                     QStringLiteral("启动安装程序失败"), QStringLiteral("/tmp/p.zip"));
        // Waits for the same reason: a second dialog would need a moment to appear, and an
        // immediate check could miss it.
        QTest::qWait(100);
        QVERIFY(overlays->dialogs().isEmpty());
    }

    // Opens the dialog three times, to cancel, to tap outside and to confirm. After the first two
    // launched must still be empty and the install button must still work, so leaving the dialog
    // may not change the ready state.
    void confirmBeforeInstall() {
        coordinator->setStateForTest(offered(), UpgradePhase::ready, 1.0, std::nullopt,
                                     QStringLiteral("/tmp/p.zip"));
        QCoreApplication::processEvents();
        QTest::mouseClick(find<QPushButton>("upgradeInstall"), Qt::LeftButton);
        QTRY_VERIFY(openDialog() && openDialog()->isVisible());
        QWidget* dialog = openDialog();
        QCOMPARE(dialog->findChild<QLabel*>("dialogTitle")->text(), QStringLiteral("版本更新"));
        QCOMPARE(dialog->findChild<QLabel*>("dialogBody")->text(),
                 QStringLiteral("发现新版本：1.21.0+21\n当前版本：1.20.0+20\n安装包大小：86.4 MB\n\n"
                                "1. 新增错题本云同步\n2. 模拟考试交卷更快\n3. 修复若干问题"));
        QVERIFY(!dialog->findChild<QLabel*>("dialogEnforce"));
        // 0.46 * 1280 is 588.8, and the fraction is dropped.
        QCOMPARE(dialog->width(), 588); // 0.46 of 1280
        shoot(QStringLiteral("upgrade_confirm_dialog"));
        QTest::mouseClick(dialog->findChild<QPushButton*>("confirmCancel"), Qt::LeftButton);
        QTRY_VERIFY(overlays->dialogs().isEmpty());
        QVERIFY(launched.isEmpty());
        QCOMPARE(coordinator->phase(), UpgradePhase::ready);

        // A tap outside dismisses a voluntary update's dialog without installing.
        QTest::mouseClick(find<QPushButton>("upgradeInstall"), Qt::LeftButton);
        QTRY_VERIFY(openDialog() && openDialog()->isVisible());
        QTest::mouseClick(overlays->dialogs().last(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(overlays->dialogs().isEmpty());
        QVERIFY(launched.isEmpty());

        QTest::mouseClick(find<QPushButton>("upgradeInstall"), Qt::LeftButton);
        QTRY_VERIFY(openDialog() && openDialog()->isVisible());
        QTest::mouseClick(openDialog()->findChild<QPushButton*>("confirmUpgrade"), Qt::LeftButton);
        QTRY_COMPARE(launched, QStringList{"/tmp/p.zip"});
        QTRY_COMPARE(exits, 1);
        // The exit hook only counts, so the coordinator stays in the installing phase and its
        // banner text can still be read.
        QCOMPARE(find<QLabel>("upgradeStatus")->text(), QStringLiteral("正在启动安装程序..."));
    }

    // Both rows lie outside the range in which the width follows the window: 0.46 of 800 would be
    // 368 and is raised to 480, 0.46 of 2560 would be about 1177 and is held at 760.
    void confirmDialogSizes_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<int>("width");
        QTest::newRow("small window") << QSize(800, 600) << false << 480;
        QTest::newRow("wide window") << QSize(2560, 1440) << true << 760;
    }
    void confirmDialogSizes() {
        QFETCH(QSize, window);
        QFETCH(bool, enforce);
        QFETCH(int, width);
        UpgradeInfo info = offered(enforce);
        // Eight characters repeated 400 times give 3200, far more than fits the window, so the
        // height limit below is really put to the test. For the window 600 high the limit is
        // int(468.0) = 468.
        info.upgradeText = QString(QStringLiteral("很长的更新说明。")).repeated(400);
        // The dialog is built without an overlay host and has no owner here, so the unique_ptr
        // deletes it at the end of the test.
        std::unique_ptr<QWidget> dialog(buildUpgradeConfirmDialog(info, window));
        QCOMPARE(dialog->width(), width);
        QVERIFY(dialog->sizeHint().height() <= int(window.height() * 0.78));
        QCOMPARE(bool(dialog->findChild<QPushButton*>("confirmCancel")), !enforce);
        auto* red = dialog->findChild<QLabel*>("dialogEnforce");
        QCOMPARE(bool(red), enforce);
        if (red)
            QCOMPARE(red->text(), QStringLiteral("本次为强制更新，安装完成后即可继续使用"));
        // Empty parts leave no lines behind.
        UpgradeInfo bare = offered();
        // With the current version, size and notes empty, the body shrinks to its first line. The
        // exact comparison also rules out a trailing line break or the blank line that otherwise
        // stands before the notes.
        bare.currentVersion.clear();
        bare.packageSize.clear();
        bare.upgradeText.clear();
        QCOMPARE(upgradeConfirmBody(bare), QStringLiteral("发现新版本：1.21.0+21"));
    }

    void serverTextIsShownAsItIs() {
        // Markup on a label's first line would make Qt render the whole text as HTML: tags vanish or
        // act, and the notes' line breaks collapse. What a screen reader is given shows which it was.
        auto shownText = [](QLabel* label) {
            // The accessible name of a label is its text as displayed. For a label that took the
            // string as HTML the tags would be missing from it, whereas QLabel::text() would
            // return the string as it was set in both cases.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
            return a ? a->text(QAccessible::Name) : QStringLiteral("(no accessible text)");
        };
        UpgradeInfo info = offered();
        info.newVersion = QStringLiteral("<b>2.0</b>");
        info.upgradeText = QStringLiteral("<i>x</i>\na\nb");

        std::unique_ptr<QWidget> confirm(buildUpgradeConfirmDialog(info, QSize(1280, 720)));
        auto* body = confirm->findChild<QLabel*>("dialogBody");
        QCOMPARE(shownText(body),
                 QStringLiteral("发现新版本：<b>2.0</b>\n当前版本：1.20.0+20\n安装包大小：86.4 MB\n\n"
                                "<i>x</i>\na\nb"));
        // Polishing applies the style sheet and with it the final font, which both sides of the
        // height comparison below depend on.
        body->ensurePolished();
        // The seven lines are the new version, the current version, the size, the blank line and
        // the three lines of notes. Rendered as HTML, the line breaks would collapse and the text
        // would need less height.
        QVERIFY2(body->heightForWidth(body->width()) >= 7 * body->fontMetrics().height(),
                 qPrintable(QString::number(body->heightForWidth(body->width())))); // seven lines

        std::unique_ptr<QWidget> force(buildForceInstallDialog(info.newVersion));
        QCOMPARE(shownText(force->findChild<QLabel*>("dialogBody")),
                 QStringLiteral("新版本 <b>2.0</b> 已下载完成，请安装后继续使用。"));

        coordinator->setForceDialogShown(true);
        coordinator->setStateForTest(info, UpgradePhase::ready, 1.0, std::nullopt,
                                     QStringLiteral("/tmp/p.zip"));
        QCOMPARE(shownText(find<QLabel>("upgradeStatus")),
                 QStringLiteral("新版本 <b>2.0</b> 已下载，可安装并重启"));
    }

    void mandatoryConfirmCannotBeDismissed() {
        // Keeps the automatic install dialog away, so the one dialog counted below is the
        // confirmation opened by the banner's button.
        coordinator->setForceDialogShown(true);
        coordinator->setStateForTest(offered(true), UpgradePhase::ready, 1.0, std::nullopt,
                                     QStringLiteral("/tmp/p.zip"));
        QCoreApplication::processEvents();
        QTest::mouseClick(find<QPushButton>("upgradeInstall"), Qt::LeftButton);
        QTRY_VERIFY(openDialog() && openDialog()->isVisible());
        QTest::keyClick(overlays->dialogs().last(), Qt::Key_Escape);
        QTest::mouseClick(overlays->dialogs().last(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(300);
        QCOMPARE(overlays->dialogs().size(), 1);
        shoot(QStringLiteral("upgrade_confirm_dialog_mandatory"));
        QTest::mouseClick(openDialog()->findChild<QPushButton*>("confirmUpgrade"), Qt::LeftButton);
        QTRY_COMPARE(exits, 1);
    }

    void retryButtonDownloadsAgain() {
        const QByteArray data = packageBytes(256 * 1024);
        PackageServer packages(data);
        UpgradeInfo info = offered();
        info.downloadUrl = packages.url();
        // The checksum is taken from the very bytes the server hands out, as the retried download
        // has to pass as complete and end in the ready phase.
        info.md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        coordinator->setStateForTest(info, UpgradePhase::failed, 0.2, UpgradeCoordinator::kDownloadFailed);
        QCoreApplication::processEvents();
        QTest::mouseClick(find<QPushButton>("upgradeRetry"), Qt::LeftButton);
        QTRY_COMPARE(coordinator->phase(), UpgradePhase::ready);
        // Exactly one request shows that the click started the download once and that the first
        // attempt was enough.
        QCOMPARE(packages.requests(), 1);
        QCOMPARE(find<QLabel>("upgradeStatus")->text(),
                 QStringLiteral("新版本 1.21.0+21 已下载，可安装并重启"));
    }

    // An installation of the system's package manager (its marker beside the program's shared data)
    // checks and shows the offer with the package manager's command, but downloads, writes and hands
    // over nothing, and a mandatory update leaves the learner in the application; without the marker
    // the package is downloaded as before.
    void packageManagedInstallation_data() {
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("enforce");
        QTest::newRow("package, optional") << true << false;
        QTest::newRow("package, mandatory") << true << true;
        QTest::newRow("portable, optional") << false << false;
        QTest::newRow("portable, mandatory") << false << true;
    }
    void packageManagedInstallation() {
        QFETCH(bool, marker);
        QFETCH(bool, enforce);
        const QString markerPath = root.filePath(QStringLiteral("share/drovana/package-managed"));
        QDir(root.path()).mkpath(QStringLiteral("share/drovana"));
        // A marker left behind by another row would turn a portable row into a package-managed
        // one. The guard below removes it again even when a check fails and returns early.
        QFile::remove(markerPath);
        const auto removeMarker = qScopeGuard([&] { QFile::remove(markerPath); });
        if (marker) {
            // The file stays empty, as its presence alone is what counts. The inner scope closes
            // it before the checks that follow.
            QFile f(markerPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Checked before anything else, so that a change in where AppProcess looks for the marker
        // shows up here and not later as a puzzling wrong phase.
        QCOMPARE(AppProcess::packageMarkerPath(), QDir::toNativeSeparators(markerPath));
        QCOMPARE(AppProcess::isPackageManaged(), marker);
        // Other tests and the portable rows download into this folder. It has to be gone
        // beforehand, because the package rows end by checking that it does not exist.
        QDir(upgradeRoot()).removeRecursively();

        const QByteArray data = packageBytes(256 * 1024);
        PackageServer packages(data);
        HttpFixture api;
        api.on("/api/pcsettingapi/checkVersion", [&](const RecordedRequest&) {
            QJsonObject o{{"hasUpdate", 1},
                          {"enforce", enforce ? 1 : 0},
                          {"newversion", "1.21.0+21"},
                          {"downloadurl", packages.url()},
                          {"md5", QString::fromLatin1(
                                      QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex())}};
            return HttpFixture::envelope(1, QJsonDocument(o).toJson(QJsonDocument::Compact));
        });
        useServer(api.baseUrl());
        int shortcuts = 0;
        UpgradeCoordinator::Hooks hooks;
        hooks.launchUpdater = [this](const QString& p) {
            launched << p;
            return true;
        };
        hooks.exitApp = [this] { ++exits; };
        hooks.ensureShortcut = [&shortcuts] { ++shortcuts; };
        // Replaces the hooks from initPage. The shortcut hook now counts its calls, which tells
        // the two kinds of installation apart: one call for a portable one, none for a package.
        coordinator->setHooks(hooks);
        // Drops earlier log lines, so the message looked for below can only come from this run.
        consoleLines().clear();

        // In the package rows the phase is compared right after this call returns, so the check
        // must be finished by then. In the portable rows the download may still be running, so the
        // phase is polled for up to 10 seconds.
        runTask(coordinator->startInBackground());
        const QString version = QStringLiteral("1.21.0+21");
        if (!marker) {
            // Today's behaviour: downloaded, ready to install, and a mandatory one asks for it at once.
            QTRY_COMPARE_WITH_TIMEOUT(coordinator->phase(), UpgradePhase::ready, 10000);
            QCOMPARE(packages.requests(), 1);
            QCOMPARE(shortcuts, 1);
            QCOMPARE(banner()->statusText(), QStringLiteral("新版本 1.21.0+21 已下载，可安装并重启"));
            QVERIFY(shown("upgradeInstall"));
            // initPage made a new coordinator and nothing here sets forceDialogShown, so a
            // mandatory update has to open its dialog by itself.
            if (enforce)
                QTRY_VERIFY(openDialog() &&
                            openDialog()->objectName() == QStringLiteral("forceInstallDialog"));
            return;
        }
        QCOMPARE(coordinator->phase(), UpgradePhase::viaPackageManager);
        QVERIFY(coordinator->packageManaged());
        QCOMPARE(api.requests().size(), size_t(1)); // the check still runs
        QCOMPARE(shortcuts, 0);                     // the package brings its own menu entry
        QVERIFY(consoleHas(QStringLiteral("新版本 1.21.0+21 由系统软件包管理器安装，跳过下载和安装程序")));
        QCoreApplication::processEvents();
        QVERIFY(banner()->isVisible());
        QCOMPARE(
            find<QLabel>("upgradeStatus")->text(),
            (enforce
                 ? QStringLiteral("必须更新到新版本 %1，请用系统的软件包管理器更新（sudo apt update && sudo "
                                  "apt upgrade）")
                 : QStringLiteral(
                       "新版本 %1 已发布，请用系统的软件包管理器更新（sudo apt update && sudo apt upgrade）"))
                .arg(version));
        QVERIFY(!shown("upgradeInstall"));
        QVERIFY(!shown("upgradeRetry"));
        QVERIFY(!shown("upgradeProgress"));
        QCOMPARE(shown("upgradeLater"), !enforce);
        QCOMPARE(shown("upgradeCollapse"), !enforce);
        // A mandatory update stays open but never locks the learner out with a dialog.
        coordinator->setCollapsed(true);
        // The request to collapse is ignored for a mandatory update, so collapsed() stays false
        // there and turns true only for an optional one.
        QCOMPARE(coordinator->collapsed(), !enforce);
        coordinator->setCollapsed(false);
        QTest::qWait(100);
        QVERIFY(overlays->dialogs().isEmpty());

        // No way leads to a download or to the updater, and nothing is written anywhere.
        runTask(coordinator->retryDownload());
        // installNow reports false when it has not handed anything over. It is called directly
        // because the banner shows no install button in this phase.
        QVERIFY(!runTask(coordinator->installNow()));
        QTest::qWait(100);
        QCOMPARE(packages.requests(), 0);
        // Still the single request of the first check: neither the retry nor the installation
        // attempt may ask the server again.
        QCOMPARE(api.requests().size(), size_t(1));
        QVERIFY(launched.isEmpty());
        QCOMPARE(exits, 0);
        QCOMPARE(coordinator->phase(), UpgradePhase::viaPackageManager);
        QVERIFY(!QFileInfo::exists(upgradeRoot()));
        QVERIFY(QDir(AppProcess::applicationFolder()).isEmpty());

        if (enforce) {
            catalogue::use(QStringLiteral("zh_UG"));
            const auto chinese = qScopeGuard([] { catalogue::use(QString()); });
            QTRY_VERIFY(find<QLabel>("upgradeStatus")
                            ->text()
                            .startsWith(QStringLiteral("يېڭى نەشرى \u20661.21.0+21\u2069")));
            // The command has to come through the translation letter by letter, since the learner
            // is meant to type it as it stands.
            QVERIFY(find<QLabel>("upgradeStatus")
                        ->text()
                        .contains(QStringLiteral("sudo apt update && sudo apt upgrade")));
            shoot(QStringLiteral("upgrade_banner_package_manager_uyghur"));
        }
    }

    void appRootShowsBannerOverEveryPage() {
        // The real app root: the check starts after the first frame and the banner covers the login page.
        const QByteArray data = packageBytes(512 * 1024);
        PackageServer packages(data);
        HttpFixture api;
        api.on("/api/pcsettingapi/checkVersion", [&](const RecordedRequest& r) {
            QJsonObject o{
                {"hasUpdate", 1},
                {"newversion", "1.21.0+21"},
                {"downloadurl", packages.url()},
                {"md5", QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex())},
                {"asked", r.query.value("version")}};
            return HttpFixture::envelope(1, QJsonDocument(o).toJson(QJsonDocument::Compact));
        });
        api.on("/api/pcsettingapi/getSettings",
               [](const RecordedRequest&) { return HttpFixture::envelope(1, "{}"); });
        useServer(api.baseUrl());
        // Set before openApp, because the app root built there is what starts the check. The other
        // tests rely on the banner host not starting one of its own accord.
        UpgradeBannerHost::setAutoStartInTests(true);
        closeApp();
        openApp();
        // The banner host wraps the navigator itself and not a single page. That is why the banner
        // stays in place whichever page the navigator shows; the login page is only the example
        // checked below.
        QCOMPARE(app->upgradeBannerHost()->child(), static_cast<QWidget*>(app->navigator()));
        UpgradeCoordinator* c = app->upgradeCoordinator();
        QTRY_COMPARE_WITH_TIMEOUT(c->phase(), UpgradePhase::ready, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(),
                                 8000);
        UpgradeBanner* b = app->upgradeBannerHost()->banner();
        QVERIFY(b->isVisible());
        QCOMPARE(b->statusText(), QStringLiteral("新版本 1.21.0+21 已下载，可安装并重启"));
        shoot(QStringLiteral("upgrade_banner_over_login"));
        // A dialog opens above the banner.
        runDetached([](QWidget* ctx) -> QCoro::Task<void> {
            // The dialog coroutine stays suspended for as long as the dialog is open, so the test
            // starts it detached and does not wait for it. The lambda captures nothing and takes
            // its context as a parameter: parameters are copied into the coroutine frame, while
            // captures would be gone with the temporary lambda. The builder lives in that frame
            // too.
            const std::function<QWidget*()> builder = [] { return new QLabel(QStringLiteral("对话框")); };
            co_await showCustomDialog(ctx, builder);
        }(app));
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        const QWidget* layer = app->overlays()->dialogs().first();
        // childAt gives the deepest visible widget at a point, here the centre of the banner in
        // the app's coordinates. The result has to be the dialog layer or something inside it; if
        // the banner lay on top, one of its own widgets would be found.
        const QWidget* top = app->childAt(b->mapTo(app, QPoint(b->width() / 2, b->height() / 2)));
        QVERIFY(top == layer || layer->isAncestorOf(top));
    }
};

// The moc file is included at the end because the class with Q_OBJECT is defined in this source
// file and not in a header, so its generated code has to be compiled after the class.
QTEST_MAIN(UpgradeBannerTest)
#include "upgrade_banner_test.moc"
