// Vehicle rules (vehicle classes and their exam settings, vehicle codes, special-bank mock settings) and
// the conversion of special-bank questions.
#include "domain/vehicle_rules.h"
#include "models/special_bank_questions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vehicle_rules;
using namespace special_bank_questions;

namespace {
// Fields whose argument is left out stay unset, so a row can test one clue at a time. The result
// always holds a vehicle: vehicle(std::nullopt) is a vehicle without an id, which is a different
// case from passing std::nullopt itself.
std::optional<VehicleType> vehicle(std::optional<int> id, const char* name = nullptr,
                                   const char* type = nullptr) {
    VehicleType v;
    v.id = id;
    if (name)
        v.name = QString::fromUtf8(name);
    if (type)
        v.type = QString::fromUtf8(type);
    return v;
}
// Text that is not a JSON object comes back as an empty object, so a typo in a test literal
// behaves like "{}" instead of failing here.
QJsonValue parse(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}
} // namespace

// Each test calls the rule functions directly with hand-built vehicles or JSON. Only examSettings
// is driven by a table, filled by examSettings_data.
class VehicleRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Columns: subject 1 true/false x points, single choice x points; subject 4 true/false, single
    // choice, multiple choice x points.
    void examSettings_data() {
        QTest::addColumn<std::optional<VehicleType>>("v");
        QTest::addColumn<QList<int>>("one");  // true/false, points, single, points, count
        QTest::addColumn<QList<int>>("four"); // true/false, points, single, points, multiple, points, count
        // The last number in each list is the question count, not points: the car has 40 + 60 =
        // 100 questions at 1 point, the motorcycle 20 + 30 = 50 at 2 points. Both come to a full
        // mark of 100.
        const QList<int> car1{40, 1, 60, 1, 100}, moto1{20, 2, 30, 2, 50};
        // The same full mark in two ways: (20 + 20 + 10) x 2 and (40 + 40 + 20) x 1.
        const QList<int> car4{20, 2, 20, 2, 10, 2, 50}, truck4{40, 1, 40, 1, 20, 1, 100};
        QTest::newRow("small car") << vehicle(1, "小车", "xiaoche") << car1 << car4;
        QTest::newRow("id 4") << vehicle(4) << moto1 << car4;
        // Name and id disagree here, and the motorcycle name wins over id 2, which alone gives the
        // truck layout.
        QTest::newRow("摩托 in name, truck id") << vehicle(2, "三轮摩托车") << moto1 << car4;
        QTest::newRow("Motor in name") << vehicle(9, "Motorcycle") << moto1 << car4;
        // The type is in capitals, so matching must ignore case.
        QTest::newRow("motuo in type") << vehicle(9, nullptr, "MOTUOCHE") << moto1 << car4;
        // Id 9 also appears in motorcycle rows above, so the name alone must lead to the truck
        // layout.
        QTest::newRow("id 9 named 客车") << vehicle(9, "大型客车") << car1 << truck4;
        QTest::newRow("id 2") << vehicle(2) << car1 << truck4;
        QTest::newRow("id 3") << vehicle(3) << car1 << truck4;
        QTest::newRow("Bus in name") << vehicle(7, "City Bus") << car1 << truck4;
        QTest::newRow("huoche in type") << vehicle(8, nullptr, "huoche") << car1 << truck4;
        // Without a vehicle the rules fall back to the small car's settings.
        QTest::newRow("no vehicle") << std::optional<VehicleType>() << car1 << car4;
    }
    void examSettings() {
        QFETCH(std::optional<VehicleType>, v);
        QFETCH(QList<int>, one);
        QFETCH(QList<int>, four);
        const auto settings = rebuildExamSettings(v);
        QCOMPARE(settings.size(), 2);
        const ExamSettingModel& s1 = settings[0];
        const ExamSettingModel& s4 = settings[1];
        // These are the ids of the settings, not subject numbers: id 2 belongs to subject "4".
        QCOMPARE((QList<int>{s1.id, s4.id}), (QList<int>{1, 2}));
        QCOMPARE(s1.kemu, QStringLiteral("1"));
        QCOMPARE(s4.kemu, QStringLiteral("4"));
        QCOMPARE((QList<int>{s1.trueFalseCount, s1.trueFalsePoints, s1.singleChoiceCount,
                             s1.singleChoicePoints, s1.questionCount}),
                 one);
        QCOMPARE(s1.multipleChoiceCount + s1.multipleChoicePoints, 0);
        QCOMPARE(
            (QList<int>{s4.trueFalseCount, s4.trueFalsePoints, s4.singleChoiceCount, s4.singleChoicePoints,
                        s4.multipleChoiceCount, s4.multipleChoicePoints, s4.questionCount}),
            four);
        // These hold for every vehicle in the table, because the layouts differ only in how they
        // reach 100 points.
        for (const auto& s : settings) {
            QCOMPARE(s.totalScore(), 100);
            QCOMPARE(s.examMinutes, 45);
            QCOMPARE(s.passScore, 90);
            // The vehicle's id is carried over, with 0 when there is no vehicle or it has no id.
            QCOMPARE(s.categoryId, v && v->id ? *v->id : 0);
        }
    }

    void carTypes() {
        // A type of blanks counts as missing, so the code is derived from the id: 3 gives "keche".
        // An id without a name of its own, such as 12, is returned as text, and no id at all gives
        // "1".
        QCOMPARE(carTypeCode(vehicle(3, nullptr, "   ")), QStringLiteral("keche"));
        QCOMPARE(carTypeCode(vehicle(std::nullopt)), QStringLiteral("1"));
        QCOMPARE(carTypeCode(std::nullopt), QStringLiteral("1"));
        QCOMPARE(carTypeCode(vehicle(12)), QStringLiteral("12"));
        for (int id : {1, 2, 3})
            QCOMPARE(modeApiCarType(vehicle(id)), id);
        // Ids other than 1 to 3 map to 1, the motorcycle's 4 included.
        QCOMPARE(modeApiCarType(vehicle(4)), 1);
        QCOMPARE(modeApiCarType(vehicle(7)), 1);
        QCOMPARE(modeApiCarType(vehicle(std::nullopt)), 1);
        QCOMPARE(modeApiCarType(std::nullopt), 1);
    }

    void specialMockSettings() {
        // 18 true/false and 30 single choice: 48 questions, full mark 96.
        const ExamSettingModel z = licenseRestoreMockSetting(vehicle(2), 18, 30);
        // The two special mocks use ids 92 and 91, apart from the 1 and 2 of the regular settings.
        QCOMPARE(z.id, 92);
        QCOMPARE(z.questionCount, 48);
        QCOMPARE(z.totalScore(), 96);
        QCOMPARE(z.kemu, QStringLiteral("1"));
        QCOMPARE(z.categoryId, 2);
        const ExamSettingModel truck = fullScoreMockSetting(vehicle(2), 40, 40, 20);
        QCOMPARE(truck.id, 91);
        QCOMPARE(truck.multipleChoiceCount, 20);
        QCOMPARE(truck.totalScore(), 100);
        // 50 questions reach 100 points here, an average of 2 each, while the truck above needs
        // 100 questions. The points therefore depend on more than the counts passed in.
        const ExamSettingModel moto = fullScoreMockSetting(vehicle(4), 20, 30, 0);
        QCOMPARE(moto.totalScore(), 100);
        QCOMPARE(moto.examMinutes, 45);
    }

    void sanliConversion() {
        ThreeAbilityQuestion tf;
        tf.id = 4001;
        // The bank numbers its types differently from QuestionModel: 1 (true/false) becomes "2", 2
        // (single choice) becomes "1", and 3 stays "3".
        tf.questionType = 1;
        tf.title = QStringLiteral("判断");
        // True/false must ignore these options: a and b get the fixed words for right and wrong,
        // and c stays unset.
        tf.answerOptions = {"x", "y", "z"};
        tf.answerCorrect = "A";
        tf.difficulty = 3;
        const QuestionModel a = threeAbilityToQuestion(tf);
        QCOMPARE(a.type, QStringLiteral("2"));
        QCOMPARE(a.a, std::optional<QString>(QStringLiteral("正确")));
        QCOMPARE(a.b, std::optional<QString>(QStringLiteral("错误")));
        QVERIFY(!a.c && !a.d && !a.image);
        QCOMPARE(a.hard, std::optional<QString>("3"));
        QCOMPARE(a.status, std::optional<double>(1));
        QCOMPARE((QStringList{a.lang, a.cate, a.kemu}), (QStringList{"zh", "1", "1"}));
        QCOMPARE(a.question, std::optional<QString>(QStringLiteral("判断")));

        // The copy keeps the three options, which now count: c becomes "z" and d, having no fourth
        // option, stays unset.
        ThreeAbilityQuestion single = tf;
        single.questionType = 2;
        single.image = "/uploads/p.png";
        single.answerCorrect = "c";
        const QuestionModel b = threeAbilityToQuestion(single);
        QCOMPARE(b.type, QStringLiteral("1"));
        QCOMPARE(b.c, std::optional<QString>("z"));
        QVERIFY(!b.d);
        QCOMPARE(b.image, std::optional<QString>("/uploads/p.png"));
        // A letter is kept as written, in lower case here.
        QCOMPARE(b.right, std::optional<QString>("c"));
    }

    void parseBankAnswers() {
        const QuestionList manfen = parseFullScoreQuestions(parse(
            R"({"questions":[{"id":1,"question_type":1,"answer_correct":"A"},{"id":2,"question_type":3,"answer_correct":"A|C"},{"id":3,"question_type":2}]})"));
        // The third question has no answer_correct and is still accepted.
        QCOMPARE(manfen.size(), 3);
        QCOMPARE((QStringList{manfen[0].type, manfen[1].type, manfen[2].type}), (QStringList{"2", "3", "1"}));
        QVERIFY(manfen[1].isMultiple());
        const QuestionList zhuxiao = parseLicenseRestoreQuestions(parse(
            R"({"questions":[{"id":5,"question_type":2,"answer_correct":"2","answer_options":["甲","乙"]}]})"));
        // A numeric answer counts from one, so "2" becomes "B", the letter of the second option.
        QCOMPARE(zhuxiao[0].right, std::optional<QString>("B"));
        QCOMPARE(zhuxiao[0].type, QStringLiteral("1"));
        QCOMPARE(zhuxiao[0].b, std::optional<QString>(QStringLiteral("乙")));
        // A missing question list means an empty result, whereas one of the wrong shape throws, as
        // the last check below shows.
        QCOMPARE(parseLicenseRestoreQuestions(parse("{}")).size(), 0);
        // A bad question fails the whole list; so does an answer that is not a map.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 parseFullScoreQuestions(parse(R"({"questions":[{"id":1},{"id":"2"}]})")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseLicenseRestoreQuestions(QJsonValue(QJsonArray())));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseFullScoreQuestions(parse(R"({"questions":{}})")));
    }
};

// The guiless variant creates only a core application, so these tests need no display.
QTEST_GUILESS_MAIN(VehicleRulesTest)
#include "vehicle_rules_test.moc"
