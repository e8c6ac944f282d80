// Home and a server that comes and goes, against the real reference server behind a counting proxy: the
// local bank's download shown on home while it runs; the 离线 pill while the server cannot be reached (also
// when the application starts so), gone once the server answers again; what was kept while offline (an
// exam log, a wrong-book change) reaching the server exactly once however many triggers fire; clearing the
// local bank from the user menu.
#include "coro_wait.h"
#include "counting_proxy.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "vehicles.h"

#include "app.h"
#include "home/clear_bank_dialog.h"
#include "home/home_controller.h"
#include "home/home_page.h"
#include "home/reconnect_probe.h"
#include "question_views/tap_button.h"
#include "services/local_bank.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/study_lists.h"
#include "sign_in/login_page.h"
#include "utils/async.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace {
const SubjectType kSubject1{"1", QStringLiteral("科目一")};
const QString kPassword = QStringLiteral("mima12345");
} // namespace

class OfflineHomeE2eTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    std::unique_ptr<CountingProxy> proxy;

    HomePage* signIn(const QString& name) {
        if (!server->addUser(name, kPassword))
            return nullptr;
        return signInAs(name, kPassword);
    }

    QString serverCount(const QString& sql) const { return server->query(sql).value(0).value(0); }

    // Waits until the bank home shows is stored whole and no refresh of it runs.
    bool bankSettles(HomePage* home) {
        const BankScope scope = home->controller()->bankScope();
        return QTest::qWaitFor(
            [&] {
                return LocalBank::current().isComplete(scope) && !LocalBank::current().isRefreshing(scope);
            },
            15000);
    }

    // The server goes down and home finds out (its next read of the counts gets no answer).
    void goOffline(HomePage* home) {
        server->stop();
        runTask(home->controller()->updateWrongAndCollectionQuestion());
        QVERIFY(!Net::isServerReachable());
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        // More than one download page, so a download can be caught half way.
        server = std::make_unique<ReferenceServer>(
            QStringList{QStringLiteral("--synthetic"), QStringLiteral("600")});
        QVERIFY2(server->ok(), qPrintable(server->error()));
        proxy = std::make_unique<CountingProxy>(quint16(QUrl(server->baseUrl()).port()));
        useServer(proxy->baseUrl());
    }

    void initPage() override {
        LocalBank::setEnabled(true); // off after every reset, so that other tests keep their own answers
        // A test that failed half way may have left the server down.
        QVERIFY2(server->restart(), qPrintable(server->error()));
        proxy->releaseReplies();
        proxy->clear();
        LocalBank::current().setPageLimitForTest(0);
        LocalBank::current().clear();
        openApp();
        QApplication::setActiveWindow(window.get());
    }

