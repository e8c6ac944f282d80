#include "services/question_service.h"

#include "domain/vehicle_rules.h"
#include "models/json_read.h"
#include "models/question_reply_reader.h"
#include "services/http_exception.h"
#include "services/local_bank.h"
#include "services/net.h"
#include "services/question_wire_p.h"
#include "services/study_context.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <algorithm>

namespace question_service {
// Shared paging of the flutterQuestions loaders; `limit` is clamped into 1..200.
QCoro::Task<QuestionList> fetchQuestions(SubjectType subject, VehicleType vehicle, int limit, QString mode,
                                         bool allPages = false);
} // namespace question_service

namespace {

using question_wire::examNumber;
using question_wire::kFlutterQuestions;
using question_wire::listOfPage;

// Request bodies are built outside the coroutines: GCC 12 rejects braced lists of string literals
// inside a coroutine body ("array used as initializer").
QVariantMap pageFields(const QString& car, int exam, const QString& mode, int limit, int page,
                       const QString& lang) {
    return {{QStringLiteral("car"), car},     {QStringLiteral("exam"), exam}, {QStringLiteral("mode"), mode},
            {QStringLiteral("limit"), limit}, {QStringLiteral("page"), page}, {QStringLiteral("lang"), lang}};
}

QVariantMap countFields(const QString& car, int exam, const QString& lang) {
    return {{QStringLiteral("car"), car},
            {QStringLiteral("exam"), exam},
            {QStringLiteral("mode"), QStringLiteral("random")},
            {QStringLiteral("countOnly"), true},
            {QStringLiteral("lang"), lang}};
}

QVariantMap leimuFields(const QString& car, int exam, int categoryId, int page, const QString& lang,
                        int limit = question_service::kPageLimit) {
    QVariantMap map = pageFields(car, exam, QStringLiteral("order"), limit, page, lang);
    map.insert(QStringLiteral("leimu"), categoryId);
    return map;
}

QVariantMap carExamFields(const QString& car, int exam) {
    return {{QStringLiteral("car"), car}, {QStringLiteral("exam"), exam}};
}

QVariantMap examLogFields(const QString& car, const QString& scope, int score, qint64 seconds,
                          const QString& clientId) {
    return question_wire::withBank({{QStringLiteral("car"), car},
                                    {QStringLiteral("exam"), examNumber(scope)},
                                    {QStringLiteral("score"), score},
                                    {QStringLiteral("minut"), seconds / 60},
                                    {QStringLiteral("sikut"), seconds},
                                    {QStringLiteral("client_id"), clientId}},
                                   scope);
}

// The server's exam logs are asked for in pages of this many.
constexpr int kExamLogPage = 100;

QVariantMap examLogPageFields(const QString& car, const QString& scope, int page) {
    return question_wire::withBank({{QStringLiteral("car"), car},
                                    {QStringLiteral("exam"), examNumber(scope)},
                                    {QStringLiteral("page"), page},
                                    {QStringLiteral("limit"), kExamLogPage}},
                                   scope);
}

QString historyEntry(const SubjectType& subject, const VehicleType& vehicle, int score, int totalScore,
                     bool passed, qint64 seconds, int answered) {
    // Members in a fixed order, which QJsonObject would not keep.
    const QByteArray subjectJson = QJsonDocument(QJsonArray{subject.exam}).toJson(QJsonDocument::Compact);
    QString entry =
        QStringLiteral("{\"ts\":%1,\"subject\":%2,\"licenseTypeId\":%3,\"score\":%4,\"totalScore\":%5,"
                       "\"passed\":%6,\"costSeconds\":%7")
            .arg(QDateTime::currentMSecsSinceEpoch())
            .arg(QString::fromUtf8(subjectJson.mid(1, subjectJson.size() - 2)))
            .arg(vehicle.id ? QString::number(*vehicle.id) : QStringLiteral("null"))
            .arg(score)
            .arg(totalScore)
            .arg(passed ? QStringLiteral("true") : QStringLiteral("false"))
            .arg(seconds);
    if (answered >= 0)
        entry += QStringLiteral(",\"answered\":%1").arg(answered);
    return entry + QLatin1Char('}');
}

// The exam logs of the signed-in learner that have not reached the server yet, oldest first: one JSON
// text each, the request's own fields (client_id among them). Kept per account, so that a log is never
// sent under another learner's session.
QString pendingExamLogsKey() {
    const std::optional<int> learner = study_context::learnerId();
    return QStringLiteral("exam_log_pending_") +
           (learner ? QStringLiteral("u%1").arg(*learner) : QStringLiteral("guest"));
}

QStringList readPendingExamLogs() {
    return Prefs::store().value(pendingExamLogsKey()).toStringList();
}

void storePendingExamLogs(const QStringList& logs) {
    QSettings& store = Prefs::store();
    if (logs.isEmpty())
        store.remove(pendingExamLogsKey());
    else
        store.setValue(pendingExamLogsKey(), logs);
    store.sync();
}

QString clientIdOf(const QString& log) {
    return QJsonDocument::fromJson(log.toUtf8()).object().value(QLatin1String("client_id")).toString();
}

// The logs on their way to the server now. Sends may overlap (a trigger while another send waits for an
// answer); each log goes out from one of them only, and a send that hangs holds up no other log.
QSet<QString>& examLogsInFlight() {
    static QSet<QString> inFlight;
    return inFlight;
}
// Logs a send found on their way already: should that try fail, it tries once more (the trigger that
// found it may be the server coming back).
QSet<QString>& examLogsAskedAgain() {
    static QSet<QString> asked;
    return asked;
}

QString modeForQuestionType(const std::optional<QuestionTypeModel>& qType) {
    if (!qType)
        return QStringLiteral("random");
    switch (qType->id) {
    case 1:
        return QStringLiteral("danxuan");
    case 2:
        return QStringLiteral("panduan");
    case 3:
        return QStringLiteral("duoxuan");
    case 4:
        return QStringLiteral("pic");
    default:
        return QStringLiteral("random");
    }
}

} // namespace

