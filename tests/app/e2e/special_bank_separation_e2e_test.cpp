// The special banks keep their own records: against the real reference server, a three-ability mock exam
// and a wrong answer in full-score practice leave 科目一's study history, exam history, wrong book (here and
// on the server) and readiness estimate as they were, and show in their own bank's history instead.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "vehicles.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "exam/exam_result_page.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "progress/progress_page.h"
#include "provider/config_provider.h"
#include "question_views/question_options.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/study_history.h"
#include "special_banks/special_bank_page.h"
#include "special_banks/three_ability_page.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QTest>

namespace {
// Plays one long scenario for a single learner and compares the records before and after it. The
// suite signs in once by request and hands the token to the app; the test then reads 科目一's
// progress, answers questions in two special banks and opens the progress page again. What it
// gathers on the way, such as the readiness estimate, the wrong question ids and the mock score,
// is what the closing checks expect, so the steps depend on their order. Local stores, server
// tables and the page itself are each checked.
const SubjectType kSubject1{"1", QStringLiteral("科目一")};

// Tries the options one at a time and lets the model judge. If C is the right one of A to D,
// asking for right rejects A and B and returns C, while asking for wrong returns A at once. When
// no single letter gives the wanted verdict the result is an empty string.
QString letterThatIs(const QuestionModel& q, bool right) {
    for (const QuestionOption& option : questionOptions(q)) {
        // Answers a copy, so the caller's question stays as it was.
        QuestionModel probe = q;
        probe.userAnswer = {option.letter};
        if (probe.isUserAnswerRight() == right)
            return option.letter;
    }
    return {};
}
} // namespace

class SpecialBankSeparationE2eTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    // The page at the bottom of the test's navigation, which backHome() returns to. The guarded
    // pointer turns null if the widget is destroyed.
    QPointer<QWidget> home;

    // Null when no open dialog has that content, which lets closeDialog() poll it for both the
    // opening and the closing.
    QWidget* dialogContent(const QString& objectName) const {
        for (DialogLayer* layer : app->overlays()->dialogs())
            if (layer->content()->objectName() == objectName)
                return layer->content();
        return nullptr;
    }
    void closeDialog(const QString& objectName, const QString& buttonName) {
        QTRY_VERIFY_WITH_TIMEOUT(dialogContent(objectName), 5000);
        // The click waits until the opening transition has had its time.
        QTest::qWait(DialogLayer::kTransitionMs);
        QTest::mouseClick(dialogContent(objectName)->findChild<TapButton*>(buttonName), Qt::LeftButton);
        QTRY_VERIFY(!dialogContent(objectName));
    }
    // Rows of the learner's server-side wrong book per bank ("" the subject's own).
    QList<QStringList> serverWrongBook() const {
        // The order is fixed so that the rows can be compared with a literal list. An entry in the
        // subject's own book would add a row with an empty bank, so one comparison shows both what
        // was saved and that nothing went to 科目一. Rows are not filtered by user; the suite adds
        // one learner.
        return server->query(QStringLiteral("SELECT bank, COUNT(*) FROM cuoti GROUP BY bank ORDER BY bank"));
    }
    QList<QStringList> serverExamLogs() const {
        return server->query(
            QStringLiteral("SELECT bank, COUNT(*) FROM exam_logs GROUP BY bank ORDER BY bank"));
    }
    // What 科目一's progress page shows of the learner.
    ProgressPage* openSubjectOneProgress() {
        // The result is null when another page is on top or the data is not complete within 8
        // seconds, so callers verify it before use.
        routes::openProgress(home, kSubject1, smallCar());
        auto* page = qobject_cast<ProgressPage*>(currentPage());
        if (page && !QTest::qWaitFor([page] { return page->isComplete() && page->isVisible(); }, 8000))
            return nullptr;
        return page;
    }
    void backHome() {
        // Pops whatever lies above home, however many pages a step has opened. Home must still be
        // in the stack for the loop to end.
        while (currentPage() != home)
            Navigator::popPage(currentPage());
        QTRY_COMPARE(currentPage(), home.data());
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("fenkai01"), QStringLiteral("mima12345")));
        useServer(server->baseUrl());
        const QVariantMap login{{QStringLiteral("account"), QStringLiteral("fenkai01")},
                                {QStringLiteral("password"), QStringLiteral("mima12345")}};
        // Signs in with a plain request instead of the login page. useServer() has to come first,
        // as the path given here is relative to that address.
        const QJsonValue data = runTask(Net::post(QStringLiteral("/api/user/pcLogin"), {}, login));
        useToken(data.toObject().value("token").toString());
    }

    void initPage() override {
        openApp();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        app->configProvider()->updateCurrentLicenseType(smallCar());
        // A bare widget is enough: the routes need a page to start from, not the real home page.
        home = new QWidget;
        app->navigator()->push(home);
    }

