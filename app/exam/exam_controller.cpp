/*
 * Runs one mock exam: it holds the paper, the current question, the countdown and the right and
 * wrong ids, and tells the views of changes through signals. Tapping an option stores a choice,
 * and handleNext judges it, records it and either moves on or shows the wrong answer first. The
 * dialogs are awaited in coroutines, so the page, the controller or the paper's state may have
 * changed by the time they resume. Time running out and a confirmed hand-in both end in
 * finishExam, which works once.
 */
#include "exam/exam_controller.h"

#include "exam/exam_finish_dialog.h"
#include "generated/intl/l10n.h"
#include "question_views/wrong_question_dialog.h"
#include "services/audio_player.h"
#include "services/question_service.h"
#include "services/study_history.h"
#include "services/study_lists.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

// A negative length counts as zero, so the time computed from it does not start below zero.
int wholeMinutes(const ExamSettingModel& setting) {
    return setting.examMinutes > 0 ? setting.examMinutes : 0;
}

// Gives mergeWrongBook a finished task to return: it is a plain function that passes tasks on, not
// a coroutine.
QCoro::Task<void> nothingToDo() {
    co_return;
}

} // namespace

ExamController::ExamController(StudyLists* lists, QWidget* pageContext, SubjectType subject,
                               VehicleType vehicle, ExamSettingModel setting, QuestionList questions,
                               AudioPlayer* audioPlayer, QObject* parent)
    : QObject(parent), _lists(lists), _pageContext(pageContext), _subject(std::move(subject)),
      _vehicle(std::move(vehicle)), _setting(std::move(setting)), _questions(std::move(questions)),
      _audioPlayer(audioPlayer ? audioPlayer : new MediaAudioPlayer(this)) {
    // A player passed in without a parent is adopted and deleted with the controller; one that has
    // a parent stays with its owner.
    if (!_audioPlayer->parent())
        _audioPlayer->setParent(this);
    _countdown.setInterval(kTickMs);
    connect(&_countdown, &QTimer::timeout, this, &ExamController::tick);
}

ExamController::~ExamController() {
    _countdown.stop();
    // Takes the controller out of the registry, so that of() does not return a deleted object.
    Registry::remove<ExamController>(this);
}

ExamController* ExamController::of() {
    return Registry::find<ExamController>();
}

// Call this once the views are connected: it announces the first question and the full time by
// signal. The controller can be found through of() from here on.
void ExamController::start() {
    Registry::put<ExamController>(this);
    if (!_questions.isEmpty())
        handleTapTargetIndex(0);
    _remainingSeconds = wholeMinutes(_setting) * 60;
    emit remainingSecondsChanged(_remainingSeconds);
    QPointer<ExamController> self(this);
    QTimer::singleShot(kCountdownDelayMs, this, [this] {
        // The paper may have been handed in or the clock stopped during the delay, so both are
        // checked before the timer starts. With this as context object, the call is dropped if the
        // controller is deleted first.
        if (!_countdownStopped && !_handedIn)
            _countdown.start();
    });
}

bool ExamController::isCountdownRunning() const {
    return _countdown.isActive();
}

int ExamController::unansweredCount() const {
    const int count = questionCount();
    // A paper of 100 with 60 right and 10 wrong leaves 30. The clamp keeps the result between 0
    // and the paper's size.
    return std::clamp(count - rightCount() - wrongCount(), 0, count);
}

int ExamController::costSeconds() const {
    // The time used is the full time less what remains: 45 minutes are 2700 seconds, so 2400 left
    // means 300 used.
    return std::max(wholeMinutes(_setting) * 60 - _remainingSeconds, 0);
}

