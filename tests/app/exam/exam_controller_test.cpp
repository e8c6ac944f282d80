// The mock exam's controller over a page in an app window, with an in-process server for the wrong book
// and the exam log: taps that only record, judging on "下一题", the wrong-question dialog and the move on,
// the five-wrong offer, hand-in (counts, the confirmation at 0 and its repeats, the record stored once,
// the wrong book merged even when the page is gone), and the countdown that stops with the page.
#include "page_test_base.h"
#include "recording_audio_player.h"
#include "study_list_server.h"

#include "exam/exam_controller.h"
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/study_history.h"
#include "services/study_lists.h"
#include "utils/prefs.h"
#include "utils/registry.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

QuestionModel question(std::optional<int> id, const QString& type, const QString& right) {
    QuestionModel q;
    q.id = id;
    q.type = type;
    q.right = right;
    q.question = QStringLiteral("题干");
    q.a = QStringLiteral("甲");
    q.b = QStringLiteral("乙");
    if (type != QLatin1String("2")) {
        q.c = QStringLiteral("丙");
        q.d = QStringLiteral("丁");
    }
    return q;
}

// `count` single-choice questions with ids 1..count, right answer A.
QuestionList singles(int count) {
    QuestionList list;
    for (int i = 1; i <= count; ++i)
        list << question(i, "1", "A");
    return list;
}

VehicleType vehicle() {
    VehicleType v;
    v.id = 1;
    v.type = QStringLiteral("xiaoche");
    v.name = QStringLiteral("小车");
    return v;
}
const SubjectType kSubject{"1", QStringLiteral("科目一")};

ExamSettingModel setting(int minutes = 45) {
    ExamSettingModel s;
    s.id = 1;
    s.examMinutes = minutes;
    s.passScore = 90;
    s.singleChoicePoints = 1;
    s.trueFalsePoints = 1;
    s.multipleChoicePoints = 2;
    return s;
}

} // namespace

class ExamControllerTest : public PageTest {
    Q_OBJECT
    StudyLists lists;

private:
    std::unique_ptr<StudyListServer> server;
    QPointer<QWidget> page;
    QPointer<ExamController> controller;

    // An app window with a plain page on it; the controller works over that page.
    ExamController* open(QuestionList list, int minutes = 45) {
        openApp();
        page = new QWidget;
        app->navigator()->push(page);
        const ExamSettingModel paper = paperSetting(setting(minutes), list);
        controller = new ExamController(&lists, page, kSubject, vehicle(), paper, std::move(list),
                                        new RecordingAudioPlayer, page);
        controller->start();
        return controller;
    }

    QWidget* dialogContent(const QString& objectName) const {
        for (DialogLayer* layer : app->overlays()->dialogs())
            if (layer->content()->objectName() == objectName)
                return layer->content();
        return nullptr;
    }
    int openDialogCount(const QString& objectName) const {
        int n = 0;
        for (DialogLayer* layer : app->overlays()->dialogs())
            n += layer->content()->objectName() == objectName ? 1 : 0;
        return n;
    }
    // Closes the open dialog named `objectName` through its button `buttonName`.
    void press(const QString& objectName, const QString& buttonName) {
        QTRY_VERIFY(dialogContent(objectName));
        auto* button = dialogContent(objectName)->findChild<TapButton*>(buttonName);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!dialogContent(objectName));
    }
    void closeWrongDialog() { press("wrongQuestionDialog", "wrongClose"); }

    // Answers the current question with `letter` and judges it; a wrong answer's dialog is closed.
    void answerAndNext(const QString& letter, bool expectWrong) {
        controller->handleAnswer(letter);
        controller->handleNext();
        if (expectWrong)
            closeWrongDialog();
    }

    void initSuite() override { useToken(QStringLiteral("tok")); }

    // A server of its own per test, answering the wrong book and the exam log.
    void initPage() override {
        server = std::make_unique<StudyListServer>();
        server->http().on("/api/index/examlog",
                          [](const RecordedRequest&) { return HttpFixture::envelope(1); });
        useServer(server->baseUrl());
    }

    void cleanupPage() override { server.reset(); }

