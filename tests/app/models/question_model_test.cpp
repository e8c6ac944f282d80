// Question records: the reader's type rules, the writer's round trip and the judging rule.
#include "generated/intl/l10n.h"
#include "models/exam_setting_model.h"
#include "models/question_model.h"
#include "models/question_type_model.h"
#include "models/subject_type.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Text that is not a JSON object gives an empty object without an error, so a typo in a test row
// would read like {}.
QJsonObject parse(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Sets just the three fields that the judging rows vary. A right of nullopt stands for a record
// without a right answer.
QuestionModel judged(const QString& type, std::optional<QString> right, const QStringList& answer) {
    QuestionModel q;
    q.type = type;
    q.right = std::move(right);
    q.userAnswer = answer;
    return q;
}
} // namespace

// Most tests are tables of small JSON texts or answers. The reading tests go through parse() and
// QuestionModel::fromJson, the judging test builds its records directly with judged().
class QuestionModelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. The expected type names and 科目一 are texts of the zh_CN table;
    // without this load the subject would read 科目1.
    void initTestCase() { S::load(AppLocale::zhCN()); }

    void readsLooseIdAndType_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("id"); // -1 = no id
        QTest::addColumn<QString>("type");
        // Id and type are accepted as text or number and brought to one form: "123" becomes the
        // number 123, and 2 becomes the text "2".
        QTest::newRow("id text, type number") << QByteArray(R"({"id":"123","type":2})") << 123 << "2";
        QTest::newRow("id number, type text") << QByteArray(R"({"id":123,"type":"3"})") << 123 << "3";
        // An id that is not a number leaves the record without an id, but does not make it fail.
        QTest::newRow("id letters") << QByteArray(R"({"id":"x12","type":"1"})") << -1 << "1";
        QTest::newRow("id and type missing") << QByteArray(R"({})") << -1 << "";
        QTest::newRow("id and type null") << QByteArray(R"({"id":null,"type":null})") << -1 << "";
        // A fraction is not cut down to 1; it counts as no id.
        QTest::newRow("id fraction") << QByteArray(R"({"id":1.5})") << -1 << "";
    }
    void readsLooseIdAndType() {
        QFETCH(QByteArray, json);
        QFETCH(int, id);
        QFETCH(QString, type);
        const QuestionModel q = QuestionModel::fromJson(parse(json));
        // -1 stands in for a missing id, so a row cannot use -1 as a real id.
        QCOMPARE(q.id.value_or(-1), id);
        QCOMPARE(q.type, type);
        QVERIFY(q.userAnswer.isEmpty());
        QVERIFY(!q.isSubmitted);
    }

    // A missing type has a text of its own, and the number 1 is named just as a text "1" would be.
    void missingTypeShowsDashes() {
        QCOMPARE(QuestionModel::fromJson(parse("{}")).getQuestionTypeStr(), QStringLiteral("--"));
        QCOMPARE(QuestionModel::fromJson(parse(R"({"type":1})")).getQuestionTypeStr(),
                 QStringLiteral("单选题"));
        QCOMPARE(QuestionModel::fromJson(parse(R"({"type":"2"})")).getQuestionTypeStr(),
                 QStringLiteral("判断题"));
        QuestionModel multi = QuestionModel::fromJson(parse(R"({"type":"3"})"));
        QCOMPARE(multi.getQuestionTypeStr(), QStringLiteral("多选题"));
        QVERIFY(multi.isMultiple());
    }

    // A wrong JSON type fails the whole record, and the error names the key.
    void rejectsWrongTypes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        // One wrong element is enough to refuse the list, and with it the record.
        QTest::newRow("userAnswer holds a number") << QByteArray(R"({"userAnswer":["A",1]})") << "userAnswer";
        QTest::newRow("userAnswer is a text") << QByteArray(R"({"userAnswer":"A"})") << "userAnswer";
        QTest::newRow("question is a number") << QByteArray(R"({"question":5})") << "question";
        QTest::newRow("right is a list") << QByteArray(R"({"right":["A"]})") << "right";
        QTest::newRow("kemu is a number") << QByteArray(R"({"kemu":1})") << "kemu";
        QTest::newRow("image is an object") << QByteArray(R"({"image":{}})") << "image";
        QTest::newRow("question_voice is bool")
            << QByteArray(R"({"question_voice":true})") << "question_voice";
        QTest::newRow("status is a text") << QByteArray(R"({"status":"1"})") << "status";
    }
    void rejectsWrongTypes() {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        try {
            QuestionModel::fromJson(parse(json));
            // Without this line a record that is wrongly accepted would pass the test unnoticed,
            // because only the catch block checks anything.
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            // The quotes are part of the search, so an error about "question_voice" does not count
            // as one about "question".
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1Char('"') + key + QLatin1Char('"')),
                     e.what());
        }
    }

    void nullsAndLooseValuesAreAccepted() {
        // Unlike question or kemu, hard takes a number and keeps it as the text "3". The unknown
        // key extra is passed over.
        const QuestionModel q = QuestionModel::fromJson(parse(
            R"({"lang":null,"area":null,"hard":3,"status":1.5,"userAnswer":null,"tags":"t","extra":[1]})"));
        // Null reads differently by field: lang becomes an empty text, while area stays without a
        // value.
        QCOMPARE(q.lang, QString());
        QVERIFY(!q.area);
        QCOMPARE(q.hard, std::optional<QString>(QStringLiteral("3")));
        QCOMPARE(q.status, std::optional<double>(1.5));
        QCOMPARE(q.tags, std::optional<QString>(QStringLiteral("t")));
        QVERIFY(q.userAnswer.isEmpty());
    }

    // Some fields, such as area, are left unset on purpose, so that the round trip covers missing
    // values as well as filled ones.
    void writerRoundTrips() {
        QuestionModel q;
        q.id = 42;
        q.lang = "zh";
        q.cate = "1";
        q.kemu = "4";
        q.type = "3";
        q.question = QStringLiteral("驾驶机动车遇到下列哪些情形应当减速？");
        q.a = "A1";
        q.c = "";
        q.right = "A|C";
        q.questionVoice = "/uploads/q.mp3";
        q.hard = "2";
        q.status = 1;
        // Not in alphabetical order, to show that the order of the answers survives writing and
        // reading.
        q.userAnswer = {"C", "A"};
        q.isSubmitted = true;
        const QJsonObject json = q.toJson();
        // The number of keys does not depend on what is set: a field without a value, such as
        // area, is written as null and not left out.
        QCOMPARE(json.size(), 20);
        QVERIFY(json.value("area").isNull());
        QCOMPARE(json.value("question_voice").toString(), QStringLiteral("/uploads/q.mp3"));
        QVERIFY(!json.contains("isSubmitted"));
        QuestionModel back = QuestionModel::fromJson(json);
        QVERIFY(!back.isSubmitted);
        // isSubmitted is not written, so it reads back as false and has to be set by hand before
        // the record can equal q.
        back.isSubmitted = true;
        QCOMPARE(back, q);

        // The ordered form keeps the fixed key order and reads back the same.
        const QByteArray bytes = q.toJsonBytes();
        // QJsonObject sorts its keys by name, which would put "a" first. This order can only come
        // from a writer that does not go through it.
        QVERIFY(bytes.startsWith(R"({"id":42,"lang":"zh","cate":"1","area":null,"kemu":"4","type":"3",)"));
        QVERIFY(bytes.endsWith(R"("status":1,"userAnswer":["C","A"]})"));
        QuestionModel again = QuestionModel::fromJson(QJsonDocument::fromJson(bytes).object());
        again.isSubmitted = true;
        QCOMPARE(again, q);
    }

    void judging_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("right"); // "<none>" = absent
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<bool>("isRight");
        const QString none = "<none>";
        // Both sides are trimmed and compared without regard to case: "a " and " A" both come down
        // to A.
        QTest::newRow("single: trim and case") << "1"
                                               << "a " << QStringList{" A"} << true;
        // A single-choice question looks at the first element alone, so the B behind it does no
        // harm, and in the next row a correct A in second place does not help.
        QTest::newRow("single: only first counts") << "1"
                                                   << "A" << QStringList{"A", "B"} << true;
        QTest::newRow("single: first wrong") << "1"
                                             << "A" << QStringList{"B", "A"} << false;
        QTest::newRow("true/false right") << "2"
                                          << "B" << QStringList{"B"} << true;
        QTest::newRow("true/false wrong") << "2"
                                          << "A" << QStringList{"B"} << false;
        // An empty list means nothing was answered, which is wrong even when the right answer is
        // empty too.
        QTest::newRow("empty answer, empty right") << "1"
                                                   << "" << QStringList{} << false;
        // Here there is an answer, a blank one. It trims to an empty text and so equals the
        // missing right answer, unlike the empty list in the row above.
        QTest::newRow("no right, blank answer") << "1" << none << QStringList{" "} << true;
        // Multiple choice compares sets: {C, A} equals {A, C}, but a missing or an extra letter
        // makes the answer wrong.
        QTest::newRow("multi: order free") << "3"
                                           << "A|C" << QStringList{"C", "A"} << true;
        QTest::newRow("multi: one missing") << "3"
                                            << "A|C" << QStringList{"A"} << false;
        QTest::newRow("multi: one extra") << "3"
                                          << "A|C" << QStringList{"A", "C", "D"} << false;
        // Only the bar separates letters, so "AC" is one piece and cannot equal the two pieces A
        // and C.
        QTest::newRow("multi: no separator") << "3"
                                             << "AC" << QStringList{"A", "C"} << false;
        // "A||C" splits into A, an empty piece and C. The empty piece is dropped on this side,
        // which leaves A and C.
        QTest::newRow("multi: empty piece dropped") << "3"
                                                    << "A||C" << QStringList{"A", "C"} << true;
        // The answer's own empty element is not dropped, so three pieces stand against two.
        QTest::newRow("multi: empty answer element kept") << "3"
                                                          << "A||C" << QStringList{"A", "", "C"} << false;
        // "c " becomes C and joins the other C, so the three elements come down to A and C.
        QTest::newRow("multi: duplicates") << "3"
                                           << "A|C" << QStringList{"A", "c ", "C"} << true;
        QTest::newRow("multi: other separators are letters") << "3"
                                                             << "A,C" << QStringList{"A", "C"} << false;
        QTest::newRow("multi: empty answer") << "3"
                                             << "A|C" << QStringList{} << false;
    }
    void judging() {
        QFETCH(QString, type);
        QFETCH(QString, right);
        QFETCH(QStringList, answer);
        QFETCH(bool, isRight);
        // The column holds plain texts, so a marker is needed to tell a missing right answer from
        // an empty one.
        const auto r = right == "<none>" ? std::nullopt : std::optional<QString>(right);
        QCOMPARE(judged(type, r, answer).isUserAnswerRight(), isRight);
    }

    void subjectsAndCompanionRecords() {
        const auto subjects = getSubjectTypeList();
        QCOMPARE(subjects.size(), 4);
        QCOMPARE(subjects[0], (SubjectType{"1", QStringLiteral("科目一")}));
        QCOMPARE(subjects[3], (SubjectType{"4", QStringLiteral("科目四")}));
        // A subject whose code is not a number counts as exam 1.
        QCOMPARE((SubjectType{"x", ""}).examNumber(), 1);
        QCOMPARE(subjects[3].examNumber(), 4);

        ExamSettingModel s{1, 3, "1", 45, 90, 60, 1, 0, 0, 40, 1, 100};
        // Questions times points gives 60 × 1 + 0 × 0 + 40 × 1 = 100. The 90 among the values is
        // exam_score, which is not the total.
        QCOMPARE(s.totalScore(), 100);
        // exam_minute and exam_score are given as numbers but written as texts, while the other
        // counts stay numbers. Comparing the bytes pins down the key order too.
        QCOMPARE(
            s.toJsonBytes(),
            QByteArray(
                R"({"id":1,"category_id":3,"kemu":"1","exam_minute":"45","exam_score":"90","danxuan":60,)"
                R"("danxuan_fen":1,"duoxuan":0,"duoxuan_fen":0,"panduan":40,"panduan_fen":1,"exam_count":100})"));
        QCOMPARE(s.toJson().value("exam_minute").toString(), QStringLiteral("45"));

        // The Uyghur name comes before the Chinese one. Both are texts, so swapping them would
        // still compile, and only the checks below would notice.
        QuestionTypeModel t{1, "ug", QStringLiteral("单选题"), "/images/danxuan.png", QJsonValue(1)};
        const QJsonObject tj = t.toJson();
        QCOMPARE(tj.value("zh_name").toString(), QStringLiteral("单选题"));
        QCOMPARE(tj.value("ug_name").toString(), QStringLiteral("ug"));
        QCOMPARE(tj.value("kemu").toInt(), 1);
    }
};

// No widget is made, so a core application is enough.
QTEST_GUILESS_MAIN(QuestionModelTest)
#include "question_model_test.moc"
