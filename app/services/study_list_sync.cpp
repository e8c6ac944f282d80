// The learner's two study lists on the server and in the preferences: reading them, keeping a session's
// decisions as pending, and sending changes (declared in question_service.h).
#include "domain/vehicle_rules.h"
#include "models/json_read.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/question_wire_p.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace question_service {
// The server's whole list of the wrong book ("cuoti") or the collection ("collect"), page after page.
// Throws when a page cannot be read.
QCoro::Task<QList<int>> serverIds(QString mode, QString exam, int vehicleId);
} // namespace question_service

namespace {

using question_wire::examNumber;
using question_wire::kFlutterQuestions;
using question_wire::listOfPage;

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

QVariantMap idsFields(const QString& car, const QString& scope, const QString& mode, int page) {
    return question_wire::withBank({{QStringLiteral("car"), car},
                                    {QStringLiteral("exam"), examNumber(scope)},
                                    {QStringLiteral("mode"), mode},
                                    {QStringLiteral("limit"), question_service::kPageLimit},
                                    {QStringLiteral("page"), page}},
                                   scope);
}

QVariantMap flipFields(const QString& car, const QString& scope, int id) {
    return question_wire::withBank({{QStringLiteral("car"), car},
                                    {QStringLiteral("exam"), examNumber(scope)},
                                    {QStringLiteral("id"), id}},
                                   scope);
}

VehicleType vehicleWithId(int vehicleId) {
    VehicleType v;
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

// One of the learner's two study lists: its preferences key prefix, its listing mode and the path that
// flips one id's membership.
struct StudyList {
    QString name;
    QString mode;
    QString path;
};

StudyList wrongBook() {
    return {QStringLiteral("wrong_question"), QStringLiteral("cuoti"), QStringLiteral("/api/index/cuoti")};
}

StudyList collection() {
    return {QStringLiteral("collection"), QStringLiteral("collect"), QStringLiteral("/api/index/like")};
}

// A decision about one id that has not reached the server yet: put it in (add) or take it out.
struct PendingChange {
    int id = 0;
    bool add = false;
};
using PendingChanges = QList<PendingChange>;

// Stored next to the list, one text per change: "+12" to put 12 in, "-7" to take 7 out, in the order
// they were decided.
QString pendingKey(const QString& key) {
    return key + QStringLiteral("_pending");
}

// Appends `change`, dropping an earlier decision about the same id: the latest decision wins.
void appendChange(PendingChanges& changes, PendingChange change) {
    changes.removeIf([&change](const PendingChange& c) { return c.id == change.id; });
    changes.append(change);
}

PendingChanges readPending(const QString& key) {
    PendingChanges changes;
    for (const QString& raw : Prefs::store().value(pendingKey(key)).toStringList()) {
        const QString text = raw.trimmed();
        bool ok = false;
        const int id = text.mid(1).toInt(&ok);
        if (ok && id > 0 && (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))))
            appendChange(changes, {id, text.startsWith(QLatin1Char('+'))});
    }
    return changes;
}

void storePending(const QString& key, const PendingChanges& changes) {
    QSettings& store = Prefs::store();
    if (changes.isEmpty()) {
        store.remove(pendingKey(key));
    } else {
        QStringList texts;
        for (const PendingChange& c : changes)
            texts.append((c.add ? QStringLiteral("+") : QStringLiteral("-")) + QString::number(c.id));
        store.setValue(pendingKey(key), texts);
    }
    store.sync();
}

// `pending` followed by one session's changes; a session's own changes have no order, so they go in id
// order (removals and additions of different ids do not depend on each other).
PendingChanges withSession(PendingChanges pending, const StudyListChanges& session) {
    PendingChanges fresh;
    for (int id : session.added)
        fresh.append({id, true});
    for (int id : session.removed)
        fresh.append({id, false});
    std::sort(fresh.begin(), fresh.end(),
              [](const PendingChange& a, const PendingChange& b) { return a.id < b.id; });
    for (const PendingChange& c : fresh)
        if (c.id > 0) // a question id is positive; anything else could never be sent
            appendChange(pending, c);
    return pending;
}

// `ids` (without repeats) with the changes applied: added ids at the end, removed ones gone.
QList<int> applied(const QList<int>& ids, const PendingChanges& changes) {
    QList<int> out;
    QSet<int> in;
    for (int id : ids)
        if (!in.contains(id)) {
            in.insert(id);
            out.append(id);
        }
    for (const PendingChange& c : changes) {
        if (c.add && !in.contains(c.id)) {
            in.insert(c.id);
            out.append(c.id);
        } else if (!c.add && in.remove(c.id)) {
            out.removeOne(c.id);
        }
    }
    return out;
}

