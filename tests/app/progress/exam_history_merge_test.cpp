// The exams stored here merged with the learner's logs on the server: one exam known to both appears once
// (the local record kept), the server's others are added with the page's full mark and a pass flag from
// it, and the result runs oldest first.
#include "progress/progress_data.h"

#include <QPoint>
#include <QTest>

namespace {
const qint64 kBase = 1'760'000'000; // seconds since the epoch
constexpr int kLocalCost = 1111;
constexpr int kServerCost = 2222;

// (seconds after kBase, score) pairs.
QList<ExamPoint> localExams(const QList<QPoint>& entries) {
    QList<ExamPoint> out;
    for (const QPoint& e : entries) {
        ExamPoint p;
        p.at = QDateTime::fromSecsSinceEpoch(kBase + e.x());
        p.score = e.y();
        p.total = 100;
        p.passed = e.y() >= 90;
        p.costSeconds = kLocalCost;
        out << p;
    }
    return out;
}

QList<ServerExamLog> serverLogs(const QList<QPoint>& entries) {
    QList<ServerExamLog> out;
    qint64 id = 1;
    // The server answers newest first.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        out << ServerExamLog{id++, it->y(), kServerCost, kBase + it->x()};
    return out;
}

// "offset/score/origin/total/passed" for every point, in order; the origin told by the time used.
QString describe(const QList<ExamPoint>& points) {
    QStringList parts;
    for (const ExamPoint& p : points)
        parts << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(p.at.toSecsSinceEpoch() - kBase)
                     .arg(p.score)
                     .arg(p.costSeconds == kLocalCost ? "L" : "S")
                     .arg(p.total)
                     .arg(p.passed ? "pass" : "fail");
    return parts.join(QStringLiteral(" "));
}
} // namespace

class ExamHistoryMergeTest : public QObject {
    Q_OBJECT
private slots:
    void merge_data() {
        QTest::addColumn<QList<QPoint>>("local");
        QTest::addColumn<QList<QPoint>>("server");
        QTest::addColumn<QString>("expected");
        // The full mark of this paper is 100: 90 passes.
        QTest::newRow("identical") << QList<QPoint>{{0, 92}} << QList<QPoint>{{0, 92}} << "0/92/L/100/pass";
        QTest::newRow("near-identical: logged 90 s later")
            << QList<QPoint>{{0, 92}} << QList<QPoint>{{90, 92}} << "0/92/L/100/pass";
        QTest::newRow("server clock a minute behind")
            << QList<QPoint>{{0, 92}} << QList<QPoint>{{-60, 92}} << "0/92/L/100/pass";
        QTest::newRow("at the tolerance")
            << QList<QPoint>{{0, 92}} << QList<QPoint>{{120, 92}} << "0/92/L/100/pass";
        QTest::newRow("just past the tolerance")
            << QList<QPoint>{{0, 92}} << QList<QPoint>{{121, 92}} << "0/92/L/100/pass 121/92/S/100/pass";
        QTest::newRow("same score far apart")
            << QList<QPoint>{{0, 92}} << QList<QPoint>{{3600, 92}} << "0/92/L/100/pass 3600/92/S/100/pass";
        QTest::newRow("different score same time")
            << QList<QPoint>{{0, 92}} << QList<QPoint>{{0, 88}} << "0/92/L/100/pass 0/88/S/100/fail";
        QTest::newRow("server only, oldest first, pass mark 90")
            << QList<QPoint>{} << QList<QPoint>{{0, 89}, {50, 90}, {7200, 100}}
            << "0/89/S/100/fail 50/90/S/100/pass 7200/100/S/100/pass";
        QTest::newRow("local only") << QList<QPoint>{{0, 70}, {86400, 95}} << QList<QPoint>{}
                                    << "0/70/L/100/fail 86400/95/L/100/pass";
        // Two quick exams with one score: each log matches one of them, the nearest.
        QTest::newRow("two alike close together")
            << QList<QPoint>{{0, 80}, {100, 80}} << QList<QPoint>{{10, 80}, {110, 80}}
            << "0/80/L/100/fail 100/80/L/100/fail";
        QTest::newRow("one log, two local alike: one stays local-only")
            << QList<QPoint>{{0, 80}, {100, 80}} << QList<QPoint>{{105, 80}}
            << "0/80/L/100/fail 100/80/L/100/fail";
        QTest::newRow("interleaved from two machines")
            << QList<QPoint>{{0, 91}, {2000, 85}}
            << QList<QPoint>{{30, 91}, {1000, 76}, {2020, 85}, {3000, 99}}
            << "0/91/L/100/pass 1000/76/S/100/fail 2000/85/L/100/fail 3000/99/S/100/pass";
    }
    void merge() {
        QFETCH(QList<QPoint>, local);
        QFETCH(QList<QPoint>, server);
        QFETCH(QString, expected);
        QCOMPARE(describe(mergeExamHistory(localExams(local), serverLogs(server), 100)), expected);
    }

    // A paper of another full mark: the server's exams are out of it, passed at 90 % rounded up.
    // Logs of one second (quick exams) keep the server's order of arrival, oldest first.
    void logsOfOneSecondKeepTheirOrder() {
        const QList<ServerExamLog> newestFirst{{3, 70, 60, kBase}, {2, 80, 60, kBase}, {1, 90, 60, kBase}};
        QList<int> scores;
        for (const ExamPoint& p : mergeExamHistory({}, newestFirst, 100))
            scores << p.score;
        QCOMPARE(scores, (QList<int>{90, 80, 70}));
    }

    void serverLogsTakeThePapersFullMark() {
        const QList<ExamPoint> merged = mergeExamHistory({}, serverLogs({{0, 44}, {10, 45}}), 50);
        QCOMPARE(describe(merged), QStringLiteral("0/44/S/50/fail 10/45/S/50/pass"));
    }
};

QTEST_GUILESS_MAIN(ExamHistoryMergeTest)
#include "exam_history_merge_test.moc"
