#include "services/question_service.h"

#include "models/json_read.h"
#include "models/question_reply_reader.h"
#include "provider/config_provider.h"
#include "services/net.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "utils/registry.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

namespace question_service {
// Shared paging of the flutterQuestions loaders; `limit` is clamped into 1..200.
QCoro::Task<QuestionList> fetchQuestions(SubjectType subject, ConfigItemModel vehicle, int limit,
                                         QString mode, bool allPages = false);
// The server's ids of the wrong book ("cuoti") or the collection ("collect"), first page only. Throws.
QCoro::Task<QList<int>> serverIds(QString mode, QString exam, int vehicleId);
// Flips the server's membership id by id until it matches `localIds`; stops silently at the first failure.
QCoro::Task<void> syncMembership(QString path, QString mode, QString exam, int vehicleId,
                                 QList<int> localIds);
} // namespace question_service

namespace {

const QString kFlutterQuestions = QStringLiteral("/api/index/flutterQuestions");

// Lets saves of one stored list run one after the other. Two saves in flight at once would both read
// the same server list and flip the same ids (undoing each other), and the one finishing last would
// store its older local list over the newer one.
class SaveGate : public QObject {
    Q_OBJECT
public:
    static SaveGate& instance() {
        static SaveGate gate;
        return gate;
    }
    QCoro::Task<void> acquire(QString key) {
        while (_busy.contains(key))
            co_await qCoro(this, &SaveGate::released);
        _busy.insert(key);
    }
    void release(const QString& key) {
        _busy.remove(key);
        // Wake the waiters from the event loop, not from inside the finishing save.
        QTimer::singleShot(0, this, [this] { emit released(); });
    }
signals:
    void released();

private:
    QSet<QString> _busy;
};

// Request bodies are built outside the coroutines: GCC 12 rejects braced lists of string literals
// inside a coroutine body ("array used as initializer").
QVariantMap pageFields(const QString& car, int exam, const QString& mode, int limit, int page,
                       const QString& lang) {
    return {{QStringLiteral("car"), car},     {QStringLiteral("exam"), exam}, {QStringLiteral("mode"), mode},
            {QStringLiteral("limit"), limit}, {QStringLiteral("page"), page}, {QStringLiteral("lang"), lang}};
}

QVariantMap leimuFields(const QString& car, int exam, int leimu, int page, const QString& lang) {
    QVariantMap map =
        pageFields(car, exam, QStringLiteral("order"), question_service::kPageLimit, page, lang);
    map.insert(QStringLiteral("leimu"), leimu);
    return map;
}

QVariantMap idsFields(const QString& car, int exam, const QString& mode) {
    return {{QStringLiteral("car"), car},
            {QStringLiteral("exam"), exam},
            {QStringLiteral("mode"), mode},
            {QStringLiteral("limit"), question_service::kPageLimit}};
}

QVariantMap carExamFields(const QString& car, int exam) {
    return {{QStringLiteral("car"), car}, {QStringLiteral("exam"), exam}};
}

QVariantMap flipFields(const QString& car, int exam, int id) {
    return {{QStringLiteral("car"), car}, {QStringLiteral("exam"), exam}, {QStringLiteral("id"), id}};
}

QVariantMap examLogFields(const QString& car, int exam, int score, qint64 seconds) {
    return {{QStringLiteral("car"), car},
            {QStringLiteral("exam"), exam},
            {QStringLiteral("score"), score},
            {QStringLiteral("minut"), seconds / 60},
            {QStringLiteral("sikut"), seconds}};
}

QString historyEntry(const SubjectType& subject, const ConfigItemModel& vehicle, int score, int totalScore,
                     bool passed, qint64 seconds) {
    // Members in a fixed order, which QJsonObject would not keep.
    const QByteArray subjectJson = QJsonDocument(QJsonArray{subject.exam}).toJson(QJsonDocument::Compact);
    return QStringLiteral("{\"ts\":%1,\"subject\":%2,\"licenseTypeId\":%3,\"score\":%4,\"totalScore\":%5,"
                          "\"passed\":%6,\"costSeconds\":%7}")
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QString::fromUtf8(subjectJson.mid(1, subjectJson.size() - 2)))
        .arg(vehicle.id ? QString::number(*vehicle.id) : QStringLiteral("null"))
        .arg(score)
        .arg(totalScore)
        .arg(passed ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(seconds);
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

int examNumber(const QString& exam) {
    return SubjectType{exam, {}}.examNumber();
}

ConfigItemModel vehicleWithId(int vehicleId) {
    ConfigItemModel v;
    v.id = vehicleId;
    return v;
}

void storeIds(const QString& key, const QList<int>& ids) {
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts.append(QString::number(id));
    QSettings& store = Prefs::store();
    store.setValue(key, texts);
    store.sync();
}

QCoro::Task<QList<int>> readList(QString mode, QString lan, QString exam, int vehicleId, QString name) {
    try {
        co_return co_await question_service::serverIds(mode, exam, vehicleId);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("读取") + mode + QStringLiteral("失败，使用本地记录: ") +
                   QString::fromUtf8(e.what()));
    }
    co_return question_service::localIds(question_service::recordKey(name, lan, exam, vehicleId));
}

QCoro::Task<void> saveList(QString path, QString mode, QString name, QString lan, QString exam, int vehicleId,
                           QList<int> ids) {
    const QString key = question_service::recordKey(name, lan, exam, vehicleId);
    SaveGate& gate = SaveGate::instance();
    co_await gate.acquire(key);
    const auto done = qScopeGuard([&gate, key] { gate.release(key); });
    try {
        co_await question_service::syncMembership(path, mode, exam, vehicleId, ids);
    } catch (...) {
        // The synchronisation never fails the save; the next save repairs the server.
    }
    storeIds(key, ids);
}

} // namespace