namespace question_service {

QString currentLan() {
    return study_context::language();
}

QString questionTypeMode(const QuestionTypeModel& type) {
    const QString mode = modeForQuestionType(type);
    return mode == QLatin1String("random") ? QStringLiteral("order") : mode;
}

QString langParam() {
    return currentLan() == QLatin1String("CN") ? QStringLiteral("zh") : QStringLiteral("ug");
}

QString recordKey(const QString& name, const QString& lan, const QString& exam, int vehicleId) {
    return name + QLatin1Char('_') + lan + QLatin1Char('_') + exam + QLatin1Char('_') +
           QString::number(vehicleId);
}

QString historyKey(const QString& exam, int vehicleId) {
    return QStringLiteral("exam_history_") + exam + QLatin1Char('_') + QString::number(vehicleId);
}

QList<int> localIds(const QString& key) {
    QList<int> ids;
    for (const QString& text : Prefs::store().value(key).toStringList()) {
        bool ok = false;
        const int id = text.trimmed().toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QCoro::Task<QuestionList> fetchQuestions(SubjectType subject, VehicleType vehicle, int limit, QString mode,
                                         bool allPages) {
    limit = std::clamp(limit, 1, kPageLimit);
    const QString car = vehicle_rules::vehicleCode(vehicle);
    const int exam = subject.examNumber();
    const QString lang = langParam();
    QuestionList result;
    // A server that ignores `page` would otherwise be asked for ever: no more pages than its first
    // total calls for, and none after a page that brings no question not seen before.
    int maxPages = 1;
    QSet<int> seen;
    for (int page = 1; page <= maxPages; ++page) {
        // The questions are read straight from the reply bytes (no QJsonDocument in between).
        // A special bank's learner lists (cuoti, collect) are its own.
        const QByteArray reply = co_await Net::postRaw(
            kFlutterQuestions, {},
            question_wire::withBank(pageFields(car, exam, mode, limit, page, lang), subject.recordScope()));
        // Data that is not an object is an empty page.
        const qsizetype before = result.size();
        const question_reply::PageInfo info = question_reply::appendPage(reply, result);
        const qsizetype pageLength = info.added;
        const int total = info.isObject ? info.total.value_or(int(pageLength)) : int(pageLength);
        if (!allPages || pageLength == 0 || result.size() >= total)
            break;
        if (page == 1)
            maxPages = total / limit + 1;
        bool anyNew = false;
        for (qsizetype i = before; i < result.size(); ++i) {
            const std::optional<int>& id = result[i].id;
            if (!id || !seen.contains(*id)) {
                if (id)
                    seen.insert(*id);
                anyNew = true;
            }
        }
        if (!anyNew && page > 1) {
            result.resize(before); // the same page again: drop it and stop
            break;
        }
    }
    co_return result;
}

} // namespace question_service

using namespace question_service;

QCoro::Task<QuestionList> loadQuestionListBySubjectAndLicense(SubjectType subject, VehicleType vehicle,
                                                              std::optional<QuestionTypeModel> qType) {
    co_return co_await fetchQuestions(std::move(subject), std::move(vehicle), kPageLimit,
                                      modeForQuestionType(qType));
}

QCoro::Task<QuestionList> loadRandomQuestionListBySubjectAndLicense(SubjectType subject,
                                                                    VehicleType vehicle) {
    co_return co_await fetchQuestions(std::move(subject), std::move(vehicle), 100, QStringLiteral("random"));
}

QCoro::Task<QuestionList> loadQuestionListByMode(SubjectType subject, VehicleType vehicle, QString mode) {
    const bool ownList = mode == QLatin1String("cuoti") || mode == QLatin1String("collect");
    std::optional<HttpException> offline;
    try {
        co_return co_await fetchQuestions(subject, vehicle, kPageLimit, mode, true);
    } catch (const HttpException& e) {
        if (!ownList || !(e.serverUnreachable || e.errCode == 503))
            throw;
        offline = e;
    }
    // Offline: the learner's list as kept here (with the changes not sent yet), its questions from the
    // local bank.
    const int vehicleId = vehicle.id.value_or(0);
    QList<int> ids;
    if (mode == QLatin1String("cuoti"))
        ids = co_await getWrongQuestionList(currentLan(), subject.recordScope(), vehicleId);
    else
        ids = co_await getCollectionList(currentLan(), subject.recordScope(), vehicleId);
    const BankScope scope{langParam(), subject.examNumber(), vehicle_rules::vehicleCode(vehicle)};
    const QList<QByteArray> records = LocalBank::current().questionsById(scope, ids);
    if (records.isEmpty() && !ids.isEmpty())
        throw *offline;
    QByteArray reply = "{\"code\":1,\"msg\":\"ok\",\"time\":\"0\",\"data\":{\"list\":[";
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i)
            reply += ',';
        reply += records[i];
    }
    reply += "]}}";
    QuestionList result;
    question_reply::appendPage(reply, result);
    co_return result;
}

