// A day of study without the server, against the real reference server: the learner signs in and the bank
// comes down; the server goes away and the application starts again on the remembered session: home
// offline with its counts, a sequential practice, the wrong book and a mock exam all work from the bank;
// the answers and the exam log wait; the server comes back and they reach it exactly once (counted on the
// server), and home stops saying it is offline.
#include "answer_letters.h"
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_operation_bar.h"
#include "exam/exam_page.h"
#include "exam/exam_question_section.h"
#include "exam/exam_result_page.h"
#include "home/home_controller.h"
#include "home/home_page.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/question_options.h"
#include "question_views/tap_button.h"
#include "services/local_bank.h"
#include "services/net.h"
#include "services/question_service.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

class OfflineStudyE2eTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<ReferenceServer> server;

    // What the server holds for the learner.
    int serverCount(const QString& table) const {
        return server
            ->query(QStringLiteral(
                        "SELECT COUNT(*) FROM %1 t JOIN users u ON u.id = t.user_id WHERE u.username = "
                        "'lixian'")
                        .arg(table))
            .value(0)
            .value(0)
            .toInt();
    }

    void leave(QWidget* page, HomePage* home, QWidget* backButton) {
        QPointer<QWidget> guard(page);
        clickOn(backButton);
        if (!QTest::qWaitFor([&] { return !guard; }, 8000))
            saveScreenshot(window.get(), QStringLiteral("offline_study_leave_failed"));
        QVERIFY(!guard);
        QTRY_COMPARE(app->navigator()->currentPage(), static_cast<QWidget*>(home));
    }

    // Answers `count` questions of the open practice (multiple choice passed over), the first one wrong;
    // returns the id answered wrong.
    int answerInPractice(PracticePage* page, int count) {
        PracticeController* controller = page->controller();
        int wrongId = 0;
        for (int answered = 0; answered < count;) {
            if (!QTest::qWaitFor(
                    [&] { return page->body()->content().number == controller->currentIndex() + 1; }))
                return 0;
            const QuestionModel q = *controller->currentQuestion();
            if (q.isMultiple()) {
                clickOn(page->bottomBar()->nextButton());
                continue;
            }
            const bool wrong = answered == 0;
            const int index = controller->currentIndex();
            clickOn(page->body()->optionButton(letterJudged(q, !wrong)));
            ++answered;
            if (wrong) {
                wrongId = q.id.value_or(0);
                if (!QTest::qWaitFor(
                        [this] { return app->findChild<QWidget*>("skillTipDialog") != nullptr; }))
                    return 0;
                QTest::qWait(DialogLayer::kTransitionMs + 80);
                clickOn(app->findChild<QWidget*>("skillTipDialog")->findChild<QWidget*>("skillClose"));
                QTest::qWaitFor([this] { return app->findChildren<DialogLayer*>().isEmpty(); });
                clickOn(page->bottomBar()->nextButton());
            }
            if (!QTest::qWaitFor([&] { return controller->currentIndex() == index + 1; }))
                return 0;
        }
        return wrongId;
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("lixian"), QStringLiteral("mima12345")));
        useServer(server->baseUrl());
    }

    void initPage() override {
        LocalBank::setEnabled(true);
        LocalBank::current().clear();
    }

    void cleanupPage() override { QVERIFY(server->restart()); }

