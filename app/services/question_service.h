#pragma once
// Loading question lists from the question-bank server for every practice mode, and the learner's
// study records: the wrong book and the collection (server first, local copy as fall-back; saving sends
// what a session changed, never a whole list) and the local exam history.
//
// Every function is a coroutine on the UI thread; requests inside one call go out one after another.
// Loaders catch nothing: an HttpException or a question that does not parse reaches the caller.
// The interface language comes from the registered ConfigProvider (Chinese when there is none).
#include "models/question_model.h"
#include "models/question_type_model.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <optional>

// First page (200) of the subject's questions; the mode follows the question type tile
// (1 single choice, 2 true/false, 3 multiple choice, 4 picture), "random" without one.
QCoro::Task<QuestionList>
loadQuestionListBySubjectAndLicense(SubjectType subject, VehicleType vehicle,
                                    std::optional<QuestionTypeModel> qType = std::nullopt);
// First page of 100 random questions.
QCoro::Task<QuestionList> loadRandomQuestionListBySubjectAndLicense(SubjectType subject, VehicleType vehicle);
// Every page of one mode ("cuoti" the wrong book, "collect" the collection, ...).
QCoro::Task<QuestionList> loadQuestionListByMode(SubjectType subject, VehicleType vehicle, QString mode);
// The server's answer to a count query of the subject's questions for the vehicle type (the envelope's
// data, which holds "total"). Lets every error through.
QCoro::Task<QJsonValue> queryQuestionTotal(SubjectType subject, VehicleType vehicle);
// The selected set (精选): one request of up to 200.
QCoro::Task<QuestionList> loadSelectedQuestions(SubjectType subject, VehicleType vehicle);
// One page (1-based, question_service::kPageLimit a page) of a practice that goes through its questions
// in bank order: the subject's questions of one flutterQuestions `mode` ("order", "danxuan", ...), or of
// one category when `category` is set. `total` is the server's count of the whole practice.
struct QuestionPage {
    QuestionList questions;
    int total = 0;
};
QCoro::Task<QuestionPage> loadQuestionPage(SubjectType subject, VehicleType vehicle, QString mode,
                                           std::optional<int> category, int page);
// One category (类目) in order, page after page, stopping once 500 or more have arrived.
QCoro::Task<QuestionList> loadCategoryQuestions(SubjectType subject, VehicleType vehicle, int categoryId);
// How many questions the bank holds in one category (the server's total); throws when it does not say.
QCoro::Task<int> loadCategoryQuestionTotal(SubjectType subject, VehicleType vehicle, int categoryId);
// Questions for a simulated exam: type 0 gives everything the server sent; type 1, 2 or 3 gives the first
// `count` of that type, in server order.
QCoro::Task<QuestionList> loadQuestionListForSimulatedExam(SubjectType subject, VehicleType vehicle,
                                                           int count, int type);

// The learner's records (wrong book, collection, exam history, study history) are kept per record scope,
// given where the functions below say `exam`: the subject number ("1", "4"), or a special bank's word
// ("manfenxuexi", "zhuxiaohuifu", "sanli"; SubjectType::recordScope), whose records are the bank's own
// and travel to the server as subject 1 with `bank` set.

// Ids of the wrong book / collection: the server's whole list (every page), or the local copy when the
// server cannot be asked (signed out, network or server failure, malformed answer); either way with the
// changes not yet sent applied (added ids present, removed ones absent). Never throws.
QCoro::Task<QList<int>> getWrongQuestionList(QString lan, QString exam, int vehicleId);
QCoro::Task<QList<int>> getCollectionList(QString lan, QString exam, int vehicleId);
// What one session changed in one of the learner's lists (wrong book or collection). Saving sends
// these changes, never the whole list: an id not named here is left as it is on the server.
struct StudyListChanges {
    QSet<int> added;
    QSet<int> removed;
    bool isEmpty() const { return added.isEmpty() && removed.isEmpty(); }
    // The latest decision about an id wins.
    void add(int id) {
        removed.remove(id);
        added.insert(id);
    }
    void remove(int id) {
        added.remove(id);
        removed.insert(id);
    }
};
// Makes the server's membership of exactly the changed ids match `changes`, each flip decided from the
// server's whole list and checked against the membership it answers; ids not named are left alone.
// Changes still pending from earlier saves go first. What cannot be sent (the list or a flip could not
// be read or sent, the session is gone, the server refused one id) stays pending in the preferences and
// goes at the next save (stored under the list key + "_pending"); an id the server does not know (no longer
// in the bank) is dropped. Nothing changed and nothing pending: no request at all. The stored local list
// follows the server's list with the pending changes applied. Never throws; saves of the same list run one
// after the other.
QCoro::Task<void> saveWrongQuestionChanges(QString lan, QString exam, int vehicleId,
                                           StudyListChanges changes);