// The server's list with the changes not yet sent applied; the local copy (which holds them already)
// when the server cannot be read.
QCoro::Task<QList<int>> readList(StudyList list, QString lan, QString exam, int vehicleId) {
    const QString key = question_service::recordKey(list.name, lan, exam, vehicleId);
    QList<int> ids;
    try {
        ids = co_await question_service::serverIds(list.mode, exam, vehicleId);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("读取") + list.mode + QStringLiteral("失败，使用本地记录: ") +
                   QString::fromUtf8(e.what()));
        ids = question_service::localIds(key);
    }
    co_return applied(ids, readPending(key));
}

// What became of one change sent to the server.
enum class Sent {
    landed,  // the server holds the id as decided
    pending, // refused, unconfirmed or landed the wrong way twice: decided again at the next save
    unknown, // the server does not know the question (the bank no longer holds it): drop the change
    stopped, // the transfer failed (network, time-out, HTTP error, unreadable answer) or the session is
             // gone: stop and keep the rest
};

bool isUnknownQuestion(const HttpException& e) {
    return e.errMsg.trimmed().compare(QLatin1String("Question not found"), Qt::CaseInsensitive) == 0;
}

// Flips the id once; the membership the server answers (`state`), nullopt when it does not say.
QCoro::Task<std::optional<bool>> flip(QString path, QString car, QString scope, int id) {
    const QJsonValue reply = co_await Net::post(path, {}, flipFields(car, scope, id));
    const std::optional<int> state = json_read::looseInt(reply.toObject(), "state");
    if (!state || (*state != 0 && *state != 1))
        co_return std::nullopt;
    co_return *state == 1;
}

// Sends one change the server's list says is needed. A flip that lands the wrong way means the server
// held the id the other way round from its list (another device changed it after the list was read):
// it is flipped back once, and a second wrong landing leaves the change pending. An answer that does not
// say where the flip landed confirms nothing: the change stays pending, and the next save checks it
// against the server's list (sending nothing when it did land).
QCoro::Task<Sent> send(QString path, QString car, QString scope, PendingChange change) {
    try {
        std::optional<bool> state = co_await flip(path, car, scope, change.id);
        if (state && *state != change.add)
            state = co_await flip(path, car, scope, change.id);
        const bool confirmed = state.has_value() && *state == change.add;
        co_return confirmed ? Sent::landed : Sent::pending;
    } catch (const HttpException& e) {
        if (isUnknownQuestion(e))
            co_return Sent::unknown;
        if (e.errCode == -1 || e.errCode == 401)
            co_return Sent::stopped;
        co_return Sent::pending; // this id was refused; the next ones may still go
    }
}

// The save itself, inside the list's gate.
QCoro::Task<void> sendChanges(StudyList list, QString key, QString exam, int vehicleId,
                              StudyListChanges session) {
    const PendingChanges pending = withSession(readPending(key), session);
    if (pending.isEmpty())
        co_return;
    // Stored before anything is sent: whatever happens from here on, no decision of the learner is lost.
    storePending(key, pending);
    storeIds(key, applied(question_service::localIds(key), pending));

    // Each flip is decided from the server's whole list, never from a local copy.
    QList<int> onServer;
    try {
        onServer = co_await question_service::serverIds(list.mode, exam, vehicleId);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("同步") + list.mode + QStringLiteral("未完成，") +
                   QString::number(pending.size()) + QStringLiteral("项留待下次: ") +
                   QString::fromUtf8(e.what()));
        co_return;
    }
    QSet<int> members(onServer.cbegin(), onServer.cend());
    const QString car = vehicle_rules::vehicleCode(vehicleWithId(vehicleId));
    PendingChanges left;
    bool stopped = false;
    for (const PendingChange& change : pending) {
        if (stopped) {
            left.append(change);
            continue;
        }
        if (members.contains(change.id) == change.add)
            continue; // the server has it so already
        const Sent sent = co_await send(list.path, car, exam, change);
        switch (sent) {
        case Sent::landed:
            if (change.add) {
                members.insert(change.id);
                onServer.append(change.id);
            } else {
                members.remove(change.id);
                onServer.removeAll(change.id);
            }
            break;
        case Sent::unknown:
            debugPrint(QStringLiteral("同步") + list.mode + QStringLiteral("：题目") +
                       QString::number(change.id) + QStringLiteral("已不在题库中，跳过"));
            break;
        case Sent::stopped:
            stopped = true;
            left.append(change);
            break;
        case Sent::pending:
            left.append(change);
            break;
        }
    }
    // Decisions a running session noted while this save was under way were not part of it: they stay.
    for (const PendingChange& noted : readPending(key))
        if (!std::any_of(pending.cbegin(), pending.cend(),
                         [&noted](const PendingChange& c) { return c.id == noted.id && c.add == noted.add; }))
            appendChange(left, noted);
    if (!left.isEmpty())
        debugPrint(QStringLiteral("同步") + list.mode + QStringLiteral("未完成，") +
                   QString::number(left.size()) + QStringLiteral("项留待下次"));
    storePending(key, left);
    // The stored copy follows the server's list from now on, with what is still pending applied.
    storeIds(key, applied(onServer, left));
}

