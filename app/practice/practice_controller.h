#pragma once
// The state of one practice session: the questions answered one at a time with immediate judgement,
// the session's tallies, the learner's wrong book and collection for this subject and vehicle type, the
// session settings and the recordings. The practice page and its views redraw from the change signals.
//
// The page owns its controller; start() also registers it for lookup by type (Registry) so the dialogs
// of the page can find it. A second controller registered later takes over the lookup; destroying either
// one removes only its own registration.
#include "domain/review_schedule.h"
#include "models/question_model.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "services/question_service.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

class AudioPlayer;
class QuestionPager;
class StudyLists;
class SharedRun;

class PracticeController : public QObject {
    Q_OBJECT
public:
    // The sizes the settings dialog offers for stem and options.
    static constexpr int kFontSizes[] = {16, 18, 20, 24, 28, 32};
    // Delay between a right answer and the automatic move to the next question.
    static constexpr int kAutoNextDelayMs = 200;
    // What the learner is told when a recording cannot be heard.
    // Catalogue ids of the notices.
    //% "本题没有读题音频"
    static constexpr const char* kNoRecordingText = QT_TRID_NOOP("practice_no_recording");
    //% "没有可用的声音输出设备"
    static constexpr const char* kNoSoundOutputText = QT_TRID_NOOP("practice_no_sound_output");
    //% "本题音频无法播放"
    static constexpr const char* kCannotPlayText = QT_TRID_NOOP("practice_cannot_play");

    // `lists` is the learner's lists, which the session reads and saves. `questions` is shared with the
    // caller, which sees the learner's answers in the same records; the practice page is opened with a
    // non-empty list. The controller takes `audioPlayer` (a real player when null) as its child unless it
    // already has a parent.
    PracticeController(StudyLists* lists, std::shared_ptr<QuestionList> questions, VehicleType licenseType,
                       SubjectType subjectType, AudioPlayer* audioPlayer = nullptr,
                       QObject* parent = nullptr);
    ~PracticeController() override;

    // A practice read page by page (its questions() are the pager's), set before start(): the session
    // takes up the learner's progress (question, tallies, answers), keeps it as the learner goes, and
    // loads further pages ahead of the learner.
    void setPager(std::shared_ptr<QuestionPager> pager);
    QuestionPager* pager() const { return _pager.get(); }

    // Shows the first question (with a pager, the one the learner left at) and registers the controller
    // for lookup by type.
    void start();
    // The review of the wrong book (错题复习), set before start(): answers are recorded as review answers
    // and move the questions through the review boxes. A right answer then takes a question out of the
    // wrong book only from its last box (elsewhere any right answer does); a wrong one puts it back in
    // box 1. Reads the questions' current boxes from the study history.
    void setReviewMode(bool on);
    bool isReviewMode() const { return _reviewMode; }
    // Loads the wrong book and the collection (server first, the local lists as fall-back). Each list
    // replaces the shown one when it arrives, with this session's changes applied over it again, so
    // answers given before the lists arrive count. The page starts it without waiting.
    QCoro::Task<void> initPageInfo();

    // The learner tapped option `letter` ("A" ... "D") of the shown question. Single choice and
    // true/false are submitted and judged at once; multiple choice toggles the letter and stays open
    // until confirmAnswer().
    void handleAnswer(const QString& letter);
    // A multiple-choice question with at least one letter chosen and not yet judged.
    bool canConfirm() const;
    // Judges the chosen letters of the shown multiple-choice question (确认答案): a wrong or incomplete
    // selection is a wrong answer like any other. Nothing happens unless canConfirm().
    void confirmAnswer();
    // Bookkeeping of one judged answer; nothing happens for a question without id.
    void updateRightWrong(std::optional<int> id, bool isRight);
    // In review: the box and due time the question has after this session's answers, none when it has
    // no card (not yet scheduled, or answered out of the wrong book).
    std::optional<ReviewCard> reviewCard(int id) const;
    // Adds the shown question to the collection or takes it out (a question without id has no place there).
    void toggleCollection();

    void handleNext();
    void handlePrevious();
    // Shows question `index` with its stored answer; an index outside the list is ignored. A question
    // whose page has not arrived yet is shown once it has.
    void handleTapTargetIndex(int index);

    void handlePlayQuestionContent();
    void handlePlayAnalysisContent();
    void playQuestionVoice(const QString& path);
    void stopAudioPlay();

    // The page shows the skill dialog only when this returns true (one dialog at a time).
    bool tryBeginAnalysisDialog();
    void endAnalysisDialogPresentation();
    void handleAnalysisDialogConfirm();

    // Saves what this session changed in the collection (only when it changed) and then in the wrong
    // book, and announces the new counts through studyCountsChanged(). Called when the page is left.
    // A second call while one runs waits for the same save; a call after it finished saves again (the
    // same changes, which changes nothing more).
    QCoro::Task<void> handleExit();

    const std::shared_ptr<QuestionList>& questions() const { return _questions; }
    const VehicleType& licenseType() const { return _licenseType; }
    const SubjectType& subjectType() const { return _subjectType; }
    AudioPlayer* audioPlayer() const { return _audioPlayer; }

