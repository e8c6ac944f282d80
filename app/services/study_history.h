#pragma once
// The learner's study history on this machine: every judged answer (practice and mock exam) in a small
// SQLite database in the learner's own data folder. Recording is cheap for the caller: answers are
// queued and a worker thread writes them in batches, each batch one transaction in write-ahead-log mode,
// so a crash of the application loses at most the batch not yet written. A file that is not a readable
// history is set aside (renamed, with a log line) and a new history started; nothing here throws.
#include "domain/review_schedule.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct JudgedAnswer {
    int questionId = 0;
    // The record scope (SubjectType::recordScope): the subject number "1".."4", or a special bank's word
    // ("sanli"), whose answers are stored as subject 1's with the bank named.
    QString subject;
    int vehicleId = 0;
    QString category; // the question's category number as the bank sends it, "" when it has none
    bool right = false;
    QString mode;            // "practice", "exam", "review", ...
    qint64 answeredAtMs = 0; // since the epoch; now when 0
};

// Answers of one category (or of all, for the totals) for one subject and vehicle type.
struct CategoryTally {
    QString category;
    int answered = 0;
    int right = 0;
    int questionsSeen = 0; // distinct questions answered at least once
};

class QSqlDatabase;

class StudyHistory {
public:
    // Answers given in the review of the wrong book: they move the question through the Leitner boxes.
    // Elsewhere a wrong answer puts the question in box 1 (due a day later) and a right answer in practice
    // takes it out of the schedule (as it leaves the wrong book); mock-exam right answers change nothing.
    static constexpr const char* kReviewMode = "review";

    // A batch is written once this many answers wait, or kFlushDelayMs after the first one waits.
    static constexpr int kBatchSize = 256;
    static constexpr int kFlushDelayMs = 500;

    // Opens (or creates) the history at `path`; the folder is created as needed.
    explicit StudyHistory(QString path);
    // Writes what is still queued, then closes.
    ~StudyHistory();
    StudyHistory(const StudyHistory&) = delete;
    StudyHistory& operator=(const StudyHistory&) = delete;

    // The history of the signed-in learner (its own folder per account; a shared one when nobody is
    // signed in). Follows the account: a new sign-in opens that learner's history.
    static StudyHistory& current();
    // Writes and closes the current history (the next current() opens it again).
    static void closeCurrent();
    // Where the history of the account `userKey` lives.
    static QString pathForUser(const QString& userKey);

    QString path() const { return _path; }
    // False when the database could not be opened at all, even afresh (the answers are then dropped).
    bool isOpen() const;
    // Where a damaged file was set aside at opening, "" when none was.
    QString setAsidePath() const { return _setAside; }

    // Queues one answer; returns at once.
    void record(JudgedAnswer answer);
    // Returns once everything queued so far is written.
    void flush();

    // Reads, on the caller's thread through a connection of its own (the write-ahead log lets them run
    // while the worker writes). Aggregated in SQL. `subject` is a record scope, as in JudgedAnswer: a
    // subject's figures never include a special bank's answers.
    QList<CategoryTally> categoryTallies(const QString& subject, int vehicleId) const;
    // Total answers recorded for a subject and vehicle type.
    int answerCount(const QString& subject, int vehicleId) const;
    // The review cards of a subject and vehicle type, the earliest due first.
    QList<ReviewCard> reviewCards(const QString& subject, int vehicleId) const;
    // How many are due by the end of the day of `now`.
    int dueReviewCount(const QString& subject, int vehicleId, const QDateTime& now) const;

private:
    void run();
    bool writeBatch(const std::vector<JudgedAnswer>& batch);
    static bool updateReviewCards(QSqlDatabase& db, const std::vector<JudgedAnswer>& batch);
    QString readConnection() const;

    QString _path;
    QString _writeConnection;
    QString _setAside;
    bool _open = false;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _written;
    std::vector<JudgedAnswer> _queue;
    quint64 _queued = 0;  // answers handed to record()
    quint64 _settled = 0; // answers written (or dropped when the database cannot take them)
    bool _flushWanted = false;
    bool _stopping = false;
    std::thread _worker;
};

// The current learner's review cards of a subject and vehicle type, with every answer recorded so far
// written first.
QList<ReviewCard> currentReviewCards(const QString& exam, int vehicleId);
