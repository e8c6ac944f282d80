// The study history on real files: answers written in batches and read back after reopening, aggregated
// per category; a damaged file set aside and a new history started; a crash of the writing process loses
// at most what was not yet written; a place where no database can be made drops answers without hanging.
#include "test_env.h"

#include "services/study_history.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
JudgedAnswer answer(int questionId, const QString& category, bool right, const QString& subject = "1",
                    int vehicleId = 1) {
    JudgedAnswer a;
    a.questionId = questionId;
    a.subject = subject;
    a.vehicleId = vehicleId;
    a.category = category;
    a.right = right;
    a.mode = QStringLiteral("practice");
    return a;
}

const char* const kChildEnv = "STUDY_HISTORY_CRASH_CHILD";
} // namespace

class StudyHistoryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolate(); }

    void answersAreReadBackAfterReopening() {
        QTemporaryDir dir;
        const QString path = dir.filePath("nested/folder/history.sqlite");
        {
            StudyHistory history(path);
            QVERIFY(history.isOpen());
            // Question 1 twice (once wrong), question 2 once, both category "1"; question 3 in "4";
            // another subject and another vehicle apart.
            history.record(answer(1, "1", false));
            history.record(answer(1, "1", true));
            history.record(answer(2, "1", true));
            history.record(answer(3, "4", false));
            history.record(answer(3, "4", false, "4"));
            history.record(answer(3, "4", true, "1", 2));
            history.record(answer(5, QString(), true)); // a question without category
        }                                               // closing writes what is queued
        StudyHistory reopened(path);
        QVERIFY(reopened.setAsidePath().isEmpty());
        QList<CategoryTally> tallies = reopened.categoryTallies("1", 1);
        QCOMPARE(tallies.size(), 3);
        QCOMPARE(tallies.takeFirst().category, QString(""));
        QCOMPARE(tallies[0].category, QStringLiteral("1"));
        QCOMPARE(tallies[0].answered, 3);
        QCOMPARE(tallies[0].right, 2);
        QCOMPARE(tallies[0].questionsSeen, 2);
        QCOMPARE(tallies[1].category, QStringLiteral("4"));
        QCOMPARE(tallies[1].answered, 1);
        QCOMPARE(tallies[1].right, 0);
        QCOMPARE(reopened.answerCount("4", 1), 1);
        QCOMPARE(reopened.answerCount("1", 2), 1);
    }

    // A history written by the first version (its index lacked is_right) opens as it is, answers kept, and
    // gets the index the tallies read.
    void aHistoryOfTheFirstVersionIsKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("old.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec("CREATE TABLE answers (id INTEGER PRIMARY KEY AUTOINCREMENT, question_id INTEGER NOT "
                       "NULL, subject TEXT NOT NULL, vehicle_id INTEGER NOT NULL, category TEXT NOT NULL "
                       "DEFAULT '', is_right INTEGER NOT NULL, mode TEXT NOT NULL, answered_at INTEGER NOT "
                       "NULL)"));
            QVERIFY(q.exec(
                "CREATE INDEX answers_by_scope ON answers(subject, vehicle_id, category, question_id)"));
            QVERIFY(q.exec(
                "INSERT INTO answers(question_id, subject, vehicle_id, category, is_right, mode, "
                "answered_at) VALUES (7, '1', 1, '3', 1, 'practice', 1), (7, '1', 1, '3', 0, 'exam', 2)"));
            // The review cards as the versions before the special banks' own records kept them.
            QVERIFY(q.exec("CREATE TABLE review_cards (subject TEXT NOT NULL, vehicle_id INTEGER NOT NULL, "
                           "question_id INTEGER NOT NULL, box INTEGER NOT NULL, due_at INTEGER NOT NULL, "
                           "PRIMARY KEY(subject, vehicle_id, question_id))"));
            QVERIFY(q.exec("INSERT INTO review_cards VALUES ('1', 1, 7, 2, 5000)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        {
            StudyHistory history(path);
            QVERIFY(history.setAsidePath().isEmpty());
            const QList<CategoryTally> tallies = history.categoryTallies("1", 1);
            QCOMPARE(tallies.size(), 1);
            QCOMPARE(tallies[0].answered, 2);
            QCOMPARE(tallies[0].right, 1);
            // The rows and cards there were are the subject's own.
            QCOMPARE(history.reviewCards("1", 1).size(), 1);
            QCOMPARE(history.reviewCards("1", 1)[0].box, 2);
            QVERIFY(history.reviewCards("sanli", 1).isEmpty());
            QCOMPARE(history.answerCount("sanli", 1), 0);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(
                "EXPLAIN QUERY PLAN SELECT category, COUNT(*), SUM(is_right), COUNT(DISTINCT "
                "question_id) FROM answers WHERE subject = '1' AND bank = '' AND vehicle_id = 1 GROUP BY "
                "category"));
            QVERIFY(q.next());
            QVERIFY2(q.value(3).toString().contains(QLatin1String("COVERING INDEX")),
                     qPrintable(q.value(3).toString()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // A special bank's answers run under subject 1 but are its own: they never count for the subject.
    void specialBankAnswersAreKeptApart() {
        QTemporaryDir dir;
        StudyHistory history(dir.filePath("h.sqlite"));
        history.record(answer(7, "3", false));
        history.record(answer(900, "1", false, "sanli"));
        history.record(answer(901, "1", true, "sanli"));
        history.record(answer(950, "1", false, "manfenxuexi"));
        history.flush();
        QCOMPARE(history.answerCount("1", 1), 1);
        QCOMPARE(history.answerCount("sanli", 1), 2);
        QCOMPARE(history.answerCount("manfenxuexi", 1), 1);
        QCOMPARE(history.categoryTallies("1", 1).size(), 1);
        QCOMPARE(history.categoryTallies("1", 1)[0].category, QStringLiteral("3"));
        QCOMPARE(history.reviewCards("1", 1).size(), 1);
        QCOMPARE(history.reviewCards("sanli", 1).size(), 1);
        QCOMPARE(history.reviewCards("sanli", 1)[0].questionId, 900);
    }

    void manyAnswersGoInBatchesAndFlushWaitsForThem() {
        QTemporaryDir dir;
        StudyHistory history(dir.filePath("h.sqlite"));
        history.flush(); // nothing queued: returns at once
        for (int i = 0; i < 1000; ++i)
            history.record(answer(i % 50, QString::number(i % 50 % 6 + 1), i % 3 != 0));
        history.flush();
        QCOMPARE(history.answerCount("1", 1), 1000);
        int seen = 0;
        for (const CategoryTally& t : history.categoryTallies("1", 1))
            seen += t.questionsSeen;
        QCOMPARE(seen, 50);
    }

    // The wrong book's review schedule follows the answers: wrong anywhere → box 1 due a day later; a right
    // review answer climbs a box, a wrong one falls back; a right practice answer ends the schedule (the
    // question leaves the wrong book), a right exam answer changes nothing; the last box's right answer ends
    // it.
    void reviewCardsFollowTheAnswers() {
        QTemporaryDir dir;
        StudyHistory history(dir.filePath("h.sqlite"));
        const QDateTime t0(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
        const auto at = [&](int id, bool right, const char* mode, const QDateTime& when) {
            JudgedAnswer a = answer(id, "1", right);
            a.mode = QString::fromLatin1(mode);
            a.answeredAtMs = when.toMSecsSinceEpoch();
            history.record(a);
        };
        const auto card = [&](int id) -> std::optional<ReviewCard> {
            history.flush();
            for (const ReviewCard& c : history.reviewCards("1", 1))
                if (c.questionId == id)
                    return c;
            return std::nullopt;
        };
        at(1, false, "practice", t0);
        QCOMPARE(card(1)->box, 1);
        QCOMPARE(card(1)->due, t0.addDays(1));
        at(1, true, StudyHistory::kReviewMode, t0.addDays(1));
        QCOMPARE(card(1)->box, 2);
        QCOMPARE(card(1)->due, t0.addDays(3));
        at(1, true, "exam", t0.addDays(2)); // a right exam answer: unchanged
        QCOMPARE(card(1)->box, 2);
        at(1, false, StudyHistory::kReviewMode, t0.addDays(3));
        QCOMPARE(card(1)->box, 1);
        at(2, false, "exam", t0);
        QCOMPARE(card(2)->box, 1);
        at(2, true, "practice", t0.addDays(1)); // out of the wrong book
        QVERIFY(!card(2));
        // Through all five boxes: the last right answer ends the schedule.
        QDateTime when = t0;
        at(3, false, "practice", when);
        for (int box = 1; box <= review_schedule::kBoxCount; ++box) {
            when = card(3)->due;
            at(3, true, StudyHistory::kReviewMode, when);
        }
        QVERIFY(!card(3));
        // Due today: question 1 (box 1, due a day after day 3) on day 4.
        QCOMPARE(history.dueReviewCount("1", 1, t0.addDays(3)), 0);
        QCOMPARE(history.dueReviewCount("1", 1, t0.addDays(4)), 1);
    }

    void aDamagedFileIsSetAsideAndANewHistoryStarted() {
        QTemporaryDir dir;
        const QString path = dir.filePath("h.sqlite");
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray("this is not a database, just some bytes\n").repeated(200));
        junk.close();

        StudyHistory history(path);
        QVERIFY(history.isOpen());
        QVERIFY(!history.setAsidePath().isEmpty());
        QVERIFY(QFile::exists(history.setAsidePath()));
        QFile kept(history.setAsidePath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().startsWith("this is not a database")); // the old file is kept, untouched
        history.record(answer(7, "2", true));
        history.flush();
        QCOMPARE(history.answerCount("1", 1), 1);
    }

    void noPlaceForTheDatabaseDropsAnswersWithoutHanging() {
        QTemporaryDir dir;
        const QString path = dir.filePath("h.sqlite");
        QVERIFY(
            QDir().mkpath(path)); // a folder where the file should be: no database can be made (also as root)
        StudyHistory history(path);
        QVERIFY(!history.isOpen());
        history.record(answer(1, "1", true));
        history.flush();
        QCOMPARE(history.answerCount("1", 1), 0);
    }

    void aCrashLosesAtMostTheUnwrittenBatch() {
        QTemporaryDir dir;
        const QString path = dir.filePath("h.sqlite");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildEnv, path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("crashingWriter")});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);

        StudyHistory history(path);
        QVERIFY2(history.setAsidePath().isEmpty(), "the file survived the crash intact");
        // 500 were written before the crash; the 100 queued after the last write may be lost.
        const int count = history.answerCount("1", 1);
        QVERIFY2(count >= 500 && count <= 600, qPrintable(QString::number(count)));
    }

    // Runs only in the child process of aCrashLosesAtMostTheUnwrittenBatch.
    void crashingWriter() {
        const QByteArray path = qgetenv(kChildEnv);
        if (path.isEmpty())
            QSKIP("runs as the child of the crash test");
        auto* history = new StudyHistory(QString::fromLocal8Bit(path));
        for (int i = 0; i < 500; ++i)
            history->record(answer(i, "1", true));
        history->flush();
        for (int i = 0; i < 100; ++i)
            history->record(answer(i, "1", false));
        std::abort();
    }
};

QTEST_GUILESS_MAIN(StudyHistoryTest)
#include "study_history_test.moc"
