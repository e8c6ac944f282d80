// Question loading and study-record sync against an in-process server that records every request:
// paging and stop rules, the exact form fields of each call, the local fall-back, and what a study-list
// save sends, keeps pending for later or drops.
#include "coro_wait.h"
#include "domain/vehicle_rules.h"
#include "http_fixture.h"
#include "page_test_base.h"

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
#include <QUuid>
#include <map>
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

VehicleType vehicle(std::optional<int> id, std::optional<QString> type = std::nullopt) {
    VehicleType v;
    v.id = id;
    v.type = std::move(type);
    return v;
}

// A wrong book or collection held by the in-process server: listed in pages as the reference server
// lists it ({"list", "total"}, `limit` and `page` honoured) and flipped one id per request, answering the
// membership the flip left (`state`).
struct ServerList {
    explicit ServerList(std::vector<int> initial) : ids(std::move(initial)) {}

    std::mutex m;
    std::vector<int> ids;
    std::set<int> unlisted;   // held but left out of the list (put in after the list was read)
    QByteArray stateData;     // answered to every flip instead of the true state, when set
    int firstListDelayMs = 0; // the first list request answers this late
    // A flip of these ids answers the reply given instead; `second` says whether the flip happened anyway.
    std::map<int, std::pair<FixtureReply, bool>> failures;

    void serve(HttpFixture& server, const QString& flipPath) {
        server.on("/api/index/flutterQuestions", [this](const RecordedRequest& r) { return listPage(r); });
        server.on(flipPath, [this](const RecordedRequest& r) { return flip(r); });
    }

    std::vector<int> held() {
        std::lock_guard lock(m);
        return ids;
    }

private:
    FixtureReply listPage(const RecordedRequest& r) {
        std::lock_guard lock(m);
        std::vector<int> listed;
        for (int id : ids)
            if (!unlisted.count(id))
                listed.push_back(id);
        const size_t limit = size_t(r.form.value("limit", "200").toInt());
        const size_t begin = size_t(r.form.value("page", "1").toInt() - 1) * limit;
        QByteArray list;
        for (size_t i = begin; i < listed.size() && i < begin + limit; ++i)
            list +=
                (list.isEmpty() ? "" : ",") + QByteArray("{\"id\":") + QByteArray::number(listed[i]) + "}";
        FixtureReply reply = HttpFixture::envelope(
            1, "{\"list\":[" + list + "],\"total\":" + QByteArray::number(qsizetype(listed.size())) + "}");
        reply.delayMs = std::exchange(firstListDelayMs, 0);
        return reply;
    }

    FixtureReply flip(const RecordedRequest& r) {
        std::lock_guard lock(m);
        const int id = r.form.value("id").toInt();
        const auto failure = failures.find(id);
        const bool flips = failure == failures.end() || failure->second.second;
        bool held = std::find(ids.begin(), ids.end(), id) != ids.end();
        if (flips) {
            if (held)
                ids.erase(std::find(ids.begin(), ids.end(), id));
            else
                ids.push_back(id);
            held = !held;
        }
        if (failure != failures.end()) {
            return failure->second.first;
        }
        return HttpFixture::envelope(1, stateData.isEmpty() ? "{\"id\":" + QByteArray::number(id) +
                                                                  ",\"state\":" + (held ? "1" : "0") + "}"
                                                            : stateData);
    }
};

const SubjectType kSubject1{"1", QStringLiteral("科目一")};
const SubjectType kSubject4{"4", QStringLiteral("科目四")};
} // namespace

class QuestionUtilTest : public PageTest {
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

    QList<int> flippedIds(const QString& path) const {
        QList<int> ids;
        for (const auto& r : requestsTo(path))
            ids.append(r.form.value("id").toInt());
        return ids;
    }

    static QCoro::Task<void> save(bool wrongBook, const QString& exam, int vehicleId,
                                  const StudyListChanges& changes) {
        return wrongBook ? saveWrongQuestionChanges(QStringLiteral("CN"), exam, vehicleId, changes)
                         : saveCollectionChanges(QStringLiteral("CN"), exam, vehicleId, changes);
    }

    void initSuite() override {
        Registry::put(&config);
        useToken(QStringLiteral("tok"));
    }

