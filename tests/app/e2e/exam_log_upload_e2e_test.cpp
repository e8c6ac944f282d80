// An exam handed in while the server is down reaches it once the server is back, exactly once: against
// the real reference server (stopped at hand-in and started again on the same database and address),
// through a counting proxy that shows every request the application sends.
#include "coro_wait.h"
#include "counting_proxy.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "vehicles.h"

#include "app.h"
#include "domain/vehicle_rules.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "exam/exam_result_page.h"
#include "home/home_controller.h"
#include "home/home_page.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/question_service.h"
#include "services/study_lists.h"
#include "sign_in/login_page.h"
#include "utils/async.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrl>

namespace {
const SubjectType kSubject1{"1", QStringLiteral("科目一")};
const QString kNotUploaded = QStringLiteral("成绩未上传，联网后自动上传");
} // namespace

class ExamLogUploadE2eTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    std::unique_ptr<CountingProxy> proxy;

    // Exam-log reports that went over the wire (not the listing, examlogs).
    int examLogPosts() const { return int(proxy->paths().count(QStringLiteral("/api/index/examlog"))); }
    QString storedLogs(const QString& user) const {
        return server
            ->query(QStringLiteral("SELECT COUNT(*) FROM exam_logs e JOIN users u ON u.id = e.user_id "
                                   "WHERE u.username = '%1'")
                        .arg(user))
            .value(0)
            .value(0);
    }

    QWidget* dialogContent(const QString& objectName) const {
        for (DialogLayer* layer : app->overlays()->dialogs())
            if (layer->content()->objectName() == objectName)
                return layer->content();
        return nullptr;
    }

    // Signs `name` in through the login page of the open app (a new account unless `add` is false).
    HomePage* signIn(const QString& name, bool add = true) {
        if (add && !server->addUser(name, QStringLiteral("mima12345")))
            return nullptr;
        return signInAs(name, QStringLiteral("mima12345"));
    }

    // Out through the user menu: the login page alone.
    void signOut(HomePage* home) {
        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        home->userMenu()->findChild<QAction*>("menuLogout")->trigger();
    }

    void initPage() override {
        openApp();
        QApplication::setActiveWindow(window.get());
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        proxy = std::make_unique<CountingProxy>(quint16(QUrl(server->baseUrl()).port()));
        useServer(proxy->baseUrl());
    }

private slots:
    void anExamHandedInOfflineReachesTheServerOnce() {
        HomePage* home = signIn(QStringLiteral("lixian01"));
        QVERIFY(home);
        const ExamSettingModel setting = vehicle_rules::rebuildExamSettings(smallCar()).at(0);
        const QuestionList paper = runTask(loadQuestionListForSimulatedExam(kSubject1, smallCar(), 5, 2));
        QCOMPARE(paper.size(), 5);
        runDetached(routes::openExam(home, kSubject1, smallCar(), setting, paper));
        ExamPage* page = waitForPage<ExamPage>();
        QVERIFY(page);
        ExamController* controller = page->controller();
        controller->handleAnswer(QStringLiteral("A"));

        // The server goes down; the paper is handed in all the same.
        server->stop();
        proxy->clear();
        controller->handleExamCommit();
        QTRY_VERIFY_WITH_TIMEOUT(dialogContent("examFinishDialog"), 5000);
        QTest::qWait(DialogLayer::kTransitionMs);
        QTest::mouseClick(dialogContent("examFinishDialog")->findChild<TapButton*>("examFinishConfirm"),
                          Qt::LeftButton);
        ExamResultPage* result = waitForPage<ExamResultPage>();
        QVERIFY(result);
        QTRY_VERIFY(!result->isComputing());
        QTRY_VERIFY_WITH_TIMEOUT(result->showsUploadNotice(), 5000);
        QVERIFY(result->uploadNoticeLabel()->isVisible());
        QCOMPARE(result->uploadNoticeLabel()->text(), kNotUploaded);
        QTest::qWait(100);
        saveScreenshot(window.get(), QStringLiteral("study_loop_result_not_uploaded"));
        QTRY_VERIFY(examLogPosts() >= 1); // tried at hand-in, and failed
        QCOMPARE(pendingExamLogCount(), 1);
        QVERIFY(isExamLogPending(result->outcome().logId));

        // Back up on the same database; home reading its counts (as at every sign-in and start) sends the
        // log, and the page that is still open stops saying it has not been.
        QVERIFY2(server->restart(), qPrintable(server->error()));
        QCOMPARE(storedLogs(QStringLiteral("lixian01")), QStringLiteral("0"));
        runTask(home->controller()->updateWrongAndCollectionQuestion());
        QTRY_VERIFY_WITH_TIMEOUT(!result->showsUploadNotice(), 5000);
        QCOMPARE(storedLogs(QStringLiteral("lixian01")), QStringLiteral("1"));
        QCOMPARE(server->query(QStringLiteral("SELECT client_id, score FROM exam_logs")),
                 (QList<QStringList>{{result->outcome().logId, QString::number(result->score()->score)}}));
        QCOMPARE(pendingExamLogCount(), 0);
        const int sent = examLogPosts();

        // Later triggers (home loading its counts again, coming back home) send nothing more.
        runTask(home->controller()->updateWrongAndCollectionQuestion());
        clickOn(result->homeButton());
        QTRY_COMPARE(currentPage(), static_cast<QWidget*>(home));
        QTest::qWait(200);
        QCOMPARE(examLogPosts(), sent);
        QCOMPARE(storedLogs(QStringLiteral("lixian01")), QStringLiteral("1"));
    }

    // Logs wait per account: another learner signing in on this machine sends none of them, and their
    // own learner's next sign-in does.
    void waitingLogsStayWithTheirLearner() {
        HomePage* home = signIn(QStringLiteral("lixian02"));
        QVERIFY(home);
        storeExamRecord(kSubject1, smallCar(), 91, 100, true, std::chrono::seconds(600), 100);
        QCOMPARE(pendingExamLogCount(), 1);
        signOut(home);

        HomePage* other = signIn(QStringLiteral("lixian03"));
        QVERIFY(other);
        QCOMPARE(pendingExamLogCount(), 0);
        runTask(app->studyLists()->sendPendingExamLogs());
        QCOMPARE(storedLogs(QStringLiteral("lixian03")), QStringLiteral("0"));
        QCOMPARE(storedLogs(QStringLiteral("lixian02")), QStringLiteral("0"));
        signOut(other);

        QVERIFY(signIn(QStringLiteral("lixian02"), false));
        QTRY_COMPARE(storedLogs(QStringLiteral("lixian02")), QStringLiteral("1"));
        QCOMPARE(pendingExamLogCount(), 0);
    }
};

QTEST_MAIN(ExamLogUploadE2eTest)
#include "exam_log_upload_e2e_test.moc"