    int currentIndex() const { return _currentIndex; }
    const std::optional<QuestionModel>& currentQuestion() const { return _currentQuestion; }
    const QStringList& selectedAnswers() const { return _selectedAnswers; }
    bool isSubmitted() const { return _submitted; }
    bool autoNext() const { return _autoNext; }
    bool audioEnabled() const { return _audioEnabled; }
    bool keywordEnabled() const { return _keywordEnabled; }
    int fontSize() const { return _fontSize; }
    const QSet<int>& collectionIds() const { return _collectionIds; }
    const QSet<int>& wrongIds() const { return _wrongIds; }
    const QSet<int>& sessionRightIds() const { return _sessionRightIds; }
    const QSet<int>& sessionWrongIds() const { return _sessionWrongIds; }
    // The page shows the skill dialog for a wrong answer while this is true.
    bool analysisDialogRequested() const { return _analysisDialogRequested; }
    bool analysisConfirmed() const { return _analysisConfirmed; }
    bool analysisDialogActive() const { return _analysisDialogActive; }

    // What this session changed in each list; handleExit hands these to the save.
    const StudyListChanges& wrongBookChanges() const { return _wrongBookChanges; }
    const StudyListChanges& collectionChanges() const { return _collectionChanges; }

    void setAutoNext(bool on);
    void setAudioEnabled(bool on);
    void setKeywordEnabled(bool on);
    // Sizes other than kFontSizes are ignored.
    void setFontSize(int size);

signals:
    // Something the learner should be told (a toast): a recording missing or not playable.
    void learnerNotice(const QString& text);
    // The record at `index` of questions() changed (the learner's answer).
    void questionChanged(int index);
    void currentIndexChanged(int index);
    void currentQuestionChanged(const std::optional<QuestionModel>& question);
    void selectedAnswersChanged(const QStringList& answers);
    void submittedChanged(bool submitted);
    void autoNextChanged(bool on);
    void audioEnabledChanged(bool on);
    void keywordEnabledChanged(bool on);
    void fontSizeChanged(int size);
    void collectionIdsChanged(const QSet<int>& ids);
    void wrongIdsChanged(const QSet<int>& ids);
    void sessionRightIdsChanged(const QSet<int>& ids);
    void sessionWrongIdsChanged(const QSet<int>& ids);
    void analysisDialogRequestedChanged(bool requested);
    void analysisConfirmedChanged(bool confirmed);
    void analysisDialogActiveChanged(bool active);
    // The wrong book and the collection were saved on leaving; their sizes for the home screen's counts.
    void studyCountsChanged(int wrongCount, int collectionCount);

private:
    template <typename T, typename Signal> void assign(T& field, const T& value, Signal signal) {
        if (field == value)
            return;
        field = value;
        emit(this->*signal)(field);
    }

    void setCurrentIndex(int index);
    void setCurrentQuestion(const std::optional<QuestionModel>& question);
    void setSelectedAnswers(const QStringList& answers);
    void setSubmitted(bool submitted);
    void setCollectionIds(const QSet<int>& ids);
    void setWrongIds(const QSet<int>& ids);
    void setSessionRightIds(const QSet<int>& ids);
    void setSessionWrongIds(const QSet<int>& ids);
    void setAnalysisDialogRequested(bool requested);
    void setAnalysisConfirmed(bool confirmed);
    void setAnalysisDialogActive(bool active);

    // Stores `answer` as the shown question's final answer, judges it and records it.
    void submit(const QStringList& answer);
    // Stores `answer` into the shown question's record and into the shown state.
    void storeAnswer(const QStringList& answer, bool submit);
    // updateRightWrong for an answer given at `at` (the time the history records it under).
    void judge(std::optional<int> id, bool isRight, const QDateTime& at);
    QCoro::Task<void> loadCollection();
    QCoro::Task<void> loadWrongBook();
    QCoro::Task<void> saveAndReport(std::shared_ptr<SharedRun> run);
    QCoro::Task<void> showWhenLoaded(int index);
    // Keeps where the learner is (paged practice only).
    void storeProgress();

    // The record keys' parts: interface language, record scope (subject number or special bank), vehicle id.
    QString lan() const;
    QString exam() const;
    int vehicleId() const;

    StudyLists* _lists;
    std::shared_ptr<QuestionList> _questions;
    VehicleType _licenseType;
    SubjectType _subjectType;
    AudioPlayer* _audioPlayer = nullptr;

    int _currentIndex = 0;
    std::optional<QuestionModel> _currentQuestion;
    QStringList _selectedAnswers;
    bool _submitted = false;
    bool _autoNext = true;
    bool _audioEnabled = false;
    bool _keywordEnabled = true;
    int _fontSize = 20;
    QSet<int> _collectionIds;
    QSet<int> _wrongIds;
    QSet<int> _sessionRightIds;
    QSet<int> _sessionWrongIds;
    bool _analysisDialogRequested = false;
    bool _analysisConfirmed = false;
    bool _analysisDialogActive = false;

    bool _reviewMode = false;
    // In review: the questions' cards as this session moves them.
    QHash<int, ReviewCard> _reviewCards;

    StudyListChanges _wrongBookChanges;
    StudyListChanges _collectionChanges;
    // Whether the server's (or the local) list has replaced the shown one yet.
    bool _wrongBookLoaded = false;
    bool _collectionLoaded = false;
    std::shared_ptr<QuestionPager> _pager;
    // The judged answers of a paged practice by question id, kept with its progress.
    QHash<int, QStringList> _answers;
    // The question asked for last while its page loads.
    int _wantedIndex = -1;
    // The save of a handleExit in progress; shared with everyone waiting for it.
    std::shared_ptr<SharedRun> _exitRun;
};
