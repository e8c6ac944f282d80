// The traffic-sign readers: defaults for missing and null values, and every value of the wrong JSON kind
// (or a reply of the wrong shape) failing the whole load.
#include "models/traffic_sign_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// The text is wrapped in a list so that a bare null, or any other single value, can be parsed and
// taken out again. Malformed text gives an empty list, and at(0) then returns an undefined value.
QJsonValue json(const QByteArray& text) {
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]");
    return doc.array().at(0);
}

// One complete, valid sign. It is spliced into larger lists, so it must stay a single object with
// no trailing comma.
const QByteArray kSign =
    R"({"id":1,"code":"W-01","name":"注意危险","icon_type":1,"icon_type_text":"警告标志",)"
    R"("image":"http://h/a.png","description":"小心","category_id":1,"remark":"r"})";
} // namespace

// The first two tests cover what the readers accept, and the failure rows cover what must throw.
class TrafficSignModelsTest : public QObject {
    Q_OBJECT
private slots:
    void categories() {
        // The three records are one complete, one with its keys absent and one with them null; the
        // last two must read alike, as empty text and 0.
        const QList<TrafficSignType> types = readTrafficSignTypes(
            json(R"([{"id":1,"name":"警告标志","count":5},{"id":7},{"id":2,"name":null,"count":null}])"));
        QCOMPARE(types.size(), 3);
        QCOMPARE(types[0], (TrafficSignType{1, QStringLiteral("警告标志"), 5}));
        QCOMPARE(types[1], (TrafficSignType{7, QString(), 0}));
        QCOMPARE(types[2], (TrafficSignType{2, QString(), 0}));
        // A null reply is an empty list, not a failure.
        QVERIFY(readTrafficSignTypes(json("null")).isEmpty());
        QVERIFY(readTrafficSignTypes(json("[]")).isEmpty());
    }

    void signs() {
        const QList<TrafficSign> signs = readTrafficSigns(
            json("{\"icons\":[" + kSign + R"(,{"id":2,"icon_type":3,"category_id":null,"remark":null}]})"));
        QCOMPARE(signs.size(), 2);
        // id, category_id and remark have no place among these six values, yet the rows below show
        // that their kinds are still checked.
        QCOMPARE(signs[0], (TrafficSign{QStringLiteral("W-01"), QStringLiteral("注意危险"), 1,
                                        QStringLiteral("警告标志"), QStringLiteral("http://h/a.png"),
                                        QStringLiteral("小心")}));
        // A null category_id and remark are accepted, and absent texts come out empty.
        QCOMPARE(signs[1], (TrafficSign{QString(), QString(), 3, QString(), QString(), QString()}));
        QVERIFY(readTrafficSigns(json("null")).isEmpty());
        QVERIFY(readTrafficSigns(json(R"({"icons":null})")).isEmpty());
        QVERIFY(readTrafficSigns(json(R"({})")).isEmpty());
    }

    // Anything of the wrong kind fails the whole list, not just its record.
    void failures_data() {
        // Chooses the reader for the row: true for categories, false for signs.
        QTest::addColumn<bool>("categoryReply");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("categories not a list") << true << QByteArray(R"({"id":1})");
        QTest::newRow("category not an object") << true << QByteArray(R"([1])");
        QTest::newRow("category without id") << true << QByteArray(R"([{"name":"a"}])");
        QTest::newRow("category id as text") << true << QByteArray(R"([{"id":"1"}])");
        QTest::newRow("category id not whole") << true << QByteArray(R"([{"id":1.5}])");
        QTest::newRow("category name a number") << true << QByteArray(R"([{"id":1,"name":3}])");
        QTest::newRow("category count as text") << true << QByteArray(R"([{"id":1,"count":"5"}])");
        // An empty list is a valid reply for categories but the wrong shape for signs, which need
        // an object around the list.
        QTest::newRow("signs not an object") << false << QByteArray(R"([])");
        QTest::newRow("icons not a list") << false << QByteArray(R"({"icons":{}})");
        QTest::newRow("sign not an object") << false << QByteArray(R"({"icons":["a"]})");
        QTest::newRow("sign id as text") << false << QByteArray(R"({"icons":[{"id":"1","icon_type":1}]})");
        QTest::newRow("sign without id") << false << QByteArray(R"({"icons":[{"icon_type":1}]})");
        // The missing key is icon_type; unlike the texts, it has no default.
        QTest::newRow("sign without category") << false << QByteArray(R"({"icons":[{"id":1}]})");
        // From here on id and icon_type are valid, so only the key named in the row can cause the
        // failure.
        QTest::newRow("sign name a number")
            << false << QByteArray(R"({"icons":[{"id":1,"icon_type":1,"name":5}]})");
        QTest::newRow("image a list")
            << false << QByteArray(R"({"icons":[{"id":1,"icon_type":1,"image":[]}]})");
        QTest::newRow("category_id as text")
            << false << QByteArray(R"({"icons":[{"id":1,"icon_type":1,"category_id":"1"}]})");
        QTest::newRow("remark a number")
            << false << QByteArray(R"({"icons":[{"id":1,"icon_type":1,"remark":2}]})");
        // The good sign comes first, so a reader that returned what it had read so far would fail
        // this row.
        QTest::newRow("one bad sign among good ones")
            << false << QByteArray("{\"icons\":[" + kSign + R"(,{"id":"2","icon_type":1}]})");
    }
    void failures() {
        QFETCH(bool, categoryReply);
        QFETCH(QByteArray, data);
        if (categoryReply)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, readTrafficSignTypes(json(data)));
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, readTrafficSigns(json(data)));
    }
};

QTEST_MAIN(TrafficSignModelsTest)
#include "traffic_sign_models_test.moc"