    // A server of its own per test.
    void initPage() override {
        server = std::make_unique<HttpFixture>();
        useServer(server->baseUrl());
        config.updateLan(QStringLiteral("CN"));
    }

    void cleanupPage() override { server.reset(); }

private slots:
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
        // The local category file's entries are typed "jiashizheng": not a code the server knows.
        QTest::newRow("jiashizheng, id 2") << 2 << "jiashizheng"
                                           << "huoche";
        QTest::newRow("unknown code, id 9") << 9 << "sanlunche"
                                            << "9";
        QTest::newRow("code in capitals") << 4 << "MOTUOCHE"
                                          << "motuoche";
        QTest::newRow("nothing") << -1 << "<none>"
                                 << "1";
    }
    void carCode() {
        QFETCH(int, id);
        QFETCH(QString, type);
        QFETCH(QString, car);
        QCOMPARE(vehicle_rules::vehicleCode(
                     vehicle(id < 0 ? std::nullopt : std::optional<int>(id),
                             type == "<none>" ? std::nullopt : std::optional<QString>(type))),
                 car);
        QCOMPARE(vehicle_rules::vehicleCode(std::optional<VehicleType>()), QStringLiteral("1"));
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
        QCOMPARE(runTask(loadSelectedQuestions(kSubject1, vehicle(4))).size(), 200);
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
        QCOMPARE(runTask(loadCategoryQuestions(kSubject1, vehicle(1), 3)).size(), questions);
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
        QCOMPARE(runTask(loadCategoryQuestions(kSubject1, vehicle(1), 1)).size(), 0);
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
        const QuestionList trueFalseCount =
            runTask(loadQuestionListForSimulatedExam(kSubject1, vehicle(1), 40, 2));
        QCOMPARE(trueFalseCount.size(), 30);
        for (const auto& q : trueFalseCount)
            QCOMPARE(q.type, QStringLiteral("2"));
        const QuestionList singleChoiceCount =
            runTask(loadQuestionListForSimulatedExam(kSubject1, vehicle(1), 5, 1));
        QCOMPARE(singleChoiceCount.size(), 5);
        QCOMPARE(singleChoiceCount.first().id, std::optional<int>(3)); // server order kept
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
        const auto bad = runTaskExpecting<std::runtime_error>(loadSelectedQuestions(kSubject1, vehicle(1)));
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
        QCOMPARE(reqs.size(), size_t(2));
        QCOMPARE(reqs[0].form, (Form{{"car", "huoche"},
                                     {"exam", "4"},
                                     {"mode", "cuoti"},
                                     {"limit", "200"},
                                     {"page", "1"},
                                     {"token", "tok"}}));
        QCOMPARE(reqs[1].form.value("mode"), QStringLiteral("collect"));
    }

    // Every page of the server's list, bounded like the loaders; a page that fails fails the whole read
    // (a part of the list is never taken for the list).
    void readsEveryPage_data() {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("held"); // ids the server holds when it honours `page`
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<bool>("ignoresPage");
        QTest::addColumn<int>("failingPage"); // 0: none
        QTest::addColumn<int>("ids");         // -1: the local copy
        QTest::addColumn<int>("requests");
        QTest::newRow("205 in two pages") << 200 << 205 << QByteArray("205") << false << 0 << 205 << 2;
        QTest::newRow("total as text") << 200 << 450 << QByteArray("\"450\"") << false << 0 << 450 << 3;
        QTest::newRow("short pages: total / limit + 1 pages")
            << 100 << 1000 << QByteArray("450") << false << 0 << 300 << 3;
        QTest::newRow("page ignored, huge total")
            << 200 << 200 << QByteArray("1000000") << true << 0 << 200 << 2;
        QTest::newRow("total missing: one page") << 200 << 450 << QByteArray() << false << 0 << 200 << 1;
        QTest::newRow("second page fails") << 200 << 450 << QByteArray("450") << false << 2 << -1 << 2;
    }
    void readsEveryPage() {
        QFETCH(int, perPage);
        QFETCH(int, held);
        QFETCH(QByteArray, total);
        QFETCH(bool, ignoresPage);
        QFETCH(int, failingPage);
        QFETCH(int, ids);
        QFETCH(int, requests);
        server->on("/api/index/flutterQuestions", [=](const RecordedRequest& r) {
            const int p = ignoresPage ? 1 : pageOf(r);
            if (p == failingPage)
                return HttpFixture::envelope(0, "null", "\"busy\"");
            const int count = std::clamp(held - (p - 1) * perPage, 0, perPage);
            return HttpFixture::envelope(1, page((p - 1) * perPage + 1, count, total));
        });
        Prefs::store().setValue("collection_CN_1_1", QStringList{"99"});
        const QList<int> read = runTask(getCollectionList("CN", "1", 1));
        if (ids < 0) {
            QCOMPARE(read, QList<int>{99});
        } else {
            QCOMPARE(read.size(), ids);
            QCOMPARE(read.first(), 1);
            QCOMPARE(read.last(), ids);
        }
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(requests));
        QCOMPARE(pageOf(reqs.back()), requests);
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

    // Only the changed ids whose membership differs from the server's list are flipped; ids the session
    // did not name are left alone, a stale local copy is ignored, and the stored copy follows the server.
    // An unchanged list sends nothing.
    void saveSendsOnlyTheChanges_data() {
        QTest::addColumn<bool>("wrongBook");
        QTest::newRow("wrong book") << true;
        QTest::newRow("collection") << false;
    }
    void saveSendsOnlyTheChanges() {
        QFETCH(bool, wrongBook);
        const QString path = wrongBook ? "/api/index/cuoti" : "/api/index/like";
        const QString key = wrongBook ? "wrong_question_CN_4_2" : "collection_CN_4_2";
        ServerList list({3, 5, 9});
        list.serve(*server, path);
        Prefs::store().setValue(key, QStringList{"1", "2"}); // older than the server's list
        StudyListChanges changes;
        changes.add(7);
        changes.add(5); // already in
        changes.remove(3);
        changes.remove(4); // already out
        runTask(save(wrongBook, "4", 2, changes));
        const auto flips = requestsTo(path);
        QCOMPARE(flips.size(), size_t(2));
        QCOMPARE(flips[0].form, (Form{{"car", "huoche"}, {"exam", "4"}, {"id", "3"}, {"token", "tok"}}));
        QCOMPARE(flips[1].form.value("id"), QStringLiteral("7"));
        QCOMPARE(list.held(), (std::vector<int>{5, 9, 7}));
        QCOMPARE(localIds(key), (QList<int>{5, 9, 7}));
        QVERIFY(pendingChanges(key).isEmpty());
        QVERIFY(!Prefs::store().contains(key + "_pending"));

        server->clearRequests();
        runTask(save(wrongBook, "4", 2, StudyListChanges{}));
        QVERIFY(server->requests().empty());
        QCOMPARE(localIds(key), (QList<int>{5, 9, 7}));
    }

    // The flip answers the membership it left (`state`). Landing the wrong way means the list was out of
    // date for that id: it is flipped back; landing wrong again leaves the change pending. An answer
    // without `state` confirms nothing: the change stays pending, to be checked against the list next time.
    void flipStateIsChecked_data() {
        QTest::addColumn<QByteArray>("stateData"); // "" = the true state
        QTest::addColumn<int>("flips");
        QTest::addColumn<bool>("pending");
        QTest::newRow("list out of date: flipped back") << QByteArray() << 2 << false;
        QTest::newRow("wrong twice: pending") << QByteArray(R"({"id":9,"state":0})") << 2 << true;
        QTest::newRow("no state: unconfirmed") << QByteArray(R"({"id":9})") << 1 << true;
    }
    void flipStateIsChecked() {
        QFETCH(QByteArray, stateData);
        QFETCH(int, flips);
        QFETCH(bool, pending);
        ServerList list({2, 9});
        list.unlisted = {9}; // another device put 9 in after the list was read
        list.stateData = stateData;
        list.serve(*server, "/api/index/cuoti");
        StudyListChanges changes;
        changes.add(9);
        runTask(save(true, "1", 1, changes));
        QCOMPARE(requestsTo("/api/index/cuoti").size(), size_t(flips));
        QCOMPARE(pendingChanges("wrong_question_CN_1_1").added, pending ? QSet<int>{9} : QSet<int>{});
        QVERIFY(localIds("wrong_question_CN_1_1").contains(9));
        if (stateData.isEmpty())
            QCOMPARE(list.held(), (std::vector<int>{2, 9}));
    }

    // Changes 1, 2, 3 with the flip of 2 failing. A failed transfer (time-out, HTTP error, unreadable reply)
    // or a lost session stops the save; a refused id stays pending while the rest go; an id the server
    // does not know is dropped. The next save decides again from the server's list, so a flip that landed
    // although its answer was lost is not sent twice.
    void oneFailingFlip_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("landed");
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<QList<int>>("pending");
        QTest::addColumn<QList<int>>("sentNext");
        QTest::addColumn<bool>("dropped");
        const QByteArray notFound = R"({"code":0,"msg":"Question not found","time":"1","data":null})";
        QTest::newRow("time-out, landed")
            << 200 << QByteArray(R"({"code":1,"data":{"id":2,"state":1}})") << 1500 << true
            << QList<int>{1, 2} << QList<int>{2, 3} << QList<int>{3} << false;
        QTest::newRow("reply not JSON") << 200 << QByteArray("<html>") << 0 << true << QList<int>{1, 2}
                                        << QList<int>{2, 3} << QList<int>{3} << false;
        QTest::newRow("signed out (401)")
            << 200 << QByteArray(R"({"code":401,"msg":"Please log in first","time":"1","data":null})") << 0
            << false << QList<int>{1, 2} << QList<int>{2, 3} << QList<int>{2, 3} << false;
        QTest::newRow("http 500") << 500 << QByteArray() << 0 << false << QList<int>{1, 2} << QList<int>{2, 3}
                                  << QList<int>{2, 3} << false;
        QTest::newRow("refused") << 200 << QByteArray(R"({"code":0,"msg":"busy","time":"1","data":null})")
                                 << 0 << false << QList<int>{1, 2, 3} << QList<int>{2} << QList<int>{2}
                                 << false;
        QTest::newRow("unknown question")
            << 200 << notFound << 0 << false << QList<int>{1, 2, 3} << QList<int>{} << QList<int>{} << true;
    }
    void oneFailingFlip() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(bool, landed);
        QFETCH(QList<int>, sent);
        QFETCH(QList<int>, pending);
        QFETCH(QList<int>, sentNext);
        QFETCH(bool, dropped);
        Net::instance().setReceiveTimeoutForTest(300);
        ServerList list({});
        FixtureReply failure{status, body, "application/json", delayMs, {}};
        list.failures[2] = {failure, landed};
        list.serve(*server, "/api/index/like");
        StudyListChanges changes;
        for (int id : {3, 1, 2})
            changes.add(id);
        runTask(save(false, "1", 1, changes));
        QCOMPARE(flippedIds("/api/index/like"), sent);
        const QList<int> pendingIds = pendingChanges("collection_CN_1_1").added.values();
        QCOMPARE(QSet<int>(pendingIds.begin(), pendingIds.end()), QSet<int>(pending.begin(), pending.end()));
        // The learner still sees every change that was not dropped.
        QCOMPARE(localIds("collection_CN_1_1").contains(2), !dropped);

        // The next save, with the server healthy again, sends what is pending and nothing else.
        list.failures.clear();
        Net::session().setToken("tok");
        server->clearRequests();
        runTask(save(false, "1", 1, StudyListChanges{}));
        QCOMPARE(flippedIds("/api/index/like"), sentNext);
        QVERIFY(pendingChanges("collection_CN_1_1").isEmpty());
        std::vector<int> held = list.held();
        std::sort(held.begin(), held.end());
        QCOMPARE(held, (dropped ? std::vector<int>{1, 3} : std::vector<int>{1, 2, 3}));
    }

    // When the server's list cannot be read, nothing is flipped: every change stays pending and the
    // stored copy shows it.
    void unreadableListKeepsChangesPending_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QByteArray>("listData");
        QTest::newRow("signed out") << false << QByteArray(R"({"list":[]})");
        QTest::newRow("list not a list") << true << QByteArray(R"({"list":"broken"})");
        QTest::newRow("second page fails") << true << QByteArray();
    }
    void unreadableListKeepsChangesPending() {
        QFETCH(bool, signedIn);
        QFETCH(QByteArray, listData);
        server->on("/api/index/flutterQuestions", [listData](const RecordedRequest& r) {
            if (!listData.isEmpty())
                return HttpFixture::envelope(1, listData);
            return pageOf(r) == 1 ? HttpFixture::envelope(1, page(1, 200, "300"))
                                  : HttpFixture::envelope(0, "null", "\"busy\"");
        });
        server->on("/api/index/cuoti", [](const RecordedRequest&) { return HttpFixture::envelope(1); });
        if (!signedIn)
            Net::session().clear();
        Prefs::store().setValue("wrong_question_CN_1_1", QStringList{"4", "5"});
        StudyListChanges changes;
        changes.add(8);
        changes.remove(4);
        runTask(save(true, "1", 1, changes));
        QVERIFY(requestsTo("/api/index/cuoti").empty());
        QCOMPARE(localIds("wrong_question_CN_1_1"), (QList<int>{5, 8}));
        const StudyListChanges pending = pendingChanges("wrong_question_CN_1_1");
        QCOMPARE(pending.added, QSet<int>{8});
        QCOMPARE(pending.removed, QSet<int>{4});
    }

    // Offline, changes pile up (the latest decision about an id wins) and the learner sees them in every
    // read; the first save that reaches the server sends them first, in the order they were decided.
    void offlineChangesWaitForTheServer() {
        server.reset(); // nothing listens at the base URL any more
        Prefs::store().setValue("wrong_question_CN_1_1", QStringList{"2", "4"});
        StudyListChanges first;
        first.add(5);
        first.add(6);
        first.remove(2);
        runTask(save(true, "1", 1, first));
        StudyListChanges second;
        second.remove(5);
        runTask(save(true, "1", 1, second));
        QCOMPARE(Prefs::store().value("wrong_question_CN_1_1_pending").toStringList(),
                 (QStringList{"-2", "+6", "-5"}));
        QCOMPARE(runTask(getWrongQuestionList("CN", "1", 1)), (QList<int>{4, 6}));

        server = std::make_unique<HttpFixture>();
        AppSettings::setServerBaseUrl(server->baseUrl());
        Net::reset();
        Net::session().setToken(QStringLiteral("tok"));
        ServerList list({2, 4, 5});
        list.serve(*server, "/api/index/cuoti");
        QCOMPARE(runTask(getWrongQuestionList("CN", "1", 1)), (QList<int>{4, 6})); // server's list + pending
        QVERIFY(requestsTo("/api/index/cuoti").empty());                           // reading sends nothing

        StudyListChanges third;
        third.add(8);
        runTask(save(true, "1", 1, third));
        QCOMPARE(flippedIds("/api/index/cuoti"), (QList<int>{2, 6, 5, 8}));
        QCOMPARE(list.held(), (std::vector<int>{4, 6, 8}));
        QCOMPARE(localIds("wrong_question_CN_1_1"), (QList<int>{4, 6, 8}));
        QVERIFY(!Prefs::store().contains("wrong_question_CN_1_1_pending"));
    }

    // Two saves of one list in flight: they run one after the other. Run together, both would read the
    // same list and the second would not take out the id the first puts in.
    void overlappingSavesRunOneAfterTheOther() {
        ServerList list({});
        list.firstListDelayMs = 150; // the first save is the slow one
        list.serve(*server, "/api/index/cuoti");
        bool firstDone = false, secondDone = false;
        // (Arguments are made outside the coroutine lambdas: GCC 12 rejects string literals in them.)
        const QString cn = QStringLiteral("CN"), one = QStringLiteral("1");
        StudyListChanges older, newer;
        older.add(5);
        newer.remove(5);
        newer.add(7);
        auto first = [&]() -> QCoro::Task<void> {
            co_await saveWrongQuestionChanges(cn, one, 1, older);
            firstDone = true;
        };
        auto second = [&]() -> QCoro::Task<void> {
            co_await saveWrongQuestionChanges(cn, one, 1, newer);
            secondDone = true;
        };
        auto a = first();
        auto b = second();
        QTRY_VERIFY_WITH_TIMEOUT(firstDone && secondDone, 5000);
        QCOMPARE(list.held(), std::vector<int>{7});
        QCOMPARE(localIds("wrong_question_CN_1_1"), QList<int>{7});
    }

    // A running session's decisions are pending from the moment they are made: an application that ends
    // before the session saves loses none (the learner sees them, and the next save sends them), and a
    // save already under way when one is made leaves it pending instead of overwriting it.
    void sessionDecisionsArePendingAtOnce() {
        ServerList list({2});
        list.firstListDelayMs = 150;
        list.serve(*server, "/api/index/cuoti");
        const QString cn = QStringLiteral("CN"), one = QStringLiteral("1");
        StudyListChanges earlier;
        earlier.add(5);
        bool saved = false;
        auto save = [&]() -> QCoro::Task<void> {
            co_await saveWrongQuestionChanges(cn, one, 1, earlier);
            saved = true;
        };
        auto running = save();
        keepWrongQuestionChange(cn, one, 1, 6, true); // while the save waits for the list
        keepWrongQuestionChange(cn, one, 1, 2, false);
        QTRY_VERIFY_WITH_TIMEOUT(saved, 5000);
        QCOMPARE(flippedIds("/api/index/cuoti"), QList<int>{5});
        QCOMPARE(Prefs::store().value("wrong_question_CN_1_1_pending").toStringList(),
                 (QStringList{"+6", "-2"}));
        QCOMPARE(runTask(getWrongQuestionList(cn, one, 1)), (QList<int>{5, 6}));

        // The application ends here without the session's save; the next save of the list sends them.
        keepCollectionChange(cn, one, 1, 9, true);
        QCOMPARE(pendingChanges("collection_CN_1_1").added, QSet<int>{9});
        server->clearRequests();
        runTask(saveWrongQuestionChanges(cn, one, 1, StudyListChanges{}));
        QCOMPARE(flippedIds("/api/index/cuoti"), (QList<int>{6, 2}));
        QCOMPARE(list.held(), (std::vector<int>{5, 6}));
        QVERIFY(!Prefs::store().contains("wrong_question_CN_1_1_pending"));
    }

    // A decision noted while a save is under way is kept by what it decides, not only by its question: a
    // removal of the question the save is adding stays pending as a removal.
    void aReversalDuringASaveStaysPending() {
        ServerList list({});
        list.firstListDelayMs = 150;
        list.serve(*server, "/api/index/cuoti");
        const QString cn = QStringLiteral("CN"), one = QStringLiteral("1");
        StudyListChanges adding;
        adding.add(5);
        bool saved = false;
        auto save = [&]() -> QCoro::Task<void> {
            co_await saveWrongQuestionChanges(cn, one, 1, adding);
            saved = true;
        };
        auto running = save();
        keepWrongQuestionChange(cn, one, 1, 5, false); // while the save waits for the list
        QTRY_VERIFY_WITH_TIMEOUT(saved, 5000);
        QCOMPARE(flippedIds("/api/index/cuoti"), QList<int>{5});
        QCOMPARE(Prefs::store().value("wrong_question_CN_1_1_pending").toStringList(), QStringList{"-5"});
        QCOMPARE(pendingChanges("wrong_question_CN_1_1").removed, QSet<int>{5});
    }

    void examRecord() {
        server->on("/api/index/examlog", [](const RecordedRequest&) { return HttpFixture::envelope(1); });
        runTask(saveSimulatedExamRecord(kSubject4, vehicle(2), 92, 100, true,
                                        std::chrono::milliseconds(125'900)));
        Form sent = server->requests()[0].form;
        // A client-made id, so that the server stores the report once however often it goes.
        QCOMPARE(QUuid::fromString(sent.take("client_id")).isNull(), false);
        QCOMPARE(sent, (Form{{"car", "huoche"},
                             {"exam", "4"},
                             {"score", "92"},
                             {"minut", "2"},
                             {"sikut", "125"},
                             {"token", "tok"}}));
        QCOMPARE(pendingExamLogCount(), 0);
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
        runTask(saveSimulatedExamRecord(kSubject1, VehicleType{}, 0, 100, false, std::chrono::seconds(1)));
        QVERIFY(
            Prefs::store().value("exam_history_1_0").toStringList()[0].contains("\"licenseTypeId\":null"));
    }
};

QTEST_GUILESS_MAIN(QuestionUtilTest)
#include "question_service_test.moc"