QCoro::Task<QJsonValue> queryQuestionTotal(SubjectType subject, VehicleType vehicle) {
    co_return co_await Net::post(
        kFlutterQuestions, {},
        countFields(vehicle_rules::vehicleCode(vehicle), subject.examNumber(), langParam()));
}

QCoro::Task<QuestionList> loadSelectedQuestions(SubjectType subject, VehicleType vehicle) {
    const QByteArray reply =
        co_await Net::postRaw(QStringLiteral("/api/qutyarapi/getJingxuanQuestions"), {},
                              pageFields(vehicle_rules::vehicleCode(vehicle), subject.examNumber(),
                                         QStringLiteral("random"), kPageLimit, 1, langParam()));
    QuestionList result;
    question_reply::appendPage(reply, result);
    co_return result;
}

QCoro::Task<QuestionPage> loadQuestionPage(SubjectType subject, VehicleType vehicle, QString mode,
                                           std::optional<int> category, int page) {
    const QString car = vehicle_rules::vehicleCode(vehicle);
    const int exam = subject.examNumber();
    const QString lang = langParam();
    // Two plain statements: GCC mishandles co_await inside a conditional expression.
    QByteArray reply;
    if (category)
        reply = co_await Net::postRaw(QStringLiteral("/api/qutyarapi/getLeimuQuestions"), {},
                                      leimuFields(car, exam, *category, page, lang));
    else
        reply =
            co_await Net::postRaw(kFlutterQuestions, {}, pageFields(car, exam, mode, kPageLimit, page, lang));
    QuestionPage result;
    const question_reply::PageInfo info = question_reply::appendPage(reply, result.questions);
    result.total = info.isObject ? info.total.value_or(int(info.added)) : int(info.added);
    co_return result;
}

