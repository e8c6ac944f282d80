// The practice controller against an in-process server that keeps a wrong book and a collection: answering
// and judging, navigation and the auto-next timer, the recordings and their fall-backs, study records that
// keep this session's answers whenever the loads arrive, leaving (one save, the counts), a controller
// destroyed with work pending, and two controllers registered at once.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "recording_audio_player.h"
#include "study_list_server.h"

#include "practice/practice_controller.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/study_lists.h"
#include "utils/prefs.h"
#include "utils/registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <mutex>

namespace {

// The one list behind the capture and the two search helpers. Being a local static, it is built on
// first use, so a message logged early finds it ready.
QStringList& consoleLines() {
    static QStringList lines;
    return lines;
}
// While installed it takes the place of the normal output, so nothing captured is printed. That is
// why the audio test joins the lines into its failure message.
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
    consoleLines().append(message);
}
// Compares whole lines, so a count also shows that something was logged exactly once. Where the
// end of a line varies, anyLineStartsWith is used instead.
int linesEqualTo(const QString& text) {
    return int(consoleLines().count(text));
}
bool anyLineStartsWith(const QString& prefix) {
    return std::any_of(consoleLines().cbegin(), consoleLines().cend(),
                       [&](const QString& line) { return line.startsWith(prefix); });
}

// The right answer is written as letters joined by "|", such as "A|C" for multiple choice. Leaving
// the id empty gives a question that cannot be entered in any list of ids.
QuestionModel question(std::optional<int> id, const QString& type, const QString& right,
                       const QString& voice = {}, const QString& explainVoice = {}) {
    QuestionModel q;
    q.id = id;
    q.type = type;
    q.right = right;
    q.question = QStringLiteral("题干");
    // An empty argument leaves the field as constructed instead of assigning an empty text, so the
    // question counts as having no recording.
    if (!voice.isEmpty())
        q.questionVoice = voice;
    if (!explainVoice.isEmpty())
        q.explainVoice = explainVoice;
    return q;
}

// Single choice (A), true/false (A), multiple choice (A|C), single choice (B), and one without id.
QuestionList sessionQuestions() {
    // The tests address questions by position and the lists hold ids, which differ by one: index 3
    // is question 4. Index 4 is both the last question and the one without id.
    return {question(1, "1", "A"), question(2, "2", "A"), question(3, "3", "A|C"), question(4, "1", "B"),
            question(std::nullopt, "1", "A")};
}

// The id here and the "1" of kSubject must agree with the arguments in storedIds and with the
// record names ending in "_CN_1_1". Otherwise the tests would look at a different record than the
// controller writes.
VehicleType vehicle() {
    VehicleType v;
    v.id = 1;
    v.type = QStringLiteral("xiaoche");
    return v;
}
const SubjectType kSubject{"1", QStringLiteral("科目一")};

// Lets a set be written inside QCOMPARE: the commas sit within the parentheses of this call, while
// those of a bare QSet<int>{1, 2} would split the macro's arguments.
QSet<int> setOf(std::initializer_list<int> ids) {
    return QSet<int>(ids);
}

// Reads the list kept on this machine, as opposed to the server's copy. Turning it into a set
// leaves order out of the comparison.
QSet<int> storedIds(const char* name) {
    const QList<int> ids = question_service::localIds(question_service::recordKey(name, "CN", "1", 1));
    return QSet<int>(ids.cbegin(), ids.cend());
}

} // namespace

// Each test drives a controller through its public calls and checks the outcome in up to four
// places: the controller's own sets, the shared question records, the locally stored lists and the
// server. The StudyLists object is handed to every controller made here and outlives them, so a
// save can finish after its controller is gone.
class PracticeControllerTest : public PageTest {
    Q_OBJECT
    StudyLists lists;

private:
    std::unique_ptr<StudyListServer> server;
    // Shared with the controller, so the tests see the answers it writes into the records and can
    // still read them after it is destroyed.
    std::shared_ptr<QuestionList> questions;
    // Watches the recorder without owning it and turns null when the recorder is deleted. After
    // two calls of makeController it refers to the second one's.
    QPointer<RecordingAudioPlayer> player;

    // Gives a controller that has already started on its first question. Each call makes a new
    // question list and recorder, so two controllers share no answers, but the members then refer
    // to the latest pair.
    std::unique_ptr<PracticeController> makeController(QuestionList list = sessionQuestions()) {
        questions = std::make_shared<QuestionList>(std::move(list));
        // Handed over as a plain pointer and not deleted anywhere in this class; the test keeps
        // just the QPointer.
        auto* recorder = new RecordingAudioPlayer;
        player = recorder;
        auto controller =
            std::make_unique<PracticeController>(&lists, questions, vehicle(), kSubject, recorder);
        controller->start();
        return controller;
    }

