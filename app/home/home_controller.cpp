#include "home/home_controller.h"

#include "domain/review_schedule.h"
#include "domain/vehicle_rules.h"
#include "generated/intl/l10n.h"
#include "home/reconnect_probe.h"
#include "home/session_starter.h"
#include "provider/config_provider.h"
#include "services/http_exception.h"
#include "services/learner_choices.h"
#include "services/local_bank.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/settings_service.h"
#include "services/special_bank_service.h"
#include "services/study_history.h"
#include "services/study_lists.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/study_clock.h"
#include "widgets/overlay_host.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>

using namespace vehicle_rules;

namespace {

const ConfigProvider* config() {
    return Registry::find<ConfigProvider>();
}

// A JSON number or numeric text as a whole number; anything else, or anything beyond an int, 0.
int wholeNumber(const QJsonValue& value) {
    double n = 0;
    if (value.isDouble()) {
        n = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        n = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
    }
    // A number outside an int (or no number at all: "inf", "nan") is no count; the cast would be undefined.
    if (!(n >= double(std::numeric_limits<int>::min()) && n <= double(std::numeric_limits<int>::max())))
        return 0;
    return int(n);
}

// The special banks' texts: the name their sessions run under, and the log steps of their total's load.
struct BankTexts {
    QString name;
    QString loadStart, loadDone, loadFailed;
};

BankTexts textsOf(StudyMode bank) {
    if (bank == StudyMode::fullScore)
        return {QStringLiteral("满分学习"), QStringLiteral("开始加载满分学习数据"),
                QStringLiteral("满分学习数据加载成功"), QStringLiteral("满分学习数据加载失败")};
    return {QStringLiteral("注销恢复"), QStringLiteral("开始加载注销恢复数据"),
            QStringLiteral("注销恢复数据加载成功"), QStringLiteral("注销恢复数据加载失败")};
}

// Log lines, built outside the coroutines (GCC rejects some braced lists inside coroutine bodies).
void logTotalStart(const SubjectType& subject, const VehicleType& vehicle) {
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
// A refresh of the local bank that nobody waits for (its signals tell how it goes).
QCoro::Task<void> refreshInBackground(BankScope scope) {
    QCoro::Task<bool> refresh = LocalBank::current().refresh(scope);
    co_await std::move(refresh);
}

void logDropped(const QString& what) {
    debugPrint(QStringLiteral("【首页】") + what + QStringLiteral("已过期（科目、模式或车型已切换），丢弃"));
}

} // namespace

HomeController::HomeController(StudyLists* lists, QWidget* context, QObject* parent)
    : QObject(parent), _lists(lists), _context(context) {
    Registry::put<HomeController>(this);
    _sessions = new SessionStarter(this, context);
    connect(_lists, &StudyLists::wrongCountChanged, this,
            [this](const QString& lan, const QString& exam, int vehicleId, int count) {
                takeCounts({lan, exam, vehicleId}, count, std::nullopt);
            });
    connect(_lists, &StudyLists::collectionCountChanged, this,
            [this](const QString& lan, const QString& exam, int vehicleId, int count) {
                takeCounts({lan, exam, vehicleId}, std::nullopt, count);
            });
    // The counts a practice page saves when it is left: taken over when they are the ones shown
    // (language, subject, vehicle type), else the shown ones are read again.
    connect(_lists, &StudyLists::listsSaved, this,
            [this](const QString& lan, const QString& exam, int vehicleId, int wrongCount,
                   int collectionCount, const std::optional<QList<int>>& wrongIds) {
                takeCounts({lan, exam, vehicleId}, wrongCount, collectionCount, wrongIds);
            });
    if (auto* provider = Registry::find<ConfigProvider>())
        connect(provider, &ConfigProvider::changed, this, &HomeController::onConfigChanged);

    // Offline: home says so at once; back online, what waited goes and the bank is brought up to date.
    connect(&Net::instance(), &Net::reachabilityChanged, this, [this] { emit offlineChanged(); });
    _probe = new ReconnectProbe([this] { return probeServer(); }, this);
    connect(_probe, &ReconnectProbe::backOnline, this, [this] {
        if (!_initialized)
            return;
        refreshBank();
        runDetached(sendWhatWaited());
    });
    watchBank();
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

void HomeController::setCurrentLicenseType(const std::optional<VehicleType>& type) {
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

void HomeController::toast(const QString& text, int durationMs) {
    if (_context)
        showToast(_context, text, durationMs);
    emit toastShown(text);
}

// ---------------------------------------------------------------- state changes

void HomeController::initPageInfo() {
    LoggerUtil& log = logger();
    log.homePageLoad(QStringLiteral("开始初始化"), QStringLiteral("进入initPageInfo方法"));
    setSubjectList(getSubjectTypeList());
    _lan = question_service::currentLan();
    log.homePageLoad(QStringLiteral("科目列表加载"), std::nullopt,
                     {{QStringLiteral("科目数量"), int(_subjectList.size())}});
    const std::optional<VehicleType> license =
        config() ? config()->currentLicenseType() : std::optional<VehicleType>();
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
    // The tab the learner left home on, else subject 1.
    const std::optional<learner_choices::HomeTab> tab = learner_choices::homeTab();
    std::optional<StudyMode> mode;
    if (tab && (tab->mode == StudyMode::fullScore || tab->mode == StudyMode::licenseRestore))
        mode = tab->mode;
    SubjectType first = _subjectList.first();
    if (tab && !tab->mode)
        for (const SubjectType& s : std::as_const(_subjectList))
            if (s.exam == tab->exam)
                first = s;
    if (mode) {
        setCurrentMode(mode);
        setCurrentSubject(std::nullopt);
        _initialized = true;
        log.homePageLoad(QStringLiteral("当前模式设置"), std::nullopt,
                         {{QStringLiteral("模式"), studyModeLogText(*mode)}});
        log.homePageLoad(QStringLiteral("开始加载题目数据"), QStringLiteral("异步加载"));
        runDetached(loadSpecialTotal(*mode));
    } else {
        setCurrentSubject(first);
        setCurrentMode(std::nullopt);
        _initialized = true;
        log.homePageLoad(QStringLiteral("当前科目设置"), std::nullopt,
                         {{QStringLiteral("科目"), first.name}});
        log.homePageLoad(QStringLiteral("开始加载题目数据"), QStringLiteral("异步加载"));
        runDetached(refreshQuestionInfo(first, license));
    }
    QTimer::singleShot(0, this, [this] {
        logger().homePageLoad(QStringLiteral("开始加载统计信息"), QStringLiteral("错题和收藏数量"));
        runDetached(updateWrongAndCollectionQuestion());
        // Changes kept while offline in an earlier run go now (the counts are read again after them).
        if (!isOffline() &&
            _lists->hasPendingChanges(countsKey().lan, countsKey().exam, countsKey().vehicleId))
            runDetached(sendWhatWaited());
    });
    // Started offline (a remembered session restored from what was kept): ask again now and then.
    _probe->start();
    log.homePageLoad(QStringLiteral("初始化完成"), QStringLiteral("initPageInfo执行结束"));
}

void HomeController::updateCurrentSubject(const SubjectType& subject) {
    LoggerUtil& log = logger();
    log.homePageLoad(QStringLiteral("切换科目"), std::nullopt,
                     {{QStringLiteral("科目"), subject.name}, {QStringLiteral("类型"), subject.exam}});
    setCurrentSubject(subject);
    setCurrentMode(std::nullopt);
    learner_choices::storeHomeTab(learner_choices::HomeTab::subject(subject.exam));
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
    learner_choices::storeHomeTab(learner_choices::HomeTab::studyMode(mode));
    if (mode == StudyMode::fullScore || mode == StudyMode::licenseRestore)
        runDetached(loadSpecialTotal(mode));
    // Without a subject the counts belong to subject 1.
    reloadCountsIfKeyChanged();
    emit rebuildRequested();
    log.homePageLoad(QStringLiteral("学习模式切换完成"), std::nullopt,
                     {{QStringLiteral("当前模式"), studyModeLogText(mode)}});
}

void HomeController::updateLicenseType(const VehicleType& licenseType) {
    setCurrentLicenseType(licenseType);
    learner_choices::storeVehicleType(licenseType);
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
                                                      std::optional<VehicleType> licenseType) {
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

QCoro::Task<int> HomeController::loadQuestionCountOnly(SubjectType subject, VehicleType licenseType) {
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
        const QJsonValue data = co_await SpecialBankService::forMode(mode).getStatistics(carType);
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
    // Whenever home reads its counts (sign-in, start, another subject or vehicle type) the local bank of
    // what it shows is brought up to date in the background.
    refreshBank();
    // Home reads the learner's lists at sign-in, at every start and on the way back from a session: the
    // moment to send the finished exams that did not reach the server (nothing when none wait).
    runDetached(_lists->sendPendingExamLogs());
    // Both lists are asked at once: the tasks start running when they are made.
    QCoro::Task<QList<int>> collectionTask = _lists->collection(key.lan, key.exam, key.vehicleId);
    QCoro::Task<QList<int>> wrongTask = _lists->wrongBook(key.lan, key.exam, key.vehicleId);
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
        _wrongBookIds = wrongIds ? *wrongIds : _lists->storedWrongBook(key.lan, key.exam, key.vehicleId);
        _wrongBookKey = key;
        refreshDueReviewCount();
    }
    if (loading)
        runDetached(updateWrongAndCollectionQuestion());
}

// ---------------------------------------------------------------- ordinary starts

std::optional<ExamSettingModel> HomeController::examSettingFor(const SubjectType& subject,
                                                               const VehicleType& vehicle) {
    const int id = vehicle.id.value_or(0);
    const auto find = [&]() -> std::optional<ExamSettingModel> {
        for (const ExamSettingModel& s : std::as_const(_examSettings))
            if (s.categoryId == id && s.kemu == subject.exam)
                return s;
        return std::nullopt;
    };
    if (std::optional<ExamSettingModel> setting = find())
        return setting;
    _examSettings = rebuildExamSettings(vehicle);
    return find();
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

// ---------------------------------------------------------------- the local bank and offline study

BankScope HomeController::bankScope() const {
    const std::optional<VehicleType>& vehicle = _currentLicenseType;
    if (!vehicle)
        return {};
    return BankScope{question_service::langParam(), studyListSubject().examNumber(), vehicleCode(*vehicle)};
}

void HomeController::watchBank() {
    LocalBank* bank = &LocalBank::current();
    if (_bank == bank)
        return;
    if (_bank)
        disconnect(_bank, nullptr, this, nullptr);
    _bank = bank;
    _downloadPercent.clear();
    connect(bank, &LocalBank::progress, this, [this](const BankScope& scope, int percent) {
        _downloadPercent.insert(scope.key(), percent);
        if (scope == bankScope())
            emit bankStatusChanged();
    });
    connect(bank, &LocalBank::refreshed, this, [this](const BankScope& scope, bool) {
        _downloadPercent.remove(scope.key());
        if (scope == bankScope())
            emit bankStatusChanged();
    });
    connect(bank, &LocalBank::cleared, this, [this] {
        _downloadPercent.clear();
        emit bankStatusChanged();
    });
}

void HomeController::refreshBank() {
    // The bank is downloaded for a signed-in learner only, as the server serves it.
    if (!Net::session().hasToken())
        return;
    const BankScope scope = bankScope();
    if (!scope.isValid())
        return;
    watchBank();
    LocalBank& bank = LocalBank::current();
    if (bank.isRefreshing(scope))
        return;
    debugPrint(QStringLiteral("【首页】后台更新本地题库: ") + scope.key());
    runDetached(refreshInBackground(scope));
    // Another subject or vehicle type shows its own bank's state.
    emit bankStatusChanged();
}

std::optional<int> HomeController::bankDownloadPercent() const {
    const BankScope scope = bankScope();
    if (!_bank || !scope.isValid() || !_bank->isRefreshing(scope))
        return std::nullopt;
    const auto found = _downloadPercent.constFind(scope.key());
    if (found == _downloadPercent.constEnd() || *found >= 100)
        return std::nullopt;
    return *found;
}

void HomeController::clearBank() {
    debugPrint(QStringLiteral("【首页】清除题库缓存"));
    LocalBank::current().clear();
    if (!isOffline())
        refreshBank();
}

QDateTime HomeController::bankUpdatedAt() const {
    const BankScope scope = bankScope();
    if (!scope.isValid())
        return {};
    const LocalBank::Status status = LocalBank::current().status(scope);
    return status.complete ? status.updatedAt : QDateTime();
}

bool HomeController::isOffline() const {
    return !Net::isServerReachable();
}

QCoro::Task<void> HomeController::probeServer() {
    const BankScope scope = bankScope();
    if (scope.isValid() && Net::session().hasToken()) {
        // The bank's revision is the cheapest question, and the bank needs it anyway once the server answers.
        watchBank();
        QCoro::Task<bool> refresh = LocalBank::current().refresh(scope);
        co_await std::move(refresh);
        co_return;
    }
    try {
        co_await SettingsService::isRegistrationEnabled();
    } catch (const std::exception&) {
        // No answer: the probe is tried again later.
    }
}

QCoro::Task<void> HomeController::sendWhatWaited() {
    // Triggers overlap (the start, the probe, any request that gets through): one round runs at a time,
    // and a trigger during it makes it go round once more, so nothing is sent by two rounds at once.
    if (_sending) {
        _sendAgain = true;
        co_return;
    }
    QPointer<HomeController> self(this);
    _sending = true;
    const auto done = qScopeGuard([self] {
        if (self) {
            self->_sending = false;
            self->_sendAgain = false;
        }
    });
    do {
        _sendAgain = false;
        debugPrint(QStringLiteral("【离线】发送离线期间保存的记录"));
        // Exam logs first: each goes once (its client id), whoever else sends them meanwhile.
        QCoro::Task<void> logs = _lists->sendPendingExamLogs();
        co_await std::move(logs);
        if (!self)
            co_return;
        // The wrong book and the collection of the vehicle type shown: the subject's own lists and those of
        // the special banks (which run under subject 1). A list with nothing waiting sends nothing.
        const CountsKey key = countsKey();
        QStringList scopes{key.exam};
        for (QuestionBank bank :
             {QuestionBank::fullScore, QuestionBank::licenseRestore, QuestionBank::threeAbility})
            scopes << questionBankWord(bank);
        for (const QString& scope : std::as_const(scopes)) {
            if (!_lists->hasPendingChanges(key.lan, scope, key.vehicleId))
                continue;
            QCoro::Task<void> wrong =
                _lists->runSave(_lists->saveWrongBook(key.lan, scope, key.vehicleId, {}));
            co_await std::move(wrong);
            if (!self)
                co_return;
            QCoro::Task<void> collection =
                _lists->runSave(_lists->saveCollection(key.lan, scope, key.vehicleId, {}));
            co_await std::move(collection);
            if (!self)
                co_return;
        }
        if (isOffline())
            break; // the probe tries again
        QCoro::Task<void> counts = updateWrongAndCollectionQuestion();
        co_await std::move(counts);
        if (!self)
            co_return;
        emit whatWaitedSent();
    } while (_sendAgain);
}
