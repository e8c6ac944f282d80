// Special-bank records: strict readers, writers, and the conversion to the common question form.
#include "models/full_score_models.h"
#include "models/license_restore_models.h"
#include "models/three_ability_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Malformed text, or text whose top level is not an object, becomes an empty object here, because
// QJsonDocument::object() returns one for either. A typo in a test literal therefore reads like
// "{}" and tests the defaults, not a parse error.
QJsonValue parse(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// QCOMPARE wants the same type on both sides, so the expected text for an optional field has to be
// an optional too.
std::optional<QString> s(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

// Each test feeds raw JSON through a reader and checks the record, its common question form or its
// written JSON. Slots ending in _data supply the rows for the slot of the same name.
class SpecialBankModelsTest : public QObject {
    Q_OBJECT
private slots:
    // The digits 1 to 4 become the letters A to D; other non-empty text passes through as it is.
    void zhuxiaoAnswerLetters_data() {
        QTest::addColumn<QByteArray>("answer"); // raw JSON
        QTest::addColumn<QJsonValue>("right");
        QTest::newRow("3 → C") << QByteArray("\"3\"") << QJsonValue("C");
        QTest::newRow("1 → A") << QByteArray("\"1\"") << QJsonValue("A");
        QTest::newRow("4 → D") << QByteArray("\"4\"") << QJsonValue("D");
        QTest::newRow("empty → none") << QByteArray("\"\"") << QJsonValue();
        // The empty byte array is a marker for leaving the key out, unlike the row above, whose
        // two quote characters are an empty JSON string.
        QTest::newRow("missing → none") << QByteArray() << QJsonValue();
        QTest::newRow("AB unchanged") << QByteArray("\"AB\"") << QJsonValue("AB");
        QTest::newRow("5 unchanged") << QByteArray("\"5\"") << QJsonValue("5");
    }
    void zhuxiaoAnswerLetters() {
        QFETCH(QByteArray, answer);
        QFETCH(QJsonValue, right);
        // The raw answer is spliced in with its own quotes, so "3" gives {"answer_correct":"3"}.
        const QByteArray json = answer.isEmpty() ? "{}" : "{\"answer_correct\":" + answer + "}";
        // An absent key would give an undefined value, which is not equal to null. The "none" rows
        // therefore also require "right" to be present.
        QCOMPARE(LicenseRestoreQuestion::fromJson(parse(json)).toQuestionModelJson().value("right"), right);
    }

    // Unlike the LicenseRestoreQuestion conversion, this one leaves the digit "2" as it is and
    // does not turn it into "B".
    void manfenKeepsAnswerAndMapsTypes() {
        const auto q = FullScoreQuestion::fromJson(parse(
            R"({"id":2001,"car_type":2,"question_type":3,"question":"题","answer_options":["一","二",3],"answer_correct":"2"})"));
        const QJsonObject json = q.toQuestionModelJson();
        QCOMPARE(json.value("right").toString(), QStringLiteral("2"));
        QCOMPARE(json.value("type").toString(), QStringLiteral("3"));
        QCOMPARE(json.value("cate").toString(), QStringLiteral("2"));
        // The input has no key for kemu, lang, hard or status, so these four checks pin what is
        // filled in without one.
        QCOMPARE(json.value("kemu").toString(), QStringLiteral("1"));
        QCOMPARE(json.value("lang").toString(), QStringLiteral("zh"));
        QCOMPARE(json.value("hard").toString(), QStringLiteral("2"));
        QCOMPARE(json.value("status").toInt(), 1);
        QCOMPARE(json.value("c").toString(), QStringLiteral("3")); // an option's text form
        // With three options the fourth key must still exist and hold null; an absent key would be
        // undefined and fail isNull().
        QVERIFY(json.value("d").isNull());
        QCOMPARE(json.value("explain").toString(), QString());

        // Defaults: question type 1 is true/false, car type 1.
        const QJsonObject plain = FullScoreQuestion::fromJson(parse("{}")).toQuestionModelJson();
        QCOMPARE(plain.value("type").toString(), QStringLiteral("2"));
        QCOMPARE(plain.value("cate").toString(), QStringLiteral("1"));
        // Completes the type mapping: 1 becomes "2", 2 becomes "1", and 3 stays "3". Comparing
        // QJsonValues also requires the result to be text, not a number.
        QCOMPARE(
            FullScoreQuestion::fromJson(parse(R"({"question_type":2})")).toQuestionModelJson().value("type"),
            QJsonValue("1"));
    }

    void optionsKeepFirstFour() {
        const auto five =
            LicenseRestoreQuestion::fromJson(parse(R"({"answer_options":["1","2","3","4","5"]})"));
        // Each option's text is its own position, so "4" shows that the fourth option landed in
        // "d" and the fifth did not overwrite it.
        QCOMPARE(five.toQuestionModelJson().value("d").toString(), QStringLiteral("4"));
        QCOMPARE(five.toQuestionModelJson().size(), 17); // the 17 keys, nothing for a fifth option
        const auto three = LicenseRestoreQuestion::fromJson(parse(R"({"answer_options":["1","2","3"]})"));
        QVERIFY(three.toQuestionModelJson().value("d").isNull());
        // This reader takes anything but a list as no options, and does not split "A,B" at the
        // comma. ThreeAbilityQuestion throws on text in the same place, as wrongKindsFail checks.
        for (const QByteArray& notList : {QByteArray("null"), QByteArray("\"A,B\""), QByteArray("{}")})
            QVERIFY(FullScoreQuestion::fromJson(parse("{\"answer_options\":" + notList + "}"))
                        .answerOptions.isEmpty());
    }

    // The candidates are tried in the order explain_voice, video_skill, question_voice, and the
    // first two must look like audio to be taken.
    void manfenSkillAudio_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("explainVoice");
        // Here video_skill would qualify as well, so the row pins both the order and the
        // case-blind match of the extension.
        QTest::newRow("explain voice upper-case MP3")
            << QByteArray(
                   R"({"explain_voice":"/x/skill.MP3","video_skill":"/uploads/v.mp3","question_voice":"q"})")
            << "/x/skill.MP3";
        // "/x/skill" has no .mp3 ending and is passed over; "/uploads/v" has none either, but its
        // folder is enough.
        QTest::newRow("video skill under /uploads/")
            << QByteArray(R"({"explain_voice":"/x/skill","video_skill":"/uploads/v","question_voice":"q"})")
            << "/uploads/v";
        // A blank text and an .mp4 outside /uploads/ both fail, which leaves the question voice,
        // taken without either test.
        QTest::newRow("neither: question voice")
            << QByteArray(R"({"explain_voice":"  ","video_skill":"/x/v.mp4","question_voice":"/q/1"})")
            << "/q/1";
        QTest::newRow("nothing at all") << QByteArray("{}") << "<null>";
    }
    void manfenSkillAudio() {
        QFETCH(QByteArray, json);
        QFETCH(QString, explainVoice);
        const QJsonValue v =
            FullScoreQuestion::fromJson(parse(json)).toQuestionModelJson().value("explain_voice");
        // The column holds QString, so JSON null is turned into the marker "<null>". An absent key
        // would come out as empty text and fail the last row.
        QCOMPARE(v.isNull() ? QStringLiteral("<null>") : v.toString(), explainVoice);
    }

    void zhuxiaoVoicesAndFallbackKeys() {
        // Only "question_voice": it serves as both voices.
        const auto only = LicenseRestoreQuestion::fromJson(parse(R"({"question_voice":"/uploads/q.mp3"})"));
        QCOMPARE(only.toQuestionModelJson().value("question_voice").toString(),
                 QStringLiteral("/uploads/q.mp3"));
        QCOMPARE(only.toQuestionModelJson().value("explain_voice").toString(),
                 QStringLiteral("/uploads/q.mp3"));
        // Woman's voice first; skill voices before explain voices; an empty text counts as present.
        const auto both = LicenseRestoreQuestion::fromJson(parse(
            R"({"question_voice_man":"m","question_voice_woman":"w","skill_voice_man":"","explain_voice_woman":"e",
                "car_type":3,"car_type_text":"客车","skill_text":null,"explain_voice_text":"讲解"})"));
        const QJsonObject json = both.toQuestionModelJson();
        QCOMPARE(json.value("question_voice").toString(), QStringLiteral("w"));
        // The empty skill_voice_man ends the search, so "e" is never reached.
        QCOMPARE(json.value("explain_voice").toString(), QString());
        // Null counts as absent, unlike an empty text: skill_text is skipped and
        // explain_voice_text is used.
        QCOMPARE(json.value("explain").toString(), QStringLiteral("讲解"));
        QCOMPARE(both.carTypeId, 3);
        QCOMPARE(both.carTypeName, QStringLiteral("客车"));
        QCOMPARE(json.value("cate").toString(), QStringLiteral("3"));
        // Without "question_type" it is true/false.
        QCOMPARE(json.value("type").toString(), QStringLiteral("2"));
    }

    void wrongKindsFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("manfen id as text") << QByteArray(R"({"id":"5"})") << "id";
        // Being a number is not enough for an id; it must also be whole.
        QTest::newRow("manfen id fraction") << QByteArray(R"({"id":5.5})") << "id";
        QTest::newRow("manfen question as number") << QByteArray(R"({"question":5})") << "question";
        QTest::newRow("manfen image as number") << QByteArray(R"({"image":1})") << "image";
    }
    void wrongKindsFail() {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        // The message is checked as well as the type, so the exception is caught by hand here.
        try {
            FullScoreQuestion::fromJson(parse(json));
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            // The key is searched with its quotes, since a bare id would also match inside a word
            // such as "invalid".
            QVERIFY2(QString::fromUtf8(e.what()).contains('"' + key + '"'), e.what());
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 LicenseRestoreQuestion::fromJson(parse(R"({"car_type_id":"1"})")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ThreeAbilityQuestion::fromJson(parse(R"({"answer_options":"A"})")));
        // A wrong kind deep in the list fails the whole statistics object, not just that entry.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 BankStatistics::fromJson(parse(R"({"types":[{"count":"2"}]})")));
    }

    void sanliReaderAndWriters() {
        const auto q = ThreeAbilityQuestion::fromJson(parse(
            R"({"id":4001,"question_id":77,"test_type":1,"question_type":2,"title":"题","image":null,
                "answer_options":["甲",2],"answer_correct":3,"explain":null,"difficulty":null})"));
        // The number 77 is read as text, as are the numeric option 2 and answer 3 below.
        QCOMPARE(q.questionId, QStringLiteral("77"));
        QCOMPARE(q.image, QString());
        QCOMPARE(q.answerOptions, (QStringList{QStringLiteral("甲"), "2"}));
        QCOMPARE(q.answerCorrect, s("3"));
        // A null explain leaves the optional empty, while a null image above becomes an empty
        // string and a null difficulty 0.
        QVERIFY(!q.explain);
        QCOMPARE(q.difficulty, 0);
        // Writing and reading back must give an equal record, including the fields that were null
        // in the input.
        QCOMPARE(ThreeAbilityQuestion::fromJson(q.toJson()), q);

        const auto stats = BankStatistics::fromJson(
            parse(R"({"total":48,"types":[{"type":1,"name":"判断题","count":20}]})"));
        QCOMPARE(stats.total, 48);
        QCOMPARE(stats.types.at(0), (QuestionTypeCount{1, QStringLiteral("判断题"), 20}));
        QCOMPARE(BankStatistics::fromJson(stats.toJson()), stats);
        QCOMPARE(BankStatistics::fromJson(parse("{}")).types.size(), 0);
        const auto car = FullScoreCarType::fromJson(parse(R"({"id":2,"name":"货车","ug_name":"يۈك"})"));
        QCOMPARE(car.toJson().value("ug_name").toString(), QStringLiteral("يۈك"));
        QCOMPARE(car.count, 0);

        const auto manfen =
            FullScoreQuestion::fromJson(parse(R"({"id":1,"explain_voice":"x.mp3","question":"q"})"));
        // The record was read with an explain_voice, but the writer leaves that key out.
        QVERIFY(!manfen.toJson().contains("explain_voice"));
        const auto zhuxiao = LicenseRestoreQuestion::fromJson(parse(R"({"id":1,"question_voice":"v"})"));
        // The input had two keys; the writer puts out all 24, with unset fields included.
        QCOMPARE(zhuxiao.toJson().size(), 24);
        QCOMPARE(LicenseRestoreQuestion::fromJson(zhuxiao.toJson()), zhuxiao);
    }
};

// Runs on QCoreApplication, as nothing here needs a display.
QTEST_GUILESS_MAIN(SpecialBankModelsTest)
#include "special_bank_models_test.moc"