QCoro::Task<QuestionList> loadCategoryQuestions(SubjectType subject, VehicleType vehicle, int categoryId) {
    const QString car = vehicle_rules::vehicleCode(vehicle);
    const int exam = subject.examNumber();
    const QString lang = langParam();
    QuestionList result;
    for (int page = 1;; ++page) {
        const QByteArray reply = co_await Net::postRaw(QStringLiteral("/api/qutyarapi/getLeimuQuestions"), {},
                                                       leimuFields(car, exam, categoryId, page, lang));
        const question_reply::PageInfo info = question_reply::appendPage(reply, result);
        if (!info.isObject)
            break;
        // The cap is checked after appending, so up to one page more than the cap can arrive.
        if (info.added == 0 || result.size() >= info.total.value_or(0) || result.size() >= kCategoryCap)
            break;
    }
    co_return result;
}

QCoro::Task<int> loadCategoryQuestionTotal(SubjectType subject, VehicleType vehicle, int categoryId) {
    const QByteArray reply =
        co_await Net::postRaw(QStringLiteral("/api/qutyarapi/getLeimuQuestions"), {},
                              leimuFields(vehicle_rules::vehicleCode(vehicle), subject.examNumber(),
                                          categoryId, 1, langParam(), 1));
    QuestionList ignored;
    const question_reply::PageInfo info = question_reply::appendPage(reply, ignored);
    if (!info.isObject || !info.total)
        throw std::runtime_error("no total in the reply");
    co_return *info.total;
}

QCoro::Task<QuestionList> loadQuestionListForSimulatedExam(SubjectType subject, VehicleType vehicle,
                                                           int count, int type) {
    const QByteArray reply =
        co_await Net::postRaw(QStringLiteral("/api/index/flutterExam"), {},
                              carExamFields(vehicle_rules::vehicleCode(vehicle), subject.examNumber()));
    QuestionList all;
    question_reply::appendList(reply, all); // not an array: nothing
    if (type == 0)
        co_return all;
    const QString wanted = QString::number(type);
    QuestionList result;
    for (QuestionModel& q : all) {
        if (result.size() >= count)
            break;
        if (q.type == wanted)
            result.append(std::move(q));
    }
    co_return result;
}

QCoro::Task<QList<ServerExamLog>> loadServerExamLogs(SubjectType subject, VehicleType vehicle) {
    // Signed out there is nobody's history to ask for (and asking would sign the learner out again).
    if (Net::session().token().isEmpty())
        throw std::runtime_error("not signed in");
    const QString car = vehicle_rules::vehicleCode(vehicle);
    const QString scope = subject.recordScope();
    QList<ServerExamLog> logs;
    QSet<qint64> seen;
    // Bounded like the question loaders: no more pages than the cap and the first total call for, and none
    // after a page that brings no log not seen before (a server that ignores `page`).
    int maxPages = 1;
    for (int page = 1; page <= maxPages && logs.size() < kExamLogCap; ++page) {
        const QJsonValue reply = co_await Net::post(QStringLiteral("/api/index/examlogs"), {},
                                                    examLogPageFields(car, scope, page));
        const QJsonArray items = listOfPage(reply);
        bool anyNew = false;
        for (const QJsonValue& item : items) {
            const QJsonObject o = item.toObject();
            const std::optional<int> score = json_read::looseInt(o, "score");
            bool idOk = false, atOk = false;
            const qint64 id = json_read::textForm(o.value(QLatin1String("id"))).trimmed().toLongLong(&idOk);
            const qint64 at =
                json_read::textForm(o.value(QLatin1String("created_at"))).trimmed().toLongLong(&atOk);
            if (!score || !atOk || at <= 0 || (idOk && seen.contains(id)))
                continue; // a log this version cannot read is skipped
            if (idOk)
                seen.insert(id);
            anyNew = true;
            ServerExamLog log;
            log.id = idOk ? id : 0;
            log.score = *score;
            log.loggedAt = at;
            log.seconds = json_read::looseInt(o, "sikut").value_or(0);
            if (log.seconds <= 0)
                log.seconds = qint64(json_read::looseInt(o, "minut").value_or(0)) * 60;
            logs.append(log);
            if (logs.size() >= kExamLogCap)
                break;
        }
        const int total = json_read::looseInt(reply.toObject(), "total").value_or(int(items.size()));
        if (items.isEmpty() || !anyNew || (page - 1) * kExamLogPage + items.size() >= total)
            break;
        if (page == 1)
            maxPages = std::min(total, kExamLogCap) / kExamLogPage + 1;
    }
    co_return logs;
}