private slots:
    void aDayOfflineArrivesOnceWhenTheServerIsBack() {
        openApp();
        QApplication::setActiveWindow(window.get());
        HomePage* home = signInAs(QStringLiteral("lixian"), QStringLiteral("mima12345"));
        QVERIFY(home);
        const BankScope scope = home->controller()->bankScope();
        QTRY_VERIFY_WITH_TIMEOUT(LocalBank::current().isComplete(scope), 15000);

        // The server goes; the next start of the application comes up on home all the same.
        server->stop();
        restartApp();
        QApplication::setActiveWindow(window.get());
        home = waitForPage<HomePage>(20000);
        QVERIFY2(home, "the application did not come up on home offline");
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(home->showsOfflineBadge(), 15000);
        QCOMPARE(home->controller()->questionCount(), 123);
        saveScreenshot(window.get(), QStringLiteral("offline_study_home"));

        // A sequential practice from the bank: the first answer wrong, the next two right.
        clickOn(home->studyButton());
        PracticePage* practice = waitForPage<PracticePage>(10000);
        QVERIFY(practice);
        QTRY_VERIFY_WITH_TIMEOUT(practice->isReady() && practice->body()->isVisible(), 8000);
        QTest::qWait(PracticePage::kWatchDelayMs);
        QCOMPARE(int(practice->controller()->questions()->size()), 123);
        const int wrongId = answerInPractice(practice, 3);
        QVERIFY(wrongId > 0);
        saveScreenshot(window.get(), QStringLiteral("offline_study_practice"));
        leave(practice, home, practice->header()->backButton());
        QTRY_COMPARE_WITH_TIMEOUT(home->controller()->wrongQuestionCount(), 1, 8000);

        // The wrong book opens with that question.
        clickOn(home->wrongBookButton());
        PracticePage* book = waitForPage<PracticePage>(10000);
        QVERIFY(book);
        QTRY_VERIFY_WITH_TIMEOUT(book->isReady() && book->body()->isVisible(), 8000);
        QCOMPARE(int(book->controller()->questions()->size()), 1);
        QCOMPARE(book->controller()->questions()->at(0).id, std::optional<int>(wrongId));
        // Out with the keyboard this time.
        {
            QPointer<PracticePage> guard(book);
            press(book, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!guard, 8000);
            QTRY_COMPARE(app->navigator()->currentPage(), static_cast<QWidget*>(home));
        }

        // A mock exam from the bank, handed in after one answer.
        clickOn(home->examButton());
        QPointer<ExamPage> exam = waitForPage<ExamPage>(10000);
        QVERIFY(exam);
        QTRY_VERIFY_WITH_TIMEOUT(exam->isReady(), 8000);
        ExamController* sitting = exam->controller();
        QTRY_VERIFY(sitting->currentQuestion());
        QCOMPARE(sitting->questions().size(), 100); // the car's subject-1 paper: 40 true/false, 60 single
        const QString letter = letterJudged(*sitting->currentQuestion(), true);
        QTRY_VERIFY(exam->answerRow()->answerButton(letter) &&
                    exam->answerRow()->answerButton(letter)->isVisible());
        clickOn(exam->answerRow()->answerButton(letter));
        clickOn(exam->operationBar()->submitButton());
        QTRY_VERIFY(app->findChild<QWidget*>("examFinishDialog"));
        QTest::qWait(DialogLayer::kTransitionMs + 80);
        clickOn(app->findChild<QWidget*>("examFinishDialog")->findChild<QWidget*>("examFinishConfirm"));
        ExamResultPage* result = waitForPage<ExamResultPage>(10000);
        QVERIFY(result);
        QTRY_VERIFY_WITH_TIMEOUT(result->showsUploadNotice(), 8000);
        saveScreenshot(window.get(), QStringLiteral("offline_study_exam_result"));
        clickOn(result->homeButton());
        QTRY_COMPARE(currentPage(), static_cast<QWidget*>(home));

        // Everything waits here; nothing reached the server.
        QCOMPARE(pendingExamLogCount(), 1);
        QCOMPARE(serverCount(QStringLiteral("exam_logs")), 0);
        QCOMPARE(serverCount(QStringLiteral("cuoti")), 0);
        QVERIFY(home->showsOfflineBadge());

        // The server comes back: what waited arrives once, and home is online again.
        QVERIFY2(server->restart(), qPrintable(server->error()));
        QTRY_VERIFY_WITH_TIMEOUT(!home->showsOfflineBadge(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(serverCount(QStringLiteral("exam_logs")), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(serverCount(QStringLiteral("cuoti")) >= 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(pendingExamLogCount(), 0, 5000);
        const int wrongOnServer = serverCount(QStringLiteral("cuoti"));
        // The exam's wrong answers joined the book too: home shows what the server now holds.
        QTRY_COMPARE_WITH_TIMEOUT(home->controller()->wrongQuestionCount(), wrongOnServer, 8000);

        // More triggers (home reading its counts again) send nothing twice.
        runTask(home->controller()->sendWhatWaited());
        runTask(home->controller()->updateWrongAndCollectionQuestion());
        QTest::qWait(300);
        QCOMPARE(serverCount(QStringLiteral("exam_logs")), 1);
        QCOMPARE(serverCount(QStringLiteral("cuoti")), wrongOnServer);
        saveScreenshot(window.get(), QStringLiteral("offline_study_back_online"));
    }
};

QTEST_MAIN(OfflineStudyE2eTest)
#include "offline_study_e2e_test.moc"
