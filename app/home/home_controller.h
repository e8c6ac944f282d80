#pragma once
// The state of the home screen: the subjects, the current subject or special study mode (never both), the
// vehicle type and its exam settings, the question total of the two round buttons, and the learner's
// wrong-book and collection counts. Its session starter (sessions()) opens practice and mock exams from
// this state.
//
// The home page owns one and registers it by type for the page's lifetime (HomeController::of()).
// Loads may overlap when the learner switches quickly: a load whose subject, mode or vehicle type is no
// longer current when it completes is dropped.
//
// Without a subject (a special study mode is chosen) the learner's own lists (wrong book, collection,
// review) are those of subject 1, whose counts home shows then.
//
// It also keeps the bank of what home shows on this machine: every load of the counts starts a refresh
// of the local bank in the background (its progress is shown on home), and while the server cannot be
// reached home says so, probes it with back-off, and once it answers again sends what waited (exam logs,
// wrong-book and collection changes) and reads the counts again.
#include "home/session_starter.h"
#include "models/exam_setting_model.h"
#include "models/question_model.h"
#include "models/study_mode.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "services/local_bank.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ReconnectProbe;
class StudyLists;

class HomeController : public QObject {
    Q_OBJECT
public:
    // `context` is the home page: toasts appear in its window and sessions open over it (only while it is
    // the current page). Registers itself for lookup by type.
    // `lists` is the learner's lists (counts shown, sessions started from them).
    HomeController(StudyLists* lists, QWidget* context, QObject* parent = nullptr);
    ~HomeController() override;
    static HomeController* of();

    // First fill, once the home page is drawn: subjects, the configured vehicle type with its exam
    // settings, the tab the learner last chose (subject 1 at first), then the question total and (a
    // moment later) the counts.
    void initPageInfo();
    // A subject tab was chosen: clears the mode, reloads the total and the counts. The learner finds the
    // tab again at the next start, as with the two below.
    void updateCurrentSubject(const SubjectType& subject);
    // A mode tab was chosen: clears the subject; the full-score and cancellation-recovery modes load
    // their bank's total.
    void updateCurrentMode(StudyMode mode);
    // The learner chose another vehicle type: new exam settings, the total and the counts for it.
    void updateLicenseType(const VehicleType& licenseType);

    // Reloads the question total of the subject's questions for the vehicle type (0 on failure).
    QCoro::Task<void> refreshQuestionInfo(std::optional<SubjectType> subject,
                                          std::optional<VehicleType> licenseType);
    // The server's count query; 0 when it fails or answers without a number.
    QCoro::Task<int> loadQuestionCountOnly(SubjectType subject, VehicleType licenseType);
    // Reloads the wrong-book and collection counts (both lists asked at once).
    QCoro::Task<void> updateWrongAndCollectionQuestion();
    // Counts again the wrong book's questions due for review today (from the study history).
    void refreshDueReviewCount();

    // Starts the sessions home offers from this state (practice, mock exams, the learner's lists, the
    // special banks).
    SessionStarter* sessions() const { return _sessions; }
    StudyLists* studyLists() const { return _lists; }
    // Shows a toast over the home page and tells toastShown().
    void toast(const QString& text, int durationMs = 2000);

    const QList<SubjectType>& subjectList() const { return _subjectList; }
    const std::optional<SubjectType>& currentSubject() const { return _currentSubject; }
    const std::optional<VehicleType>& currentLicenseType() const { return _currentLicenseType; }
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
    // The exam setting of a subject for a vehicle type; the settings are made again for the vehicle type
    // when they hold none for it.
    std::optional<ExamSettingModel> examSettingFor(const SubjectType& subject, const VehicleType& vehicle);
    // Subject 1 of the subject list (the special banks' sessions run under it), named `name` when the
    // list has none.
    SubjectType modeFallbackSubject(const QString& name) const;
    // The question total and the counts have been loaded (each at least once) and none is loading.
    bool isFilled() const;