void ExamController::tick() {
    if (_handedIn || _countdownStopped)
        return;
    const int next = std::max(_remainingSeconds - 1, 0);
    if (next != _remainingSeconds) {
        _remainingSeconds = next;
        emit remainingSecondsChanged(_remainingSeconds);
    }
    // On the step from 1 to 0 the views first receive 0, then the paper is handed in. A setting
    // without minutes starts at 0 and is handed in at the first tick.
    if (_remainingSeconds < 1)
        timeUp();
}

void ExamController::timeUp() {
    if (_handedIn)
        return;
    // As on the terminal: whatever is open over the paper closes, a short notice says why, and the paper
    // is handed in as it stands.
    if (QWidget* context = _pageContext) {
        if (OverlayHost* host = OverlayHost::of(context)) {
            host->closeAllDialogs();
            //% "考试时间到"
            host->showToast(qtTrId("exam_time_up"), kTimeUpNoticeMs);
        }
    }
    debugPrint(QStringLiteral("考试时间到，自动交卷"));
    finishExam();
}

void ExamController::stopCountdown() {
    // The flag also holds back a start still waiting for its delay. Nothing here clears it, so the
    // stop is final.
    _countdownStopped = true;
    _countdown.stop();
}

void ExamController::stopAudioPlay() {
    _audioPlayer->stop();
}

void ExamController::handleAnswer(const QString& letter) {
    debugPrint(QStringLiteral("选择了答案： ") + letter);
    // A judged question is closed: its answer can still be viewed but not changed.
    if (_showResult) {
        debugPrint(QStringLiteral("已经提交过了，不可重复提交"));
        return;
    }
    if (!_currentQuestion || _handedIn || _remainingSeconds < 1)
        return;
    QStringList answer = _selectedAnswers;
    if (_currentQuestion->isMultiple()) {
        if (answer.contains(letter))
            answer.removeAll(letter);
        else
            answer.append(letter);
        // Sorting makes the answer independent of the order of taps: C and then A is stored as A,
        // C. A second tap on a letter takes it out again.
        std::sort(answer.begin(), answer.end());
    } else {
        answer = QStringList{letter};
    }
    // The choice is kept in the paper, in _currentQuestion and in _selectedAnswers. All three are
    // updated before the first signal, so a receiver sees them agree.
    QuestionModel& record = _questions[_currentIndex];
    record.userAnswer = answer;
    _selectedAnswers = answer;
    _currentQuestion = record;
    emit selectedAnswersChanged(_selectedAnswers);
    emit currentQuestionChanged(_currentQuestion);
    emit questionChanged(_currentIndex);
}

void ExamController::handleNext() {
    stopAudioPlay();
    if (!_currentQuestion || _handedIn)
        return;
    // Judges a question the first time it is left this way with an answer. An empty one is passed
    // over and stays open, and a judged one is not counted or recorded twice.
    if (!_currentQuestion->isSubmitted && !_selectedAnswers.isEmpty()) {
        QuestionModel& record = _questions[_currentIndex];
        record.isSubmitted = true;
        _currentQuestion = record;
        _showResult = true;
        emit showResultChanged(true);
        emit currentQuestionChanged(_currentQuestion);
        emit questionChanged(_currentIndex);

        const bool isRight = record.isUserAnswerRight();
        updateRightWrong(record.id, isRight);
        // History entries are keyed by the question's id, so a question without one is judged but
        // not recorded.
        if (record.id)
            StudyHistory::current().record({*record.id, _subject.recordScope(), _vehicle.id.value_or(0),
                                            record.cate, isRight, QStringLiteral("exam"), 0});
        debugPrint(QStringLiteral("【模拟考试】下一题判题 isRight=%1 right=%2 user=%3")
                       .arg(isRight ? QStringLiteral("true") : QStringLiteral("false"),
                            record.right.value_or(QString()), record.userAnswer.join(QLatin1Char(','))));
        // The return leaves the move to the next question to showWrongThenContinue. Moving on here
        // as well would skip a question.
        if (!isRight && _pageContext) {
            scheduleWrongDialog();
            return;
        }
    }
    goNextIndex();
}

