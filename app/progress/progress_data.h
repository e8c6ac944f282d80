#pragma once
// What the progress page shows, gathered in one step: the mock exams over time, the pass rate of the
// recent ones, accuracy and coverage per question category, and the readiness estimate. Aggregated in SQL
// by the study history; the page only draws it.
#include "domain/readiness.h"
#include "services/question_service.h"
#include "services/study_history.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace progress {
// The categories of the ordinary bank, in the order the home screen lists them: (category number, key of
// the name in the message tables).
struct Category {
    int categoryId;
    const char* nameKey;
};
inline constexpr Category kCategories[] = {{6, "leimu_6"}, {1, "leimu_1"}, {2, "leimu_2"},
                                           {3, "leimu_3"}, {4, "leimu_4"}, {5, "leimu_5"}};
inline constexpr int kRecentExams = 10;
} // namespace progress

struct ExamPoint {
    QDateTime at;
    int score = 0;
    int total = 0;
    bool passed = false;
    int costSeconds = 0;
    // Questions answered on the paper; -1 when not known (a log from the server, an older entry). A paper
    // handed in with nothing answered stays in the history but tells nothing about readiness.
    int answered = -1;
};

struct CategoryProgress {
    int categoryId = 0;
    QString name;
    int answered = 0;
    int right = 0;
    int seen = 0;      // distinct questions answered
    int bankTotal = 0; // questions of this category in the bank; 0 when unknown
};

struct ProgressData {
    QList<ExamPoint> exams; // oldest first
    int recentCount = 0;    // of the last kRecentExams
    int recentPassed = 0;
    QList<CategoryProgress> categories; // in kCategories order
    ReadinessEstimate readiness;
};

// The mock exams stored on this machine for a record scope (a subject, or a special bank) and vehicle
// type, oldest first.
QList<ExamPoint> localExamHistory(const QString& exam, int vehicleId);

namespace progress {
// A log on the server and an exam stored here are the same exam when their scores are equal and their
// times lie at most this far apart. The local time is taken when the exam is handed in, the server's when
// the log arrives (a moment later, or later still on a slow network), and the two clocks may differ a
// little; two exams of one learner are never this close.
inline constexpr qint64 kSameExamSeconds = 120;
} // namespace progress

// The exams stored here and the learner's logs on the server as one history, oldest first. A server log
// that matches a local exam (see kSameExamSeconds; each matches at most one, the nearest in time) is
// dropped in favour of the local record, which knows its full mark and pass flag; the others are added
// with `paperTotal` as their full mark, passed when they reach 90 % of it.
// `server` is in the server's order, newest first.
QList<ExamPoint> mergeExamHistory(const QList<ExamPoint>& local, const QList<ServerExamLog>& server,
                                  int paperTotal);

// Everything the page shows (the readiness estimate leaves out papers handed in with nothing answered).
// `bankTotals` maps category numbers to the bank's question counts (missing:
// unknown; the category then weighs by the answers alone); `paperQuestions`/`paperTotal` describe the real
// paper of this subject and vehicle type.
ProgressData buildProgress(const StudyHistory& history, const QString& exam, int vehicleId,
                           const QList<ExamPoint>& exams, const QMap<int, int>& bankTotals,
                           int paperQuestions, int paperTotal);
// The same from the history's tallies read before (the aggregate is the costly part: a page that learns
// more from the server later builds again from the tallies it has).
ProgressData buildProgress(const QList<CategoryTally>& tallies, const QList<ExamPoint>& exams,
                           const QMap<int, int>& bankTotals, int paperQuestions, int paperTotal);
