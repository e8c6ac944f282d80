// The readiness estimate on hand-built histories, and the Leitner review schedule with a fixed clock.
#include "domain/readiness.h"
#include "domain/review_schedule.h"

#include <QTest>
#include <QTimeZone>

namespace {
// Six categories of equal share, each answered `answered` times with `rates[i]` right.
QList<CategoryAccuracy> history(int answered, const QList<double>& rates) {
    QList<CategoryAccuracy> categories;
    for (int i = 0; i < rates.size(); ++i)
        categories << CategoryAccuracy{QString::number(i + 1), answered, int(answered * rates[i] + 0.5), 1.0};
    return categories;
}
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
} // namespace

class StudyProgressTest : public QObject {
    Q_OBJECT
private slots:
    void readiness_data() {
        QTest::addColumn<QList<CategoryAccuracy>>("categories");
        QTest::addColumn<QList<double>>("mocks");
        QTest::addColumn<double>("minScore");
        QTest::addColumn<double>("maxScore");
        QTest::addColumn<bool>("ready");
        const QList<double> none;
        QTest::newRow("95 % everywhere, 1200 answers")
            << history(200, {0.95, 0.95, 0.95, 0.95, 0.95, 0.95}) << none << 93.0 << 96.0 << true;
        QTest::newRow("strong everywhere but 记分罚款")
            << history(200, {0.97, 0.97, 0.97, 0.5, 0.97, 0.97}) << none << 85.0 << 90.0 << false;
        QTest::newRow("three answers, all right")
            << QList<CategoryAccuracy>{{"1", 3, 3, 1.0}, {"2", 0, 0, 1.0}, {"3", 0, 0, 1.0}} << none << 55.0
            << 80.0 << false;
        QTest::newRow("few answers lean on the mock exams")
            << history(5, {1, 1, 1, 1, 1, 1}) << QList<double>{0.72, 0.70, 0.75} << 70.0 << 82.0 << false;
        QTest::newRow("mock exams alone")
            << QList<CategoryAccuracy>{} << QList<double>{0.98, 0.97, 0.99, 0.98, 0.99} << 97.0 << 99.0
            << true;
        // The verdict goes by the low end: an estimate above the pass mark is not yet "ready".
        QTest::newRow("47 of 50 right: estimate 92.4, low end 84.6")
            << QList<CategoryAccuracy>{{"1", 50, 47, 1.0}} << none << 92.0 << 93.0 << false;
        QTest::newRow("95 % with poor mocks is held back")
            << history(20, {0.95, 0.95, 0.95, 0.95, 0.95, 0.95}) << QList<double>{0.6, 0.65} << 70.0 << 90.0
            << false;
    }
    void readiness() {
        QFETCH(QList<CategoryAccuracy>, categories);
        QFETCH(QList<double>, mocks);
        QFETCH(double, minScore);
        QFETCH(double, maxScore);
        QFETCH(bool, ready);
        const ReadinessEstimate e = estimateReadiness(categories, mocks, 100, 100);
        QVERIFY(e.known);
        QCOMPARE(e.passMark, 90);
        QVERIFY2(e.score >= minScore && e.score <= maxScore, qPrintable(QString::number(e.score)));
        QVERIFY(e.low <= e.score && e.score <= e.high);
        QCOMPARE(e.ready, ready);
        QCOMPARE(e.ready, e.low >= 90);
    }

    void readinessWithoutAnythingIsUnknown() {
        QVERIFY(!estimateReadiness({}, {}, 100, 100).known);
        QVERIFY(!estimateReadiness(history(10, {0.9}), {}, 0, 0).known);
    }

