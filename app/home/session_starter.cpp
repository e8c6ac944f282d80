#include "home/session_starter.h"

#include "domain/review_schedule.h"
#include "domain/vehicle_rules.h"
#include "generated/intl/l10n.h"
#include "home/home_controller.h"
#include "home/practice_entries.h"
#include "models/special_bank_questions.h"
#include "provider/config_provider.h"
#include "routes.h"
#include "services/http_exception.h"
#include "services/question_service.h"
#include "services/special_bank_service.h"
#include "services/study_history.h"
#include "services/study_lists.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/session_title.h"
#include "utils/study_clock.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QHash>
#include <QJsonObject>
#include <QScopeGuard>
#include <algorithm>
#include <memory>

using namespace vehicle_rules;
using namespace special_bank_questions;

namespace {

// The special banks' texts: the name their sessions run under, and the log steps of failed starts.
struct StartTexts {
    QString name;
    QString selectedFailed, practiceFailed, mockFailed;
};

StartTexts startTextsOf(StudyMode bank) {
    if (bank == StudyMode::fullScore)
        return {studyModeTitle(StudyMode::fullScore), QStringLiteral("满分精选启动失败"),
                QStringLiteral("满分练习启动失败"), QStringLiteral("满分模拟启动失败")};
    return {studyModeTitle(StudyMode::licenseRestore), QStringLiteral("注销精选启动失败"),
            QStringLiteral("注销练习启动失败"), QStringLiteral("注销模拟启动失败")};
}

QuestionList parseBank(StudyMode bank, const QJsonValue& data) {
    return bank == StudyMode::fullScore ? parseFullScoreQuestions(data) : parseLicenseRestoreQuestions(data);
}

// A special bank's practice asks for its total, and at least this many when the total is not known.
constexpr int kLeastPracticeCount = 100;

const SubjectType kSubjectFour{QStringLiteral("4"), QStringLiteral("科目四")};

// The kinds of question a mock exam asks for, in the order they are loaded (question types 2 true/false,
// 1 single choice, 3 multiple choice); kinds the setting has none of are left out.
struct ExamPart {
    int count;
    int type;
};
QList<ExamPart> examParts(const ExamSettingModel& setting) {
    QList<ExamPart> parts;
    if (setting.trueFalseCount > 0)
        parts.append({setting.trueFalseCount, 2});
    if (setting.singleChoiceCount > 0)
        parts.append({setting.singleChoiceCount, 1});
    if (setting.multipleChoiceCount > 0)
        parts.append({setting.multipleChoiceCount, 3});
    return parts;
}

// The learner's own lists, loaded by their mode ("cuoti" the wrong book, "collect" the collection).
QString studyListMode(StudySession session) {
    return session == StudySession::collection ? QStringLiteral("collect") : QStringLiteral("cuoti");
}

QString startFailedStep(StudySession session) {
    switch (session) {
    case StudySession::sequential:
        return QStringLiteral("顺序练习启动失败");
    case StudySession::wrongBook:
        return QStringLiteral("错题练习启动失败");
    case StudySession::collection:
        return QStringLiteral("收藏练习启动失败");
    case StudySession::review:
        return QStringLiteral("错题复习启动失败");
    default:
        return QStringLiteral("精选练习启动失败");
    }
}

// What a learner's list holds when it opens empty: how it fills.
QString emptyListText(StudySession session) {
    return S::current().text(session == StudySession::collection ? QStringLiteral("home_collection_empty")
                                                                 : QStringLiteral("home_wrong_book_empty"));
}

// Sends the changes of the learner's list (wrong book or collection) still waiting in the preferences;
// nothing at all when none wait. Never throws: what cannot be sent keeps waiting.
QCoro::Task<void> sendPendingChanges(StudyLists* lists, StudySession session, SubjectType subject,
                                     VehicleType vehicle) {
    const QString lan = question_service::currentLan();
    const QString exam = subject.exam.isEmpty() ? QStringLiteral("1") : subject.exam;
    const int vehicleId = vehicle.id.value_or(0);
    if (session == StudySession::collection)
        co_await lists->saveCollection(lan, exam, vehicleId, {});
    else
        co_await lists->saveWrongBook(lan, exam, vehicleId, {});
}

// A modal dialog is open (not on its way out) over the window of `context`.
bool hasOpenDialog(QWidget* context) {
    const OverlayHost* host = OverlayHost::of(context);
    return host && !host->dialogs().isEmpty();
}

HomeSession makeSession(StudySession kind, const SubjectType& subject, const VehicleType& vehicle,
                        std::optional<ExamSettingModel> setting, QuestionList questions) {
    return {kind, subject, vehicle, std::move(setting), std::move(questions), {}};
}

} // namespace

