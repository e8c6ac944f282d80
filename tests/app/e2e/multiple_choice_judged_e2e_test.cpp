// End to end against the reference server: multiple-choice questions of 科目四 are judged in practice
// once the learner confirms the chosen letters. An incomplete selection confirmed with Enter is wrong and
// reaches the server's wrong book; a whole one confirmed with the button is right.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "home/home_controller.h"
#include "home/home_page.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "services/question_service.h"
#include "sign_in/login_page.h"
#include "utils/logger_util.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const SubjectType kSubject4{"4", QStringLiteral("科目四")};

// Splits the stored answer at each bar, so "a| C" gives A and C. A question without an answer
// gives an empty list. Empty pieces are dropped before trimming, so a piece of blanks only would
// stay as an empty letter.
QStringList rightLetters(const QuestionModel& q) {
    QStringList letters;
    for (const QString& piece : q.right.value_or(QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        letters << piece.trimmed().toUpper();
    return letters;
}
} // namespace

// One server lives for the whole suite, and its single test walks one session from sign-in to the
// wrong book. The steps build on each other: the first question must end wrong and the second
// right, because the badge counts and the server's list at the end are the sum of both.
class MultipleChoiceJudgedE2ETest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
        server = std::make_unique<ReferenceServer>();
        // A failed check returns from here, so the address is taken only from a server that
        // started.
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
    }

    // The index of the first multiple-choice question at or after `from`, -1 when none.
    static int nextMultiple(const QuestionList& questions, int from) {
        // A start past the end skips the loop and gives -1, so callers may pass the last index
        // plus one.
        for (int i = from; i < questions.size(); ++i)
            if (questions[i].isMultiple())
                return i;
        return -1;
    }

private slots:
    void confirmedSelectionsAreJudgedAndTheWrongOneIsKept() {
        QVERIFY(server->addUser(QStringLiteral("duoxuan01"), QStringLiteral("mima12345")));
        openApp();
        QApplication::setActiveWindow(window.get());
        HomePage* home = signInAs(QStringLiteral("duoxuan01"), QStringLiteral("mima12345"));
        QVERIFY(home);
        clickOn(home->tabButton(HomePage::Tab::subject4));
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled(), 8000);

        clickOn(home->studyButton());
        // The guarded pointer turns null when the page is destroyed, which the wait after the back
        // button relies on.
        QPointer<PracticePage> page = waitForPage<PracticePage>();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && page->body()->isVisible(), 5000);
        QTest::qWait(PracticePage::kWatchDelayMs);
        PracticeController* controller = page->controller();
        QCOMPARE(controller->subjectType().exam, QStringLiteral("4"));

        // The first multiple choice: one right letter only, confirmed with Enter.
        const int first = nextMultiple(*controller->questions(), 0);
        QVERIFY(first >= 0);
        controller->handleTapTargetIndex(first);
        // Indexes count from 0 and shown numbers from 1: index 4 shows as 5. Waiting for the
        // number keeps the next clicks off the previous question's options.
        QTRY_COMPARE(page->body()->content().number, first + 1);
        QPushButton* confirm = page->body()->confirmButton();
        QVERIFY(confirm->isVisible());
        // A copy, since its id is still needed after the page and its controller's current
        // question have moved on.
        const QuestionModel incomplete = *controller->currentQuestion();
        // With "A|C" only A is chosen below; a single right letter would make that selection
        // whole.
        QVERIFY(rightLetters(incomplete).size() > 1);
        clickOn(page->body()->optionButton(rightLetters(incomplete).first()));
        QTRY_VERIFY(confirm->isEnabled());
        QTest::qWait(50);
        saveScreenshot(window.get(), QStringLiteral("study_loop_multiple_choice_confirm"));
        press(Qt::Key_Return);
        // Checked without waiting, so Enter has to submit before the key press returns.
        QVERIFY(controller->isSubmitted());
        QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
        QTest::qWait(DialogLayer::kTransitionMs + 80);
        clickOn(app->findChild<QWidget*>("skillTipDialog")->findChild<QWidget*>("skillClose"));
        // The next question is opened only once no dialog layer is left to cover the options.
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());

        // The next one: every right letter, confirmed with the button; a right answer moves on.
        const int second = nextMultiple(*controller->questions(), first + 1);
        // Also fails when no second one exists, as -1 is below any valid first index.
        QVERIFY(second > first);
        controller->handleTapTargetIndex(second);
        QTRY_COMPARE(page->body()->content().number, second + 1);
        for (const QString& letter : rightLetters(*controller->currentQuestion()))
            clickOn(page->body()->optionButton(letter));
        // This is the pointer taken on the first question, so the body must keep the same button
        // from one question to the next.
        QTRY_VERIFY(confirm->isEnabled());
        clickOn(confirm);
        QTRY_COMPARE(controller->currentIndex(), second + 1);
        QCOMPARE(page->bottomBar()->rightBadge()->count(), 1);
        QCOMPARE(page->bottomBar()->wrongBadge()->count(), 1);

        clickOn(page->header()->backButton());
        QTRY_VERIFY_WITH_TIMEOUT(!page, 8000);
        QTRY_COMPARE_WITH_TIMEOUT(home->controller()->wrongQuestionCount(), 1, 8000);
        QList<int> book;
        for (const QuestionModel& q :
             runTask(loadQuestionListByMode(kSubject4, smallCar(), QStringLiteral("cuoti"))))
            book << q.id.value_or(-1);
        // Compares the whole list, so the rightly answered question must be absent and the wrong
        // one present just once.
        QCOMPARE(book, QList<int>{*incomplete.id});
    }
};

QTEST_MAIN(MultipleChoiceJudgedE2ETest)
#include "multiple_choice_judged_e2e_test.moc"