void ExamController::handlePrevious() {
    handleTapTargetIndex(std::max(_currentIndex - 1, 0));
}

void ExamController::goNextIndex() {
    // On the last question the index stays where it is: with 50 questions, 49 leads to 49 again,
    // and that question is reloaded.
    handleTapTargetIndex(std::min(_currentIndex + 1, questionCount() - 1));
}

// The one place where the current index changes. It reloads the stored choice and judged state
// from the paper and sets all fields before the first signal. An index outside the paper is
// ignored, so an empty paper keeps no current question.
void ExamController::handleTapTargetIndex(int index) {
    if (index < 0 || index >= questionCount())
        return;
    stopAudioPlay();
    const int previous = _currentIndex;
    const QuestionModel& record = _questions[index];
    _currentIndex = index;
    _currentQuestion = record;
    _selectedAnswers = record.userAnswer;
    _showResult = record.isSubmitted;
    emit currentIndexChanged(_currentIndex);
    emit currentQuestionChanged(_currentQuestion);
    emit selectedAnswersChanged(_selectedAnswers);
    emit showResultChanged(_showResult);
    // The old and the new current cells change their frame.
    if (previous != index && previous >= 0 && previous < questionCount())
        emit questionChanged(previous);
    emit questionChanged(index);
}

// Keeps each id in one of the two sets at most: entering one removes it from the other. Signals
// for the set that lost an id are sent just when it really held it.
void ExamController::updateRightWrong(std::optional<int> id, bool isRight) {
    if (!id)
        return;
    if (isRight) {
        _sessionRightIds.insert(*id);
        if (_sessionWrongIds.remove(*id)) {
            _wrongOrder.removeAll(*id);
            emit sessionWrongIdsChanged(_sessionWrongIds);
        }
        emit sessionRightIdsChanged(_sessionRightIds);
    } else {
        _sessionWrongIds.insert(*id);
        // Pending in the wrong book at once: the hand-in merges it again, and an application that ends
        // before the hand-in does not lose it.
        if (!_subject.exam.isEmpty())
            _lists->keepWrongBookChange(question_service::currentLan(), _subject.recordScope(),
                                        _vehicle.id.value_or(0), *id, true);
        // The set has no order, so this list keeps the order in which questions went wrong,
        // without duplicates, for the outcome.
        if (!_wrongOrder.contains(*id))
            _wrongOrder.append(*id);
        if (_sessionRightIds.remove(*id))
            emit sessionRightIdsChanged(_sessionRightIds);
        emit sessionWrongIdsChanged(_sessionWrongIds);
    }
}

void ExamController::scheduleWrongDialog() {
    // Copied by value, since the current question may change before the timer fires.
    const QuestionModel question = *_currentQuestion;
    // After the judged state has been drawn.
    QPointer<ExamController> self(this);
    QTimer::singleShot(0, this, [this, question] { runDetached(showWrongThenContinue(question)); });
}

QCoro::Task<void> ExamController::showWrongThenContinue(QuestionModel question) {
    QPointer<ExamController> self(this);
    QPointer<QWidget> context = _pageContext;
    if (!context || !Navigator::isShown(context)) {
        debugPrint(QStringLiteral("【模拟考试】答错弹窗失败：无可用 context"));
        // Without a visible page there is nowhere to show the dialog, so the exam goes on as if it
        // had been closed.
        goNextIndex();
        co_return;
    }
    debugPrint(QStringLiteral("【模拟考试】弹出错题学习窗 id=") +
               (question.id ? QString::number(*question.id) : QStringLiteral("null")));
    // A failing dialog must not stop the exam: the error is logged and the flow continues as after
    // a normal close.
    try {
        co_await showWrongQuestionDialog(context, question);
    } catch (const std::exception& error) {
        debugPrint(QStringLiteral("【模拟考试】答错弹窗异常: ") + QString::fromUtf8(error.what()) +
                   QLatin1Char('\n'));
    }
    // The controller may have been deleted during the wait. self is tested first, so no member is
    // read in that case; the other tests stop when the page is gone or time ran out meanwhile.
    if (!self || !context || !Navigator::isShown(context) || _handedIn)
        co_return;
    // From kWrongOfferCount different wrong questions on, handing in is offered, once per exam.
    if (_sessionWrongIds.size() < kWrongOfferCount || _wrongPromptShown) {
        goNextIndex();
        co_return;
    }
    _wrongPromptShown = true;
    co_await offerHandIn(true);
}