    // The local bank of what home shows: the current subject (subject 1 in a special study mode), the
    // vehicle type, the interface language.
    BankScope bankScope() const;
    // Starts bringing that bank up to date in the background, unless it is being refreshed already or no
    // one is signed in.
    void refreshBank();
    // How far the download of that bank has got (0..99); none when it is not downloading.
    std::optional<int> bankDownloadPercent() const;
    // Empties the local bank (every subject and vehicle type) and, online, starts downloading the one shown
    // again.
    void clearBank();
    // When that bank was last brought up to date; invalid when none is stored.
    QDateTime bankUpdatedAt() const;
    // The server cannot be reached (the last request got no answer).
    bool isOffline() const;
    // Sends what waited while offline (exam logs, wrong-book and collection changes of the vehicle type),
    // then reads the counts again. A call while one runs makes that one go round once more.
    QCoro::Task<void> sendWhatWaited();
    // Whether sendWhatWaited() is under way.
    bool isSendingWhatWaited() const { return _sending; }
    ReconnectProbe* reconnectProbe() const { return _probe; }

signals:
    void subjectListChanged();
    void currentSubjectChanged();
    void currentLicenseTypeChanged();
    void currentModeChanged();
    void questionCountChanged(int count);
    void wrongQuestionCountChanged(int count);
    void collectionCountChanged(int count);
    void dueReviewCountChanged(int count);
    // The home screen should draw itself again (after a change of subject, mode or vehicle type).
    void rebuildRequested();
    // A toast was shown to the learner.
    void toastShown(const QString& text);
    // What home says about the local bank changed: its download's progress, when it was last updated.
    void bankStatusChanged();
    // The server could no longer be reached, or answers again (isOffline()).
    void offlineChanged();
    // sendWhatWaited() finished a round.
    void whatWaitedSent();
    // The last load under way ended: what the home screen shows is complete (isFilled()).
    void filled();

private:
    // Which counts are shown: interface language ("CN"/"UG"), subject number, vehicle id.
    struct CountsKey {
        QString lan;
        QString exam;
        int vehicleId = 0;
        bool operator==(const CountsKey&) const = default;
    };

    void setSubjectList(const QList<SubjectType>& list);
    void setCurrentSubject(const std::optional<SubjectType>& subject);
    void setCurrentLicenseType(const std::optional<VehicleType>& type);
    void setCurrentMode(const std::optional<StudyMode>& mode);
    void setQuestionCount(int count);
    void setWrongQuestionCount(int count);
    void setCollectionCount(int count);
    void setDueReviewCount(int count);
    // Loads the special bank's total for the current vehicle type (full-score or cancellation-recovery).
    QCoro::Task<void> loadSpecialTotal(StudyMode mode);

    CountsKey countsKey() const;
    // Reads the counts again when what they belong to changed since they were last asked for.
    void reloadCountsIfKeyChanged();
    // A saved wrong book or collection of `key` now holds the given number of questions (`wrongIds`: the
    // wrong book itself when known, else the stored copy the save just wrote is read).
    void takeCounts(const CountsKey& key, std::optional<int> wrong, std::optional<int> collection,
                    std::optional<QList<int>> wrongIds = std::nullopt);
    void onConfigChanged();
    void announceIfFilled();
    // Follows the signals of the bank in use (another server address has another bank).
    void watchBank();
    // The probe's request while offline: the revision of the bank, else the server's settings.
    QCoro::Task<void> probeServer();

    StudyLists* _lists;
    QPointer<QWidget> _context;
    SessionStarter* _sessions = nullptr;

    QList<SubjectType> _subjectList;
    std::optional<SubjectType> _currentSubject;
    std::optional<VehicleType> _currentLicenseType;
    std::optional<StudyMode> _currentMode;
    int _questionCount = 0;
    int _wrongQuestionCount = 0;
    int _collectionCount = 0;
    int _dueReviewCount = 0;
    // The wrong book the counts show, and what it belongs to (the due count counts only its questions).
    QList<int> _wrongBookIds;
    std::optional<CountsKey> _wrongBookKey;
    QList<ExamSettingModel> _examSettings;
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

    // The bank whose signals are followed, and the last progress of each scope downloading.
    QPointer<LocalBank> _bank;
    QHash<QString, int> _downloadPercent;
    ReconnectProbe* _probe = nullptr;
    bool _sending = false;
    bool _sendAgain = false;
};