SessionStarter::SessionStarter(HomeController* home, QWidget* context)
    : QObject(home), _home(home), _context(context), _hasContext(context != nullptr) {
    _opener = [this](HomeSession session) {
        QWidget* context = _context;
        if (session.setting) {
            runDetached(routes::openExam(context, std::move(session.subject), std::move(session.vehicle),
                                         std::move(*session.setting), std::move(session.questions)));
            return;
        }
        std::shared_ptr<QuestionList> questions =
            session.options.pager ? session.options.pager->questions()
                                  : std::make_shared<QuestionList>(std::move(session.questions));
        runDetached(routes::openPractice(context, session.kind, std::move(session.subject),
                                         std::move(session.vehicle), std::move(questions), false,
                                         std::move(session.options)));
    };
}

SessionStarter::~SessionStarter() = default;

void SessionStarter::setStarting(bool starting) {
    if (_starting == starting)
        return;
    _starting = starting;
    emit startingChanged(starting);
}

bool SessionStarter::mayStart(bool needsSubject) {
    if (_starting)
        return false;
    if (needsSubject && !_home->currentSubject()) {
        //% "请先选择科目"
        toast(qtTrId("home_choose_subject_first"));
        return false;
    }
    if (!_home->currentLicenseType()) {
        //% "请先选择车型"
        toast(qtTrId("home_choose_vehicle_first"));
        return false;
    }
    return true;
}

auto SessionStarter::markStarting() {
    setStarting(true);
    return qScopeGuard([self = QPointer<SessionStarter>(this)] {
        if (self)
            self->setStarting(false);
    });
}

void SessionStarter::toast(const QString& text) {
    _home->toast(text);
}

void SessionStarter::reportFailure(const QString& step, std::exception_ptr error) {
    // Whether the server could not be reached or answered an error, long enough to read.
    _home->toast(loadFailureText(error), kFailureNoticeMs);
    logger().homePageError(step, errorTextOf(error));
}

void SessionStarter::open(HomeSession session) {
    // The learner may have left home (or a signed-out session put the login page in its place) while the
    // questions loaded: nothing opens then.
    if (_hasContext && (!_context || !Navigator::isShown(_context)))
        return;
    // Nor under a dialog the learner has open meanwhile (an update's confirmation, say): the page would
    // come up beneath it, and what the dialog does next would act on home while home is covered.
    if (_hasContext && hasOpenDialog(_context)) {
        debugPrint(QStringLiteral("【首页】题目已加载，但有对话框打开，不打开页面"));
        return;
    }
    if (_opener)
        _opener(std::move(session));
}