private slots:
    // The download of the bank shows its progress on home, and the pill goes once the bank is whole.
    void downloadProgressShowsWhileTheBankDownloads() {
        // The first run is cut after one page, as a lost connection would.
        LocalBank::current().setPageLimitForTest(1);
        HomePage* home = signIn(QStringLiteral("xiazai01"));
        QVERIFY(home);
        const BankScope scope = home->controller()->bankScope();
        QTRY_VERIFY_WITH_TIMEOUT(LocalBank::current().status(scope).downloaded > 0 &&
                                     !LocalBank::current().isRefreshing(scope),
                                 10000);
        QVERIFY(!LocalBank::current().isComplete(scope));
        QVERIFY(!home->showsDownloadProgress());

        // The next run goes on from the second page, whose answer waits in the proxy meanwhile.
        LocalBank::current().setPageLimitForTest(0);
        proxy->holdReplies(QStringLiteral("/api/index/flutterQuestions"));
        home->controller()->refreshBank();
        const LocalBank::Status cut = LocalBank::current().status(scope);
        const int percent = cut.downloaded * 100 / cut.downloadTotal;
        QVERIFY(percent > 0 && percent < 100);
        QTRY_VERIFY_WITH_TIMEOUT(home->showsDownloadProgress(), 5000);
        QCOMPARE(home->downloadProgressText(), QStringLiteral("正在下载题库 %1%").arg(percent));
        QVERIFY(home->downloadProgress()->geometry().bottom() < home->height());
        // A second trigger (home reading its counts again) starts no second download.
        home->controller()->refreshBank();

        proxy->releaseReplies();
        QTRY_VERIFY_WITH_TIMEOUT(!home->showsDownloadProgress(), 10000);
        QVERIFY(bankSettles(home));
        QCOMPARE(LocalBank::current().status(scope).questions, cut.downloadTotal);
        QVERIFY(!home->showsOfflineBadge());
    }

    // Offline, home says so and when its bank was last updated; the server back, the pill goes by itself
    // (the probe finds it). A later start without the server lands on home all the same, signed in.
    void offlinePillComesAndGoes() {
        HomePage* home = signIn(QStringLiteral("lixian11"));
        QVERIFY(home);
        QVERIFY(bankSettles(home));
        QVERIFY(!home->showsOfflineBadge());
        const QDateTime updated = home->controller()->bankUpdatedAt();
        QVERIFY(updated.isValid());
        home->controller()->reconnectProbe()->setDelaysForTest(100, 400);

        goOffline(home);
        QTRY_VERIFY(home->showsOfflineBadge());
        QCOMPARE(home->offlineBadgeText(), QStringLiteral("离线 · 题库更新于 ") +
                                               updated.toLocalTime().toString(QStringLiteral("MM-dd HH:mm")));
        // Another subject, whose bank is not stored: the pill says so.
        home->controller()->updateCurrentSubject(home->controller()->subjectList().at(1));
        QTRY_COMPARE(home->offlineBadgeText(), QStringLiteral("离线 · 尚未下载题库"));
        QVERIFY(home->controller()->reconnectProbe()->isWaiting());

        QVERIFY2(server->restart(), qPrintable(server->error()));
        QTRY_VERIFY_WITH_TIMEOUT(!home->showsOfflineBadge(), 5000);
        QVERIFY(Net::isServerReachable());
        QVERIFY(!home->controller()->reconnectProbe()->isWaiting());
        // Back online, the bank of the subject shown is downloaded too.
        QVERIFY(bankSettles(home));
        home->controller()->updateCurrentSubject(home->controller()->subjectList().at(0));

        // The next start, with the server gone: the remembered session, no password asked.
        QVERIFY(bankSettles(home));
        server->stop();
        restartApp();
        HomePage* again = waitForPage<HomePage>(15000);
        QVERIFY(again);
        QVERIFY(app->findChildren<LoginPage*>().isEmpty() ||
                !app->findChildren<LoginPage*>().first()->isVisible());
        QCOMPARE(again->userDisplayName(), QStringLiteral("lixian11"));
        QTRY_VERIFY_WITH_TIMEOUT(again->controller()->isFilled(), 10000);
        QVERIFY(again->showsOfflineBadge());
        QVERIFY2(again->offlineBadgeText().startsWith(QStringLiteral("离线 · 题库更新于 ")),
                 qPrintable(again->offlineBadgeText()));
        again->controller()->reconnectProbe()->setDelaysForTest(100, 400);
        QVERIFY2(server->restart(), qPrintable(server->error()));
        QTRY_VERIFY_WITH_TIMEOUT(!again->showsOfflineBadge(), 10000);
    }

    // An exam log and a wrong-book change kept while offline reach the server once the server answers,
    // exactly once, though the probe, a request getting through and home's own reads all trigger a send.
    void whatWaitedReachesTheServerOnce() {
        HomePage* home = signIn(QStringLiteral("lixian12"));
        QVERIFY(home);
        QVERIFY(bankSettles(home));
        HomeController* controller = home->controller();
        controller->reconnectProbe()->setDelaysForTest(100, 400);
        const int question =
            server->query(QStringLiteral("SELECT id FROM questions WHERE kemu = 1 ORDER BY id LIMIT 1"))
                .value(0)
                .value(0)
                .toInt();
        QVERIFY(question > 0);

        goOffline(home);
        QTRY_VERIFY(home->showsOfflineBadge());
        const QString logId =
            storeExamRecord(kSubject1, smallCar(), 92, 100, true, std::chrono::seconds(900), 100);
        app->studyLists()->keepWrongBookChange(question_service::currentLan(), QStringLiteral("1"), 1,
                                               question, true);
        QVERIFY(app->studyLists()->hasPendingChanges(question_service::currentLan(), QStringLiteral("1"), 1));
        // What home counts offline already holds the change.
        runTask(controller->updateWrongAndCollectionQuestion());
        QCOMPARE(home->wrongBookCount(), QStringLiteral("1"));
        proxy->clear();

        QSignalSpy sent(controller, &HomeController::whatWaitedSent);
        QVERIFY2(server->restart(), qPrintable(server->error()));
        // Every trigger at once: the probe (due any moment), and two more sends asked for directly.
        runDetached(controller->sendWhatWaited());
        runDetached(controller->sendWhatWaited());
        QTRY_VERIFY_WITH_TIMEOUT(!sent.isEmpty() && !controller->isSendingWhatWaited(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!home->showsOfflineBadge(), 5000);
        QTest::qWait(300); // anything still on its way arrives

        const QString user = QStringLiteral("(SELECT id FROM users WHERE username = 'lixian12')");
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM exam_logs WHERE user_id = ") + user),
                 QStringLiteral("1"));
        QCOMPARE(serverCount(QStringLiteral("SELECT client_id FROM exam_logs WHERE user_id = ") + user),
                 logId);
        QCOMPARE(
            serverCount(QStringLiteral("SELECT COUNT(*) FROM cuoti WHERE question_id = %1 AND user_id = ")
                            .arg(question) +
                        user),
            QStringLiteral("1"));
        QCOMPARE(proxy->count(QStringLiteral("/api/index/examlog")) -
                     proxy->count(QStringLiteral("/api/index/examlogs")),
                 1);
        QCOMPARE(proxy->count(QStringLiteral("/api/index/cuoti")), 1);
        QCOMPARE(pendingExamLogCount(), 0);
        QVERIFY(
            !app->studyLists()->hasPendingChanges(question_service::currentLan(), QStringLiteral("1"), 1));
        QCOMPARE(home->wrongBookCount(), QStringLiteral("1"));

        // Later triggers find nothing waiting and send nothing.
        runTask(controller->sendWhatWaited());
        QCOMPARE(proxy->count(QStringLiteral("/api/index/cuoti")), 1);
        QCOMPARE(serverCount(QStringLiteral("SELECT COUNT(*) FROM exam_logs WHERE user_id = ") + user),
                 QStringLiteral("1"));
    }

    // The user menu tells what the bank takes on disk; clearing it asks first, then empties it and (online)
    // downloads the bank shown again.
    void clearingTheCacheFromTheMenu() {
        HomePage* home = signIn(QStringLiteral("qingchu01"));
        QVERIFY(home);
        QVERIFY(bankSettles(home));
        const BankScope scope = home->controller()->bankScope();
        QVERIFY(LocalBank::current().diskBytes() > 0);

        const auto openMenu = [&] {
            clickOn(home->userCard());
            QTRY_VERIFY(home->userMenu()->isVisible());
        };
        const auto dialog = [&]() -> ClearBankDialog* { return app->findChild<ClearBankDialog*>(); };
        openMenu();
        QAction* size = home->userMenu()->findChild<QAction*>("menuBankSize");
        QVERIFY(size && !size->isEnabled());
        QCOMPARE(size->text(), QStringLiteral("题库缓存 ") + HomePage::bankSizeText());
        QVERIFY(HomePage::bankSizeText().contains(QStringLiteral(" MB")));
        QAction* clear = home->userMenu()->findChild<QAction*>("menuClearBank");
        QVERIFY(clear && clear->isEnabled());
        QCOMPARE(clear->text(), QStringLiteral("清除题库缓存"));

        // "取消" leaves the bank as it is. (A click on the item closes the menu, then runs it.)
        home->userMenu()->close();
        clear->trigger();
        QTRY_VERIFY(dialog());
        QVERIFY(dialog()->findChild<QLabel*>("clearBankText")->text().contains(HomePage::bankSizeText()));
        QTest::qWait(DialogLayer::kTransitionMs);
        clickOn(dialog()->cancelButton());
        QTRY_VERIFY(!dialog());
        QVERIFY(LocalBank::current().isComplete(scope));

        // "清除": emptied at once, then downloaded again since the server answers.
        QSignalSpy cleared(&LocalBank::current(), &LocalBank::cleared);
        openMenu();
        home->userMenu()->close();
        clear->trigger();
        QTRY_VERIFY(dialog());
        QTest::qWait(DialogLayer::kTransitionMs);
        clickOn(dialog()->confirmButton());
        QTRY_COMPARE(cleared.count(), 1);
        QTRY_COMPARE(app->overlays()->currentToastText(), QStringLiteral("题库缓存已清除"));
        QVERIFY(bankSettles(home));
        QCOMPARE(cleared.count(), 1);
    }
};

QTEST_MAIN(OfflineHomeE2eTest)
#include "offline_home_e2e_test.moc"