    // Letters are taps on options; "OK" is the confirm button.
    void tap(PracticeController& c, const QStringList& letters) {
        for (const QString& letter : letters)
            if (letter == QLatin1String("OK"))
                c.confirmAnswer();
            else
                c.handleAnswer(letter);
    }

    void initSuite() override { useToken(QStringLiteral("tok")); }

    // A server of its own per test; the console is captured.
    void initPage() override {
        server = std::make_unique<StudyListServer>();
        useServer(server->baseUrl());
        consoleLines().clear();
        qInstallMessageHandler(captureConsole);
    }

    void cleanupPage() override {
        // A null handler brings back Qt's own output.
        qInstallMessageHandler(nullptr);
        server.reset();
    }

private slots:
    void startShowsFirstQuestionAndRegisters() {
        auto c = makeController();
        QCOMPARE(c->currentIndex(), 0);
        QVERIFY(c->currentQuestion());
        QCOMPARE(c->currentQuestion()->id, std::optional<int>(1));
        // The lookup hands out a plain pointer, so the registration has to end together with the
        // controller, as the check after reset() shows.
        QCOMPARE(Registry::find<PracticeController>(), c.get());
        c.reset();
        QCOMPARE(Registry::find<PracticeController>(), nullptr);
    }

    // Reading aloud switched on (a remembered setting) reads the question the session opens on.
    void readingAloudReadsTheFirstQuestion() {
        questions = std::make_shared<QuestionList>(
            QuestionList{question(7, "1", "A", QStringLiteral("/uploads/voice/q7.mp3"))});
        auto* recorder = new RecordingAudioPlayer;
        player = recorder;
        PracticeController c(&lists, questions, vehicle(), kSubject, recorder);
        // Has to come before start(), as it would with a remembered setting. makeController cannot
        // be used here because it calls start() itself.
        c.setAudioEnabled(true);
        c.start();
        // Exactly one: turning the setting on and then starting must not read the question twice.
        QCOMPARE(player->played.size(), 1);
        QVERIFY(player->played.first().toString().endsWith(QStringLiteral("/uploads/voice/q7.mp3")));
    }