private slots:
    void specialBanksLeaveSubjectOneAlone() {
        ProgressPage* before = openSubjectOneProgress();
        QVERIFY(before);
        // A copy, because backHome() takes away the page that holds the data.
        const ReadinessEstimate readinessBefore = before->data().readiness;
        QVERIFY(before->data().exams.isEmpty());
        backHome();

        // A three-ability mock exam: three wrong answers, two right, handed in.
        routes::openStudyMode(home, StudyMode::threeAbility);
        auto* threeAbility = qobject_cast<ThreeAbilityPage*>(currentPage());
        QVERIFY(threeAbility);
        clickOn(threeAbility->mockButton());
        auto* examPage = waitForPage<ExamPage>();
        QVERIFY(examPage);
        ExamController* exam = examPage->controller();
        // Checked before any answer is given, since the later counts rest on the exam belonging to
        // this bank.
        QCOMPARE(exam->subject().bank, QuestionBank::threeAbility);
        QSet<int> wrongIds;
        // Questions 0, 1 and 2 are answered wrong, 3 and 4 right: three wrong ids and five answers
        // in all, the numbers checked further down.
        for (int i = 0; i < 5; ++i) {
            // Copied, since the id is still needed after handleNext() has been called.
            const QuestionModel q = *exam->currentQuestion();
            const bool wrong = i < 3;
            exam->handleAnswer(letterThatIs(q, !wrong));
            exam->handleNext();
            if (wrong) {
                wrongIds << *q.id;
                // A wrong answer brings up a dialog, which is closed before the exam is expected
                // to stand at the next question.
                closeDialog("wrongQuestionDialog", "wrongClose");
            }
            QTRY_COMPARE(exam->currentIndex(), i + 1);
        }
        exam->handleExamCommit();
        closeDialog("examFinishDialog", "examFinishConfirm");
        auto* result = waitForPage<ExamResultPage>();
        QVERIFY(result);
        QTRY_VERIFY(!result->isComputing());
        // Kept to recognise this exam in the bank's history at the end.
        const int mockScore = result->score()->score;
        // Polled, as the wrong answers may reach the server after the result page is up.
        QTRY_COMPARE_WITH_TIMEOUT(serverWrongBook(), (QList<QStringList>{{"sanli", "3"}}), 5000);
        QTRY_COMPARE(serverExamLogs(), (QList<QStringList>{{"sanli", "1"}}));
        QCOMPARE(pendingExamLogCount(), 0);
        backHome();

        // A wrong answer in full-score practice, saved as the page is left.
        routes::openStudyMode(home, StudyMode::fullScore);
        auto* fullScore = qobject_cast<SpecialBankPage*>(currentPage());
        QVERIFY(fullScore);
        QTRY_VERIFY_WITH_TIMEOUT(fullScore->isReady() && !fullScore->cardButtons().isEmpty(), 8000);
        clickOn(fullScore->cardButtons().first());
        auto* practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        PracticeController* controller = practice->controller();
        QCOMPARE(controller->subjectType().bank, QuestionBank::fullScore);
        // Looks for the first question that takes a single answer, since letterThatIs() supplies
        // one letter. With two multiple-choice questions at the front, index ends at 2.
        int index = 0;
        while (controller->questions()->at(index).isMultiple())
            ++index;
        controller->handleTapTargetIndex(index);
        const QuestionModel asked = *controller->currentQuestion();
        controller->handleAnswer(letterThatIs(asked, false));
        // The exit is awaited to its end, so the server's rows can be compared at once without
        // polling.
        runTask(controller->handleExit());
        // The new row sorts ahead of the mock exam's, whose count must still be 3.
        QCOMPARE(serverWrongBook(), (QList<QStringList>{{"manfenxuexi", "1"}, {"sanli", "3"}}));
        backHome();

        // 科目一's own records are as they were: here, on the server and in the estimate.
        StudyHistory::current().flush();
        QCOMPARE(StudyHistory::current().answerCount(QStringLiteral("1"), 1), 0);
        QVERIFY(StudyHistory::current().categoryTallies(QStringLiteral("1"), 1).isEmpty());
        QVERIFY(currentReviewCards(QStringLiteral("1"), 1).isEmpty());
        // The key carries the subject's index here; the special banks' books, read further down,
        // have the bank's name in that place.
        QVERIFY(question_service::localIds(QStringLiteral("wrong_question_CN_1_1")).isEmpty());
        QVERIFY(runTask(getWrongQuestionList(QStringLiteral("CN"), QStringLiteral("1"), 1)).isEmpty());
        QVERIFY(localExamHistory(QStringLiteral("1"), 1).isEmpty());
        // Opened anew, so the page shows the learner's state after both special banks were used.
        ProgressPage* after = openSubjectOneProgress();
        QVERIFY(after);
        QVERIFY(after->data().exams.isEmpty());
        QCOMPARE(after->data().readiness.known, readinessBefore.known);
        QCOMPARE(after->data().readiness.score, readinessBefore.score);
        for (const CategoryProgress& c : after->data().categories)
            QCOMPARE(c.answered, 0);

        // Each special bank has its records, and its mock exam shows in its own history.
        QCOMPARE(StudyHistory::current().answerCount(QStringLiteral("sanli"), 1), 5);
        QCOMPARE(StudyHistory::current().answerCount(QStringLiteral("manfenxuexi"), 1), 1);
        const QList<int> sanliBook = question_service::localIds(QStringLiteral("wrong_question_CN_sanli_1"));
        // Compared as sets, because the order in the book does not matter here.
        QCOMPARE(QSet<int>(sanliBook.cbegin(), sanliBook.cend()), wrongIds);
        QCOMPARE(question_service::localIds(QStringLiteral("wrong_question_CN_manfenxuexi_1")),
                 QList<int>{*asked.id});
        QComboBox* selector = after->subjectSelector();
        const int sanli = selector->findText(QStringLiteral("三力题库"));
        // findText() gives -1 when the selector has no such entry.
        QVERIFY(sanli >= 0);
        selector->setCurrentIndex(sanli);
        // Qt emits activated() for a choice made by the user, not for setCurrentIndex(), so the
        // signal is sent by hand.
        emit selector->activated(sanli);
        QCOMPARE(after->subject().bank, QuestionBank::threeAbility);
        // Waits for the server's exams as well. Counting earlier could see the local record alone
        // and would not show that the two are merged into one.
        QTRY_VERIFY_WITH_TIMEOUT(after->isComplete() && after->showsServerExams(), 8000);
        QCOMPARE(after->data().exams.size(), 1); // stored here and logged on the server: one exam
        QCOMPARE(after->data().exams[0].score, mockScore);
        // This bank gets a chart of its exams but no readiness estimate.
        QVERIFY(!after->showsEstimate());
        QVERIFY(after->showsExamChart());
    }
};

QTEST_MAIN(SpecialBankSeparationE2eTest)
#include "special_bank_separation_e2e_test.moc"
