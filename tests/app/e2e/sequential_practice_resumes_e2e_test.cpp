// End to end against the reference server with a bank of several pages: 顺序练习 goes through the
// subject's whole bank in bank order, reads it page by page as the learner moves on, and opens again at
// the question where the learner left with the session's tallies and answers. Category practice keeps
// its own place and says which category it is.
#include "answer_letters.h"
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "home/home_controller.h"
#include "home/home_page.h"
#include "home/session_starter.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/question_options.h"
#include "question_views/tap_button.h"
#include "services/question_pager.h"
#include "services/study_lists.h"
#include "sign_in/login_page.h"
#include "utils/logger_util.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class SequentialPracticeResumesE2ETest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    QPointer<HomePage> home;
    int subjectOneTotal = 0;

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
        // The demo bank and 600 generated questions: 科目一 of the car runs over three pages.
        server = std::make_unique<ReferenceServer>(
            QStringList{QStringLiteral("--synthetic"), QStringLiteral("600")});
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
        const QList<QStringList> rows =
            server->query(QStringLiteral("SELECT count(*) FROM questions WHERE kemu = 1"));
        subjectOneTotal = rows.value(0).value(0).toInt();
        QVERIFY(subjectOneTotal > 2 * QuestionPager::kPageSize);
    }

    void signIn() {
        QVERIFY(server->addUser(QStringLiteral("shunxu01"), QStringLiteral("mima12345")));
        openApp();
        QApplication::setActiveWindow(window.get());
        home = signInAs(QStringLiteral("shunxu01"), QStringLiteral("mima12345"));
        QVERIFY(home);
    }

    PracticePage* openSequential() {
        clickOn(home->studyButton());
        PracticePage* page = waitForPage<PracticePage>();
        if (page && !QTest::qWaitFor([page] { return page->isReady() && page->body()->isVisible(); }, 5000))
            return nullptr;
        QTest::qWait(PracticePage::kWatchDelayMs);
        return page;
    }

    void leave(QPointer<PracticePage> page) {
        clickOn(page->header()->backButton());
        QTRY_VERIFY_WITH_TIMEOUT(!page, 5000);
        QTRY_VERIFY(home->isVisible());
        // The save runs on in the background; the next page reads the lists again.
        QTRY_COMPARE_WITH_TIMEOUT(app->studyLists()->savesUnderWay(), 0, 8000);
    }

    void answer(PracticePage* page, bool right) {
        PracticeController* controller = page->controller();
        const int index = controller->currentIndex();
        QTRY_COMPARE(page->body()->content().number, index + 1);
        clickOn(page->body()->optionButton(letterJudged(*controller->currentQuestion(), right)));
        if (!right) {
            QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
            QTest::qWait(DialogLayer::kTransitionMs + 80);
            clickOn(app->findChild<QWidget*>("skillTipDialog")->findChild<QWidget*>("skillClose"));
            QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
            clickOn(page->bottomBar()->nextButton());
        }
        QTRY_COMPARE(controller->currentIndex(), index + 1);
    }

private slots:
    void takesUpWhereTheLearnerLeft() {
        signIn();
        const QString total = QString::number(subjectOneTotal);

        // The whole bank, in bank order, one page of it loaded.
        QPointer<PracticePage> page = openSequential();
        QVERIFY(page);
        PracticeController* controller = page->controller();
        QCOMPARE(page->header()->title(), QStringLiteral("顺序练习"));
        QCOMPARE(page->bottomBar()->progressText(), QStringLiteral("1/") + total);
        QCOMPARE(controller->questions()->size(), subjectOneTotal);
        QVERIFY(controller->pager()->isLoaded(QuestionPager::kPageSize - 1));
        QVERIFY(!controller->pager()->isLoaded(2 * QuestionPager::kPageSize));
        int previous = 0;
        for (int i = 0; i < QuestionPager::kPageSize; ++i) {
            const int id = controller->questions()->at(i).id.value_or(-1);
            QVERIFY2(id > previous, qPrintable(QStringLiteral("question %1").arg(i)));
            previous = id;
        }

        // 24 answers, the fourth wrong; the learner leaves at question 25.
        const int wrongIndex = 3;
        for (int i = 0; i < 24; ++i)
            answer(page, i != wrongIndex);
        const int wrongId = controller->questions()->at(wrongIndex).id.value();
        QCOMPARE(page->bottomBar()->progressText(), QStringLiteral("25/") + total);
        leave(page);

        // Back at question 25, the tallies and the answers as they were.
        page = openSequential();
        QVERIFY(page);
        controller = page->controller();
        QCOMPARE(controller->currentIndex(), 24);
        QCOMPARE(page->bottomBar()->progressText(), QStringLiteral("25/") + total);
        QCOMPARE(page->bottomBar()->rightBadge()->count(), 23);
        QCOMPARE(page->bottomBar()->wrongBadge()->count(), 1);
        QVERIFY(controller->sessionWrongIds().contains(wrongId));
        saveScreenshot(window.get(), QStringLiteral("study_loop_resumed_sequential"));
        controller->handleTapTargetIndex(wrongIndex);
        QTRY_COMPARE(controller->currentIndex(), wrongIndex);
        QVERIFY(controller->isSubmitted());

        // Across pages: the page of question 451 arrives when asked for, in bank order after the first.
        const int far = 2 * QuestionPager::kPageSize + 50;
        controller->handleTapTargetIndex(far);
        QTRY_COMPARE(controller->currentIndex(), far);
        QVERIFY(controller->currentQuestion()->id.value_or(0) > previous);
        // Near the end of a page the next one is read ahead.
        controller->handleTapTargetIndex(QuestionPager::kPageSize - 5);
        QTRY_COMPARE(controller->currentIndex(), QuestionPager::kPageSize - 5);
        QTRY_VERIFY(controller->pager()->isLoaded(QuestionPager::kPageSize));
        controller->handleTapTargetIndex(far);
        QTRY_COMPARE(controller->currentIndex(), far);
        leave(page);

        page = openSequential();
        QVERIFY(page);
        QCOMPARE(page->controller()->currentIndex(), far);
        QCOMPARE(page->bottomBar()->progressText(), QString::number(far + 1) + QLatin1Char('/') + total);
        // Only the page the learner is on was read to open it.
        QVERIFY(!page->controller()->pager()->isLoaded(0));
        leave(page);

        // A category keeps its own place, under its own name.
        runTask(home->controller()->sessions()->startCategoryPractice(6));
        page = waitForPage<PracticePage>();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && page->body()->isVisible(), 5000);
        QTest::qWait(PracticePage::kWatchDelayMs); // in place, the opening slide over
        QCOMPARE(page->header()->title(), QStringLiteral("安全驾驶"));
        QCOMPARE(page->controller()->currentIndex(), 0);
        QCOMPARE(page->bottomBar()->rightBadge()->count(), 0);
        for (const QuestionModel& q : *page->controller()->questions())
            if (q.id)
                QCOMPARE(q.cate, QStringLiteral("6"));
        leave(page);
    }
};

QTEST_MAIN(SequentialPracticeResumesE2ETest)
#include "sequential_practice_resumes_e2e_test.moc"
