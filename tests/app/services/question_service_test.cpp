// Question loading and study-record sync against an in-process server that records every request:
// paging and stop rules, the exact form fields of each call, the local fall-back, the sync order.
#include "coro_wait.h"
#include "http_fixture.h"
#include "test_env.h"

#include "provider/config_provider.h"
#include "services/net.h"
#include "services/question_service.h"
#include "utils/app_settings.h"
#include "utils/prefs.h"
#include "utils/registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <mutex>
#include <set>

using namespace question_service;
using Form = QMap<QString, QString>;

namespace {
// A page of `count` questions with ids from `firstId`; `total` is written as given (raw JSON).
QByteArray page(int firstId, int count, const QByteArray& total, const QByteArray& type = "\"1\"") {
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        if (i)
            list += ',';
        list += "{\"id\":" + QByteArray::number(firstId + i) + ",\"type\":" + type + ",\"question\":\"题\"}";
    }
    QByteArray out = "{\"list\":[" + list + "]";
    if (!total.isEmpty())
        out += ",\"total\":" + total;
    return out + '}';
}

// The `page` form field of a request, as a number.
int pageOf(const RecordedRequest& r) {
    return r.form.value("page").toInt();
}

ConfigItemModel vehicle(std::optional<int> id, std::optional<QString> type = std::nullopt) {
    ConfigItemModel v;
    v.id = id;
    v.type = std::move(type);
    return v;
}

const SubjectType kSubject1{"1", QStringLiteral("科目一")};
const SubjectType kSubject4{"4", QStringLiteral("科目四")};
} // namespace

class QuestionUtilTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;
    ConfigProvider config;

    std::vector<RecordedRequest> requestsTo(const QString& path) const {
        std::vector<RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }

private slots:
    void initTestCase() {
        TestEnv::isolate();
        Registry::put(&config);
    }

    void init() {
        Prefs::store().clear();
        server = std::make_unique<HttpFixture>();
        AppSettings::setServerBaseUrl(server->baseUrl());
        Net::reset();
        Net::session().setToken(QStringLiteral("tok"));
        config.updateLan(QStringLiteral("CN"));
    }

    void cleanup() { server.reset(); }

    void carCode_data() {
        QTest::addColumn<int>("id");       // -1 = none
        QTest::addColumn<QString>("type"); // "<none>" = none
        QTest::addColumn<QString>("car");
        QTest::newRow("own code, trimmed") << 1 << " keche "
                                           << "keche";
        QTest::newRow("blank code, id 3") << 3 << "   "
                                          << "keche";
        QTest::newRow("id 1") << 1 << "<none>"
                              << "xiaoche";
        QTest::newRow("id 2") << 2 << ""
                              << "huoche";
        QTest::newRow("id 4") << 4 << "<none>"
                              << "motuoche";
        QTest::newRow("other id") << 9 << "<none>"
                                  << "9";
        QTest::newRow("nothing") << -1 << "<none>"
                                 << "1";
    }
    void carCode() {
        QFETCH(int, id);
        QFETCH(QString, type);
        QFETCH(QString, car);
        QCOMPARE(vehicleCode(vehicle(id < 0 ? std::nullopt : std::optional<int>(id),
                                     type == "<none>" ? std::nullopt : std::optional<QString>(type))),
                 car);
        QCOMPARE(vehicleCode(std::optional<ConfigItemModel>()), QStringLiteral("1"));
    }

    void keys() {
        QCOMPARE(recordKey("wrong_question", "CN", "1", 1), QStringLiteral("wrong_question_CN_1_1"));
        QCOMPARE(recordKey("collection", "UG", "4", 0), QStringLiteral("collection_UG_4_0"));
        QCOMPARE(historyKey("4", 2), QStringLiteral("exam_history_4_2"));
    }

    // allPages with 200 a page and total 450: pages 1, 2, 3, then stop at 450.
    void fetchAllPagesStopsAtTotal() {
        server->on("/api/index/flutterQuestions", [](const RecordedRequest& r) {
            const int p = pageOf(r);
            return HttpFixture::envelope(1, page((p - 1) * 200 + 1, p < 3 ? 200 : 50, "\"450\""));
        });
        const QuestionList list = runTask(loadQuestionListByMode(kSubject4, vehicle(2), "cuoti"));
        QCOMPARE(list.size(), 450);
        QCOMPARE(list.first().id, std::optional<int>(1));
        QCOMPARE(list.last().id, std::optional<int>(450));
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(3));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reqs[i].form, (Form{{"car", "huoche"},
                                         {"exam", "4"},
                                         {"mode", "cuoti"},
                                         {"limit", "200"},
                                         {"page", QString::number(i + 1)},
                                         {"lang", "zh"},
                                         {"token", "tok"}}));
    }

    // Fresh questions on every page, but fewer than `limit` and a total that is never reached: no more
    // pages than the first total calls for (450 / 200 + 1).
    void fetchAllPagesStopsAfterTotalPages() {
        server->on("/api/index/flutterQuestions", [](const RecordedRequest& r) {
            const int p = pageOf(r);
            return HttpFixture::envelope(1, page((p - 1) * 100 + 1, 100, "450"));
        });
        QCOMPARE(runTask(loadQuestionListByMode(kSubject4, vehicle(1), "cuoti")).size(), 300);
        QCOMPARE(server->requests().size(), size_t(3));
    }

    void fetchStopRules_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("requests");
        QTest::newRow("total not a number") << page(1, 200, "\"many\"") << 200 << 1;
        QTest::newRow("total missing") << page(1, 200, "") << 200 << 1;
        QTest::newRow("reply is an array") << QByteArray("[{\"id\":1}]") << 0 << 1;
        QTest::newRow("empty page") << page(1, 0, "900") << 0 << 1;
        QTest::newRow("list missing") << QByteArray("{\"total\":900}") << 0 << 1;
        // A server that ignores `page` and claims far more: the repeated page ends the paging.
        QTest::newRow("page ignored, huge total") << page(1, 200, "1000000") << 200 << 2;
    }
    void fetchStopRules() {
        QFETCH(QByteArray, data);
        QFETCH(int, questions);
        QFETCH(int, requests);
        server->on("/api/index/flutterQuestions",
                   [data](const RecordedRequest&) { return HttpFixture::envelope(1, data); });
        QCOMPARE(runTask(loadQuestionListByMode(kSubject1, vehicle(1), "collect")).size(), questions);
        QCOMPARE(server->requests().size(), size_t(requests));
    }

    void firstPageLoadersAndModes() {
        server->on("/api/index/flutterQuestions",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, page(1, 3, "900")); });
        config.updateLan(QStringLiteral("UG"));
        QuestionTypeModel multi{3, {}, {}, {}, {}};
        QuestionTypeModel unknown{7, {}, {}, {}, {}};
        QCOMPARE(runTask(loadQuestionListBySubjectAndLicense(kSubject4, vehicle(1, "xiaoche"), multi)).size(),
                 3);
        runTask(loadQuestionListBySubjectAndLicense(kSubject1, vehicle(1), unknown));
        runTask(loadQuestionListBySubjectAndLicense(kSubject1, vehicle(1)));
        runTask(loadRandomQuestionListBySubjectAndLicense(SubjectType{"x", {}}, vehicle(3)));
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(4)); // never a second page
        QCOMPARE(reqs[0].form, (Form{{"car", "xiaoche"},
                                     {"exam", "4"},
                                     {"mode", "duoxuan"},
                                     {"limit", "200"},
                                     {"page", "1"},
                                     {"lang", "ug"},
                                     {"token", "tok"}}));
        QCOMPARE(reqs[1].form.value("mode"), QStringLiteral("random"));
        QCOMPARE(reqs[2].form.value("mode"), QStringLiteral("random"));
        QCOMPARE(reqs[3].form, (Form{{"car", "keche"},
                                     {"exam", "1"},
                                     {"mode", "random"},
                                     {"limit", "100"},
                                     {"page", "1"},
                                     {"lang", "ug"},
                                     {"token", "tok"}}));
    }

    void jingxuanIsOneRequest() {
        server->on("/api/qutyarapi/getJingxuanQuestions",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, page(7, 200, "400")); });
        QCOMPARE(runTask(loadJingxuanQuestionList(kSubject1, vehicle(4))).size(), 200);
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(1));
        QCOMPARE(reqs[0].form, (Form{{"car", "motuoche"},
                                     {"exam", "1"},
                                     {"mode", "random"},
                                     {"limit", "200"},
                                     {"page", "1"},
                                     {"lang", "zh"},
                                     {"token", "tok"}}));
    }

    void leimuPaging_data() {
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("requests");
        QTest::newRow("total 1000: capped after the page that passes 500") << QByteArray("1000") << 600 << 3;
        QTest::newRow("total 300") << QByteArray("\"300\"") << 400 << 2; // pages are full; stop at >= total
        QTest::newRow("no total: one page") << QByteArray() << 200 << 1;
        QTest::newRow("total not a number: one page") << QByteArray("\"x\"") << 200 << 1;
    }
    void leimuPaging() {
        QFETCH(QByteArray, total);
        QFETCH(int, questions);
        QFETCH(int, requests);
        server->on("/api/qutyarapi/getLeimuQuestions", [total](const RecordedRequest& r) {
            return HttpFixture::envelope(1, page((pageOf(r) - 1) * 200 + 1, 200, total));
        });
        QCOMPARE(runTask(loadLeimuQuestionList(kSubject1, vehicle(1), 3)).size(), questions);
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(requests));
        QCOMPARE(reqs.back().form, (Form{{"car", "xiaoche"},
                                         {"exam", "1"},
                                         {"leimu", "3"},
                                         {"mode", "order"},
                                         {"limit", "200"},
                                         {"page", QString::number(requests)},
                                         {"lang", "zh"},
                                         {"token", "tok"}}));
    }

    void leimuStopsOnNonObjectReply() {
        server->on("/api/qutyarapi/getLeimuQuestions",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, "[]"); });
        QCOMPARE(runTask(loadLeimuQuestionList(kSubject1, vehicle(1), 1)).size(), 0);
        QCOMPARE(server->requests().size(), size_t(1));
    }

    void simulatedExamFiltersByType() {
        // 30 true/false questions between single-choice ones.
        QByteArray all = "[";
        for (int i = 1; i <= 70; ++i) {
            if (i > 1)
                all += ',';
            all += "{\"id\":" + QByteArray::number(i) + ",\"type\":" + (i % 7 < 3 ? "2" : "\"1\"") + "}";
        }
        all += ']';
        server->on("/api/index/flutterExam",
                   [all](const RecordedRequest&) { return HttpFixture::envelope(1, all); });
        const QuestionList panduan = runTask(loadQuestionListForSimulatedExam(kSubject1, vehicle(1), 40, 2));
        QCOMPARE(panduan.size(), 30);
        for (const auto& q : panduan)
            QCOMPARE(q.type, QStringLiteral("2"));
        const QuestionList danxuan = runTask(loadQuestionListForSimulatedExam(kSubject1, vehicle(1), 5, 1));
        QCOMPARE(danxuan.size(), 5);
        QCOMPARE(danxuan.first().id, std::optional<int>(3)); // server order kept
        QCOMPARE(runTask(loadQuestionListForSimulatedExam(kSubject1, vehicle(1), 1, 0)).size(), 70);
        QCOMPARE(server->requests()[0].form, (Form{{"car", "xiaoche"}, {"exam", "1"}, {"token", "tok"}}));

        server->on("/api/index/flutterExam",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, R"({"list":[]})"); });
        QCOMPARE(runTask(loadQuestionListForSimulatedExam(kSubject1, vehicle(1), 40, 0)).size(), 0);
    }

    void loaderErrorsReachTheCaller() {
        server->on("/api/index/flutterQuestions",
                   [](const RecordedRequest&) { return HttpFixture::envelope(0, "null", "\"busy\""); });
        const auto error =
            runTaskExpecting<HttpException>(loadQuestionListByMode(kSubject1, vehicle(1), "cuoti"));
        QVERIFY(error);
        QCOMPARE(*error, HttpException(0, "busy"));

        server->on("/api/qutyarapi/getJingxuanQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[{"id":1},{"id":2,"question":5}]})");
        });
        const auto bad =
            runTaskExpecting<std::runtime_error>(loadJingxuanQuestionList(kSubject1, vehicle(1)));
        QVERIFY(bad);
        QVERIFY(QString::fromUtf8(bad->what()).contains("\"question\""));

        Net::session().clear();
        const auto signedOut =
            runTaskExpecting<HttpException>(loadQuestionListForSimulatedExam(kSubject1, vehicle(1), 40, 0));
        QVERIFY(signedOut);
        QCOMPARE(signedOut->errCode, 401);
    }

    void readIdsFromServer() {
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(
                1, R"({"list":[{"id":"12"},{"id":"abc"},{"id":0},{"id":5},{}],"total":5})");
        });
        Prefs::store().setValue("wrong_question_CN_4_2", QStringList{"99"});
        QCOMPARE(runTask(getWrongQuestionList("CN", "4", 2)), (QList<int>{12, 5}));
        QCOMPARE(runTask(getCollectionList("CN", "4", 2)), (QList<int>{12, 5}));
        // The local copy is not touched by reading.
        QCOMPARE(Prefs::store().value("wrong_question_CN_4_2").toStringList(), QStringList{"99"});
        const auto reqs = server->requests();
        QCOMPARE(
            reqs[0].form,
            (Form{{"car", "huoche"}, {"exam", "4"}, {"mode", "cuoti"}, {"limit", "200"}, {"token", "tok"}}));
        QCOMPARE(reqs[1].form.value("mode"), QStringLiteral("collect"));
    }

    void readFallsBackToLocal_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << 200 << QByteArray("{\"list\":[]}") << false;
        QTest::newRow("server error") << 200 << QByteArray("null") << true; // envelope code 0 below
        QTest::newRow("http 500") << 500 << QByteArray("{\"list\":[]}") << true;
        QTest::newRow("reply not an object") << 200 << QByteArray("[1,2]") << true;
        QTest::newRow("list not a list") << 200 << QByteArray("{\"list\":5}") << true;
    }
    void readFallsBackToLocal() {
        QFETCH(int, status);
        QFETCH(QByteArray, data);
        QFETCH(bool, signedIn);
        server->on("/api/index/flutterQuestions", [=](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(data == "null" ? 0 : 1, data);
            r.status = status;
            return r;
        });
        if (!signedIn)
            Net::session().clear();
        Prefs::store().setValue("collection_UG_1_3", QStringList{"7", "x", "9"});
        QCOMPARE(runTask(getCollectionList("UG", "1", 3)), (QList<int>{7, 9}));
        QCOMPARE(runTask(getWrongQuestionList("UG", "1", 3)), QList<int>{}); // nothing stored
        QCOMPARE(server->requests().empty(), !signedIn);
    }

    // Server [3, 5], local [5, 7]: flip 3, then 7; store 5, 7.
    void syncFlipsSurplusThenMissing() {
        std::mutex m;
        std::set<int> onServer{3, 5};
        server->on("/api/index/flutterQuestions", [&](const RecordedRequest&) {
            std::lock_guard lock(m);
            QByteArray list;
            for (int id : onServer)
                list += (list.isEmpty() ? "" : ",") + QByteArray("{\"id\":") + QByteArray::number(id) + "}";
            return HttpFixture::envelope(1, "{\"list\":[" + list + "]}");
        });
        server->on("/api/index/cuoti", [&](const RecordedRequest& r) {
            std::lock_guard lock(m);
            const int id = r.form.value("id").toInt();
            if (!onServer.erase(id))
                onServer.insert(id);
            return HttpFixture::envelope(1, R"({"id":1,"state":1})");
        });
        runTask(saveWrongQuestionList("CN", "1", 1, {5, 7}));
        const auto flips = requestsTo("/api/index/cuoti");
        QCOMPARE(flips.size(), size_t(2));
        QCOMPARE(flips[0].form, (Form{{"car", "xiaoche"}, {"exam", "1"}, {"id", "3"}, {"token", "tok"}}));
        QCOMPARE(flips[1].form.value("id"), QStringLiteral("7"));
        QCOMPARE(onServer, (std::set<int>{5, 7}));
        QCOMPARE(Prefs::store().value("wrong_question_CN_1_1").toStringList(), (QStringList{"5", "7"}));

        // In line already: nothing to flip. An empty list removes everything and is stored as empty.
        server->clearRequests();
        runTask(saveWrongQuestionList("CN", "1", 1, {7, 5}));
        QVERIFY(requestsTo("/api/index/cuoti").empty());
        runTask(saveWrongQuestionList("CN", "1", 1, {}));
        QCOMPARE(requestsTo("/api/index/cuoti").size(), size_t(2));
        QVERIFY(onServer.empty());
        QCOMPARE(localIds("wrong_question_CN_1_1"), QList<int>{});
    }

    // A failure half-way stops the sync without an error; the local list is stored as given.
    void syncFailureMidwayKeepsLocalList() {
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[{"id":1},{"id":2}]})");
        });
        server->on("/api/index/like", [](const RecordedRequest& r) {
            if (r.form.value("id") == "2") {
                FixtureReply fail = HttpFixture::envelope(0, "null", "\"db locked\"");
                fail.status = 500;
                return fail;
            }
            return HttpFixture::envelope(1);
        });
        Prefs::store().setValue("collection_CN_4_2", QStringList{"1", "2"});
        runTask(saveCollectionList("CN", "4", 2, {3, 4}));
        const auto flips = requestsTo("/api/index/like");
        QCOMPARE(flips.size(), size_t(2)); // 1 flipped, 2 failed, 3 and 4 never sent
        QCOMPARE(flips[1].form.value("id"), QStringLiteral("2"));
        QCOMPARE(localIds("collection_CN_4_2"), (QList<int>{3, 4}));
    }

    void syncSkippedWhenServerUnreadable() {
        Net::session().clear();
        runTask(saveCollectionList("CN", "1", 1, {8, 9}));
        QVERIFY(server->requests().empty());
        QCOMPARE(localIds("collection_CN_1_1"), (QList<int>{8, 9}));

        Net::session().setToken("tok");
        server->on("/api/index/flutterQuestions",
                   [](const RecordedRequest&) { return HttpFixture::envelope(1, R"({"list":"broken"})"); });
        runTask(saveCollectionList("CN", "1", 1, {8}));
        QVERIFY(requestsTo("/api/index/like").empty());
        QCOMPARE(localIds("collection_CN_1_1"), QList<int>{8});
    }

    // Two saves of one list in flight: they run one after the other and the later list is what stays.
    void overlappingSavesKeepTheLaterList() {
        std::mutex m;
        std::set<int> onServer;
        int reads = 0;
        server->on("/api/index/flutterQuestions", [&](const RecordedRequest&) {
            std::lock_guard lock(m);
            QByteArray list;
            for (int id : onServer)
                list += (list.isEmpty() ? "" : ",") + QByteArray("{\"id\":") + QByteArray::number(id) + "}";
            FixtureReply r = HttpFixture::envelope(1, "{\"list\":[" + list + "]}");
            r.delayMs = reads++ == 0 ? 150 : 0; // the first save is the slow one
            return r;
        });
        server->on("/api/index/cuoti", [&](const RecordedRequest& r) {
            std::lock_guard lock(m);
            const int id = r.form.value("id").toInt();
            if (!onServer.erase(id))
                onServer.insert(id);
            return HttpFixture::envelope(1);
        });
        bool firstDone = false, secondDone = false;
        // (Arguments are made outside the coroutine lambdas: GCC 12 rejects string literals in them.)
        const QString cn = QStringLiteral("CN"), one = QStringLiteral("1");
        const QList<int> older{5}, newer{5, 7};
        auto first = [&]() -> QCoro::Task<void> {
            co_await saveWrongQuestionList(cn, one, 1, older);
            firstDone = true;
        };
        auto second = [&]() -> QCoro::Task<void> {
            co_await saveWrongQuestionList(cn, one, 1, newer);
            secondDone = true;
        };
        auto a = first();
        auto b = second();
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && secondDone, 5000);
        QCOMPARE(localIds("wrong_question_CN_1_1"), (QList<int>{5, 7}));
        QCOMPARE(onServer, (std::set<int>{5, 7}));
    }

    void examRecord() {
        server->on("/api/index/examlog", [](const RecordedRequest&) { return HttpFixture::envelope(1); });
        runTask(saveSimulatedExamRecord(kSubject4, vehicle(2), 92, 100, true,
                                        std::chrono::milliseconds(125'900)));
        QCOMPARE(server->requests()[0].form, (Form{{"car", "huoche"},
                                                   {"exam", "4"},
                                                   {"score", "92"},
                                                   {"minut", "2"},
                                                   {"sikut", "125"},
                                                   {"token", "tok"}}));
        // A failed report still leaves its history entry; the key has no language part.
        config.updateLan(QStringLiteral("UG"));
        server->on("/api/index/examlog",
                   [](const RecordedRequest&) { return HttpFixture::envelope(0, "null", "\"no\""); });
        runTask(saveSimulatedExamRecord(kSubject4, vehicle(2), 40, 100, false, std::chrono::seconds(2700)));
        const QStringList history = Prefs::store().value("exam_history_4_2").toStringList();
        QCOMPARE(history.size(), 2);
        QVERIFY(history[0].startsWith("{\"ts\":"));
        QVERIFY(history[0].endsWith(
            R"(,"subject":"4","licenseTypeId":2,"score":92,"totalScore":100,"passed":true,"costSeconds":125})"));
        const QJsonObject second = QJsonDocument::fromJson(history[1].toUtf8()).object();
        QCOMPARE(second.value("passed").toBool(), false);
        QCOMPARE(second.value("costSeconds").toInt(), 2700);
        QVERIFY(qAbs(second.value("ts").toDouble() - double(QDateTime::currentMSecsSinceEpoch())) < 60'000);

        // No vehicle: id 0 in the key, null in the entry.
        runTask(
            saveSimulatedExamRecord(kSubject1, ConfigItemModel{}, 0, 100, false, std::chrono::seconds(1)));
        QVERIFY(
            Prefs::store().value("exam_history_1_0").toStringList()[0].contains("\"licenseTypeId\":null"));
    }
};

QTEST_GUILESS_MAIN(QuestionUtilTest)
#include "question_service_test.moc"
