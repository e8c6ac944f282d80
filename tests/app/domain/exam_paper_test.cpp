// The paper's rules as tables: the score of a handed-in paper (every question by the judging rule,
// judged or not, points by type), the pass mark (90 % of the full mark, rounded up), the paper's own
// setting from the questions actually received, and the time shown in minutes.
#include "domain/exam_paper.h"
#include "domain/vehicle_rules.h"

#include <QTest>

namespace {

// `count` questions of `type`, the first `right` of them answered right and the rest answered wrong.
QuestionList answered(const QString& type, int count, int right, bool judged = true, int firstId = 1) {
    QuestionList list;
    for (int i = 0; i < count; ++i) {
        QuestionModel q;
        // Callers that join several lists pass a different firstId for each, which keeps the ids
        // in one paper distinct.
        q.id = firstId + i;
        q.type = type;
        // Multiple choice stores its right answer as "A|C" but is answered as C, A, so a
        // comparison that depended on order would fail these tests.
        q.right = type == QLatin1String("3") ? QStringLiteral("A|C") : QStringLiteral("A");
        if (i < right)
            q.userAnswer = type == QLatin1String("3") ? QStringList{"C", "A"} : QStringList{"A"};
        else
            q.userAnswer = {QStringLiteral("B")};
        // Only the flag changes here; the selected answer is the same either way, which lets the
        // rows below show that the score does not depend on it.
        q.isSubmitted = judged;
        list << q;
    }
    return list;
}

// Builds a setting whose question count is always the sum of the three type counts. passScore
// stays 90 whatever the points add up to, so a row with another full mark shows that scoreExam
// works out its own pass mark.
ExamSettingModel setting(int trueFalseCount, int trueFalsePoints, int singleChoiceCount,
                         int singleChoicePoints, int multipleChoiceCount, int multipleChoicePoints) {
    ExamSettingModel s;
    s.examMinutes = 45;
    s.passScore = 90;
    s.trueFalseCount = trueFalseCount, s.trueFalsePoints = trueFalsePoints;
    s.singleChoiceCount = singleChoiceCount, s.singleChoicePoints = singleChoicePoints;
    s.multipleChoiceCount = multipleChoiceCount, s.multipleChoicePoints = multipleChoicePoints;
    s.questionCount = trueFalseCount + singleChoiceCount + multipleChoiceCount;
    return s;
}

VehicleType vehicle(int id, const QString& type, const QString& name) {
    VehicleType v;
    v.id = id;
    v.type = type;
    v.name = name;
    return v;
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, which fills the table. The test body then runs once per row. Column names and types must
// match between addColumn and the QFETCH or QTEST that reads them, since they are looked up by
// name at run time.
class ExamPaperTest : public QObject {
    Q_OBJECT
private slots:
    void scoring_data() {
        QTest::addColumn<QuestionList>("questions");
        QTest::addColumn<ExamSettingModel>("setting");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("passMark");
        QTest::addColumn<bool>("passed");

        const ExamSettingModel single100 = setting(0, 0, 100, 1, 0, 0);
        QTest::newRow("100 single x 1, 90 right: passed")
            << answered("1", 100, 90) << single100 << 90 << 100 << 90 << true;
        // Together with the row above this pins the boundary: 90 of 100 passes and one point less
        // does not.
        QTest::newRow("89 right: not passed")
            << answered("1", 100, 89) << single100 << 89 << 100 << 90 << false;

        // The ids run 1 to 40, 100 to 149 and 200 to 209, so no two questions share one.
        QuestionList mixed =
            answered("2", 40, 40) + answered("1", 50, 50, true, 100) + answered("3", 10, 10, true, 200);
        QTest::newRow("40 / 50 / 10 at 1 point: full marks")
            << mixed << setting(40, 1, 50, 1, 10, 1) << 100 << 100 << 90 << true;

        // Points by type: true/false 2, single 1, multiple choice 3 (letters in any order).
        QuestionList byType =
            answered("2", 2, 1) + answered("1", 2, 2, true, 10) + answered("3", 2, 1, true, 20);
        // Earned: 1 x 2 + 2 x 1 + 1 x 3 = 7. Full mark: 2 x 2 + 2 x 1 + 2 x 3 = 12, and 90 % of
        // that is 10.8, rounded up to 11.
        QTest::newRow("points by type") << byType << setting(2, 2, 2, 1, 2, 3) << 7 << 12 << 11 << false;

        // Answered right and never followed by 下一题: the terminal counts what is selected.
        QTest::newRow("right but never judged earns its points")
            << answered("1", 10, 10, false) << setting(0, 0, 10, 10, 0, 0) << 100 << 100 << 90 << true;
        QTest::newRow("wrong and never judged earns nothing")
            << answered("1", 10, 0, false) << setting(0, 0, 10, 10, 0, 0) << 0 << 100 << 90 << false;

        // Starts from wrong answers and clears them, leaving the questions marked as judged with
        // nothing selected. The pass mark is 2.7 rounded up to 3.
        QuestionList unanswered = answered("1", 3, 0);
        for (QuestionModel& q : unanswered)
            q.userAnswer.clear();
        QTest::newRow("unanswered") << unanswered << setting(0, 0, 3, 1, 0, 0) << 0 << 3 << 3 << false;

        // The answers do match here; it is the type that has no points. The full mark still comes
        // from the setting, 5 x 1.
        QuestionList unknownType = answered("4", 5, 5);
        QTest::newRow("an unknown type earns nothing")
            << unknownType << setting(0, 0, 5, 1, 0, 0) << 0 << 5 << 5 << false;
        // A score of 0 reaches a pass mark of 0, so comparing the two is not enough to decide this
        // row.
        QTest::newRow("an empty paper never passes")
            << QuestionList{} << setting(0, 0, 0, 0, 0, 0) << 0 << 0 << 0 << false;
    }
    void scoring() {
        QFETCH(QuestionList, questions);
        // This local hides the helper function setting() for the rest of the test.
        QFETCH(ExamSettingModel, setting);
        const ExamScore result = scoreExam(questions, setting);
        QTEST(result.score, "score");
        QTEST(result.total, "total");
        QTEST(result.passMark, "passMark");
        QTEST(result.passed, "passed");
    }

    void passMark_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("passMark");
        QTest::newRow("100") << 100 << 90;
        QTest::newRow("99: 89.1 rounds up") << 99 << 90;
        QTest::newRow("62: 55.8 rounds up") << 62 << 56;
        QTest::newRow("40") << 40 << 36;
        // 0.9 rounds up to 1, so a paper with one point needs that point.
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("0") << 0 << 0;
        // A negative total gives 0, not the -4 that plain rounding up would give.
        QTest::newRow("negative") << -5 << 0;
    }
    void passMark() {
        QFETCH(int, total);
        QTEST(passMarkFor(total), "passMark");
    }

    // The paper sat: counts from the questions received, points and minutes from the exam's setting.
    void paperRules_data() {
        QTest::addColumn<ExamSettingModel>("exam");
        QTest::addColumn<QuestionList>("questions");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("passMark");
        QTest::addColumn<int>("count");

        // The list holds subject 1 at index 0 and subject 4 at index 1, which the rows below rely
        // on.
        const QList<ExamSettingModel> truck =
            vehicle_rules::rebuildExamSettings(vehicle(2, "huoche", "货车"));
        const QList<ExamSettingModel> car = vehicle_rules::rebuildExamSettings(vehicle(1, "xiaoche", "小车"));
        const QList<ExamSettingModel> moto =
            vehicle_rules::rebuildExamSettings(vehicle(4, "motuoche", "摩托车"));

        QTest::newRow("truck subject 4, full paper")
            << truck[1]
            << answered("2", 40, 0) + answered("1", 40, 0, true, 100) + answered("3", 20, 0, true, 200) << 100
            << 90 << 100;
        // The count falls from 100 to 62 at 1 point each, so the full mark is 62 and the pass mark
        // 55.8 rounded up to 56; the setting's own 90 would be out of reach.
        QTest::newRow("truck subject 4, 62 questions of a 100-point setting")
            << truck[1]
            << answered("2", 25, 0) + answered("1", 25, 0, true, 100) + answered("3", 12, 0, true, 200) << 62
            << 56 << 62;
        // 20 x 2 + 20 x 2 + 10 x 2 = 100 from only 50 questions, so total and count differ.
        QTest::newRow("car subject 4 at 2 points")
            << car[1]
            << answered("2", 20, 0) + answered("1", 20, 0, true, 100) + answered("3", 10, 0, true, 200) << 100
            << 90 << 50;
        QTest::newRow("motorcycle subject 1 at 2 points")
            << moto[0] << answered("2", 20, 0) + answered("1", 30, 0, true, 100) << 100 << 90 << 50;

        // Forty questions give a full mark of 40, so this mock is worth 1 point a question, while
        // the recovery mock below is worth 2.
        const ExamSettingModel fullScore =
            vehicle_rules::fullScoreMockSetting(vehicle(1, "xiaoche", "小车"), 20, 20, 0);
        QTest::newRow("full-score mock with 20 + 20 questions")
            << fullScore << answered("2", 20, 0) + answered("1", 20, 0, true, 100) << 40 << 36 << 40;
        const ExamSettingModel recovery =
            vehicle_rules::licenseRestoreMockSetting(vehicle(1, "xiaoche", "小车"), 20, 30);
        QTest::newRow("cancellation-recovery mock, full")
            << recovery << answered("2", 20, 0) + answered("1", 30, 0, true, 100) << 100 << 90 << 50;
    }
    void paperRules() {
        QFETCH(ExamSettingModel, exam);
        QFETCH(QuestionList, questions);
        // The paper is derived from two inputs: the counts must follow the questions, while points
        // and minutes must follow the exam.
        const ExamSettingModel paper = paperSetting(exam, questions);
        QTEST(paper.totalScore(), "total");
        QTEST(paper.passScore, "passMark");
        QTEST(paper.questionCount, "count");
        // Points and minutes stay the exam's.
        QCOMPARE(paper.trueFalsePoints, exam.trueFalsePoints);
        QCOMPARE(paper.singleChoicePoints, exam.singleChoicePoints);
        QCOMPARE(paper.examMinutes, exam.examMinutes);
        // A perfect paper passes, however few questions came.
        for (QuestionModel& q : questions)
            q.userAnswer = q.right->split('|');
        // The rows hold only wrong answers, and the loop above replaces them with the right ones
        // in this test's own copy. The same derived paper then serves as the setting, so its pass
        // mark must be reachable.
        QVERIFY(scoreExam(questions, paper).passed);
    }

    void minutes_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("minutes");
        QTest::newRow("30 s") << 30 << 1;
        QTest::newRow("2 min 10 s") << 130 << 3;
        QTest::newRow("exactly 2 min") << 120 << 2;
        QTest::newRow("0 s") << 0 << 0;
        // 2700 seconds is exactly 45 minutes and must not round up; the next row adds one second
        // and gets 46.
        QTest::newRow("45 min ran out") << 45 * 60 << 45;
        QTest::newRow("one second past 45 min") << 45 * 60 + 1 << 46;
        QTest::newRow("negative counts as 0") << -4 << 0;
    }
    void minutes() {
        QFETCH(int, seconds);
        QTEST(costMinutes(seconds), "minutes");
    }
};

// The .moc file has to be included here because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(ExamPaperTest)
#include "domain/vehicle_rules.h"
#include "exam_paper_test.moc"
