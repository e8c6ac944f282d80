#include "home/home_controller.h"

#include "domain/review_schedule.h"
#include "domain/vehicle_rules.h"
#include "generated/intl/l10n.h"
#include "models/special_bank_questions.h"
#include "provider/config_provider.h"
#include "routes.h"
#include "services/http_exception.h"
#include "services/question_service.h"
#include "services/special_bank_service.h"
#include "services/study_counts.h"
#include "services/study_history.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/study_clock.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <memory>

using namespace vehicle_rules;
using namespace special_bank_questions;

namespace {

const ConfigProvider* config() {
    return Registry::find<ConfigProvider>();
}

// A JSON number or numeric text as a whole number; anything else 0.
int wholeNumber(const QJsonValue& value) {
    if (value.isDouble())
        return int(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const double n = value.toString().trimmed().toDouble(&ok);
        return ok ? int(n) : 0;
    }
    return 0;
}

// The special banks' texts: the name their sessions run under, and the log steps of failed starts.
struct BankTexts {
    QString name;
    QString loadStart, loadDone, loadFailed;
    QString selectedFailed, practiceFailed, mockFailed;
};

BankTexts textsOf(StudyMode bank) {
    if (bank == StudyMode::fullScore)
        return {QStringLiteral("满分学习"),
                QStringLiteral("开始加载满分学习数据"),
                QStringLiteral("满分学习数据加载成功"),
                QStringLiteral("满分学习数据加载失败"),
                QStringLiteral("满分精选启动失败"),
                QStringLiteral("满分练习启动失败"),
                QStringLiteral("满分模拟启动失败")};
    return {QStringLiteral("注销恢复"),
            QStringLiteral("开始加载注销恢复数据"),
            QStringLiteral("注销恢复数据加载成功"),
            QStringLiteral("注销恢复数据加载失败"),
            QStringLiteral("注销精选启动失败"),
            QStringLiteral("注销练习启动失败"),
            QStringLiteral("注销模拟启动失败")};
}

const SpecialBankService& bankOf(StudyMode bank) {
    return bank == StudyMode::fullScore ? SpecialBankService::fullScore()
                                        : SpecialBankService::licenseRestore();
}

QuestionList parseBank(StudyMode bank, const QJsonValue& data) {
    return bank == StudyMode::fullScore ? parseFullScoreQuestions(data) : parseLicenseRestoreQuestions(data);
}

// Log lines, built outside the coroutines (GCC rejects some braced lists inside coroutine bodies).
void logTotalStart(const SubjectType& subject, const ConfigItemModel& vehicle) {
    logger().homePageLoad(
        QStringLiteral("开始加载题目数量"), std::nullopt,
        {{QStringLiteral("科目"), subject.name}, {QStringLiteral("车型"), vehicle.name.value_or(QString())}});
}
void logTotalDone(int count, qint64 ms) {
    logger().homePageLoad(
        QStringLiteral("题目数量加载成功"), std::nullopt,
        {{QStringLiteral("题目数量"), count}, {QStringLiteral("耗时"), QStringLiteral("%1ms").arg(ms)}});
}
void logCountsStart(const QString& exam, int vehicleId, const QString& lan) {
    logger().homePageLoad(QStringLiteral("开始加载统计"), std::nullopt,
                          {{QStringLiteral("科目"), exam},
                           {QStringLiteral("车型ID"), vehicleId},
                           {QStringLiteral("语言"), lan}});
}
void logCountsDone(int collection, int wrong) {
    logger().homePageLoad(QStringLiteral("统计加载成功"), std::nullopt,
                          {{QStringLiteral("收藏数"), collection}, {QStringLiteral("错题数"), wrong}});
}
void logSpecialDone(const QString& step, int total, int carType) {
    logger().homePageLoad(step, std::nullopt,
                          {{QStringLiteral("题目总数"), total}, {QStringLiteral("车型"), carType}});
}
void logDropped(const QString& what) {
    debugPrint(QStringLiteral("【首页】") + what + QStringLiteral("已过期（科目、模式或车型已切换），丢弃"));
}

const SubjectType kSubjectFour{QStringLiteral("4"), QStringLiteral("科目四")};

// The kinds of question a mock exam asks for, in the order they are loaded (question types 2 true/false,
// 1 single choice, 3 multiple choice); kinds the setting has none of are left out.
struct ExamPart {
    int count;
    int type;
};
QList<ExamPart> examParts(const ExamSettingModel& setting) {
    QList<ExamPart> parts;
    if (setting.panduan > 0)
        parts.append({setting.panduan, 2});
    if (setting.danxuan > 0)
        parts.append({setting.danxuan, 1});
    if (setting.duoxuan > 0)
        parts.append({setting.duoxuan, 3});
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

// The review cards of a subject and vehicle type, with every answer recorded so far written first.
QList<ReviewCard> currentReviewCards(const QString& exam, int vehicleId) {
    StudyHistory& history = StudyHistory::current();
    history.flush();
    return history.reviewCards(exam, vehicleId);
}

// Sends the changes of the learner's list (wrong book or collection) still waiting in the preferences;
// nothing at all when none wait. Never throws: what cannot be sent keeps waiting.
QCoro::Task<void> sendPendingChanges(StudySession session, SubjectType subject, ConfigItemModel vehicle) {
    const QString lan = question_service::currentLan();
    const QString exam = subject.exam.isEmpty() ? QStringLiteral("1") : subject.exam;
    const int vehicleId = vehicle.id.value_or(0);
    if (session == StudySession::collection)
        co_await saveCollectionChanges(lan, exam, vehicleId, {});
    else
        co_await saveWrongQuestionChanges(lan, exam, vehicleId, {});
}

HomeSession makeSession(StudySession kind, const SubjectType& subject, const ConfigItemModel& vehicle,
                        std::optional<ExamSettingModel> setting, QuestionList questions) {
    return {kind, subject, vehicle, std::move(setting), std::move(questions)};
}

} // namespace

HomeController::HomeController(QWidget* context, QObject* parent)
    : QObject(parent), _context(context), _hasContext(context != nullptr) {
    Registry::put<HomeController>(this);
    _opener = [this](HomeSession session) {
        QWidget* context = _context;
        if (session.setting) {
            runDetached(routes::openExam(context, std::move(session.subject), std::move(session.vehicle),
                                         std::move(*session.setting), std::move(session.questions)));
            return;
        }
        runDetached(routes::openPractice(context, session.kind, std::move(session.subject),
                                         std::move(session.vehicle),
                                         std::make_shared<QuestionList>(std::move(session.questions))));
    };
    StudyCounts* counts = StudyCounts::instance();
    connect(counts, &StudyCounts::wrongCountChanged, this,
            [this](const QString& lan, const QString& exam, int vehicleId, int count) {
                takeCounts({lan, exam, vehicleId}, count, std::nullopt);
            });
    connect(counts, &StudyCounts::collectionCountChanged, this,
            [this](const QString& lan, const QString& exam, int vehicleId, int count) {
                takeCounts({lan, exam, vehicleId}, std::nullopt, count);
            });
    // The counts a practice page saves when it is left: taken over when they are the ones shown
    // (language, subject, vehicle type), else the shown ones are read again.
    connect(counts, &StudyCounts::listsSaved, this,
            [this](const QString& lan, const QString& exam, int vehicleId, int wrongCount,
                   int collectionCount, const std::optional<QList<int>>& wrongIds) {
                takeCounts({lan, exam, vehicleId}, wrongCount, collectionCount, wrongIds);
            });
    if (auto* provider = Registry::find<ConfigProvider>())
        connect(provider, &ConfigProvider::changed, this, &HomeController::onConfigChanged);
}

HomeController::~HomeController() {
    Registry::remove<HomeController>(this);
}

HomeController* HomeController::of() {
    return Registry::find<HomeController>();
}

// ---------------------------------------------------------------- observable fields

void HomeController::setSubjectList(const QList<SubjectType>& list) {
    if (_subjectList == list)
        return;
    _subjectList = list;
    emit subjectListChanged();
}

void HomeController::setCurrentSubject(const std::optional<SubjectType>& subject) {
    if (_currentSubject == subject)
        return;
    _currentSubject = subject;
    emit currentSubjectChanged();
}

void HomeController::setCurrentLicenseType(const std::optional<ConfigItemModel>& type) {
    if (_currentLicenseType == type)
        return;
    _currentLicenseType = type;
    emit currentLicenseTypeChanged();
}

void HomeController::setCurrentMode(const std::optional<StudyMode>& mode) {
    if (_currentMode == mode)
        return;
    _currentMode = mode;
    emit currentModeChanged();
}

void HomeController::setQuestionCount(int count) {
    if (_questionCount == count)
        return;
    _questionCount = count;
    emit questionCountChanged(count);
}

void HomeController::setWrongQuestionCount(int count) {
    if (_wrongQuestionCount == count)
        return;
    _wrongQuestionCount = count;
    emit wrongQuestionCountChanged(count);
}

void HomeController::setCollectionCount(int count) {
    if (_collectionCount == count)
        return;
    _collectionCount = count;
    emit collectionCountChanged(count);
}

void HomeController::setDueReviewCount(int count) {
    if (_dueReviewCount == count)
        return;
    _dueReviewCount = count;
    emit dueReviewCountChanged(count);
}

void HomeController::setStarting(bool starting) {
    if (_starting == starting)
        return;
    _starting = starting;
    emit startingChanged(starting);
}

void HomeController::toast(const QString& text) {
    if (_context)
        showToast(_context, text);
    emit toastShown(text);
}

void HomeController::open(HomeSession session) {
    // The learner may have left home (or a signed-out session put the login page in its place) while the
    // questions loaded: nothing opens then.
    if (_hasContext && (!_context || !Navigator::isShown(_context)))
        return;
    if (_opener)
        _opener(std::move(session));
}

// ---------------------------------------------------------------- state changes

void HomeController::initPageInfo() {
    LoggerUtil& log = logger();
    log.homePageLoad(QStringLiteral("开始初始化"), QStringLiteral("进入initPageInfo方法"));
    setSubjectList(getSubjectTypeList());
    _lan = question_service::currentLan();
    log.homePageLoad(QStringLiteral("科目列表加载"), std::nullopt,
                     {{QStringLiteral("科目数量"), int(_subjectList.size())}});
    const std::optional<ConfigItemModel> license =
        config() ? config()->currentLicenseType() : std::optional<ConfigItemModel>();
    if (!license || _subjectList.isEmpty()) {
        log.homePageError(QStringLiteral("初始化失败"), QStringLiteral("license或subjects为空"));
        return;
    }
    log.homePageLoad(QStringLiteral("车型信息"), std::nullopt,
                     {{QStringLiteral("车型"), license->name.value_or(QString())},
                      {QStringLiteral("ID"), license->id ? QVariant(*license->id) : QVariant()}});
    setCurrentLicenseType(license);
    _examSettings = rebuildExamSettings(license);
    log.homePageLoad(QStringLiteral("考试设置加载"), std::nullopt,
                     {{QStringLiteral("设置数量"), int(_examSettings.size())}});
    const SubjectType first = _subjectList.first();
    setCurrentSubject(first);
    setCurrentMode(std::nullopt);
    _initialized = true;
    log.homePageLoad(QStringLiteral("当前科目设置"), std::nullopt, {{QStringLiteral("科目"), first.name}});
    log.homePageLoad(QStringLiteral("开始加载题目数据"), QStringLiteral("异步加载"));
    runDetached(refreshQuestionInfo(first, license));
    QTimer::singleShot(0, this, [this] {
        logger().homePageLoad(QStringLiteral("开始加载统计信息"), QStringLiteral("错题和收藏数量"));
        runDetached(updateWrongAndCollectionQuestion());
    });
    log.homePageLoad(QStringLiteral("初始化完成"), QStringLiteral("initPageInfo执行结束"));
}

void HomeController::updateCurrentSubject(const SubjectType& subject) {
    LoggerUtil& log = logger();
    log.homePageLoad(QStringLiteral("切换科目"), std::nullopt,
                     {{QStringLiteral("科目"), subject.name}, {QStringLiteral("类型"), subject.exam}});
    setCurrentSubject(subject);
    setCurrentMode(std::nullopt);
    log.homePageLoad(QStringLiteral("开始刷新题目信息"), QStringLiteral("切换科目后重新加载"));
    runDetached(refreshQuestionInfo(subject, _currentLicenseType));
    runDetached(updateWrongAndCollectionQuestion());
    emit rebuildRequested();
    log.homePageLoad(QStringLiteral("科目切换完成"), std::nullopt,
                     {{QStringLiteral("当前科目"), subject.name}});
}

void HomeController::updateCurrentMode(StudyMode mode) {
    LoggerUtil& log = logger();
    log.homePageLoad(QStringLiteral("切换学习模式"), std::nullopt,
                     {{QStringLiteral("模式"), studyModeLogText(mode)}});
    setCurrentMode(mode);
    setCurrentSubject(std::nullopt);
    if (mode == StudyMode::fullScore || mode == StudyMode::licenseRestore)
        runDetached(loadSpecialTotal(mode));
    // Without a subject the counts belong to subject 1.
    reloadCountsIfKeyChanged();
    emit rebuildRequested();
    log.homePageLoad(QStringLiteral("学习模式切换完成"), std::nullopt,
                     {{QStringLiteral("当前模式"), studyModeLogText(mode)}});
}

void HomeController::updateLicenseType(const ConfigItemModel& licenseType) {
    setCurrentLicenseType(licenseType);
    _examSettings = rebuildExamSettings(licenseType);
    // In a special mode the round buttons show that bank's total, which depends on the vehicle type too.
    if (!_currentSubject && _currentMode &&
        (*_currentMode == StudyMode::fullScore || *_currentMode == StudyMode::licenseRestore))
        runDetached(loadSpecialTotal(*_currentMode));
    else
        runDetached(refreshQuestionInfo(_currentSubject, licenseType));
    reloadCountsIfKeyChanged();
    emit rebuildRequested();
}

void HomeController::onConfigChanged() {
    if (!_initialized)
        return;
    const QString lan = question_service::currentLan();
    if (lan == _lan)
        return;
    // Subject names follow the interface language; the counts are kept per language.
    _lan = lan;
    setSubjectList(getSubjectTypeList());
    if (_currentSubject)
        for (const SubjectType& s : std::as_const(_subjectList))
            if (s.exam == _currentSubject->exam)
                setCurrentSubject(s);
    reloadCountsIfKeyChanged();
    emit rebuildRequested();
}

// ---------------------------------------------------------------- the question total

QCoro::Task<void> HomeController::refreshQuestionInfo(std::optional<SubjectType> subject,
                                                      std::optional<ConfigItemModel> licenseType) {
    if (!subject || !licenseType) {
        logger().homePageError(QStringLiteral("刷新题目失败"), QStringLiteral("subject或licenseType为空"));
        co_return;
    }
    QPointer<HomeController> self(this);
    const quint64 load = ++_totalLoad;
    ++_totalLoading;
    const auto ended = qScopeGuard([this, self] {
        if (self) {
            --_totalLoading;
            _totalShown = true;
            announceIfFilled();
        }
    });
    logTotalStart(*subject, *licenseType);
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    QString failure;
    try {
        count = co_await loadQuestionCountOnly(*subject, *licenseType);
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    }
    if (!self)
        co_return;
    // The subject by its number (its name follows the interface language), the vehicle type by what the
    // query sent.
    const bool sameSubject = _currentSubject && _currentSubject->exam == subject->exam;
    const bool sameVehicle = _currentLicenseType && _currentLicenseType->id == licenseType->id &&
                             carTypeCode(_currentLicenseType) == carTypeCode(licenseType);
    if (load != _totalLoad || _currentMode || !sameSubject || !sameVehicle) {
        logDropped(QStringLiteral("题目数量"));
        co_return;
    }
    if (!failure.isEmpty()) {
        setQuestionCount(0);
        logger().homePageError(QStringLiteral("题目数量加载失败"), failure);
        co_return;
    }
    setQuestionCount(count);
    logTotalDone(count, clock.elapsed());
}

QCoro::Task<int> HomeController::loadQuestionCountOnly(SubjectType subject, ConfigItemModel licenseType) {
    try {
        const QJsonValue data = co_await queryQuestionTotal(subject, licenseType);
        if (data.isObject() && data.toObject().contains(QLatin1String("total")))
            co_return wholeNumber(data.toObject().value(QLatin1String("total")));
        co_return 0;
    } catch (const std::exception& e) {
        logger().error(QStringLiteral("题目数量查询"), QStringLiteral("查询失败"), errorTextOf(e));
    }
    co_return 0;
}

QCoro::Task<void> HomeController::loadSpecialTotal(StudyMode mode) {
    QPointer<HomeController> self(this);
    const BankTexts texts = textsOf(mode);
    const quint64 load = ++_totalLoad;
    ++_totalLoading;
    const auto ended = qScopeGuard([this, self] {
        if (self) {
            --_totalLoading;
            _totalShown = true;
            announceIfFilled();
        }
    });

    const int carType = modeApiCarType(_currentLicenseType);
    logger().homePageLoad(texts.loadStart, QStringLiteral("获取配置和统计"));
    int total = 0;
    QString failure;
    try {
        const QJsonValue data = co_await bankOf(mode).getStatistics(carType);
        total = wholeNumber(data.toObject().value(QLatin1String("total")));
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    }
    if (!self)
        co_return;
    if (load != _totalLoad || _currentMode != mode || _currentSubject ||
        modeApiCarType(_currentLicenseType) != carType) {
        logDropped(texts.name + QStringLiteral("题目总数"));
        co_return;
    }
    if (!failure.isEmpty()) {
        logger().homePageError(texts.loadFailed, failure);
        setQuestionCount(0);
        co_return;
    }
    setQuestionCount(total);
    logSpecialDone(texts.loadDone, total, carType);
}

// ---------------------------------------------------------------- wrong book and collection counts

HomeController::CountsKey HomeController::countsKey() const {
    return {question_service::currentLan(), _currentSubject ? _currentSubject->exam : QStringLiteral("1"),
            _currentLicenseType ? _currentLicenseType->id.value_or(0) : 0};
}

void HomeController::reloadCountsIfKeyChanged() {
    if (!_initialized || _countsAskedFor == countsKey())
        return;
    runDetached(updateWrongAndCollectionQuestion());
}

QCoro::Task<void> HomeController::updateWrongAndCollectionQuestion() {
    QPointer<HomeController> self(this);
    const CountsKey key = countsKey();
    const quint64 load = ++_countsLoad;
    _countsAskedFor = key;
    ++_countsLoading;
    const auto done = qScopeGuard([this, self] {
        if (self) {
            --_countsLoading;
            _countsShown = true;
            announceIfFilled();
        }
    });
    logCountsStart(key.exam, key.vehicleId, key.lan);
    // Both lists are asked at once: the tasks start running when they are made.
    QCoro::Task<QList<int>> collectionTask = getCollectionList(key.lan, key.exam, key.vehicleId);
    QCoro::Task<QList<int>> wrongTask = getWrongQuestionList(key.lan, key.exam, key.vehicleId);
    QList<int> collection, wrong;
    QString failure;
    try {
        collection = co_await std::move(collectionTask);
        wrong = co_await std::move(wrongTask);
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    }
    if (!self)
        co_return;
    if (load != _countsLoad || key != countsKey()) {
        logDropped(QStringLiteral("错题和收藏数量"));
        co_return;
    }
    if (!failure.isEmpty()) {
        setCollectionCount(0);
        setWrongQuestionCount(0);
        _wrongBookIds.clear();
        _wrongBookKey = key;
        refreshDueReviewCount();
        logger().homePageError(QStringLiteral("统计加载失败"), failure);
        co_return;
    }
    setCollectionCount(int(collection.size()));
    setWrongQuestionCount(int(wrong.size()));
    _wrongBookIds = wrong;
    _wrongBookKey = key;
    refreshDueReviewCount();
    logCountsDone(int(collection.size()), int(wrong.size()));
}

void HomeController::refreshDueReviewCount() {
    // Only the questions of the wrong book shown count: the history also keeps cards of questions that
    // left the book elsewhere (on another machine, say).
    if (!_initialized || !_wrongBookKey || *_wrongBookKey != countsKey()) {
        setDueReviewCount(0);
        return;
    }
    const QList<ReviewCard> cards = currentReviewCards(_wrongBookKey->exam, _wrongBookKey->vehicleId);
    setDueReviewCount(review_schedule::dueCount(_wrongBookIds, cards, study_clock::now()));
}

SubjectType HomeController::studyListSubject() const {
    if (_currentSubject)
        return *_currentSubject;
    return modeFallbackSubject(S::current().subject1());
}

bool HomeController::isFilled() const {
    return _initialized && _totalShown && _countsShown && _totalLoading == 0 && _countsLoading == 0;
}

void HomeController::announceIfFilled() {
    if (isFilled())
        emit filled();
}

void HomeController::takeCounts(const CountsKey& key, std::optional<int> wrong, std::optional<int> collection,
                                std::optional<QList<int>> wrongIds) {
    if (!_initialized)
        return;
    if (key != countsKey()) {
        // Saved under another subject, vehicle type or language (the special banks run under subject 1):
        // what home shows is read again rather than overwritten.
        runDetached(updateWrongAndCollectionQuestion());
        return;
    }
    // A load under way may have read the lists before this save: it is dropped and asked again.
    const bool loading = _countsLoading > 0;
    ++_countsLoad;
    if (wrong)
        setWrongQuestionCount(*wrong);
    if (collection)
        setCollectionCount(*collection);
    if (wrong) {
        _wrongBookIds = wrongIds ? *wrongIds
                                 : question_service::localIds(question_service::recordKey(
                                       QStringLiteral("wrong_question"), key.lan, key.exam, key.vehicleId));
        _wrongBookKey = key;
        refreshDueReviewCount();
    }
    if (loading)
        runDetached(updateWrongAndCollectionQuestion());
}

// ---------------------------------------------------------------- ordinary starts

std::optional<ExamSettingModel> HomeController::findExamSetting(const SubjectType& subject,
                                                                const ConfigItemModel& vehicle) const {
    const int id = vehicle.id.value_or(0);
    for (const ExamSettingModel& s : _examSettings)
        if (s.categoryId == id && s.kemu == subject.exam)
            return s;
    return std::nullopt;
}

QCoro::Task<void> HomeController::startExam(StudySession session) {
    if (_starting)
        co_return;
    // The learner's own lists need no subject tab: in a special study mode they are subject 1's.
    const bool studyList = studySessionRules(session).learnerList;
    if (!_currentSubject && !studyList) {
        toast(QStringLiteral("请先选择科目"));
        co_return;
    }
    if (!_currentLicenseType) {
        toast(QStringLiteral("请先选择车型"));
        co_return;
    }
    if (session == StudySession::mockExam) {
        co_await startSimulatedExam();
        co_return;
    }
    if (session != StudySession::sequential && session != StudySession::selected && !studyList)
        co_return;
    QPointer<HomeController> self(this);
    const SubjectType subject = studyList ? studyListSubject() : *_currentSubject;
    const ConfigItemModel vehicle = *_currentLicenseType;
    setStarting(true);
    const auto idle = qScopeGuard([self] {
        if (self)
            self->setStarting(false);
    });
    QuestionList questions;
    QString failure;
    try {
        if (session == StudySession::sequential)
            questions = co_await loadQuestionListBySubjectAndLicense(subject, vehicle);
        else if (session == StudySession::selected)
            questions = co_await loadJingxuanQuestionList(subject, vehicle);
        else {
            // What the server has not heard of yet (a save that did not get through, an application that
            // ended in the middle of a session) goes first: the list opened is then the list counted.
            co_await sendPendingChanges(session, subject, vehicle);
            questions = co_await loadQuestionListByMode(subject, vehicle, studyListMode(session));
        }
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        toast(QStringLiteral("题目加载失败"));
        logger().homePageError(startFailedStep(session), failure);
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

QuestionList HomeController::inReviewOrder(QuestionList questions, const SubjectType& subject,
                                           const ConfigItemModel& vehicle) const {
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

QCoro::Task<void> HomeController::startSimulatedExam() {
    if (_starting)
        co_return;
    if (!_currentSubject) {
        toast(QStringLiteral("请先选择科目"));
        co_return;
    }
    if (!_currentLicenseType) {
        toast(QStringLiteral("请先选择车型"));
        co_return;
    }
    const SubjectType subject = *_currentSubject;
    const ConfigItemModel vehicle = *_currentLicenseType;
    std::optional<ExamSettingModel> setting = findExamSetting(subject, vehicle);
    if (!setting) {
        _examSettings = rebuildExamSettings(vehicle);
        setting = findExamSetting(subject, vehicle);
    }
    if (!setting) {
        toast(QStringLiteral("未找到考试设置"));
        co_return;
    }
    QPointer<HomeController> self(this);
    setStarting(true);
    const auto idle = qScopeGuard([self] {
        if (self)
            self->setStarting(false);
    });
    QuestionList questions;
    QString failure;
    try {
        // One kind after the other: true/false, single choice, multiple choice.
        for (const ExamPart& part : examParts(*setting)) {
            const QuestionList received =
                co_await loadQuestionListForSimulatedExam(subject, vehicle, part.count, part.type);
            if (!self)
                co_return;
            questions += received;
        }
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        toast(QStringLiteral("题目加载失败"));
        logger().homePageError(QStringLiteral("模拟考试启动失败"), failure);
        co_return;
    }
    if (questions.isEmpty()) {
        toast(QStringLiteral("暂无可用题目"));
        co_return;
    }
    open(makeSession(StudySession::mockExam, subject, vehicle, setting, std::move(questions)));
}

QCoro::Task<void> HomeController::startCategoryPractice(int category) {
    if (_starting)
        co_return;
    if (!_currentSubject) {
        toast(QStringLiteral("请先选择科目"));
        co_return;
    }
    if (!_currentLicenseType) {
        toast(QStringLiteral("请先选择车型"));
        co_return;
    }
    QPointer<HomeController> self(this);
    const SubjectType subject = *_currentSubject;
    const ConfigItemModel vehicle = *_currentLicenseType;
    setStarting(true);
    const auto idle = qScopeGuard([self] {
        if (self)
            self->setStarting(false);
    });
    QuestionList questions;
    QString failure;
    bool failed = false;
    try {
        questions = co_await loadLeimuQuestionList(subject, vehicle, category);
    } catch (const std::exception& e) {
        failed = true;
        failure = errorTextOf(e);
    }
    if (!self)
        co_return;
    if (failed) {
        toast(QStringLiteral("题目加载失败：") + failure);
        logger().homePageError(QStringLiteral("题类目练习启动失败"), failure);
        co_return;
    }
    if (questions.isEmpty()) {
        toast(QStringLiteral("该题类目暂无题目"));
        co_return;
    }
    open(makeSession(StudySession::category, subject, vehicle, std::nullopt, std::move(questions)));
}

// ---------------------------------------------------------------- special banks

SubjectType HomeController::modeFallbackSubject(const QString& name) const {
    const QList<SubjectType> list = getSubjectTypeList();
    for (const SubjectType& s : list)
        if (s.exam == QLatin1String("1"))
            return s;
    if (!list.isEmpty())
        return list.first();
    return {QStringLiteral("1"), name};
}

QCoro::Task<void> HomeController::startFullScoreSelected() {
    return startSpecial(StudyMode::fullScore, SpecialKind::selected);
}
QCoro::Task<void> HomeController::startFullScorePractice() {
    return startSpecial(StudyMode::fullScore, SpecialKind::practice);
}
QCoro::Task<void> HomeController::startFullScoreMock() {
    return startSpecial(StudyMode::fullScore, SpecialKind::mock);
}
QCoro::Task<void> HomeController::startLicenseRestoreSelected() {
    return startSpecial(StudyMode::licenseRestore, SpecialKind::selected);
}
QCoro::Task<void> HomeController::startLicenseRestorePractice() {
    return startSpecial(StudyMode::licenseRestore, SpecialKind::practice);
}
QCoro::Task<void> HomeController::startLicenseRestoreMock() {
    return startSpecial(StudyMode::licenseRestore, SpecialKind::mock);
}

QCoro::Task<QuestionList> HomeController::specialQuestions(StudyMode bank, SpecialKind kind,
                                                           ConfigItemModel vehicle,
                                                           std::optional<ExamSettingModel>* setting) {
    const SpecialBankService& service = bankOf(bank);
    const int carType = modeApiCarType(vehicle);
    if (kind == SpecialKind::selected) {
        const QJsonValue data = co_await service.getTestQuestions(carType, 200, 1);
        co_return parseBank(bank, data);
    }
    if (kind == SpecialKind::practice) {
        const QJsonValue data = co_await service.getTestQuestions(carType, 100, 0);
        co_return parseBank(bank, data);
    }
    if (bank == StudyMode::licenseRestore) {
        // 20 true/false, then 30 single choice, 2 points each.
        const QJsonValue first = co_await service.getTestQuestions(carType, 20, 1, 1);
        const QuestionList trueFalse = parseBank(bank, first);
        const QJsonValue second = co_await service.getTestQuestions(carType, 30, 1, 2);
        const QuestionList single = parseBank(bank, second);
        *setting = zhuxiaoMockSetting(vehicle, int(trueFalse.size()), int(single.size()));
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
    *setting = manfenMockSetting(vehicle, int(trueFalse.size()), int(single.size()), int(multiple.size()));
    co_return trueFalse + single + multiple;
}

QCoro::Task<void> HomeController::startSpecial(StudyMode bank, SpecialKind kind) {
    if (_starting)
        co_return;
    std::optional<ConfigItemModel> vehicle = _currentLicenseType;
    if (!vehicle && config())
        vehicle = config()->currentLicenseType();
    if (!vehicle) {
        toast(QStringLiteral("请先选择车型"));
        co_return;
    }
    QPointer<HomeController> self(this);
    const BankTexts texts = textsOf(bank);
    const ConfigItemModel chosen = *vehicle;
    setStarting(true);
    const auto idle = qScopeGuard([self] {
        if (self)
            self->setStarting(false);
    });
    QuestionList questions;
    std::optional<ExamSettingModel> setting;
    QString failure;
    try {
        questions = co_await specialQuestions(bank, kind, chosen, &setting);
    } catch (const std::exception& e) {
        failure = errorTextOf(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        toast(QStringLiteral("题目加载失败"));
        logger().homePageError(kind == SpecialKind::selected   ? texts.selectedFailed
                               : kind == SpecialKind::practice ? texts.practiceFailed
                                                               : texts.mockFailed,
                               failure);
        co_return;
    }
    if (questions.isEmpty()) {
        toast(QStringLiteral("暂无可用题目"));
        co_return;
    }
    const SubjectType subject = modeFallbackSubject(texts.name);
    if (kind == SpecialKind::mock)
        open(makeSession(StudySession::specialMock, subject, chosen, setting, std::move(questions)));
    else
        open(makeSession(kind == SpecialKind::selected ? StudySession::specialSelected
                                                       : StudySession::specialPractice,
                         subject, chosen, std::nullopt, std::move(questions)));
}