    // Each row runs on a new controller that has loaded no lists, so the wrong book holds just
    // what the row itself puts there and matches sessionWrong.
    void answerRules_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<bool>("submitted");
        QTest::addColumn<QSet<int>>("sessionRight");
        QTest::addColumn<QSet<int>>("sessionWrong");
        QTest::addColumn<QSet<int>>("wrongBook");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("refused"); // taps after the answer was judged
        const QSet<int> none;
        QTest::newRow("single choice right")
            << 0 << QStringList{"A"} << QStringList{"A"} << true << setOf({1}) << none << none << false << 0;
        QTest::newRow("single choice wrong") << 0 << QStringList{"C"} << QStringList{"C"} << true << none
                                             << setOf({1}) << setOf({1}) << true << 0;
        QTest::newRow("second tap refused") << 0 << QStringList{"C", "A"} << QStringList{"C"} << true << none
                                            << setOf({1}) << setOf({1}) << true << 1;
        QTest::newRow("true/false B on A") << 1 << QStringList{"B"} << QStringList{"B"} << true << none
                                           << setOf({2}) << setOf({2}) << true << 0;
        // A and C select both, the second A takes A out again, which leaves C. Without a confirm
        // the question stays open and nothing is recorded.
        QTest::newRow("multiple choice A, C, A toggles")
            << 2 << QStringList{"A", "C", "A"} << QStringList{"C"} << false << none << none << none << false
            << 0;
        // Until it is confirmed the answer keeps the order of the taps, here C, A, even when the
        // set is already complete.
        QTest::newRow("multiple choice right set is not judged before confirming")
            << 2 << QStringList{"C", "A"} << QStringList{"C", "A"} << false << none << none << none << false
            << 0;
        // Confirming puts the letters in order: C, A becomes A, C, which matches the right answer
        // "A|C".
        QTest::newRow("multiple choice right set confirmed")
            << 2 << QStringList{"C", "A", "OK"} << QStringList{"A", "C"} << true << setOf({3}) << none << none
            << false << 0;
        // The whole set has to match: a missing letter makes the answer wrong here, an extra one
        // in the next row.
        QTest::newRow("multiple choice incomplete set confirmed is wrong")
            << 2 << QStringList{"A", "OK"} << QStringList{"A"} << true << none << setOf({3}) << setOf({3})
            << true << 0;
        QTest::newRow("multiple choice extra letter confirmed is wrong")
            << 2 << QStringList{"A", "B", "C", "OK"} << QStringList{"A", "B", "C"} << true << none
            << setOf({3}) << setOf({3}) << true << 0;
        QTest::newRow("tap after confirming refused")
            << 2 << QStringList{"A", "C", "OK", "B"} << QStringList{"A", "C"} << true << setOf({3}) << none
            << none << false << 1;
        // Nothing was judged, so the question stays open, and no refusal is logged either.
        QTest::newRow("confirm with nothing chosen does nothing")
            << 2 << QStringList{"OK"} << QStringList{} << false << none << none << none << false << 0;
        QTest::newRow("confirm on single choice does nothing")
            << 0 << QStringList{"OK"} << QStringList{} << false << none << none << none << false << 0;
        // The answer is judged and locked as usual, but without an id there is nothing to enter in
        // the session's sets or the wrong book.
        QTest::newRow("question without id still asks for the skill dialog")
            << 4 << QStringList{"B"} << QStringList{"B"} << true << none << none << none << true << 0;
    }
    void answerRules() {
        QFETCH(int, index);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, answer);
        QFETCH(bool, submitted);
        QFETCH(QSet<int>, sessionRight);
        QFETCH(QSet<int>, sessionWrong);
        QFETCH(QSet<int>, wrongBook);
        QFETCH(bool, dialog);
        QFETCH(int, refused);
        auto c = makeController();
        // Otherwise a right answer would start the timer, and the checks below are about the
        // question that was answered.
        c->setAutoNext(false);
        c->handleTapTargetIndex(index);
        // Created after the jump to the question, so it holds just the signals caused by the taps.
        // The first argument of the signal is the position of the changed record.
        QSignalSpy recordChanged(c.get(), &PracticeController::questionChanged);
        tap(*c, taps);

        QCOMPARE(c->selectedAnswers(), answer);
        QCOMPARE(c->isSubmitted(), submitted);
        // The caller's records hold the answer too.
        QCOMPARE(questions->at(index).userAnswer, answer);
        QCOMPARE(questions->at(index).isSubmitted, submitted);
        QCOMPARE(c->currentQuestion()->userAnswer, answer);
        // Rows whose confirm does nothing leave the record untouched, so no signal is asked of
        // them.
        if (!answer.isEmpty()) {
            QVERIFY(!recordChanged.isEmpty());
            QCOMPARE(recordChanged.first().first().toInt(), index);
        }

        QCOMPARE(c->sessionRightIds(), sessionRight);
        QCOMPARE(c->sessionWrongIds(), sessionWrong);
        QCOMPARE(c->wrongIds(), wrongBook);
        // The additions are kept apart from the resulting book, because it is the changes that get
        // applied to a list loaded or saved later.
        QCOMPARE(c->wrongBookChanges().added, wrongBook);
        // Pending at once, before the page is left: a crash loses none of it.
        QCOMPARE(question_service::pendingChanges(QStringLiteral("wrong_question_CN_1_1")).added, wrongBook);
        QCOMPARE(c->analysisDialogRequested(), dialog);
        // Asking for the dialog is not confirming it; that takes handleAnalysisDialogConfirm.
        QCOMPARE(c->analysisConfirmed(), false);
        QCOMPARE(linesEqualTo("已经提交过了，不可重复提交"), refused);
    }

    // Moving on takes three things together: the setting, a right answer and a following question.
    // Each of the last three rows takes one of them away.
    void autoNext_data() {
        QTest::addColumn<bool>("autoNext");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("expected");
        QTest::newRow("right answer moves on") << true << 0 << "A" << 1;
        QTest::newRow("right answer on the last question stays") << true << 4 << "A" << 4;
        QTest::newRow("wrong answer stays") << true << 0 << "B" << 0;
        QTest::newRow("switched off") << false << 0 << "A" << 0;
    }
    void autoNext() {
        QFETCH(bool, autoNext);
        QFETCH(int, start);
        QFETCH(QString, letter);
        QFETCH(int, expected);
        auto c = makeController();
        c->setAutoNext(autoNext);
        c->handleTapTargetIndex(start);
        c->handleAnswer(letter);
        QCOMPARE(c->currentIndex(), start); // not before the delay
        // The extra 150 ms give the timer room to fire late. Rows that stay wait just as long, so
        // a late move would be caught.
        QTest::qWait(PracticeController::kAutoNextDelayMs + 150);
        QCOMPARE(c->currentIndex(), expected);
        QCOMPARE(c->currentQuestion()->id, questions->at(expected).id);
    }

    void navigation() {
        auto c = makeController();
        c->setAutoNext(false);

        // Previous on the first question stays there and still stops the audio.
        const int stopsBefore = player->stops;
        c->handlePrevious();
        QCOMPARE(c->currentIndex(), 0);
        QCOMPARE(player->stops, stopsBefore + 1);

        // A wrong answer, then away and back: the answer shows and stays locked, the dialog request is gone.
        c->handleAnswer("B");
        // Opens the dialog as the page would, so that moving on has both a request and a shown
        // dialog to clear.
        QVERIFY(c->tryBeginAnalysisDialog());
        c->handleNext();
        QCOMPARE(c->currentIndex(), 1);
        QCOMPARE(c->selectedAnswers(), QStringList());
        QVERIFY(!c->isSubmitted());
        QVERIFY(!c->analysisDialogRequested());
        QVERIFY(!c->analysisDialogActive());
        c->handlePrevious();
        // The choice is read back from the question's record, since the controller had shown an
        // empty one for the question in between.
        QCOMPARE(c->selectedAnswers(), QStringList{"B"});
        QVERIFY(c->isSubmitted());
        // The lock comes back with the answer: a judged question takes no second answer after a
        // return either.
        c->handleAnswer("A");
        QCOMPARE(c->selectedAnswers(), QStringList{"B"});

        // Multiple choice stays open after leaving and coming back.
        c->handleTapTargetIndex(2);
        tap(*c, {"A", "C", "A"});
        c->handleTapTargetIndex(3);
        c->handleTapTargetIndex(2);
        QCOMPARE(c->selectedAnswers(), QStringList{"C"});
        QVERIFY(!c->isSubmitted());
        // Adds to the restored choice: C was left from before, so tapping A gives C, A.
        c->handleAnswer("A");
        // The extra parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(questions->at(2).userAnswer, (QStringList{"C", "A"}));

        // Next on the last question stays; an index outside the list is ignored.
        c->handleTapTargetIndex(4);
        c->handleNext();
        QCOMPARE(c->currentIndex(), 4);
        QSignalSpy moved(c.get(), &PracticeController::currentIndexChanged);
        // The list has five questions, so 0 to 4 are valid and this is the first position past the
        // end.
        c->handleTapTargetIndex(5);
        c->handleTapTargetIndex(-1);
        QCOMPARE(c->currentIndex(), 4);
        // An ignored index sends no signal, so views do not refresh for a move that did not
        // happen.
        QVERIFY(moved.isEmpty());
    }

    // Two separate states are checked: whether a dialog is being shown, which tryBegin takes and
    // end gives back, and whether one was requested, which a wrong answer sets. The first can be
    // taken without the second.
    void analysisDialogHandshake() {
        auto c = makeController();
        c->setAutoNext(false);
        // One dialog at a time.
        QVERIFY(c->tryBeginAnalysisDialog());
        QVERIFY(!c->tryBeginAnalysisDialog());
        c->endAnalysisDialogPresentation();
        QVERIFY(c->tryBeginAnalysisDialog());
        c->endAnalysisDialogPresentation();
        // Confirming without a request changes nothing; after a wrong answer it closes the request.
        c->handleAnalysisDialogConfirm();
        // The flag needs an open request, so a stray confirm cannot mark the analysis as seen.
        QVERIFY(!c->analysisConfirmed());
        c->handleAnswer("B");
        QVERIFY(c->analysisDialogRequested());
        c->handleAnalysisDialogConfirm();
        QVERIFY(!c->analysisDialogRequested());
        QVERIFY(c->analysisConfirmed());
    }

    // Each row names the two addresses of a question, what triggers the playing, and what has to
    // be played and logged. For the analysis the skill recording comes first and the question's
    // own is the fall-back.
    void audio_data() {
        QTest::addColumn<QString>("questionVoice");
        QTest::addColumn<QString>("explainVoice");
        QTest::addColumn<QString>("action"); // question, analysis, or navigate (reading aloud on)
        QTest::addColumn<QString>("played"); // BASE stands for the server's base URL; "" = nothing
        QTest::addColumn<QString>("log");    // start of a console line; "" = no audio line at all
        const QString q = "/uploads/voice/q1.mp3";
        QTest::newRow("question reading") << q << ""
                                          << "question"
                                          << "BASE/uploads/voice/q1.mp3"
                                          << "播放语言：BASE/uploads/voice/q1.mp3";
        QTest::newRow("no question reading") << ""
                                             << ""
                                             << "question"
                                             << ""
                                             << "本题没有读题音频 id=7";
        QTest::newRow("question reading is a video") << "/uploads/v.mp4"
                                                     << ""
                                                     << "question"
                                                     << ""
                                                     << "跳过非音频：BASE/uploads/v.mp4";
        // The log line for a skill recording carries the address as the question holds it, while
        // the one for question reading carries the full address. That is why BASE appears in just
        // one of the two.
        QTest::newRow("skill recording") << q << "/uploads/s.mp3"
                                         << "analysis"
                                         << "BASE/uploads/s.mp3"
                                         << "播放解析：/uploads/s.mp3";
        QTest::newRow("no skill recording: the question's") << q << ""
                                                            << "analysis"
                                                            << "BASE/uploads/voice/q1.mp3"
                                                            << "播放语言：BASE/uploads/voice/q1.mp3";
        // The upper-case ending must be recognised as video too. The skill address is logged
        // first, then the question's recording is played in its place.
        QTest::newRow("skill video: the question's") << q << "/uploads/s.MP4"
                                                     << "analysis"
                                                     << "BASE/uploads/voice/q1.mp3"
                                                     << "播放解析：/uploads/s.MP4";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "analysis"
                                 << ""
                                 << "本题没有语音技巧音频 id=7";
        // Both addresses are passed over, so nothing is played. The line looked for is the one
        // about the question's video, which shows that the fall-back was tried.
        QTest::newRow("skill and question are videos") << "/uploads/v.mp4"
                                                       << "/uploads/s.webm"
                                                       << "analysis"
                                                       << ""
                                                       << "跳过非音频：BASE/uploads/v.mp4";
        // Nobody pressed a button here, so a question without a recording is passed in silence.
        // Pressing the button on such a question does give a message, as in the second row.
        QTest::newRow("reading aloud, question without reading") << ""
                                                                 << ""
                                                                 << "navigate"
                                                                 << ""
                                                                 << "";
        QTest::newRow("reading aloud") << q << ""
                                       << "navigate"
                                       << "BASE/uploads/voice/q1.mp3"
                                       << "播放语言：BASE/uploads/voice/q1.mp3";
        // An address starting with two slashes names its own host. It gets a scheme in front and
        // must not be appended to the server's address.
        QTest::newRow("scheme-relative address") << "//cdn.example/a.mp3"
                                                 << ""
                                                 << "question"
                                                 << "http://cdn.example/a.mp3"
                                                 << "播放语言：http://cdn.example/a.mp3";
        // A server must not be able to send the player to a network share or, in the next row, to
        // any file of the machine. The expected text stops at the colon, which leaves the stated
        // reason open.
        QTest::newRow("network share from the server") << "\\\\host\\share\\a.mp3"
                                                       << ""
                                                       << "question"
                                                       << ""
                                                       << "播放失败：";
        QTest::newRow("local file outside the cache") << "C:\\voices\\a.mp3"
                                                      << ""
                                                      << "question"
                                                      << ""
                                                      << "播放失败：";
    }
    void audio() {
        QFETCH(QString, questionVoice);
        QFETCH(QString, explainVoice);
        QFETCH(QString, action);
        QFETCH(QString, played);
        QFETCH(QString, log);
        QString base = server->baseUrl();
        // The base URL ends in a slash and the addresses in the rows begin with one. Without the
        // chop BASE/uploads would come out with two.
        base.chop(1);
        played.replace("BASE", base);
        log.replace("BASE", base);

        // The question under test is the second one, so that reading aloud can be triggered by
        // moving on to it. Its id 7 is the one in the expected "id=7" lines.
        auto c = makeController({question(1, "1", "A"), question(7, "1", "A", questionVoice, explainVoice)});
        QSignalSpy notices(c.get(), &PracticeController::learnerNotice);
        if (action == "navigate") {
            c->setAudioEnabled(true);
            c->handleNext();
        } else {
            c->handleNext();
            // Drops what the move itself logged, so that the lines below come from the button
            // alone.
            consoleLines().clear();
            action == "question" ? c->handlePlayQuestionContent() : c->handlePlayAnalysisContent();
        }
        QCOMPARE(player->played, played.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(played)});
        // Nothing to play is said, not only logged.
        if (log.startsWith(QStringLiteral("本题没有")))
            QCOMPARE(notices.size(), 1);
        if (log.isEmpty()) {
            // With no line expected, the absence is checked for both kinds of audio message:
            // played or failed, and nothing to play.
            QVERIFY2(!anyLineStartsWith("播放") && !anyLineStartsWith("本题没有"),
                     qPrintable(consoleLines().join('\n')));
        } else {
            QVERIFY2(anyLineStartsWith(log), qPrintable(consoleLines().join('\n')));
        }
    }

    // The recorder reports errors on demand, which lets both kinds of failure be tested without
    // sound hardware. Neither may disturb the answering that follows.
    void playerFailureIsLoggedAndSessionGoesOn() {
        auto c = makeController({question(1, "1", "A", "/uploads/voice/q1.mp3"), question(2, "1", "A")});
        c->setAutoNext(false);
        c->handlePlayQuestionContent();
        QSignalSpy notices(c.get(), &PracticeController::learnerNotice);
        player->fail(AudioPlayer::kNoSoundOutput);
        // The log and the learner's notice word the missing output device differently, so the two
        // texts here and below are not interchangeable.
        QCOMPARE(linesEqualTo("播放失败：没有可用的音频输出设备"), 1);
        player->fail(QStringLiteral("unreadable data"));
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("没有可用的声音输出设备"));
        // Any other error text from the player reaches the learner as this general sentence, not
        // as the raw "unreadable data".
        QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("本题音频无法播放"));
        c->handleAnswer("A");
        c->handleNext();
        QCOMPARE(c->currentIndex(), 1);
        QCOMPARE(c->sessionRightIds(), setOf({1}));
    }

    // The real player on this machine (no sound device here; a missing recording where there is one):
    // the failure is logged and the session goes on.
    void realPlayerFailureIsLogged() {
        questions = std::make_shared<QuestionList>(
            QuestionList{question(1, "1", "A", "/uploads/voice/missing.mp3"), question(2, "1", "A")});
        // No player is passed, so the controller uses its own. makeController would have given it
        // the recorder.
        PracticeController c(&lists, questions, vehicle(), kSubject);
        c.start();
        c.setAutoNext(false);
        c.handlePlayQuestionContent();
        // The failure arrives through the event loop at a time the machine decides, so the line is
        // polled for, up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(anyLineStartsWith("播放失败："), 10000);
        c.handleAnswer("A");
        c.handleNext();
        QCOMPARE(c.currentIndex(), 1);
    }

    // The lists arrive after the learner has answered: the loaded lists replace the shown ones with this
    // session's changes applied over them, so nothing answered so far is lost.
    void answersBeforeLoadsAreKept_data() {
        QTest::addColumn<QSet<int>>("serverWrong");
        QTest::addColumn<QSet<int>>("wrongAfter");
        // The server holds 1 and 2; the session took 1 out and put 4 in, which gives 2 and 4. In
        // the next row there is no 1 to take out, so 4 is left alone.
        QTest::newRow("server book") << setOf({1, 2}) << setOf({2, 4});
        QTest::newRow("empty server book") << QSet<int>() << setOf({4});
    }
    void answersBeforeLoadsAreKept() {
        QFETCH(QSet<int>, serverWrong);
        QFETCH(QSet<int>, wrongAfter);
        server->setLists(serverWrong, setOf({7}));
        // Holds the lists back for 300 ms, long enough for the answers below to be given first.
        server->setReadDelay(300);
        auto c = makeController();
        c->setAutoNext(false);
        // The task starts running when it is called and goes on as far as its first wait. It is
        // kept and finished later, so the answers fall between the request and the reply.
        QCoro::Task<void> loading = c->initPageInfo();
        c->handleAnswer("A"); // question 1 right: out of the book
        c->handleTapTargetIndex(3);
        c->handleAnswer("A"); // question 4 wrong: into the book
        c->toggleCollection();
        // Nothing has been loaded yet, so the book shows just the session's own addition. The
        // removal of 1 is remembered all the same and takes effect once the server's list arrives.
        QCOMPARE(c->wrongIds(), setOf({4}));
        QCOMPARE(c->collectionIds(), setOf({4}));

        runTask(std::move(loading));
        QCOMPARE(c->wrongIds(), wrongAfter);
        // The 7 comes from the server and the 4 from the star set on question 4 while the load was
        // still running.
        QCOMPARE(c->collectionIds(), setOf({4, 7}));
        QCOMPARE(c->sessionRightIds(), setOf({1}));
        QCOMPARE(c->sessionWrongIds(), setOf({4}));

        // Later decisions about the same id replace earlier ones.
        c->toggleCollection();
        QCOMPARE(c->collectionIds(), setOf({7}));
        // Taking the star away again turns the addition into a removal instead of just dropping
        // it. An id is in one of the two sets at a time.
        QCOMPARE(c->collectionChanges().removed, setOf({4}));
        QVERIFY(c->collectionChanges().added.isEmpty());
        // The stored pending changes follow each decision as well, so a restart would find the
        // removal and not the earlier addition.
        QCOMPARE(question_service::pendingChanges(QStringLiteral("collection_CN_1_1")).removed, setOf({4}));
        QVERIFY(question_service::pendingChanges(QStringLiteral("collection_CN_1_1")).added.isEmpty());
    }

    // A question of the wrong book answered right leaves the book when the page is left, and the home
    // count drops with it.
    void rightAnswerLeavesWrongBookOnExit() {
        server->setLists(setOf({1, 2}), {});
        auto c = makeController();
        c->setAutoNext(false);
        runTask(c->initPageInfo());
        QCOMPARE(c->wrongIds(), setOf({1, 2}));
        c->handleAnswer("A");
        QSignalSpy counts(c.get(), &PracticeController::studyCountsChanged);
        runTask(c->handleExit());
        QCOMPARE(counts.size(), 1);
        // The wrong book comes first, then the collection: 1 and 2 without 1 leaves one question,
        // and nothing was collected.
        QCOMPARE(counts.first(), (QVariantList{1, 0}));
        QCOMPARE(c->wrongBookChanges().removed, setOf({1}));
        QVERIFY(!server->wrong().contains(1));
        QVERIFY(!storedIds("wrong_question").contains(1));
    }

    void exitSavesOnceAndReportsCounts() {
        server->setLists(setOf({2}), setOf({7}));
        auto c = makeController();
        c->setAutoNext(false);
        runTask(c->initPageInfo());
        c->handleTapTargetIndex(3);
        c->handleAnswer("A"); // question 4 wrong
        c->toggleCollection();
        server->setReadDelay(200); // the save takes a while

        QSignalSpy counts(c.get(), &PracticeController::studyCountsChanged);
        // Both calls are made before either is waited for, so the second finds the save of the
        // first still running.
        QCoro::Task<void> first = c->handleExit();
        QCoro::Task<void> second = c->handleExit();
        // The second task is finished first on purpose: if it returned without waiting for the
        // running save, no counts would have been reported yet.
        runTask(std::move(second));
        // The second call waited for the same save, which had reported the counts by then.
        QCOMPARE(counts.size(), 1);
        runTask(std::move(first));
        QCOMPARE(counts.size(), 1);
        // The wrong book went from 2 to 2 and 4, the collection from 7 to 4 and 7, so each counts
        // two.
        QCOMPARE(counts.first(), (QVariantList{2, 2}));
        // The line is logged once per save, so a single one shows that the second call started
        // none of its own.
        QCOMPARE(linesEqualTo("处理页面离开事件， 保存错题信息，保存收藏信息"), 1);
        // What the saves were handed reached the server and the stored lists.
        QCOMPARE(c->wrongBookChanges().added, setOf({4}));
        QCOMPARE(c->collectionChanges().added, setOf({4}));
        QVERIFY(server->wrong().contains(4));
        QVERIFY(server->collection().contains(4));
        QVERIFY(storedIds("wrong_question").contains(4));
        QVERIFY(storedIds("collection").contains(4));

        // Leaving again after the save finished sends the same changes: nothing moves.
        const QSet<int> wrongOnServer = server->wrong();
        const QSet<int> collectionOnServer = server->collection();
        runTask(c->handleExit());
        // A finished save does not block the next: this exit runs in full and reports again. It
        // adds a 4 that both lists already hold, which leaves them as they were.
        QCOMPARE(linesEqualTo("处理页面离开事件， 保存错题信息，保存收藏信息"), 2);
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts.last(), (QVariantList{2, 2}));
        QCOMPARE(server->wrong(), wrongOnServer);
        QCOMPARE(server->collection(), collectionOnServer);
    }

    // The wrong book and the collection each keep their own changes: a wrong answer to one question and a
    // star on another never trade lists.
    void wrongAnswerAndStarGoToTheirOwnLists() {
        server->setLists({}, {});
        auto c = makeController();
        c->setAutoNext(false);
        runTask(c->initPageInfo());
        // Two different ids are used, so a change that ended up in the wrong list would show in
        // all four checks at the end.
        c->toggleCollection(); // question 1 collected
        c->handleTapTargetIndex(3);
        c->handleAnswer("A"); // question 4 wrong
        runTask(c->handleExit());
        QCOMPARE(server->wrong(), setOf({4}));
        QCOMPARE(server->collection(), setOf({1}));
        QCOMPARE(storedIds("wrong_question"), setOf({4}));
        QCOMPARE(storedIds("collection"), setOf({1}));
    }

    // Leaving before the lists arrived: the counts come from the lists the save stored, not from the
    // session's few changes.
    void exitBeforeLoadsCountsStoredLists() {
        // The stored lists hold what an earlier session would have left, and the server is given
        // the same content. initPageInfo is not called, so the controller itself knows none of it.
        Prefs::store().setValue(question_service::recordKey("wrong_question", "CN", "1", 1),
                                QStringList{"4", "5", "6"});
        Prefs::store().setValue(question_service::recordKey("collection", "CN", "1", 1), QStringList{"9"});
        server->setLists(setOf({4, 5, 6}), setOf({9}));
        auto c = makeController();
        c->setAutoNext(false);
        c->handleTapTargetIndex(3);
        c->handleAnswer("B"); // question 4 right
        QSignalSpy counts(c.get(), &PracticeController::studyCountsChanged);
        runTask(c->handleExit());
        QCOMPARE(counts.size(), 1);
        // The stored book 4, 5, 6 loses 4 to the right answer, which leaves two, and the
        // collection keeps its 9. Counting the session's own sets would have given zero for both.
        QCOMPARE(counts.first(), (QVariantList{2, 1}));
        QCOMPARE(storedIds("wrong_question"), setOf({5, 6}));
    }

    // The page and its controller may go while a timer, a load or a save is still running.
    void destroyedWithWorkPending_data() {
        QTest::addColumn<QString>("pending");
        QTest::newRow("auto-next timer") << "timer";
        QTest::newRow("loads of initPageInfo") << "loads";
        QTest::newRow("save of handleExit") << "exit";
    }
    // In every branch the controller is destroyed first and the pending work is allowed to end
    // afterwards, so anything that still reached into the controller would do so here.
    void destroyedWithWorkPending() {
        QFETCH(QString, pending);
        server->setLists(setOf({2}), {});
        // The slow replies keep a load or a save unfinished until after the controller is gone.
        server->setReadDelay(300);
        auto c = makeController();
        if (pending == "timer") {
            c->handleAnswer("A");
            c.reset();
            // Lets the time of the auto-next pass without a controller. The answer given before is
            // still in the records, which the test shares.
            QTest::qWait(PracticeController::kAutoNextDelayMs + 150);
            QCOMPARE(questions->at(0).userAnswer, QStringList{"A"});
        } else if (pending == "loads") {
            QCoro::Task<void> loading = c->initPageInfo();
            c.reset();
            // There is no result left to look at: the load has to run to its end without its
            // controller, and that is the check.
            runTask(std::move(loading));
        } else {
            c->handleAnswer("B"); // question 1 wrong
            QCoro::Task<void> leaving = c->handleExit();
            c.reset();
            // The save has to carry what it needs by itself, since the controller it was started
            // from no longer exists while it runs.
            runTask(std::move(leaving));
            // The session's answer is saved although the page is gone.
            QVERIFY(server->wrong().contains(1));
            QVERIFY(storedIds("wrong_question").contains(1));
        }
        QCOMPARE(Registry::find<PracticeController>(), nullptr);
    }

    // Each page holds its own controller; the lookup by type finds the latest, and a controller that goes
    // removes only its own registration.
    void twoControllersAtOnce() {
        auto first = makeController();
        first->setAutoNext(false);
        auto second = makeController();
        QCOMPARE(Registry::find<PracticeController>(), second.get());

        // A wrong answer in the first must not show in the second, although both are on a question
        // with id 1: each has its own list and its own session sets.
        first->handleAnswer("B");
        QCOMPARE(first->sessionWrongIds(), setOf({1}));
        QVERIFY(second->sessionWrongIds().isEmpty());
        QVERIFY(second->selectedAnswers().isEmpty());

        first.reset();
        // The first controller's registration was already replaced, so its end must leave the
        // second one's in place.
        QCOMPARE(Registry::find<PracticeController>(), second.get());
        second.reset();
        QCOMPARE(Registry::find<PracticeController>(), nullptr);

        // The later one leaving first ends the lookup, never leaves it pointing at a gone controller, and
        // the earlier one goes on.
        auto earlier = makeController();
        earlier->setAutoNext(false);
        auto later = makeController();
        later.reset();
        // The lookup does not fall back to the earlier controller, although that one is still
        // alive. Code that finds controllers by type has to expect null even while a page is open.
        QCOMPARE(Registry::find<PracticeController>(), nullptr);
        earlier->handleAnswer("A");
        QCOMPARE(earlier->sessionRightIds(), setOf({1}));
    }

    void settingsEmitOnlyOnChange() {
        auto c = makeController();
        QSignalSpy font(c.get(), &PracticeController::fontSizeChanged);
        QSignalSpy keyword(c.get(), &PracticeController::keywordEnabledChanged);
        c->setFontSize(20); // already
        c->setFontSize(17); // not offered
        c->setFontSize(28);
        c->setFontSize(28);
        // Of the four calls one changes the value: 20 is already set, 17 is refused, 28 is taken,
        // and the second 28 changes nothing.
        QCOMPARE(font.size(), 1);
        QCOMPARE(c->fontSize(), 28);
        c->setKeywordEnabled(true);
        c->setKeywordEnabled(false);
        // Keywords are on from the start, so switching them on sends nothing and switching them
        // off sends the one signal.
        QCOMPARE(keyword.size(), 1);
    }
};

// No window is needed, but an application object is: the timers, the requests and the waiting for
// tasks all run on its event loop.
QTEST_GUILESS_MAIN(PracticeControllerTest)
#include "practice_controller_test.moc"
