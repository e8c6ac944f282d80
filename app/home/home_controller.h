#pragma once
// The state of the home screen, and every practice session and mock exam it starts: the subjects, the
// current subject or special study mode (never both), the vehicle type and its exam settings, the
// question total of the two round buttons, and the learner's wrong-book and collection counts.
//
// The home page owns one and registers it by type for the page's lifetime (HomeController::of()).
// Loads may overlap when the learner switches quickly: a load whose subject, mode or vehicle type is no
// longer current when it completes is dropped. While a start loads its questions, further starts are
// ignored (isStarting()).
//
// The learner's own lists open from home too: the wrong book, the collection and the review of the wrong
// book (its questions due today first). Without a subject (a special
// study mode is chosen) they are those of subject 1, whose counts home shows then.
#include "domain/study_session.h"
#include "models/config_item_model.h"
#include "models/exam_setting_model.h"
#include "models/question_model.h"
#include "models/study_mode.h"
#include "models/subject_type.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// A session a start opens: the practice page, or the mock exam page when `setting` is set.
struct HomeSession {
    StudySession kind = StudySession::untitled;
    SubjectType subject;
    ConfigItemModel vehicle;
    std::optional<ExamSettingModel> setting;
    QuestionList questions;
};

class HomeController : public QObject {
    Q_OBJECT
public:
    using SessionOpener = std::function<void(HomeSession)>;

    // `context` is the home page: toasts appear in its window and sessions open over it (only while it is
    // the current page). Registers itself for lookup by type.
    explicit HomeController(QWidget* context, QObject* parent = nullptr);
    ~HomeController() override;
    static HomeController* of();

    // First fill, once the home page is drawn: subjects, the configured vehicle type with its exam
    // settings, subject 1, then the question total and (a moment later) the counts.
    void initPageInfo();
    // A subject tab was chosen: clears the mode, reloads the total and the counts.
    void updateCurrentSubject(const SubjectType& subject);
    // A mode tab was chosen: clears the subject; the full-score and cancellation-recovery modes load
    // their bank's total.
    void updateCurrentMode(StudyMode mode);
    // The vehicle type was changed: new exam settings, the total and the counts for it.
    void updateLicenseType(const ConfigItemModel& licenseType);

    // Reloads the question total of the subject's questions for the vehicle type (0 on failure).
    QCoro::Task<void> refreshQuestionInfo(std::optional<SubjectType> subject,
                                          std::optional<ConfigItemModel> licenseType);
    // The server's count query; 0 when it fails or answers without a number.
    QCoro::Task<int> loadQuestionCountOnly(SubjectType subject, ConfigItemModel licenseType);
    // Reloads the wrong-book and collection counts (both lists asked at once).
    QCoro::Task<void> updateWrongAndCollectionQuestion();
    // Counts again the wrong book's questions due for review today (from the study history).
    void refreshDueReviewCount();

    // The ordinary entries (mock exam, sequential practice, selected questions) and the learner's lists
    // (wrong book, collection, review of the wrong book); other kinds start nothing. An empty list shows
    // a toast that says how it fills instead of opening a page.
    QCoro::Task<void> startExam(StudySession session);
    QCoro::Task<void> startSimulatedExam();
    // Practice of one question category (类目) of the current subject.
    QCoro::Task<void> startCategoryPractice(int category);
    // The special banks (they run under subject 1): selected questions, practice, mock exam.
    QCoro::Task<void> startFullScoreSelected();
    QCoro::Task<void> startFullScorePractice();
    QCoro::Task<void> startFullScoreMock();
    QCoro::Task<void> startLicenseRestoreSelected();
    QCoro::Task<void> startLicenseRestorePractice();
    QCoro::Task<void> startLicenseRestoreMock();

    // Who opens the sessions (tests); by default the practice and exam pages over the context.
    void setSessionOpener(SessionOpener opener) { _opener = std::move(opener); }

