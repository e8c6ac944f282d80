#pragma once
// Starts the sessions home offers: loads a session's questions and opens its page over home. What to
// start from (subject, vehicle type, exam settings, the wrong book's subject) is the home controller's
// state; while a start loads its questions, further starts are ignored (isStarting()).
#include "domain/study_session.h"
#include "models/exam_setting_model.h"
#include "models/question_model.h"
#include "models/study_mode.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "services/question_pager.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class HomeController;

// A session a start opens: the practice page, or the mock exam page when `setting` is set.
struct HomeSession {
    StudySession kind = StudySession::untitled;
    SubjectType subject;
    VehicleType vehicle;
    std::optional<ExamSettingModel> setting;
    QuestionList questions;
    // A paged practice brings its questions in its pager (and `questions` stays empty); a title of its own.
    PracticeOptions options;
};

class SessionStarter : public QObject {
    Q_OBJECT
public:
    using SessionOpener = std::function<void(HomeSession)>;
    // How long a failed start's notice stays.
    static constexpr int kFailureNoticeMs = 3500;

    // `context` is the home page: sessions open over it (only while it is the current page).
    SessionStarter(HomeController* home, QWidget* context);
    ~SessionStarter() override;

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
    // A start is loading its questions.
    bool isStarting() const { return _starting; }

signals:
    void startingChanged(bool starting);

private:
    enum class SpecialKind { selected, practice, mock };

    void setStarting(bool starting);
    // No start is loading, the vehicle type (and the subject, when `needsSubject`) is chosen; else a
    // toast says what is missing.
    bool mayStart(bool needsSubject);
    // Marks a start as loading until the returned guard goes.
    auto markStarting();
    void toast(const QString& text);
    // A start whose questions could not be loaded: the learner is told why, the log gets the details.
    void reportFailure(const QString& step, std::exception_ptr error);
    // Opens a session over the context unless the home page is no longer the current page or a modal
    // dialog is open over it.
    void open(HomeSession session);
    QCoro::Task<void> startSpecial(StudyMode bank, SpecialKind kind);
    // A practice through a whole bank (or category) in order, read page by page and taken up again where
    // the learner left it.
    QCoro::Task<void> startPaged(StudySession kind, QuestionPageSource source, QString title,
                                 QString failedStep, QString emptyText);
    QCoro::Task<QuestionList> specialQuestions(StudyMode bank, SpecialKind kind, VehicleType vehicle,
                                               std::optional<ExamSettingModel>* setting);
    // The wrong book's questions due first, then the rest (a review).
    QuestionList inReviewOrder(QuestionList questions, const SubjectType& subject,
                               const VehicleType& vehicle) const;

    HomeController* _home;
    QPointer<QWidget> _context;
    // Made with a page: once the page is gone nothing opens any more.
    bool _hasContext;
    SessionOpener _opener;
    bool _starting = false;
};