void ExamController::handleExamCommit() {
    if (_confirmationOpen || _handedIn)
        return;
    runDetached(offerHandIn(false));
}

// Shared by the hand-in button and the offer after too many wrong answers. Declining moves to the
// next question after the offer, because that step is still due, but stays on the same question
// after the button.
QCoro::Task<void> ExamController::offerHandIn(bool fromWrongOffer) {
    QPointer<ExamController> self(this);
    QPointer<QWidget> context = _pageContext;
    if (!context || _confirmationOpen || _handedIn)
        co_return;
    // Set before the wait, so that a second request cannot open another dialog on top.
    _confirmationOpen = true;
    emit confirmationOpenChanged(true);
    //% "继续考试"
    const QString continueLabel = qtTrId("dialog_opt_continue");
    const bool confirmed =
        co_await showExamFinishDialog(context, continueLabel, rightCount(), wrongCount(), unansweredCount());
    if (!self)
        co_return;
    // Cleared before the checks below, so that an early return does not block later requests.
    _confirmationOpen = false;
    emit confirmationOpenChanged(false);
    // The clock keeps running behind the dialog and may have handed in the paper already.
    if (_handedIn || !context || !Navigator::isShown(context))
        co_return;
    if (confirmed)
        finishExam();
    else if (fromWrongOffer)
        goNextIndex();
}

void ExamController::updateCachedWrongQuestion() {
    // The merge runs detached: handing in does not wait for it.
    runDetached(mergeWrongBook());
}

QCoro::Task<void> ExamController::mergeWrongBook() {
    debugPrint(QStringLiteral("更新错题数据 ") + StudyLists::idsText(_sessionWrongIds));
    // Without wrong answers or without a subject there is nothing to merge, and a finished task is
    // returned so the caller needs no special case.
    if (_sessionWrongIds.isEmpty())
        return nothingToDo();
    if (_subject.exam.isEmpty()) {
        debugPrint(QStringLiteral("科目或车辆类型为空，无法更新错题数据"));
        return nothingToDo();
    }
    // A special bank's wrong answers go into its own wrong book.
    return _lists->addToWrongBook(question_service::currentLan(), _subject.recordScope(),
                                  _vehicle.id.value_or(0), _sessionWrongIds);
}

void ExamController::finishExam() {
    if (_handedIn)
        return;
    // Set first, so that a call arriving through a signal or a resumed dialog finds the paper
    // closed.
    _handedIn = true;
    _countdown.stop();
    debugPrint(QStringLiteral("交卷了 ") + StudyLists::idsText(_sessionWrongIds));
    updateCachedWrongQuestion();

    // The outcome holds its own copy of the paper, so the result does not depend on the
    // controller's later state. The log id stays empty until the report below returns it.
    ExamOutcome outcome{_subject, _vehicle, _setting, costSeconds(), _questions, _wrongOrder, {}};
    const ExamScore score = scoreExam(outcome.questions, outcome.setting);
    // Stored here before anything is sent: a paper handed in offline reaches the server later.
    outcome.logId = _lists->reportExam(_subject, _vehicle, score.score, score.total, score.passed,
                                       std::chrono::seconds(outcome.costSeconds), answeredCount(_questions));
    // Sent last, when the outcome is complete with its log id.
    emit handedIn(outcome);
}