    const QList<SubjectType>& subjectList() const { return _subjectList; }
    const std::optional<SubjectType>& currentSubject() const { return _currentSubject; }
    const std::optional<ConfigItemModel>& currentLicenseType() const { return _currentLicenseType; }
    const std::optional<StudyMode>& currentMode() const { return _currentMode; }
    int questionCount() const { return _questionCount; }
    int wrongQuestionCount() const { return _wrongQuestionCount; }
    int collectionCount() const { return _collectionCount; }
    // Questions of the wrong book due for review by the end of today.
    int dueReviewCount() const { return _dueReviewCount; }
    // The subject the wrong book, the collection and their counts belong to: the current one, subject 1
    // while a special study mode is chosen.
    SubjectType studyListSubject() const;
    const QList<ExamSettingModel>& examSettings() const { return _examSettings; }
    // A start is loading its questions.
    bool isStarting() const { return _starting; }
    // The question total and the counts have been loaded (each at least once) and none is loading.
    bool isFilled() const;

signals:
    void subjectListChanged();
    void currentSubjectChanged();
    void currentLicenseTypeChanged();
    void currentModeChanged();
    void questionCountChanged(int count);
    void wrongQuestionCountChanged(int count);
    void collectionCountChanged(int count);
    void dueReviewCountChanged(int count);
    void startingChanged(bool starting);
    // The home screen should draw itself again (after a change of subject, mode or vehicle type).
    void rebuildRequested();
    // A toast was shown to the learner.
    void toastShown(const QString& text);
    // The last load under way ended: what the home screen shows is complete (isFilled()).
    void filled();

private:
    enum class SpecialKind { selected, practice, mock };
    // Which counts are shown: interface language ("CN"/"UG"), subject number, vehicle id.
    struct CountsKey {
        QString lan;
        QString exam;
        int vehicleId = 0;
        bool operator==(const CountsKey&) const = default;
    };

    void setSubjectList(const QList<SubjectType>& list);
    void setCurrentSubject(const std::optional<SubjectType>& subject);
    void setCurrentLicenseType(const std::optional<ConfigItemModel>& type);
    void setCurrentMode(const std::optional<StudyMode>& mode);
    void setQuestionCount(int count);
    void setWrongQuestionCount(int count);
    void setCollectionCount(int count);
    void setDueReviewCount(int count);
    void setStarting(bool starting);

    void toast(const QString& text);
    // Opens a session over the context unless the home page is no longer the current page.
    void open(HomeSession session);
    // Loads the special bank's total for the current vehicle type (full-score or cancellation-recovery).
    QCoro::Task<void> loadSpecialTotal(StudyMode mode);
    QCoro::Task<void> startSpecial(StudyMode bank, SpecialKind kind);
    QCoro::Task<QuestionList> specialQuestions(StudyMode bank, SpecialKind kind, ConfigItemModel vehicle,
                                               std::optional<ExamSettingModel>* setting);
    // Subject 1 of the subject list (the special banks' sessions run under it), named `name` when the
    // list has none.
    SubjectType modeFallbackSubject(const QString& name) const;
    std::optional<ExamSettingModel> findExamSetting(const SubjectType& subject,
                                                    const ConfigItemModel& vehicle) const;

    CountsKey countsKey() const;
    // Reads the counts again when what they belong to changed since they were last asked for.
    void reloadCountsIfKeyChanged();
    // A saved wrong book or collection of `key` now holds the given number of questions (`wrongIds`: the
    // wrong book itself when known, else the stored copy the save just wrote is read).
    void takeCounts(const CountsKey& key, std::optional<int> wrong, std::optional<int> collection,
                    std::optional<QList<int>> wrongIds = std::nullopt);
    // The wrong book's questions due first, then the rest (a review).
    QuestionList inReviewOrder(QuestionList questions, const SubjectType& subject,
                               const ConfigItemModel& vehicle) const;
    void onConfigChanged();
    void announceIfFilled();

    QPointer<QWidget> _context;
    // Made with a page: once the page is gone nothing opens any more.
    bool _hasContext;
    SessionOpener _opener;

    QList<SubjectType> _subjectList;
    std::optional<SubjectType> _currentSubject;
    std::optional<ConfigItemModel> _currentLicenseType;
    std::optional<StudyMode> _currentMode;
    int _questionCount = 0;
    int _wrongQuestionCount = 0;
    int _collectionCount = 0;
    int _dueReviewCount = 0;
    // The wrong book the counts show, and what it belongs to (the due count counts only its questions).
    QList<int> _wrongBookIds;
    std::optional<CountsKey> _wrongBookKey;
    QList<ExamSettingModel> _examSettings;
    bool _starting = false;
    bool _initialized = false;

    // The newest total load; an older one that completes later is dropped.
    quint64 _totalLoad = 0;
    // The newest counts load, what it was for, and how many are under way.
    quint64 _countsLoad = 0;
    std::optional<CountsKey> _countsAskedFor;
    int _countsLoading = 0;
    int _totalLoading = 0;
    bool _totalShown = false;
    bool _countsShown = false;
    // The interface language the subject names and counts were read in.
    QString _lan;
};