private slots:
    void startSetsTheFullTimeAndTicksFromOneAndAHalfSeconds() {
        QElapsedTimer clock;
        clock.start();
        open(singles(3));
        QCOMPARE(controller->currentIndex(), 0);
        QCOMPARE(controller->currentQuestion()->id, std::optional<int>(1));
        QCOMPARE(ExamController::of(), controller.data());
        QCOMPARE(controller->remainingSeconds(), 2700);
        QSignalSpy ticks(controller, &ExamController::remainingSecondsChanged);
        QTRY_COMPARE_WITH_TIMEOUT(controller->remainingSeconds(), 2699, 5000);
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(ticks.count(), 1);
        window.reset();
        QCOMPARE(ExamController::of(), nullptr);
    }

    void tapsOnlyRecord_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("answer");
        QTest::newRow("multiple: A C A leaves C") << "3" << QStringList{"A", "C", "A"} << QStringList{"C"};
        QTest::newRow("multiple: sorted") << "3" << QStringList{"C", "A"} << QStringList{"A", "C"};
        QTest::newRow("multiple: emptied again") << "3" << QStringList{"B", "B"} << QStringList{};
        QTest::newRow("single: last tap wins") << "1" << QStringList{"B", "D", "A"} << QStringList{"A"};
        QTest::newRow("true/false") << "2" << QStringList{"A", "B"} << QStringList{"B"};
    }
    void tapsOnlyRecord() {
        QFETCH(QString, type);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, answer);
        open({question(1, type, "A"), question(2, "1", "A")});
        QSignalSpy cells(controller, &ExamController::questionChanged);
        for (const QString& letter : taps)
            controller->handleAnswer(letter);
        QCOMPARE(controller->selectedAnswers(), answer);
        QCOMPARE(controller->questions()[0].userAnswer, answer);
        QVERIFY(!controller->showResult());
        QVERIFY(!controller->questions()[0].isSubmitted);
        QVERIFY(controller->sessionRightIds().isEmpty() && controller->sessionWrongIds().isEmpty());
        // Only the answered cell redraws.
        for (const QList<QVariant>& cell : cells)
            QCOMPARE(cell.at(0).toInt(), 0);
    }

    void nextJudgesAnsweredQuestionsOnly() {
        const int recorded = StudyHistory::current().answerCount("1", 1);
        open({question(1, "1", "A"), question(2, "1", "A"), question(3, "1", "A")});
        controller->handlePrevious();
        QCOMPARE(controller->currentIndex(), 0); // the first stays first

        controller->handleNext(); // no answer: skipped unjudged
        QCOMPARE(controller->currentIndex(), 1);
        QVERIFY(!controller->questions()[0].isSubmitted);

        answerAndNext("A", false);
        QCOMPARE(controller->currentIndex(), 2);
        QCOMPARE(controller->sessionRightIds(), QSet<int>{2});

        controller->handleTapTargetIndex(1); // back on a judged question: locked, shows its result
        QVERIFY(controller->showResult());
        QCOMPARE(controller->selectedAnswers(), QStringList{"A"});
        controller->handleAnswer("B");
        QCOMPARE(controller->selectedAnswers(), QStringList{"A"});
        controller->handleNext(); // not judged again
        QCOMPARE(controller->sessionRightIds(), QSet<int>{2});

        // The last question is judged and stays on screen.
        answerAndNext("A", false);
        QCOMPARE(controller->currentIndex(), 2);
        QVERIFY(controller->questions()[2].isSubmitted);
        QVERIFY(controller->showResult());
        controller->handleTapTargetIndex(7); // outside the paper: ignored
        QCOMPARE(controller->currentIndex(), 2);
        // The two judged answers are in the study history, nothing more.
        StudyHistory::current().flush();
        QCOMPARE(StudyHistory::current().answerCount("1", 1), recorded + 2);
    }

    void wrongAnswerShowsTheDialogThenMovesOn() {
        open(singles(3));
        controller->handleAnswer("B");
        controller->handleNext();
        QCOMPARE(controller->sessionWrongIds(), QSet<int>{1});
        QVERIFY(controller->questions()[0].isSubmitted);
        QTRY_VERIFY(dialogContent("wrongQuestionDialog"));
        QCOMPARE(controller->currentIndex(), 0); // stays until the dialog is closed
        closeWrongDialog();
        QTRY_COMPARE(controller->currentIndex(), 1);
    }

    void theFifthWrongAnswerOffersHandInOnce_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("继续考试") << false;
        QTest::newRow("确认交卷") << true;
    }
    void theFifthWrongAnswerOffersHandInOnce() {
        QFETCH(bool, confirm);
        QSignalSpy merged(&lists, &StudyLists::wrongCountChanged);
        open(singles(10));
        QSignalSpy handedIn(controller, &ExamController::handedIn);
        for (int i = 0; i < 4; ++i) {
            answerAndNext("B", true);
            QTRY_COMPARE(controller->currentIndex(), i + 1);
            QVERIFY(!dialogContent("examFinishDialog"));
        }
        answerAndNext("B", true); // the fifth: study dialog first, then the offer
        QTRY_VERIFY(dialogContent("examFinishDialog"));
        QVERIFY(controller->wrongPromptShown());
        QCOMPARE(controller->currentIndex(), 4);
        auto* counts = dialogContent("examFinishDialog")->findChild<TextBlockView*>("examFinishLine2");
        QVERIFY(counts);
        QCOMPARE(counts->plainText(), QStringLiteral("你当前考试答对0题，答错5题，未答5题。"));
        if (confirm) {
            press("examFinishDialog", "examFinishConfirm");
            QTRY_COMPARE(handedIn.count(), 1);
            QCOMPARE(controller->currentIndex(), 4); // no move
            QVERIFY(!controller->isCountdownRunning());
            QTRY_COMPARE(merged.count(), 1); // the five wrong answers reached the wrong book
            QCOMPARE(server->wrong(), (QSet<int>{1, 2, 3, 4, 5}));
            return;
        }
        press("examFinishDialog", "examFinishContinue");
        QTRY_COMPARE(controller->currentIndex(), 5);
        answerAndNext("B", true); // a sixth: only the study dialog
        QTRY_COMPARE(controller->currentIndex(), 6);
        QTest::qWait(DialogLayer::kTransitionMs);
        QVERIFY(!dialogContent("examFinishDialog"));
        QCOMPARE(handedIn.count(), 0);
    }

    void handInCountsAreNeverNegative_data() {
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("answeredOnly");
        QTest::addColumn<int>("unanswered");
        QTest::newRow("10 right, 3 wrong of 50") << 50 << 10 << 3 << 0 << 37;
        QTest::newRow("answered but never judged counts as unanswered") << 5 << 1 << 1 << 2 << 3;
        QTest::newRow("all judged") << 3 << 2 << 1 << 0 << 0;
    }
    void handInCountsAreNeverNegative() {
        QFETCH(int, questions);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(int, answeredOnly);
        QFETCH(int, unanswered);
        open(singles(questions));
        for (int i = 0; i < right; ++i)
            answerAndNext("A", false);
        for (int i = 0; i < wrong; ++i) {
            answerAndNext("B", true);
            QTRY_COMPARE(controller->currentIndex(), std::min(right + i + 1, questions - 1));
        }
        for (int i = 0; i < answeredOnly; ++i) {
            controller->handleAnswer("A");
            controller->handleTapTargetIndex(controller->currentIndex() + 1);
        }
        QCOMPARE(controller->rightCount(), right);
        QCOMPARE(controller->wrongCount(), wrong);
        QCOMPARE(controller->unansweredCount(), unanswered);
    }

    void aQuestionWithoutIdIsJudgedButCountedNowhere() {
        open({question(std::nullopt, "1", "A"), question(2, "1", "A")});
        controller->handleAnswer("B");
        controller->handleNext();
        QVERIFY(controller->questions()[0].isSubmitted);
        QVERIFY(controller->sessionWrongIds().isEmpty());
        QCOMPARE(controller->unansweredCount(), 2);
        closeWrongDialog();
    }

    // Time up with the hand-in confirmation open: it closes, the notice shows, the paper goes in once, and
    // no answer is taken any more.
    void timeUpClosesTheDialogsAndHandsIn() {
        open(singles(3), 1);
        QSignalSpy handedIn(controller, &ExamController::handedIn);
        controller->handleAnswer("A");
        controller->handleExamCommit();
        QTRY_COMPARE(openDialogCount("examFinishDialog"), 1);
        for (int second = 0; second < 60; ++second)
            controller->tick();
        QCOMPARE(controller->remainingSeconds(), 0);
        QCOMPARE(handedIn.size(), 1);
        QVERIFY(controller->isHandedIn());
        QCOMPARE(app->overlays()->currentToastText(), QStringLiteral("考试时间到"));
        QTRY_COMPARE(openDialogCount("examFinishDialog"), 0);
        QTRY_VERIFY(!controller->isConfirmationOpen());
        const QStringList answered = controller->questions()[0].userAnswer;
        controller->handleAnswer("B");
        QCOMPARE(controller->questions()[0].userAnswer, answered);
        controller->tick();
        QCOMPARE(handedIn.size(), 1);
    }

    void handInStoresTheRecordOnceAndMergesTheWrongBook() {
        server->setWrong({77});
        QSignalSpy announced(&lists, &StudyLists::wrongCountChanged);
        open(singles(4));
        QSignalSpy handedIn(controller, &ExamController::handedIn);
        answerAndNext("A", false);
        answerAndNext("B", true);
        // Pending in the wrong book before the hand-in: an application that ends now loses nothing.
        const QString key = question_service::recordKey("wrong_question", "CN", "1", 1);
        QCOMPARE(question_service::pendingChanges(key).added, QSet<int>{2});
        QTRY_COMPARE(controller->currentIndex(), 2);
        controller->handleAnswer("A");               // chosen, never judged: still scored
        for (int second = 0; second < 125; ++second) // 2 min 5 s into the exam
            controller->tick();
        controller->handleExamCommit();
        press("examFinishDialog", "examFinishConfirm");
        QTRY_COMPARE(handedIn.count(), 1);
        controller->handleExamCommit(); // after hand-in: nothing
        controller->tick();

        const ExamOutcome outcome = handedIn.at(0).at(0).value<ExamOutcome>();
        QCOMPARE(outcome.wrongIds, QList<int>{2});
        QCOMPARE(outcome.questions.size(), 4);
        QCOMPARE(outcome.questions[2].userAnswer, QStringList{"A"});
        QCOMPARE(outcome.setting.singleChoiceCount, 4);
        QVERIFY(!controller->isCountdownRunning());

        QTRY_COMPARE(server->wrong(), (QSet<int>{77, 2}));
        QTRY_COMPARE(announced.count(), 1);
        const int announcedCount = announced.at(0).at(3).toInt(); // (lan, exam, vehicleId, count)
        QCOMPARE(announcedCount, 2);
        QVERIFY(question_service::pendingChanges(key).isEmpty());
        const QStringList history = Prefs::store().value(question_service::historyKey("1", 1)).toStringList();
        QCOMPARE(history.size(), 1);
        QVERIFY2(history[0].contains("\"score\":2,\"totalScore\":4,\"passed\":false"),
                 qPrintable(history[0]));
        QTRY_COMPARE(server->count("/api/index/examlog"), 1);
        // The time used goes on in seconds: 125 in the history and the report, 2 whole minutes.
        QCOMPARE(outcome.costSeconds, 125);
        QVERIFY2(history[0].contains("\"costSeconds\":125"), qPrintable(history[0]));
        for (const RecordedRequest& r : server->http().requests())
            if (r.path == QStringLiteral("/api/index/examlog")) {
                QCOMPARE(r.form.value("sikut"), QStringLiteral("125"));
                QCOMPARE(r.form.value("minut"), QStringLiteral("2"));
            }
    }

    void theMergeFinishesAfterThePageHasGone() {
        server->setDelays(300, 0);
        open(singles(3));
        answerAndNext("B", true);
        controller->updateCachedWrongQuestion();
        window.reset(); // page and controller gone while the merge waits for the server
        QVERIFY(!controller);
        QTRY_COMPARE_WITH_TIMEOUT(server->wrong(), QSet<int>{1}, 5000);
        const QList<int> stored =
            question_service::localIds(question_service::recordKey("wrong_question", "CN", "1", 1));
        QCOMPARE(stored, QList<int>{1});
    }

    void noMergeWithoutWrongAnswers() {
        open(singles(2));
        answerAndNext("A", false);
        controller->updateCachedWrongQuestion();
        QTest::qWait(200);
        QCOMPARE(server->total(), 0);
    }

    void theCountdownStopsWithThePage() {
        open(singles(2));
        QTRY_VERIFY_WITH_TIMEOUT(controller->isCountdownRunning(), 2000);
        controller->stopCountdown();
        const int left = controller->remainingSeconds();
        QTest::qWait(1300);
        QCOMPARE(controller->remainingSeconds(), left);
        // Closed before the countdown started: it never starts.
        window.reset();
        open(singles(2));
        controller->stopCountdown();
        QTest::qWait(ExamController::kCountdownDelayMs + 200);
        QVERIFY(!controller->isCountdownRunning());
    }

    void closingThePageUnderTheDialogsIsSafe() {
        open(singles(3));
        answerAndNext("B", false); // the study dialog opens a frame later
        QTRY_VERIFY(dialogContent("wrongQuestionDialog"));
        Navigator::popPage(page); // the only page is never popped: remove the window instead
        window.reset();
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        QVERIFY(!controller);
    }
};

QTEST_MAIN(ExamControllerTest)
#include "exam_controller_test.moc"
