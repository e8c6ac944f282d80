/*
 * Turns the mock exams stored on this machine, the server's exam logs and the answer tallies into
 * the one value the page draws. Stored entries are parsed and sorted oldest first, server logs are
 * folded into that list, and the result goes to the build step together with the tallies. That
 * step depends on the order: it takes the recent exams from the tail and walks backwards for the
 * readiness estimate. No function here keeps state between calls, so a caller can build again when
 * more data arrives.
 */
#include "progress/progress_data.h"

#include "domain/exam_paper.h"
#include "generated/intl/l10n.h"
#include "services/question_service.h"
#include "utils/prefs.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

QList<ExamPoint> localExamHistory(const QString& exam, int vehicleId) {
    QList<ExamPoint> exams;
    const QStringList entries =
        Prefs::store().value(question_service::historyKey(exam, vehicleId)).toStringList();
    for (const QString& entry : entries) {
        const QJsonObject o = QJsonDocument::fromJson(entry.toUtf8()).object();
        // Text that is not valid JSON parses to an empty object, so this one test covers damaged
        // entries as well. The score must be a number; the other fields fall back to 0 or false
        // when absent.
        if (o.isEmpty() || !o.value("score").isDouble())
            continue; // an entry this version cannot read is skipped, never fatal
        ExamPoint point;
        // A time beyond any date (a damaged entry) reads as the epoch rather than being cast out of range.
        const double ts = o.value("ts").toDouble();
        point.at = QDateTime::fromMSecsSinceEpoch(std::abs(ts) < 9.0e15 ? qint64(ts) : 0);
        point.score = o.value("score").toInt();
        point.total = o.value("totalScore").toInt();
        point.passed = o.value("passed").toBool();
        point.costSeconds = o.value("costSeconds").toInt();
        // Without the field the point keeps -1, "not known", which buildProgress() treats
        // differently from a real 0.
        if (o.value("answered").isDouble())
            point.answered = o.value("answered").toInt();
        exams << point;
    }
    std::stable_sort(exams.begin(), exams.end(),
                     [](const ExamPoint& a, const ExamPoint& b) { return a.at < b.at; });
    return exams;
}

QList<ExamPoint> mergeExamHistory(const QList<ExamPoint>& local, const QList<ServerExamLog>& server,
                                  int paperTotal) {
    QList<ExamPoint> merged = local;
    // Runs parallel to `local`, not to `merged`, which grows in the loop below.
    QList<bool> matched(local.size(), false);
    const int passMark = paperTotal > 0 ? passMarkFor(paperTotal) : 0;
    // The server lists its logs newest first; taken oldest first, logs of one second keep their order.
    for (auto it = server.crbegin(); it != server.crend(); ++it) {
        const ServerExamLog& log = *it;
        const qint64 loggedMs = log.loggedAt * 1000;
        qsizetype nearest = -1;
        qint64 nearestGap = 0;
        for (qsizetype i = 0; i < local.size(); ++i) {
            if (matched[i] || local[i].score != log.score)
                continue;
            const qint64 gap = std::abs(local[i].at.toMSecsSinceEpoch() - loggedMs);
            // The limit is inclusive, and on equal gaps the earlier local exam wins. With two
            // local exams of score 92 at 0 s and 100 s, a log at 90 s has gaps of 90 s and 10 s
            // and takes the second; a further log of 92 could then match only the first.
            if (gap <= progress::kSameExamSeconds * 1000 && (nearest < 0 || gap < nearestGap)) {
                nearest = i;
                nearestGap = gap;
            }
        }
        if (nearest >= 0) {
            matched[nearest] = true;
            continue;
        }
        ExamPoint point;
        point.at = QDateTime::fromMSecsSinceEpoch(loggedMs);
        point.score = log.score;
        point.total = paperTotal;
        // With no known full mark the pass mark is 0, which every score from 0 up would reach; the
        // first test keeps such exams from counting as passed.
        point.passed = paperTotal > 0 && log.score >= passMark;
        // The log's duration is wider than an int, so it is clamped before the cast; a negative
        // one becomes 0.
        point.costSeconds = int(std::clamp<qint64>(log.seconds, 0, std::numeric_limits<int>::max()));
        merged << point;
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const ExamPoint& a, const ExamPoint& b) { return a.at < b.at; });
    return merged;
}

ProgressData buildProgress(const StudyHistory& history, const QString& exam, int vehicleId,
                           const QList<ExamPoint>& exams, const QMap<int, int>& bankTotals,
                           int paperQuestions, int paperTotal) {
    return buildProgress(history.categoryTallies(exam, vehicleId), exams, bankTotals, paperQuestions,
                         paperTotal);
}

ProgressData buildProgress(const QList<CategoryTally>& categoryTallies, const QList<ExamPoint>& exams,
                           const QMap<int, int>& bankTotals, int paperQuestions, int paperTotal) {
    ProgressData data;
    data.exams = exams;
    // With 25 exams the slice starts at 15; with 4 the start would be -6 and is raised to 0, so
    // all four count.
    const QList<ExamPoint> recent = exams.mid(std::max<qsizetype>(0, exams.size() - progress::kRecentExams));
    data.recentCount = int(recent.size());
    for (const ExamPoint& e : recent)
        data.recentPassed += e.passed ? 1 : 0;

    QMap<QString, CategoryTally> tallies;
    for (const CategoryTally& t : categoryTallies)
        tallies.insert(t.category, t);
    QList<CategoryAccuracy> accuracy;
    for (const progress::Category& c : progress::kCategories) {
        // A category without answers gets a default tally, so the result still has one row for
        // each entry of kCategories.
        const CategoryTally t = tallies.value(QString::number(c.categoryId));
        CategoryProgress p;
        p.categoryId = c.categoryId;
        p.name = S::current().text(QString::fromLatin1(c.nameKey));
        p.answered = t.answered;
        p.right = t.right;
        p.seen = t.questionsSeen;
        p.bankTotal = bankTotals.value(c.categoryId, 0);
        data.categories << p;
        accuracy << CategoryAccuracy{p.name, p.answered, p.right, double(p.bankTotal)};
    }
    // Without the bank's counts every category weighs the same.
    const bool anyTotal = std::any_of(data.categories.cbegin(), data.categories.cend(),
                                      [](const CategoryProgress& p) { return p.bankTotal > 0; });
    // Equal weights apply only if no size is known. As soon as one category has a size, those
    // without keep a weight of 0.
    if (!anyTotal)
        for (CategoryAccuracy& a : accuracy)
            a.paperShare = 1;
    QList<double> mocks; // newest first
    // A zero total would divide by zero. An `answered` of -1 passes this test, so server logs and
    // older entries count; 45 of 50 enters as 0.9.
    for (auto it = exams.crbegin(); it != exams.crend(); ++it)
        if (it->total > 0 && it->answered != 0)
            mocks << double(it->score) / it->total;
    data.readiness = estimateReadiness(accuracy, mocks, paperQuestions, paperTotal);
    return data;
}