QCoro::Task<void> SessionStarter::startExam(StudySession session) {
    // The learner's own lists need no subject tab: in a special study mode they are subject 1's.
    const bool studyList = studySessionRules(session).learnerList;
    if (!mayStart(!studyList))
        co_return;
    if (session == StudySession::mockExam) {
        co_await startSimulatedExam();
        co_return;
    }
    if (session != StudySession::sequential && session != StudySession::selected && !studyList)
        co_return;
    QPointer<SessionStarter> self(this);
    const SubjectType subject = studyList ? _home->studyListSubject() : *_home->currentSubject();
    const VehicleType vehicle = *_home->currentLicenseType();
    if (session == StudySession::sequential) {
        // Named first: a temporary with a destructor inside a co_await expression is not safe with GCC.
        QuestionPageSource source{subject, vehicle, QStringLiteral("order"), std::nullopt};
        QString title;
        QString failedStep = startFailedStep(session);
        //% "暂无可用题目"
        QString emptyText = qtTrId("home_no_questions");
        co_await startPaged(session, std::move(source), std::move(title), std::move(failedStep),
                            std::move(emptyText));
        co_return;
    }
    const auto idle = markStarting();
    QuestionList questions;
    std::exception_ptr failure;
    try {
        if (session == StudySession::selected)
            questions = co_await loadSelectedQuestions(subject, vehicle);
        else {
            // What the server has not heard of yet (a save that did not get through, an application that
            // ended in the middle of a session) goes first: the list opened is then the list counted.
            co_await sendPendingChanges(_home->studyLists(), session, subject, vehicle);
            questions = co_await loadQuestionListByMode(subject, vehicle, studyListMode(session));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        reportFailure(startFailedStep(session), failure);
        co_return;
    }
    if (questions.isEmpty()) {
        if (studyList)
            toast(emptyListText(session));
        co_return;
    }
    if (studySessionRules(session).reviewsWrongBook)
        questions = inReviewOrder(std::move(questions), subject, vehicle);
    open(makeSession(session, subject, vehicle, std::nullopt, std::move(questions)));
}

QuestionList SessionStarter::inReviewOrder(QuestionList questions, const SubjectType& subject,
                                           const VehicleType& vehicle) const {
    const QString exam = subject.exam.isEmpty() ? QStringLiteral("1") : subject.exam;
    QList<int> bookIds;
    for (const QuestionModel& q : std::as_const(questions))
        if (q.id)
            bookIds << *q.id;
    const QList<int> order = review_schedule::reviewOrder(
        bookIds, currentReviewCards(exam, vehicle.id.value_or(0)), study_clock::now());
    QHash<int, int> rank;
    for (int i = 0; i < order.size(); ++i)
        rank.insert(order[i], i);
    // Questions without id (never in a real wrong book) go last.
    std::stable_sort(questions.begin(), questions.end(), [&](const QuestionModel& a, const QuestionModel& b) {
        const int ra = a.id ? rank.value(*a.id, int(order.size())) : int(order.size());
        const int rb = b.id ? rank.value(*b.id, int(order.size())) : int(order.size());
        return ra < rb;
    });
    return questions;
}

QCoro::Task<void> SessionStarter::startSimulatedExam() {
    if (!mayStart(true))
        co_return;
    const SubjectType subject = *_home->currentSubject();
    const VehicleType vehicle = *_home->currentLicenseType();
    const std::optional<ExamSettingModel> setting = _home->examSettingFor(subject, vehicle);
    if (!setting) {
        //% "未找到考试设置"
        toast(qtTrId("home_no_exam_setting"));
        co_return;
    }
    QPointer<SessionStarter> self(this);
    const auto idle = markStarting();
    QuestionList questions;
    std::exception_ptr failure;
    try {
        // One kind after the other: true/false, single choice, multiple choice.
        for (const ExamPart& part : examParts(*setting)) {
            const QuestionList received =
                co_await loadQuestionListForSimulatedExam(subject, vehicle, part.count, part.type);
            if (!self)
                co_return;
            questions += received;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        reportFailure(QStringLiteral("模拟考试启动失败"), failure);
        co_return;
    }
    if (questions.isEmpty()) {
        toast(qtTrId("home_no_questions"));
        co_return;
    }
    open(makeSession(StudySession::mockExam, subject, vehicle, setting, std::move(questions)));
}

QCoro::Task<void> SessionStarter::startCategoryPractice(int category) {
    if (!mayStart(true))
        co_return;
    QString name;
    for (const PracticeEntry& entry : practiceEntryTable())
        if (entry.category == category)
            name = entry.name;
    // Named first: a temporary with a destructor inside a co_await expression is not safe with GCC.
    QuestionPageSource source{*_home->currentSubject(), *_home->currentLicenseType(), QStringLiteral("order"),
                              category};
    QString failedStep = QStringLiteral("题类目练习启动失败");
    //% "该题类目暂无题目"
    QString emptyText = qtTrId("home_category_empty");
    co_await startPaged(StudySession::category, std::move(source), std::move(name), std::move(failedStep),
                        std::move(emptyText));
}

QCoro::Task<void> SessionStarter::startPaged(StudySession kind, QuestionPageSource source, QString title,
                                             QString failedStep, QString emptyText) {
    QPointer<SessionStarter> self(this);
    const auto idle = markStarting();
    std::shared_ptr<QuestionPager> pager;
    std::exception_ptr failure;
    try {
        pager = co_await QuestionPager::open(source);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        reportFailure(failedStep, failure);
        co_return;
    }
    if (pager->total() == 0) {
        toast(emptyText);
        co_return;
    }
    HomeSession session = makeSession(kind, source.subject, source.vehicle, std::nullopt, {});
    session.options = PracticeOptions{std::move(title), std::move(pager)};
    open(std::move(session));
}

QCoro::Task<void> SessionStarter::startFullScoreSelected() {
    return startSpecial(StudyMode::fullScore, SpecialKind::selected);
}
QCoro::Task<void> SessionStarter::startFullScorePractice() {
    return startSpecial(StudyMode::fullScore, SpecialKind::practice);
}
QCoro::Task<void> SessionStarter::startFullScoreMock() {
    return startSpecial(StudyMode::fullScore, SpecialKind::mock);
}
QCoro::Task<void> SessionStarter::startLicenseRestoreSelected() {
    return startSpecial(StudyMode::licenseRestore, SpecialKind::selected);
}
QCoro::Task<void> SessionStarter::startLicenseRestorePractice() {
    return startSpecial(StudyMode::licenseRestore, SpecialKind::practice);
}
QCoro::Task<void> SessionStarter::startLicenseRestoreMock() {
    return startSpecial(StudyMode::licenseRestore, SpecialKind::mock);
}

QCoro::Task<QuestionList> SessionStarter::specialQuestions(StudyMode bank, SpecialKind kind,
                                                           VehicleType vehicle,
                                                           std::optional<ExamSettingModel>* setting) {
    const SpecialBankService& service = SpecialBankService::forMode(bank);
    const int carType = modeApiCarType(vehicle);
    if (kind == SpecialKind::selected) {
        const QJsonValue data = co_await service.getTestQuestions(carType, 200, 1);
        co_return parseBank(bank, data);
    }
    if (kind == SpecialKind::practice) {
        // The whole bank for this vehicle type, in its order: as many as home shows on the round buttons
        // (the bank's total), not only its first hundred.
        const QJsonValue statistics = co_await service.getStatistics(carType);
        const int total = statistics.toObject().value(QLatin1String("total")).toVariant().toInt();
        const QJsonValue data =
            co_await service.getTestQuestions(carType, qMax(total, kLeastPracticeCount), 0);
        co_return parseBank(bank, data);
    }
    if (bank == StudyMode::licenseRestore) {
        // 20 true/false, then 30 single choice, 2 points each.
        const QJsonValue first = co_await service.getTestQuestions(carType, 20, 1, 1);
        const QuestionList trueFalse = parseBank(bank, first);
        const QJsonValue second = co_await service.getTestQuestions(carType, 30, 1, 2);
        const QuestionList single = parseBank(bank, second);
        *setting = licenseRestoreMockSetting(vehicle, int(trueFalse.size()), int(single.size()));
        co_return trueFalse + single;
    }
    const bool motorcycle = isMotorcycle(vehicle);
    const bool truckOrBus = !motorcycle && isTruckOrBus(vehicle);
    const QJsonValue first = co_await service.getTestQuestions(carType, motorcycle ? 20 : 40, 1, 1);
    const QuestionList trueFalse = parseBank(bank, first);
    const QJsonValue second = co_await service.getTestQuestions(carType,
                                                                motorcycle   ? 30
                                                                : truckOrBus ? 40
                                                                             : 60,
                                                                1, 2);
    const QuestionList single = parseBank(bank, second);
    QuestionList multiple;
    if (truckOrBus) {
        const QJsonValue third = co_await service.getTestQuestions(carType, 20, 1, 3);
        multiple = parseBank(bank, third);
        // The bank holds fewer multiple-choice questions than a truck or bus exam has: the ordinary
        // subject-4 bank makes up the rest.
        if (multiple.size() < 20) {
            const SubjectType four = kSubjectFour;
            multiple +=
                co_await loadQuestionListForSimulatedExam(four, vehicle, 20 - int(multiple.size()), 3);
        }
    }
    *setting = fullScoreMockSetting(vehicle, int(trueFalse.size()), int(single.size()), int(multiple.size()));
    co_return trueFalse + single + multiple;
}

QCoro::Task<void> SessionStarter::startSpecial(StudyMode bank, SpecialKind kind) {
    if (_starting)
        co_return;
    std::optional<VehicleType> vehicle = _home->currentLicenseType();
    if (!vehicle)
        if (const auto* config = Registry::find<ConfigProvider>())
            vehicle = config->currentLicenseType();
    if (!vehicle) {
        //% "请先选择车型"
        toast(qtTrId("home_choose_vehicle_first"));
        co_return;
    }
    QPointer<SessionStarter> self(this);
    const StartTexts texts = startTextsOf(bank);
    const VehicleType chosen = *vehicle;
    const auto idle = markStarting();
    QuestionList questions;
    std::optional<ExamSettingModel> setting;
    std::exception_ptr failure;
    try {
        questions = co_await specialQuestions(bank, kind, chosen, &setting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        reportFailure(kind == SpecialKind::selected   ? texts.selectedFailed
                      : kind == SpecialKind::practice ? texts.practiceFailed
                                                      : texts.mockFailed,
                      failure);
        co_return;
    }
    if (questions.isEmpty()) {
        toast(qtTrId("home_no_questions"));
        co_return;
    }
    // Subject 1's requests and settings, the bank's own records.
    SubjectType subject = _home->modeFallbackSubject(texts.name);
    subject.bank = bank == StudyMode::fullScore ? QuestionBank::fullScore : QuestionBank::licenseRestore;
    if (kind == SpecialKind::mock)
        open(makeSession(StudySession::specialMock, subject, chosen, setting, std::move(questions)));
    else {
        HomeSession session = makeSession(kind == SpecialKind::selected ? StudySession::specialSelected
                                                                        : StudySession::specialPractice,
                                          subject, chosen, std::nullopt, std::move(questions));
        // The page says which bank it is: 满分学习 or 注销恢复, its selection marked as such.
        session.options.title = kind == SpecialKind::selected
                                    ? texts.name + QStringLiteral(" · ") + studySessionTitle(session.kind)
                                    : texts.name;
        open(std::move(session));
    }
}
