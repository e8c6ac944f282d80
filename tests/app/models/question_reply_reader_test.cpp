// The reply-bytes reader against the QJsonDocument readers: the same records, the same errors naming the
// same key, the same envelope checks, the same texts for malformed replies.
#include "models/question_model.h"
#include "models/question_reply_reader.h"
#include "models/reply_envelope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Both arguments are spliced in as raw JSON. A total that should arrive as text must bring its own
// quotes, as in "\"4000\"".
QByteArray pageReply(const QByteArray& listJson, const QByteArray& total = "2000") {
    return R"({"code":1,"msg":"ok","time":"1716000000","data":{"list":)" + listJson + R"(,"total":)" + total +
           "}}";
}

// The old way: QJsonDocument, then the record reader. Records, or the error text.
struct Outcome {
    // Filled only as far as reading got; when error is set, the list is expected to be empty.
    QuestionList list;
    // Empty means that reading succeeded.
    QString error;
};

// The question is wrapped in a list so that a bare value such as 5 can be parsed as well. "not
// JSON" is a text of this helper, so a row that is no JSON at all does not pass for a refused
// record.
Outcome slowRead(const QByteArray& questionJson) {
    Outcome out;
    try {
        QJsonParseError e{};
        const QJsonDocument doc = QJsonDocument::fromJson("[" + questionJson + "]", &e);
        if (e.error != QJsonParseError::NoError)
            return {{}, "not JSON"};
        for (const QJsonValue& v : doc.array())
            out.list.append(QuestionModel::fromJson(v));
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

// Sends the same question through a whole page reply, so the envelope and the list around it are
// read on the way too.
Outcome fastRead(const QByteArray& questionJson) {
    Outcome out;
    try {
        question_reply::appendPage(pageReply("[" + questionJson + "]"), out.list);
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
        // The list may already hold something when the error comes. It is emptied to match
        // slowRead, where a single refused question is never appended.
        out.list.clear();
    }
    return out;
}

// Turns an exception into its text so that two readers can be compared with QCOMPARE. An empty
// result means that nothing was thrown.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// A reply like the server's: Chinese texts, escapes, options empty for true/false questions, some nulls.
QByteArray realisticList(int count) {
    // The phrases mix multi-byte characters, an emoji outside the 16-bit range, and quotes, tabs
    // and backslashes that have to be escaped in JSON.
    static const char* const phrases[] = {"驾驶机动车在道路上行驶",
                                          "遇到前方路口交通阻塞时",
                                          "应当依次停在路口以外等候",
                                          "夜间会车时应当在距相对方向来车150米以外",
                                          "改用近光灯",
                                          "雨天路面湿滑，制动距离会明显延长",
                                          "“注意行人”",
                                          "Tab\tand \"quotes\"",
                                          "emoji 🚗 and \\ backslash"};
    // The constant seed gives the same reply in each run, so a question number reported as
    // different can be looked up again.
    QRandomGenerator rng(7);
    // Joins one to four phrases, since bounded(4) yields 0 to 3.
    auto sentence = [&] {
        QString s;
        for (int i = 0, n = 1 + rng.bounded(4); i < n; ++i)
            s += QString::fromUtf8(phrases[rng.bounded(int(std::size(phrases)))]);
        return s;
    };
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const int type = 1 + rng.bounded(3);
        // The remainders switch the shape of single fields at different intervals, so that the
        // combinations vary. Question 0 meets all the rarer cases at once: id and type as text,
        // area null, an image path, status 0.5 and a userAnswer.
        QJsonObject q{
            {"id", i % 3 ? QJsonValue(1000 + i) : QJsonValue(QString::number(1000 + i))},
            {"lang", "zh"},
            {"cate", QString::number(1 + rng.bounded(6))},
            {"area", i % 4 ? QJsonValue("") : QJsonValue()},
            {"kemu", type == 3 ? "4" : "1"},
            {"type", i % 2 ? QJsonValue(type) : QJsonValue(QString::number(type))},
            {"tags", QStringLiteral("安全驾驶")},
            {"question", sentence()},
            {"right", type == 3 ? "A|C|D" : "B"},
            {"question_voice", QStringLiteral("http://127.0.0.1:8787/uploads/voice/q%1.mp3").arg(i)},
            {"explain", sentence()},
            {"explain_voice", QJsonValue()},
            {"image", i % 5 ? QJsonValue("") : QJsonValue(QStringLiteral("/uploads/signs/s%1.png").arg(i))},
            {"hard", i % 2 ? QJsonValue(1 + rng.bounded(3)) : QJsonValue("2")},
            {"status", i % 7 ? QJsonValue(1) : QJsonValue(0.5)},
            {"extra", QJsonObject{{"nested", QJsonArray{1, "x", QJsonValue()}}}}};
        // Type 2, true or false, has no options of its own, so all four are sent as empty texts.
        for (const char* k : {"a", "b", "c", "d"})
            q.insert(QLatin1String(k), type == 2 ? QJsonValue("") : QJsonValue(sentence()));
        if (i % 11 == 0)
            q.insert("userAnswer", QJsonArray{"A", "C"});
        list.append(q);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace

// Expected results mostly come from the QJsonDocument readers at run time, not from the rows.
// Columns such as badKey and valid pin the rows down as well, so that both readers going wrong in
// the same way does not go unnoticed.
class QuestionReplyReaderTest : public QObject {
    Q_OBJECT
private slots:
    // One question per row, read both ways: the same record, or the same error (and it names the key).
    void sameAsQuestionModel_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("badKey"); // empty = the record reads
        QTest::newRow("id text, type number") << QByteArray(R"({"id":"123","type":2})") << "";
        QTest::newRow("id number, type text") << QByteArray(R"({"id":123,"type":"3"})") << "";
        QTest::newRow("id letters, padded text id") << QByteArray(R"({"id":"x12","hard":" 2 "})") << "";
        // 1.5 is not a whole number, and 2147483648 is one more than a 32-bit int can hold.
        QTest::newRow("id fraction, id too big") << QByteArray(R"({"id":1.5,"type":2147483648})") << "";
        // Too long for any 64-bit integer, so a reader that expects one has to fall back instead
        // of failing.
        QTest::newRow("id beyond 64 bits") << QByteArray(R"({"id":123456789012345678901234})") << "";
        // The id is the largest unsigned 64-bit number, and the minus sign of zero must be treated
        // alike when hard is turned into text.
        QTest::newRow("id uint64, negative zero")
            << QByteArray(R"({"id":18446744073709551615,"hard":-0.0})") << "";
        QTest::newRow("empty object") << QByteArray("{}") << "";
        QTest::newRow("nulls everywhere")
            << QByteArray(
                   R"({"id":null,"lang":null,"cate":null,"area":null,"kemu":null,"type":null,"tags":null,)"
                   R"("question":null,"a":null,"b":null,"c":null,"d":null,"right":null,"question_voice":null,)"
                   R"("explain":null,"explain_voice":null,"image":null,"hard":null,"status":null,"userAnswer":null})")
            << "";
        // Type and hard accept any JSON value and keep it as text. In the nested object z stands
        // before b, while QJsonObject sorts its keys, so copying the bytes would not give the same
        // text.
        QTest::newRow("loose type and hard")
            << QByteArray(R"({"type":true,"hard":[1,"a",{"z":1,"b":2.5}],"status":1e3})") << "";
        QTest::newRow("type object, hard big")
            << QByteArray(R"({"type":{"k":[]},"hard":1e16,"status":-7})") << "";
        QTest::newRow("escapes and non-ASCII")
            << QByteArray("{\"question\":\"\\u9a7e\\u9a76 \\\"x\\\"\\n\\\\ \\/ \\ud83d\\ude97 "
                          "驾驶\",\"a\":\"\\u0000z\"}")
            << "";
        QTest::newRow("userAnswer") << QByteArray(R"({"userAnswer":["C","A",""]})") << "";
        QTest::newRow("unknown keys of any shape")
            << QByteArray(R"({"x":{"y":[1,{"z":null}]},"q":"5","a":"A"})") << "";
        // The first question has the wrong type, yet the record reads, because only the last value
        // of a repeated key counts. A reader must not refuse a value before it knows that none
        // follows.
        QTest::newRow("later duplicate wins")
            << QByteArray(R"({"question":5,"question":"ok","id":1,"id":"2"})") << "";
        // Within a text these three bytes are an ordinary character and must be kept, unlike a
        // mark at the start of a reply.
        QTest::newRow("byte order mark inside text") << QByteArray("{\"question\":\"\xEF\xBB\xBFx\"}") << "";
        // Outside strict JSON, yet QJsonDocument takes them: so must the fast reader.
        QTest::newRow("raw tab in a text") << QByteArray("{\"question\":\"a\tb\"}") << "";
        QTest::newRow("lone surrogate") << QByteArray(R"({"question":"\ud800x"})") << "";
        QTest::newRow("number with a bare point") << QByteArray(R"({"status":1.})") << "";
        QTest::newRow("unknown escape") << QByteArray(R"({"question":"\x"})") << "";
        // These must not be mistaken for numbers that are too small: 0e-400 is exactly zero, and
        // 4.9e-324 is still the smallest double. The 1e-400 in malformedReplies is neither, and is
        // refused.
        QTest::newRow("zeros as fractions, tiniest doubles")
            << QByteArray(R"({"status":0.0,"hard":4.9e-324,"type":0e-400,"x":[-0.0,1e-310]})") << "";

        QTest::newRow("userAnswer holds a number") << QByteArray(R"({"userAnswer":["A",1]})") << "userAnswer";
        QTest::newRow("userAnswer is a text") << QByteArray(R"({"userAnswer":"A"})") << "userAnswer";
        QTest::newRow("question is a number") << QByteArray(R"({"question":5})") << "question";
        QTest::newRow("right is a list") << QByteArray(R"({"right":["A"]})") << "right";
        QTest::newRow("kemu is a number") << QByteArray(R"({"kemu":1})") << "kemu";
        QTest::newRow("image is an object") << QByteArray(R"({"image":{}})") << "image";
        QTest::newRow("question_voice is bool")
            << QByteArray(R"({"question_voice":true})") << "question_voice";
        QTest::newRow("status is a text") << QByteArray(R"({"status":"1"})") << "status";
        QTest::newRow("lang is a number") << QByteArray(R"({"id":1,"lang":0})") << "lang";
        // status comes first in the bytes, but kemu is reported. Errors follow the order of the
        // record's fields, not the order of arrival.
        QTest::newRow("two bad keys: table order") << QByteArray(R"({"status":"1","kemu":1})") << "kemu";
        // The reverse of the duplicate row above: the last value is the wrong one, so the earlier
        // good text does not save the record.
        QTest::newRow("earlier duplicate was fine") << QByteArray(R"({"a":"ok","a":false})") << "a";
        // The raw tab in c makes the reply lenient JSON, and the error must name the bad key on
        // that route as well.
        QTest::newRow("bad key in a lenient reply") << QByteArray("{\"b\":1,\"c\":\"a\tb\"}") << "b";
    }
    void sameAsQuestionModel() {
        QFETCH(QByteArray, json);
        QFETCH(QString, badKey);
        const Outcome slow = slowRead(json);
        const Outcome fast = fastRead(json);
        // The error texts are compared in full, so a change of wording in one reader has to be
        // made in the other.
        QCOMPARE(fast.error, slow.error);
        QCOMPARE(fast.list, slow.list);
        if (badKey.isEmpty()) {
            // Two empty lists would also be equal, so a row that should read must really yield its
            // one record.
            QCOMPARE(fast.list.size(), 1);
        } else {
            QVERIFY2(fast.error.contains(QLatin1Char('"') + badKey + QLatin1Char('"')),
                     qPrintable(fast.error));
        }
    }

    // Such items are valid JSON, but they are neither skipped nor read as empty questions: one of
    // them fails the reading.
    void notAnObjectInTheList() {
        for (const QByteArray& item :
             {QByteArray("5"), QByteArray("null"), QByteArray("[]"), QByteArray("\"q\"")}) {
            QCOMPARE(fastRead(item).error, QStringLiteral("question is not a JSON object"));
            QCOMPARE(slowRead(item).error, QStringLiteral("question is not a JSON object"));
        }
    }

    void realisticReplyMatches() {
        const QByteArray list = realisticList(400);
        QuestionList slow;
        for (const QJsonValue& v : QJsonDocument::fromJson(list).array())
            slow.append(QuestionModel::fromJson(v));
        QuestionList fast;
        // The total is sent as text and differs from the 400 questions in the list, so that added
        // and total cannot be confused.
        const question_reply::PageInfo info = question_reply::appendPage(pageReply(list, "\"4000\""), fast);
        QVERIFY(info.isObject);
        QCOMPARE(info.added, 400);
        QCOMPARE(info.total, std::optional<int>(4000));
        QCOMPARE(fast.size(), slow.size());
        // Compared one by one so that a failure names the first question that differs.
        for (qsizetype i = 0; i < slow.size(); ++i)
            QVERIFY2(fast[i] == slow[i], qPrintable(QStringLiteral("question %1 differs").arg(i)));

        // A second page appends behind the first.
        question_reply::appendPage(pageReply(list), fast);
        // 400 + 400 = 800: the list passed in is extended and not replaced, and index 400 is the
        // first question of the second page.
        QCOMPARE(fast.size(), 800);
        QCOMPARE(fast[400], slow[0]);
    }

    // Malformed replies fail with the very text the QJsonDocument path gives.
    void malformedReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("html") << QByteArray("<html>oops</html>");
        // The envelope up to "list": takes 56 bytes, so a cut at 60 leaves [{"i and ends in the
        // middle of a key.
        QTest::newRow("truncated") << pageReply(R"([{"id":1},{"id")").left(60);
        // The object itself is complete and valid; the reader has to look past its end to notice
        // the rest.
        QTest::newRow("garbage after the object") << QByteArray(R"({"code":1,"data":null} x)");
        QTest::newRow("two objects") << QByteArray(R"({"code":1}{"code":1})");
        QTest::newRow("trailing comma") << QByteArray(R"({"code":1,"data":[{"id":1},]})");
        // The bytes C0 AF are an overlong form of the slash, which UTF-8 forbids.
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"code\":1,\"data\":{\"list\":[{\"question\":\"\xC0\xAF\"}]}}");
        // 1e999 lies beyond the largest double, about 1.8e308.
        QTest::newRow("number too large") << QByteArray(R"({"code":1,"data":{"list":[{"status":1e999}]}})");
        // Too small for a double: QJsonDocument refuses these where simdjson reads 0.
        QTest::newRow("number too small") << QByteArray(R"({"code":1,"data":{"list":[{"status":1e-400}]}})");
        // The same limit without an exponent: 400 zeros after the point and then a 1 make 1e-401.
        QTest::newRow("fraction too small")
            << "{\"code\":1,\"data\":{\"list\":[{\"status\":0." + QByteArray(400, '0') + "1}]}}";
        // -2e-324 is less than half the smallest double and would round to zero. It sits under a
        // key the page does not use, so numbers have to be checked in the whole reply and not just
        // in the fields that are read.
        QTest::newRow("too small where nothing reads it")
            << QByteArray(R"({"code":1,"time":"1","data":{"list":[],"extra":[{"n":-2e-324}]}})");
        // This row and the next two are valid JSON, but a reply has to be an object, so they fail
        // in the same way as broken text.
        QTest::newRow("top-level list") << QByteArray("[1,2]");
        QTest::newRow("top-level number") << QByteArray("5");
        QTest::newRow("top-level text") << QByteArray("\"ok\"");
        // 2000 nested lists go beyond the 1024 levels that Qt's JSON parser accepts.
        QTest::newRow("nested too deep")
            << "{\"code\":1,\"data\":" + QByteArray(2000, '[') + QByteArray(2000, ']') + "}";
    }
    void malformedReplies() {
        QFETCH(QByteArray, reply);
        const QString expected = errorOf([&] { ReplyEnvelope::fromBytes(reply); });
        // Makes sure the reference really refuses the reply as malformed. Otherwise two empty
        // error texts would count as agreement.
        QVERIFY(expected.startsWith(QStringLiteral("response is not")));
        QuestionList out;
        QCOMPARE(errorOf([&] { question_reply::readEnvelope(reply); }), expected);
        QCOMPARE(errorOf([&] { question_reply::appendPage(reply, out); }), expected);
        QCOMPARE(errorOf([&] { question_reply::appendList(reply, out); }), expected);
        // Neither call may leave records behind, even when a good one stands before the fault, as
        // in the row with the trailing comma.
        QVERIFY(out.isEmpty());
    }

    // The envelope read from the bytes agrees with ReplyEnvelope on every field and every error.
    void envelopes_data() {
        QTest::addColumn<QByteArray>("reply");
        // Valid means that the envelope can be read, not that the request succeeded: codes 0 and
        // 401 are valid too.
        QTest::addColumn<bool>("valid");
        QTest::newRow("success") << QByteArray(R"({"code":1,"msg":"ok","time":"17","data":{}})") << true;
        // Code may come as text with spaces around it, and msg may be null.
        QTest::newRow("code as padded text") << QByteArray(R"({"code":" 1 ","msg":null})") << true;
        QTest::newRow("code 0 with msg") << QByteArray(R"({"code":0,"msg":"Account is incorrect"})") << true;
        QTest::newRow("code 401") << QByteArray(R"({"code":401,"msg":"Please login first","data":null})")
                                  << true;
        QTest::newRow("code 1.0") << QByteArray(R"({"code":1.0})") << true;
        // The unusable "x" is no error, because the later 0 replaces it.
        QTest::newRow("later code wins") << QByteArray(R"({"code":"x","code":0})") << true;
        // At the very start of a reply the mark is skipped.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"code\":1}") << true;
        QTest::newRow("lenient reply") << QByteArray("{\"code\":1,\"msg\":\"a\tb\"}") << true;
        // From here on the rows must fail. Code has to be present and a whole number within 32
        // bits, whether sent as number or text, while msg and time have to be texts when they are
        // there.
        QTest::newRow("code missing") << QByteArray(R"({"msg":"x"})") << false;
        QTest::newRow("code null") << QByteArray(R"({"code":null})") << false;
        QTest::newRow("code not numeric") << QByteArray(R"({"code":"ok"})") << false;
        QTest::newRow("code fraction") << QByteArray(R"({"code":1.5})") << false;
        QTest::newRow("code too big") << QByteArray(R"({"code":2147483648})") << false;
        QTest::newRow("code a list") << QByteArray(R"({"code":[1]})") << false;
        QTest::newRow("msg not text") << QByteArray(R"({"code":0,"msg":5})") << false;
        QTest::newRow("time not text") << QByteArray(R"({"code":1,"time":5})") << false;
    }
    void envelopes() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, valid);
        const QString expectedError = errorOf([&] { ReplyEnvelope::fromBytes(reply); });
        // Checks the reference reader itself against the row before the fast one is measured by
        // it.
        QCOMPARE(expectedError.isEmpty(), valid);
        QCOMPARE(errorOf([&] { question_reply::readEnvelope(reply); }), expectedError);
        QuestionList out;
        // appendPage makes the same envelope checks. A valid envelope without any page data is no
        // error for it, as the rows without data show.
        QCOMPARE(errorOf([&] { question_reply::appendPage(reply, out); }), expectedError);
        // Reading a refused reply again below would throw out of the test.
        if (!valid)
            return;
        const ReplyEnvelope slow = ReplyEnvelope::fromBytes(reply);
        const ReplyEnvelope fast = question_reply::readEnvelope(reply);
        QCOMPARE(fast.code, slow.code);
        QCOMPARE(fast.msg, slow.msg);
        QCOMPARE(fast.time, slow.time);
    }

    // What a page holds beyond its list: the data's shape and its total, read loosely.
    void pageShapes_data() {
        // Raw JSON for the data key. An empty value means that the reply has no such key at all.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("isObject");
        QTest::addColumn<int>("added");
        // An optional does not fit this int column, so -1 marks a missing total and cannot be used
        // as a real one.
        QTest::addColumn<int>("total"); // -1 = none
        QTest::newRow("total as text")
            << QByteArray(R"({"list":[{"id":1}],"total":"450"})") << true << 1 << 450;
        QTest::newRow("total padded text") << QByteArray(R"({"list":[],"total":" 7 "})") << true << 0 << 7;
        // A number written with a point still counts when it is whole: 450.0 gives 450, while 2.5
        // in the next row gives no total and no error.
        QTest::newRow("total 450.0") << QByteArray(R"({"total":450.0})") << true << 0 << 450;
        QTest::newRow("total fraction") << QByteArray(R"({"total":2.5})") << true << 0 << -1;
        QTest::newRow("total words") << QByteArray(R"({"total":"many"})") << true << 0 << -1;
        QTest::newRow("total bool") << QByteArray(R"({"total":true})") << true << 0 << -1;
        QTest::newRow("total null") << QByteArray(R"({"total":null,"list":[{},{}]})") << true << 2 << -1;
        QTest::newRow("total a list") << QByteArray(R"({"total":[3]})") << true << 0 << -1;
        // A list of the wrong shape adds nothing and raises no error, and the total beside it is
        // still read.
        QTest::newRow("list not a list") << QByteArray(R"({"list":{"id":1},"total":3})") << true << 0 << 3;
        // appendPage does not take records from a bare list. isObject tells the caller that the
        // data had another shape, and appendList is the call that reads it.
        QTest::newRow("data is a list") << QByteArray(R"([{"id":1}])") << false << 0 << -1;
        QTest::newRow("data null") << QByteArray("null") << false << 0 << -1;
        QTest::newRow("data missing") << QByteArray() << false << 0 << -1;
        QTest::newRow("lenient data")
            << QByteArray("{\"list\":[{\"question\":\"a\tb\"}],\"total\":\"1\"}") << true << 1 << 1;
    }
    void pageShapes() {
        QFETCH(QByteArray, data);
        QFETCH(bool, isObject);
        QFETCH(int, added);
        QFETCH(int, total);
        const QByteArray reply =
            data.isEmpty() ? QByteArray(R"({"code":1})") : R"({"code":1,"data":)" + data + "}";
        QuestionList out;
        const question_reply::PageInfo info = question_reply::appendPage(reply, out);
        QCOMPARE(info.isObject, isObject);
        QCOMPARE(info.added, added);
        // out starts empty, so its size must equal the number reported as added.
        QCOMPARE(out.size(), added);
        QCOMPARE(info.total.value_or(-1), total);
    }

    void listReplies() {
        // The calls below share this list, so its size adds up while each return value counts only
        // the records of its own call: 2 + 0 + 0 + 1 = 3.
        QuestionList out;
        QCOMPARE(question_reply::appendList(R"({"code":1,"data":[{"id":1,"type":2},{"id":"2"}]})", out), 2);
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].type, QStringLiteral("2"));
        QCOMPARE(out[1].id, std::optional<int>(2));
        // The counterpart of appendPage: a page object holds no bare list, so nothing is added and
        // nothing fails. Missing data is treated alike.
        QCOMPARE(question_reply::appendList(R"({"code":1,"data":{"list":[{"id":3}]}})", out), 0);
        QCOMPARE(question_reply::appendList(R"({"code":1})", out), 0);
        // The raw tab is not strict JSON, but it has to be read here too.
        QCOMPARE(question_reply::appendList("{\"code\":1,\"data\":[{\"a\":\"x\ty\"}]}", out), 1);
        QCOMPARE(out.size(), 3);
        // The second record is wrong and its error must come through. The test does not settle
        // whether the good record with id 4 stays in out.
        const QString error =
            errorOf([&] { question_reply::appendList(R"({"code":1,"data":[{"id":4},{"a":1}]})", out); });
        QVERIFY(error.contains("\"a\""));
    }
};

// Only bytes and records are handled, so a core application is enough.
QTEST_GUILESS_MAIN(QuestionReplyReaderTest)
#include "question_reply_reader_test.moc"