QString storeExamRecord(const SubjectType& subject, const VehicleType& vehicle, int score, int totalScore,
                        bool passed, std::chrono::milliseconds duration, int answered) {
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    QSettings& store = Prefs::store();
    // The local history: it is kept whether or not the server ever hears about the exam.
    const QString key = historyKey(subject.recordScope(), vehicle.id.value_or(0));
    QStringList history = store.value(key).toStringList();
    history.append(historyEntry(subject, vehicle, score, totalScore, passed, seconds, answered));
    store.setValue(key, history);
    // The report, with the id that makes a repeat of it harmless, waits with the others until sent.
    const QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QVariantMap fields =
        examLogFields(vehicle_rules::vehicleCode(vehicle), subject.recordScope(), score, seconds, clientId);
    // Kept as the texts the form sends, so that the log goes out the same at every try.
    QJsonObject stored;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        stored.insert(it.key(), it.value().toString());
    QStringList pending = readPendingExamLogs();
    pending.append(QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    store.setValue(pendingExamLogsKey(), pending);
    store.sync();
    return clientId;
}

bool isExamLogPending(const QString& clientId) {
    const QStringList pending = readPendingExamLogs();
    return std::any_of(pending.cbegin(), pending.cend(),
                       [&clientId](const QString& log) { return clientIdOf(log) == clientId; });
}

int pendingExamLogCount() {
    return int(readPendingExamLogs().size());
}

QCoro::Task<QStringList> sendPendingExamLogs() {
    QStringList sent;
    // Signed out there is no session to send under (and trying would sign the learner out again).
    if (Net::session().token().isEmpty())
        co_return sent;
    QSet<QString> tried;
    while (true) {
        // Read afresh each time: logs stored meanwhile go too, in their order.
        const QStringList pending = readPendingExamLogs();
        for (const QString& log : pending)
            if (const QString id = clientIdOf(log); examLogsInFlight().contains(id) && !tried.contains(id))
                examLogsAskedAgain().insert(id);
        const auto next = std::find_if(pending.cbegin(), pending.cend(), [&tried](const QString& log) {
            const QString id = clientIdOf(log);
            return !tried.contains(id) && !examLogsInFlight().contains(id);
        });
        if (next == pending.cend())
            break;
        const QString log = *next;
        const QString clientId = clientIdOf(log);
        tried.insert(clientId);
        examLogsInFlight().insert(clientId);
        bool drop = false;
        bool stop = false;
        try {
            const auto landed = qScopeGuard([clientId] { examLogsInFlight().remove(clientId); });
            co_await Net::post(QStringLiteral("/api/index/examlog"), {},
                               QJsonDocument::fromJson(log.toUtf8()).object().toVariantMap());
            sent << clientId;
            examLogsAskedAgain().remove(clientId);
            drop = true;
        } catch (const HttpException& e) {
            // Offline, signed out or the server in trouble: it stays, and so do the ones after it.
            // Anything else is the server refusing this log, which sending again would not change.
            if ((e.errCode == -1 || e.errCode >= 500) && examLogsAskedAgain().remove(clientId)) {
                tried.remove(clientId); // asked for again while it was out: one more go
                continue;
            }
            if (e.errCode == -1 || e.errCode == 401 || e.errCode >= 500) {
                debugPrint(QStringLiteral("考试记录未上传，%1条留待下次: ").arg(pending.size()) +
                           e.toString());
                stop = true;
            } else {
                debugPrint(QStringLiteral("考试记录被服务器拒绝，不再上传: ") + e.toString());
                drop = true;
            }
        } catch (const std::exception& e) {
            debugPrint(QStringLiteral("考试记录未上传: ") + QString::fromUtf8(e.what()));
            stop = true;
        }
        if (drop) {
            // Read again: a log stored while this one was on its way stays.
            QStringList now = readPendingExamLogs();
            now.removeOne(log);
            storePendingExamLogs(now);
        }
        if (stop)
            break;
    }
    co_return sent;
}

QCoro::Task<void> saveSimulatedExamRecord(SubjectType subject, VehicleType vehicle, int score, int totalScore,
                                          bool passed, std::chrono::milliseconds duration) {
    storeExamRecord(subject, vehicle, score, totalScore, passed, duration);
    co_await sendPendingExamLogs();
}