QCoro::Task<void> saveCollectionChanges(QString lan, QString exam, int vehicleId, StudyListChanges changes);
// Notes one decision of a session that is still running (`inList`: put the id in, or take it out) as
// pending at once, so that it outlives the application ending before the session saves (a crash, the
// power gone); the session's own save, or the next save of the list, sends it. A save under way when the
// decision is noted leaves it pending.
void keepWrongQuestionChange(const QString& lan, const QString& exam, int vehicleId, int id, bool inList);
void keepCollectionChange(const QString& lan, const QString& exam, int vehicleId, int id, bool inList);

// Stores a finished exam: an entry in the local history (exam_history_<scope>_<vehicle id>, with the
// number of questions `answered` when it is known, >= 0) and its log for the server, which waits with
// the signed-in learner's other logs not sent yet. Returns the log's client-made id (client_id), with
// which the server stores it once however often it is sent.
QString storeExamRecord(const SubjectType& subject, const VehicleType& vehicle, int score, int totalScore,
                        bool passed, std::chrono::milliseconds duration, int answered = -1);
// Whether the signed-in learner's exam log with this client id is still waiting to be sent.
bool isExamLogPending(const QString& clientId);
int pendingExamLogCount();
// Sends the signed-in learner's exam logs that wait, oldest first, each removed once the server has it.
// Stops at one that cannot go now (offline, signed out, the server failing), which stays with the rest;
// one the server refuses is dropped (sending it again would not change that). Signed out nothing is
// sent. Returns the client ids sent. Never throws; sends may overlap, and a log goes out from one of them
// only.
QCoro::Task<QStringList> sendPendingExamLogs();
// storeExamRecord, then sendPendingExamLogs.
QCoro::Task<void> saveSimulatedExamRecord(SubjectType subject, VehicleType vehicle, int score, int totalScore,
                                          bool passed, std::chrono::milliseconds duration);

// One mock exam as the server logged it (the server keeps no full mark and no pass flag).
struct ServerExamLog {
    qint64 id = 0;
    int score = 0;
    qint64 seconds = 0;  // time used
    qint64 loggedAt = 0; // when the server received the log, seconds since the epoch
};
// The learner's exam logs on the server for the subject (its bank) and vehicle type, newest first: every
// page, up to question_service::kExamLogCap (the newest ones). Throws when a page cannot be read: signed out
// (without asking the server), a server without the path (404 or an error envelope), unreachable, or an
// answer that is not a list.
QCoro::Task<QList<ServerExamLog>> loadServerExamLogs(SubjectType subject, VehicleType vehicle);

namespace question_service {
inline constexpr int kPageLimit = 200;
inline constexpr int kExamLogCap = 500;
inline constexpr int kCategoryCap = 500;

// "CN" when the interface is Chinese, "UG" otherwise.
QString currentLan();
// The server mode that lists one question type in bank order ("danxuan", ...; "order" for any other).
QString questionTypeMode(const QuestionTypeModel& type);
// "zh" / "ug" for the server's `lang`.
QString langParam();
// name_LANG_exam_vehicleId, e.g. wrong_question_CN_1_1.
QString recordKey(const QString& name, const QString& lan, const QString& exam, int vehicleId);
// exam_history_scope_vehicleId (no language part).
QString historyKey(const QString& exam, int vehicleId);
// The stored ids under a key (texts that do not parse are skipped).
QList<int> localIds(const QString& key);
// The changes of the list stored under `key` (recordKey) that have not reached the server yet.
StudyListChanges pendingChanges(const QString& key);
} // namespace question_service
