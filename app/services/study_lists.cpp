/*
 * Puts the learner's wrong book, collection and exam logs behind one QObject, handing the server
 * and storage work to free functions. Lists can be read from the server or straight from the
 * preferences, and a decision can be kept locally as pending until a later save sends it. Saves
 * passed through runSave share a counter, which waitForSaves uses to wait until none is running.
 * Results that arrive after an await are announced only while the object still exists.
 */
#include "services/study_lists.h"

#include "utils/async.h"
#include "utils/logger_util.h"

#include <QCoroSignal>
#include <QPointer>
#include <QScopeGuard>

namespace {
// These prefixes must equal the list names used by the sync functions, since both sides build the
// same preferences keys from them.
const QString kWrongBook = QStringLiteral("wrong_question");
const QString kCollection = QStringLiteral("collection");

} // namespace

StudyLists::StudyLists(QObject* parent) : QObject(parent) {}

// Sorted first because a QSet has no fixed order: {12, 3, 7} gives "{3, 7, 12}", and an empty set
// gives "{}".
QString StudyLists::idsText(const QSet<int>& ids) {
    QList<int> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int id : sorted)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Not a coroutine itself: the called function takes its strings by value, so the references need
// not outlive this call.
QCoro::Task<QList<int>> StudyLists::wrongBook(const QString& lan, const QString& exam, int vehicleId) const {
    return getWrongQuestionList(lan, exam, vehicleId);
}

QCoro::Task<QList<int>> StudyLists::collection(const QString& lan, const QString& exam, int vehicleId) const {
    return getCollectionList(lan, exam, vehicleId);
}

QList<int> StudyLists::storedWrongBook(const QString& lan, const QString& exam, int vehicleId) const {
    return question_service::localIds(question_service::recordKey(kWrongBook, lan, exam, vehicleId));
}

QList<int> StudyLists::storedCollection(const QString& lan, const QString& exam, int vehicleId) const {
    return question_service::localIds(question_service::recordKey(kCollection, lan, exam, vehicleId));
}

bool StudyLists::hasPendingChanges(const QString& lan, const QString& exam, int vehicleId) const {
    for (const QString& list : {kWrongBook, kCollection})
        if (!question_service::pendingChanges(question_service::recordKey(list, lan, exam, vehicleId))
                 .isEmpty())
            return true;
    return false;
}

// Only notes the decision as pending; storedWrongBook does not reflect it until a save applies it.
// Ids of zero or below are ignored.
void StudyLists::keepWrongBookChange(const QString& lan, const QString& exam, int vehicleId, int id,
                                     bool inList) {
    keepWrongQuestionChange(lan, exam, vehicleId, id, inList);
}

void StudyLists::keepCollectionChange(const QString& lan, const QString& exam, int vehicleId, int id,
                                      bool inList) {
    ::keepCollectionChange(lan, exam, vehicleId, id, inList);
}

// This save is not counted by itself: waitForSaves sees it only when the returned task is run
// through runSave.
QCoro::Task<void> StudyLists::saveWrongBook(const QString& lan, const QString& exam, int vehicleId,
                                            StudyListChanges changes) {
    return saveWrongQuestionChanges(lan, exam, vehicleId, std::move(changes));
}

QCoro::Task<void> StudyLists::saveCollection(const QString& lan, const QString& exam, int vehicleId,
                                             StudyListChanges changes) {
    return saveCollectionChanges(lan, exam, vehicleId, std::move(changes));
}

QCoro::Task<void> StudyLists::runSave(QCoro::Task<void> save) {
    QPointer<StudyLists> self(this);
    ++_savesUnderWay;
    // The guard also runs when the save throws, so the counter cannot stay raised. With two saves
    // overlapping, the first to end takes it from 2 to 1 silently and the second emits the signal.
    const auto done = qScopeGuard([self] {
        if (self && --self->_savesUnderWay == 0)
            emit self->savesFinished();
    });
    co_await std::move(save);
}

QCoro::Task<void> StudyLists::waitForSaves() {
    if (_savesUnderWay > 0)
        co_await qCoro(this, &StudyLists::savesFinished);
}

QCoro::Task<void> StudyLists::addToWrongBook(QString lan, QString exam, int vehicleId, QSet<int> ids) {
    QPointer<StudyLists> self(this);
    StudyListChanges changes;
    for (int id : std::as_const(ids))
        changes.add(id);
    co_await saveWrongQuestionChanges(lan, exam, vehicleId, changes);
    // Read after the save, which stores the new ids locally before contacting the server, so the
    // count includes them even when offline.
    const QList<int> stored =
        question_service::localIds(question_service::recordKey(kWrongBook, lan, exam, vehicleId));
    const QSet<int> merged(stored.cbegin(), stored.cend());
    debugPrint(QStringLiteral("更新错题数据结果 ") + idsText(merged));
    if (self)
        self->announceWrongCount(lan, exam, vehicleId, int(merged.size()));
}

QString StudyLists::reportExam(const SubjectType& subject, const VehicleType& vehicle, int score,
                               int totalScore, bool passed, std::chrono::milliseconds duration,
                               int answered) {
    const QString clientId = storeExamRecord(subject, vehicle, score, totalScore, passed, duration, answered);
    // The record is stored before this detached send starts, so the caller gets its id without
    // waiting for the network.
    runDetached(sendPendingExamLogs());
    return clientId;
}

QCoro::Task<void> StudyLists::sendPendingExamLogs() {
    QPointer<StudyLists> self(this);
    // The leading :: selects the free function, which this method's own name would otherwise hide.
    const QStringList sent = co_await ::sendPendingExamLogs();
    if (self && !sent.isEmpty())
        emit self->examLogsSent(sent);
}

bool StudyLists::isExamLogPending(const QString& clientId) const {
    return ::isExamLogPending(clientId);
}
