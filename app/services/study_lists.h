#pragma once
// The learner's two lists, the wrong book and the collection, for each language, subject (or special
// bank) and vehicle type, and the finished exams on their way to the server: reading the lists (the server's
// list, else the local copy, with the changes not sent yet applied), noting a session's decisions at once,
// saving what a session changed, and announcing new sizes so that screens showing the counts (home) follow
// saves that finish after the screen that started them has gone.
//
// One instance lives as long as the app root, which owns it and hands it to the pages and controllers
// that use the lists; tests make their own.
#include "services/question_service.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

class StudyLists : public QObject {
    Q_OBJECT
public:
    explicit StudyLists(QObject* parent = nullptr);

    // Ids as the console lines show them: sorted, in braces.
    static QString idsText(const QSet<int>& ids);

    // The ids of the list with the pending changes applied. Never throws.
    QCoro::Task<QList<int>> wrongBook(const QString& lan, const QString& exam, int vehicleId) const;
    QCoro::Task<QList<int>> collection(const QString& lan, const QString& exam, int vehicleId) const;
    // The local copies as last stored.
    QList<int> storedWrongBook(const QString& lan, const QString& exam, int vehicleId) const;
    QList<int> storedCollection(const QString& lan, const QString& exam, int vehicleId) const;

    // A decision of a running session (`inList`: put the id in, or take it out), kept as pending at once.
    void keepWrongBookChange(const QString& lan, const QString& exam, int vehicleId, int id, bool inList);
    void keepCollectionChange(const QString& lan, const QString& exam, int vehicleId, int id, bool inList);
    // Whether changes of the wrong book or the collection of this scope wait to be sent.
    bool hasPendingChanges(const QString& lan, const QString& exam, int vehicleId) const;
    // Sends what a session changed, and what earlier saves left pending (see saveWrongQuestionChanges).
    QCoro::Task<void> saveWrongBook(const QString& lan, const QString& exam, int vehicleId,
                                    StudyListChanges changes);
    QCoro::Task<void> saveCollection(const QString& lan, const QString& exam, int vehicleId,
                                     StudyListChanges changes);
    // Runs `save` to its end whoever started it (a page that has gone), counted in savesUnderWay() until
    // it finishes; the returned task completes with it.
    QCoro::Task<void> runSave(QCoro::Task<void> save);
    // Saves started through runSave that have not finished yet.
    int savesUnderWay() const { return _savesUnderWay; }
    // Completes once no save runs (at once when none does).
    QCoro::Task<void> waitForSaves();

    // Adds `ids` to the wrong book and announces its new size; finishes after its caller has gone.
    QCoro::Task<void> addToWrongBook(QString lan, QString exam, int vehicleId, QSet<int> ids);

    // Stores a finished exam (history entry and server log, see storeExamRecord) and starts sending the
    // logs that wait, without waiting; returns the log's client id.
    QString reportExam(const SubjectType& subject, const VehicleType& vehicle, int score, int totalScore,
                       bool passed, std::chrono::milliseconds duration, int answered);
    // Sends the exam logs that wait (sendPendingExamLogs) and tells examLogsSent() which went. Never throws.
    QCoro::Task<void> sendPendingExamLogs();
    // Whether the exam log with this client id has not reached the server yet.
    bool isExamLogPending(const QString& clientId) const;

    // A practice session left and saved its lists: both sizes at once, with the wrong book's ids when the
    // session knew the whole book.
    void announceSavedLists(const QString& lan, const QString& exam, int vehicleId, int wrongCount,
                            int collectionCount, const std::optional<QList<int>>& wrongIds) {
        emit listsSaved(lan, exam, vehicleId, wrongCount, collectionCount, wrongIds);
    }
    void announceWrongCount(const QString& lan, const QString& exam, int vehicleId, int count) {
        emit wrongCountChanged(lan, exam, vehicleId, count);
    }
    void announceCollectionCount(const QString& lan, const QString& exam, int vehicleId, int count) {
        emit collectionCountChanged(lan, exam, vehicleId, count);
    }

signals:
    // These exam logs (client ids) have reached the server.
    void examLogsSent(const QStringList& clientIds);
    void wrongCountChanged(const QString& lan, const QString& exam, int vehicleId, int count);
    void collectionCountChanged(const QString& lan, const QString& exam, int vehicleId, int count);
    void listsSaved(const QString& lan, const QString& exam, int vehicleId, int wrongCount,
                    int collectionCount, const std::optional<QList<int>>& wrongIds);
    // The last save under way finished.
    void savesFinished();

private:
    int _savesUnderWay = 0;
};