void keepChange(const StudyList& list, const QString& lan, const QString& exam, int vehicleId, int id,
                bool inList) {
    if (id <= 0)
        return;
    const QString key = question_service::recordKey(list.name, lan, exam, vehicleId);
    PendingChanges pending = readPending(key);
    appendChange(pending, {id, inList});
    storePending(key, pending);
}

QCoro::Task<void> saveChanges(StudyList list, QString lan, QString exam, int vehicleId,
                              StudyListChanges session) {
    const QString key = question_service::recordKey(list.name, lan, exam, vehicleId);
    if (session.isEmpty() && readPending(key).isEmpty())
        co_return; // nothing changed and nothing waits: not a single request
    SaveGate& gate = SaveGate::instance();
    co_await gate.acquire(key);
    const auto done = qScopeGuard([&gate, key] { gate.release(key); });
    try {
        co_await sendChanges(std::move(list), key, std::move(exam), vehicleId, std::move(session));
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("同步") + key + QStringLiteral("出错: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        debugPrint(QStringLiteral("同步") + key + QStringLiteral("出错"));
    }
}

} // namespace

namespace question_service {

QCoro::Task<QList<int>> serverIds(QString mode, QString exam, int vehicleId) {
    const QString car = vehicle_rules::vehicleCode(vehicleWithId(vehicleId));
    QList<int> ids;
    QSet<int> seen;
    qsizetype received = 0;
    // Bounded like the question loaders: no more pages than the first total calls for, and none after a
    // page that brings no id not seen before (a server that ignores `page`).
    int maxPages = 1;
    for (int page = 1; page <= maxPages; ++page) {
        const QJsonValue reply = co_await Net::post(kFlutterQuestions, {}, idsFields(car, exam, mode, page));
        const QJsonArray items = listOfPage(reply);
        bool anyNew = false;
        for (const QJsonValue& item : items) {
            bool ok = false;
            const int id =
                json_read::textForm(item.toObject().value(QLatin1String("id"))).trimmed().toInt(&ok);
            if (ok && id > 0 && !seen.contains(id)) {
                seen.insert(id);
                ids.append(id);
                anyNew = true;
            }
        }
        received += items.size();
        const int total = json_read::looseInt(reply.toObject(), "total").value_or(int(items.size()));
        if (items.isEmpty() || !anyNew || received >= total)
            break;
        if (page == 1)
            maxPages = total / kPageLimit + 1;
    }
    co_return ids;
}

StudyListChanges pendingChanges(const QString& key) {
    StudyListChanges changes;
    for (const PendingChange& c : readPending(key)) {
        if (c.add)
            changes.add(c.id);
        else
            changes.remove(c.id);
    }
    return changes;
}

} // namespace question_service

using namespace question_service;

QCoro::Task<QList<int>> getWrongQuestionList(QString lan, QString exam, int vehicleId) {
    return readList(wrongBook(), std::move(lan), std::move(exam), vehicleId);
}

QCoro::Task<QList<int>> getCollectionList(QString lan, QString exam, int vehicleId) {
    return readList(collection(), std::move(lan), std::move(exam), vehicleId);
}

QCoro::Task<void> saveWrongQuestionChanges(QString lan, QString exam, int vehicleId,
                                           StudyListChanges changes) {
    return saveChanges(wrongBook(), std::move(lan), std::move(exam), vehicleId, std::move(changes));
}

QCoro::Task<void> saveCollectionChanges(QString lan, QString exam, int vehicleId, StudyListChanges changes) {
    return saveChanges(collection(), std::move(lan), std::move(exam), vehicleId, std::move(changes));
}

void keepWrongQuestionChange(const QString& lan, const QString& exam, int vehicleId, int id, bool inList) {
    keepChange(wrongBook(), lan, exam, vehicleId, id, inList);
}

void keepCollectionChange(const QString& lan, const QString& exam, int vehicleId, int id, bool inList) {
    keepChange(collection(), lan, exam, vehicleId, id, inList);
}

#include "study_list_sync.moc"
