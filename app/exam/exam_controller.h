#pragma once
// The state of one timed mock exam: the fixed paper, the question on screen, the letters chosen for it,
// which questions were judged right or wrong, and the time left. Tapping an answer only records it; a
// question is judged when the candidate moves on with "下一题". A wrong judgement shows the wrong-question
// dialog before the exam moves on, the fifth wrong answer offers hand-in once, and hand-in stores the
// record and the wrong book and replaces the exam page with the result page.
//
// The exam page owns its controller; start() registers it for lookup by type (ExamController::of) and
// starts the countdown. The countdown belongs to the controller and so stops with the page.
#include "domain/exam_paper.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <optional>

class AudioPlayer;
class StudyLists;
class QWidget;

class ExamController : public QObject {
    Q_OBJECT
public:
    // The countdown's first tick comes this long plus one period after start().
    static constexpr int kCountdownDelayMs = 500;
    static constexpr int kTickMs = 1000;
    // The notice shown when the time is up and the paper goes in by itself.
    static constexpr int kTimeUpNoticeMs = 2500;
    // The wrong answer that offers hand-in (once per exam).
    static constexpr int kWrongOfferCount = 5;

    // `lists` is the learner's lists (the wrong answers go into its wrong book). `pageContext` is the exam
    // page (dialogs open over its window, and hand-in replaces it). `setting` is the paper's setting
    // (paperSetting). `questions` is not empty. The controller takes `audioPlayer` (a real player when null)
    // as its child unless it already has a parent.
    ExamController(StudyLists* lists, QWidget* pageContext, SubjectType subject, VehicleType vehicle,
                   ExamSettingModel setting, QuestionList questions, AudioPlayer* audioPlayer = nullptr,
                   QObject* parent = nullptr);
    ~ExamController() override;

    // The controller of the open exam page, or null.
    static ExamController* of();

    // Shows the first question, sets the full time, registers for lookup and starts the countdown
    // kCountdownDelayMs later.
    void start();

    void handleAnswer(const QString& letter);
    void handleNext();
    void handlePrevious();
    // Shows question `index` with its stored answer; an index outside the paper is ignored.
    void handleTapTargetIndex(int index);
    // Asks for hand-in with the current counts ("交卷"). Ignored while a hand-in confirmation is already
    // open or after hand-in.
    void handleExamCommit();
    // One countdown step (the timer calls it every second; tests may call it directly). At 0 the time is
    // up: every dialog over the paper closes, "考试时间到" shows and the paper is handed in; no answer is
    // taken after that.
    void tick();
    // Stops the countdown for good (the page is closing).
    void stopCountdown();
    void stopAudioPlay();

    // Starts merging this exam's wrong ids into the stored wrong book, without waiting: the merge runs
    // on copied values and finishes even when the page and this controller are gone. It adds only this
    // exam's wrong ids (through the change-based save) and reports the new size through
    // wrongBookMerged. Called at hand-in and when the page is left without hand-in.
    void updateCachedWrongQuestion();
    // The same merge as a task to wait for (a window close waits for it before the window goes). It works
    // on copied values; the controller may go while it runs.
    QCoro::Task<void> mergeWrongBook();

    const SubjectType& subject() const { return _subject; }
    const VehicleType& vehicle() const { return _vehicle; }
    const ExamSettingModel& setting() const { return _setting; }
    const QuestionList& questions() const { return _questions; }
    int questionCount() const { return int(_questions.size()); }
    AudioPlayer* audioPlayer() const { return _audioPlayer; }

    int currentIndex() const { return _currentIndex; }
    const std::optional<QuestionModel>& currentQuestion() const { return _currentQuestion; }
    const QStringList& selectedAnswers() const { return _selectedAnswers; }
    // The shown question has been judged (answer buttons show right/wrong colours).
    bool showResult() const { return _showResult; }
    const QSet<int>& sessionRightIds() const { return _sessionRightIds; }
    const QSet<int>& sessionWrongIds() const { return _sessionWrongIds; }
    int remainingSeconds() const { return _remainingSeconds; }
    bool wrongPromptShown() const { return _wrongPromptShown; }
    bool isCountdownRunning() const;
    bool isConfirmationOpen() const { return _confirmationOpen; }
    bool isHandedIn() const { return _handedIn; }

    // The counts of the hand-in confirmation; unanswered covers every question not judged.
    int rightCount() const { return int(_sessionRightIds.size()); }
    int wrongCount() const { return int(_sessionWrongIds.size()); }
    int unansweredCount() const;
    // Time used so far, whole seconds.
    int costSeconds() const;

signals:
    // The record at `index` of questions() changed (answer chosen or judged): its grid cell redraws.
    void questionChanged(int index);
    void currentIndexChanged(int index);
    void currentQuestionChanged(const std::optional<QuestionModel>& question);
    void selectedAnswersChanged(const QStringList& answers);
    void showResultChanged(bool shown);
    void sessionRightIdsChanged(const QSet<int>& ids);
    void sessionWrongIdsChanged(const QSet<int>& ids);
    void remainingSecondsChanged(int seconds);
    // The confirmation opened or closed.
    void confirmationOpenChanged(bool open);
    // Hand-in happened: the record is being stored and the result page replaces the page.
    void handedIn(const ExamOutcome& outcome);

private:
    void timeUp();
    void goNextIndex();
    void updateRightWrong(std::optional<int> id, bool isRight);
    void scheduleWrongDialog();
    QCoro::Task<void> showWrongThenContinue(QuestionModel question);
    QCoro::Task<void> offerHandIn(bool fromWrongOffer);
    void finishExam();

    StudyLists* _lists;
    QPointer<QWidget> _pageContext;
    SubjectType _subject;
    VehicleType _vehicle;
    ExamSettingModel _setting;
    QuestionList _questions;
    AudioPlayer* _audioPlayer = nullptr;

    int _currentIndex = 0;
    std::optional<QuestionModel> _currentQuestion;
    QStringList _selectedAnswers;
    bool _showResult = false;
    QSet<int> _sessionRightIds;
    QSet<int> _sessionWrongIds;
    // Wrong ids in the order they were judged (the result page's retry keeps exam order anyway).
    QList<int> _wrongOrder;
    int _remainingSeconds = 0;
    bool _wrongPromptShown = false;
    bool _confirmationOpen = false;
    bool _handedIn = false;
    bool _countdownStopped = false;
    QTimer _countdown;
};