namespace question_service {

QString vehicleCode(const ConfigItemModel& vehicle) {
    const QString own = vehicle.type.value_or(QString()).trimmed();
    if (!own.isEmpty())
        return own;
    if (!vehicle.id)
        return QStringLiteral("1");
    switch (*vehicle.id) {
    case 1:
        return QStringLiteral("xiaoche");
    case 2:
        return QStringLiteral("huoche");
    case 3:
        return QStringLiteral("keche");
    case 4:
        return QStringLiteral("motuoche");
    default:
        return QString::number(*vehicle.id);
    }
}

QString vehicleCode(const std::optional<ConfigItemModel>& vehicle) {
    return vehicle ? vehicleCode(*vehicle) : QStringLiteral("1");
}

QString currentLan() {
    const ConfigProvider* config = Registry::find<ConfigProvider>();
    return !config || config->isCurrentLanZH() ? QStringLiteral("CN") : QStringLiteral("UG");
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

QCoro::Task<QuestionList> fetchQuestions(SubjectType subject, ConfigItemModel vehicle, int limit,
                                         QString mode, bool allPages) {
    limit = std::clamp(limit, 1, kPageLimit);
    const QString car = vehicleCode(vehicle);
    const int exam = subject.examNumber();
    const QString lang = langParam();
    QuestionList result;
    // A server that ignores `page` would otherwise be asked for ever: no more pages than its first
    // total calls for, and none after a page that brings no question not seen before.
    int maxPages = 1;
    QSet<int> seen;
    for (int page = 1; page <= maxPages; ++page) {
        // The questions are read straight from the reply bytes (no QJsonDocument in between).
        const QByteArray reply =
            co_await Net::postRaw(kFlutterQuestions, {}, pageFields(car, exam, mode, limit, page, lang));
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

QCoro::Task<QList<int>> serverIds(QString mode, QString exam, int vehicleId) {
    const QJsonValue reply = co_await Net::post(
        kFlutterQuestions, {}, idsFields(vehicleCode(vehicleWithId(vehicleId)), examNumber(exam), mode));
    if (!reply.isObject())
        throw std::runtime_error("reply is not an object");
    const QJsonValue list = reply.toObject().value(QLatin1String("list"));
    if (!list.isArray())
        throw std::runtime_error("field \"list\" is not a list");
    QList<int> ids;
    for (const QJsonValue& item : list.toArray()) {
        bool ok = false;
        const int id = json_read::textForm(item.toObject().value(QLatin1String("id"))).trimmed().toInt(&ok);
        if (ok && id > 0)
            ids.append(id);
    }
    co_return ids;
}

QCoro::Task<void> syncMembership(QString path, QString mode, QString exam, int vehicleId,
                                 QList<int> localIds) {
    QList<int> onServer;
    try {
        onServer = co_await serverIds(mode, exam, vehicleId);
    } catch (...) {
        co_return; // the server cannot be read: leave it as it is
    }
    const QSet<int> serverSet(onServer.cbegin(), onServer.cend());
    const QSet<int> localSet(localIds.cbegin(), localIds.cend());

    // A post flips the id's membership: the same request removes surplus ids and adds missing ones.
    QList<int> flips;
    QSet<int> seen;
    for (int id : onServer)
        if (!localSet.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            flips.append(id);
        }
    for (int id : localIds)
        if (!serverSet.contains(id) && !seen.contains(id)) {
            seen.insert(id);
            flips.append(id);
        }

    const QString car = vehicleCode(vehicleWithId(vehicleId));
    const int examValue = examNumber(exam);
    for (int id : flips) {
        try {
            co_await Net::post(path, {}, flipFields(car, examValue, id));
        } catch (...) {
            co_return; // what was flipped stays flipped; the next save finishes the job
        }
    }
}

} // namespace question_service

using namespace question_service;

QCoro::Task<QuestionList> loadQuestionListBySubjectAndLicense(SubjectType subject, ConfigItemModel vehicle,
                                                              std::optional<QuestionTypeModel> qType) {
    co_return co_await fetchQuestions(std::move(subject), std::move(vehicle), kPageLimit,
                                      modeForQuestionType(qType));
}

QCoro::Task<QuestionList> loadRandomQuestionListBySubjectAndLicense(SubjectType subject,
                                                                    ConfigItemModel vehicle) {
    co_return co_await fetchQuestions(std::move(subject), std::move(vehicle), 100, QStringLiteral("random"));
}

QCoro::Task<QuestionList> loadQuestionListByMode(SubjectType subject, ConfigItemModel vehicle, QString mode) {
    co_return co_await fetchQuestions(std::move(subject), std::move(vehicle), kPageLimit, std::move(mode),
                                      true);
}

QCoro::Task<QuestionList> loadJingxuanQuestionList(SubjectType subject, ConfigItemModel vehicle) {
    const QByteArray reply =
        co_await Net::postRaw(QStringLiteral("/api/qutyarapi/getJingxuanQuestions"), {},
                              pageFields(vehicleCode(vehicle), subject.examNumber(), QStringLiteral("random"),
                                         kPageLimit, 1, langParam()));
    QuestionList result;
    question_reply::appendPage(reply, result);
    co_return result;
}

QCoro::Task<QuestionList> loadLeimuQuestionList(SubjectType subject, ConfigItemModel vehicle, int leimu) {
    const QString car = vehicleCode(vehicle);
    const int exam = subject.examNumber();
    const QString lang = langParam();
    QuestionList result;
    for (int page = 1;; ++page) {
        const QByteArray reply = co_await Net::postRaw(QStringLiteral("/api/qutyarapi/getLeimuQuestions"), {},
                                                       leimuFields(car, exam, leimu, page, lang));
        const question_reply::PageInfo info = question_reply::appendPage(reply, result);
        if (!info.isObject)
            break;
        // The cap is checked after appending, so up to one page more than the cap can arrive.
        if (info.added == 0 || result.size() >= info.total.value_or(0) || result.size() >= kLeimuCap)
            break;
    }
    co_return result;
}

QCoro::Task<QuestionList> loadQuestionListForSimulatedExam(SubjectType subject, ConfigItemModel vehicle,
                                                           int count, int type) {
    const QByteArray reply = co_await Net::postRaw(QStringLiteral("/api/index/flutterExam"), {},
                                                   carExamFields(vehicleCode(vehicle), subject.examNumber()));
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

QCoro::Task<QList<int>> getWrongQuestionList(QString lan, QString exam, int vehicleId) {
    return readList(QStringLiteral("cuoti"), std::move(lan), std::move(exam), vehicleId,
                    QStringLiteral("wrong_question"));
}

QCoro::Task<QList<int>> getCollectionList(QString lan, QString exam, int vehicleId) {
    return readList(QStringLiteral("collect"), std::move(lan), std::move(exam), vehicleId,
                    QStringLiteral("collection"));
}

QCoro::Task<void> saveWrongQuestionList(QString lan, QString exam, int vehicleId, QList<int> ids) {
    return saveList(QStringLiteral("/api/index/cuoti"), QStringLiteral("cuoti"),
                    QStringLiteral("wrong_question"), std::move(lan), std::move(exam), vehicleId,
                    std::move(ids));
}

QCoro::Task<void> saveCollectionList(QString lan, QString exam, int vehicleId, QList<int> ids) {
    return saveList(QStringLiteral("/api/index/like"), QStringLiteral("collect"),
                    QStringLiteral("collection"), std::move(lan), std::move(exam), vehicleId, std::move(ids));
}

QCoro::Task<void> saveSimulatedExamRecord(SubjectType subject, ConfigItemModel vehicle, int score,
                                          int totalScore, bool passed, std::chrono::milliseconds duration) {
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    try {
        co_await Net::post(QStringLiteral("/api/index/examlog"), {},
                           examLogFields(vehicleCode(vehicle), subject.examNumber(), score, seconds));
    } catch (...) {
        // The local history is kept whether or not the server heard about the exam.
    }
    const QString entry = historyEntry(subject, vehicle, score, totalScore, passed, seconds);
    const QString key = historyKey(subject.exam, vehicle.id.value_or(0));
    QSettings& store = Prefs::store();
    QStringList history = store.value(key).toStringList();
    history.append(entry);
    store.setValue(key, history);
    store.sync();
}

namespace {
// First form: applies the changes to the stored list and saves that. To be replaced by a save that
// sends only the changed ids.
QCoro::Task<void> saveChangesThroughList(QString name, QString lan, QString exam, int vehicleId,
                                         StudyListChanges changes, bool wrongBook) {
    QList<int> ids = question_service::localIds(question_service::recordKey(name, lan, exam, vehicleId));
    ids.removeIf([&changes](int id) { return changes.removed.contains(id); });
    for (int id : changes.added)
        if (!ids.contains(id))
            ids.append(id);
    if (wrongBook)
        co_await saveWrongQuestionList(lan, exam, vehicleId, ids);
    else
        co_await saveCollectionList(lan, exam, vehicleId, ids);
}
} // namespace

QCoro::Task<void> saveWrongQuestionChanges(QString lan, QString exam, int vehicleId,
                                           StudyListChanges changes) {
    if (changes.isEmpty())
        co_return;
    co_await saveChangesThroughList(QStringLiteral("wrong_question"), lan, exam, vehicleId,
                                    std::move(changes), true);
}

QCoro::Task<void> saveCollectionChanges(QString lan, QString exam, int vehicleId, StudyListChanges changes) {
    if (changes.isEmpty())
        co_return;
    co_await saveChangesThroughList(QStringLiteral("collection"), lan, exam, vehicleId, std::move(changes),
                                    false);
}

#include "question_service.moc"