    // The range narrows as answers accumulate at the same rate.
    void moreAnswersNarrowTheRange() {
        const ReadinessEstimate few =
            estimateReadiness(history(10, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9}), {}, 100, 100);
        const ReadinessEstimate many =
            estimateReadiness(history(500, {0.9, 0.9, 0.9, 0.9, 0.9, 0.9}), {}, 100, 100);
        QVERIFY(many.high - many.low < few.high - few.low);
    }

    void leitnerSchedule() {
        ReviewCard card = review_schedule::enter(7, kNow);
        QCOMPARE(card.box, 1);
        QCOMPARE(card.due, kNow.addDays(1));
        QVERIFY(!review_schedule::isDue(card, kNow));
        // Right answers climb the boxes: due after 2, 4, 8, 16 days.
        QDateTime now = kNow.addDays(1);
        for (int box = 2; box <= review_schedule::kBoxCount; ++box) {
            QVERIFY(review_schedule::isDue(card, now));
            QVERIFY(review_schedule::answer(card, true, now));
            QCOMPARE(card.box, box);
            QCOMPARE(card.due, now.addDays(review_schedule::intervalDays(box)));
            now = card.due;
        }
        QCOMPARE(review_schedule::intervalDays(5), 16);
        // A wrong answer from box 5 goes back to box 1.
        ReviewCard fallen = card;
        QVERIFY(review_schedule::answer(fallen, false, now));
        QCOMPARE(fallen.box, 1);
        QCOMPARE(fallen.due, now.addDays(1));
        // A right answer in the last box takes the question out of the wrong book.
        QVERIFY(!review_schedule::answer(card, true, now));
    }

    void dueToday() {
        const QList<ReviewCard> cards{
            {1, 2, kNow.addDays(-3)},                                        // long overdue
            {2, 1, kNow.addSecs(6 * 3600)},                                  // later today
            {3, 1, kNow.addDays(1)},                                         // tomorrow
            {4, 3, kNow.addDays(-1)},                                        // overdue
            {5, 1, QDateTime(kNow.date().addDays(1), QTime(0, 0), Qt::UTC)}, // midnight: tomorrow
        };
        QCOMPARE(review_schedule::dueIds(cards, kNow), (QList<int>{1, 4, 2}));
        QVERIFY(!review_schedule::isDue(cards[1], kNow, false)); // not yet at this moment

        // A review goes through the book: its due questions first, then the rest in the book's order;
        // cards of questions no longer in the book (another language's book, removed elsewhere) count
        // for nothing.
        const QList<int> book{9, 3, 2, 1, 8};
        QCOMPARE(review_schedule::reviewOrder(book, cards, kNow), (QList<int>{1, 2, 9, 3, 8}));
        QCOMPARE(review_schedule::dueCount(book, cards, kNow), 2);
        QCOMPARE(review_schedule::reviewOrder({}, cards, kNow), QList<int>{});
    }

    // One answer in review, as the history stores it and the practice session decides by it.
    void reviewAnswer_data() {
        QTest::addColumn<int>("box"); // 0: no card yet
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("boxAfter"); // 0: out of the wrong book
        QTest::newRow("no card, right: enters and climbs") << 0 << true << 2;
        QTest::newRow("no card, wrong") << 0 << false << 1;
        QTest::newRow("box 1 right") << 1 << true << 2;
        QTest::newRow("box 4 right") << 4 << true << 5;
        QTest::newRow("box 4 wrong") << 4 << false << 1;
        QTest::newRow("last box right: out") << 5 << true << 0;
        QTest::newRow("last box wrong") << 5 << false << 1;
    }
    void reviewAnswer() {
        QFETCH(int, box);
        QFETCH(bool, right);
        QFETCH(int, boxAfter);
        std::optional<ReviewCard> card;
        if (box > 0)
            card = ReviewCard{7, box, kNow.addDays(-1)};
        const std::optional<ReviewCard> after = review_schedule::afterReviewAnswer(card, 7, right, kNow);
        QCOMPARE(after ? after->box : 0, boxAfter);
        if (after) {
            QCOMPARE(after->questionId, 7);
            QCOMPARE(after->due, kNow.addDays(review_schedule::intervalDays(boxAfter)));
        }
    }
};

QTEST_GUILESS_MAIN(StudyProgressTest)
#include "study_progress_test.moc"
