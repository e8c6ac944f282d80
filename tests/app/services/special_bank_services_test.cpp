// The three special-bank services against an in-process server: request bodies, and who lets errors
// through (full-score and cancellation recovery) and who never does (three abilities).
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"

#include "services/net.h"
#include "services/special_bank_service.h"
#include "services/three_ability_service.h"

#include <QJsonObject>
#include <QTest>

using Form = QMap<QString, QString>;

namespace {
// Builds the data part of an answer: ids count up from firstId, and all items share one
// question_type. For example, (100, 10, 1) gives ids 100 to 109 of type 1. The comma goes in front
// of every item but the first, so the list stays valid JSON, also when count is 0.
QByteArray sanliQuestions(int firstId, int count, int questionType) {
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(firstId + i) +
                ",\"question_type\":" + QByteArray::number(questionType) + ",\"title\":\"题\"}";
    return "{\"questions\":[" + list + "]}";
}
} // namespace

// Each test first sets the answers on its server, then runs a service call to its end with
// runTask, and last compares the result and the requests the server recorded. The tests that clear
// the session do so after the calls that need a token.
class SpecialBankServicesTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;

    // The token set here is what the forms are later expected to carry as "tok". Tests running
    // after one that cleared the session still expect it, so they count on a session set up anew.
    void initSuite() override { useToken(QStringLiteral("tok")); }

    // A server of its own per test.
    void initPage() override {
        // The server has to exist before its address can be handed on. A new one also starts with
        // no recorded requests, which is why tests can index them from 0.
        server = std::make_unique<HttpFixture>();
        useServer(server->baseUrl());
    }

    void cleanupPage() override { server.reset(); }

private slots:
    // runTask waits for one call before the next starts, so the recorded requests stand in the
    // order of the calls below: reqs[3] belongs to getStatistics(2).
    void bodiesOfBothBanks() {
        // Two prefixes times three operations give six routes with one common answer; the calls
        // can then differ in nothing but path and form.
        for (const QString& prefix :
             {QStringLiteral("/api/manfenxuexiapi/"), QStringLiteral("/api/zhuxiaohuifuapi/")})
            for (const char* op : {"getConfig", "getStatistics", "getTestQuestions"})
                server->on(prefix + op,
                           [](const RecordedRequest&) { return HttpFixture::envelope(1, "{\"total\":3}"); });

        runTask(SpecialBankService::fullScore().getConfig());
        runTask(SpecialBankService::fullScore().getStatistics(0));
        runTask(SpecialBankService::fullScore().getStatistics());
        runTask(SpecialBankService::fullScore().getStatistics(2));
        runTask(SpecialBankService::fullScore().getTestQuestions(1, 200, 1));
        runTask(SpecialBankService::fullScore().getTestQuestions(3, 40, 1, 3));
        // The last argument, 0, must leave question_type out of the form, whereas the 3 in the
        // call before is sent.
        const QJsonValue data = runTask(SpecialBankService::licenseRestore().getTestQuestions(2, 20, 1, 0));
        QCOMPARE(data.toObject().value("total").toInt(), 3);
        runTask(SpecialBankService::licenseRestore().getStatistics(-1));

        const auto reqs = server->requests();
        // Checked before indexing: a failed QCOMPARE leaves the test, so reqs[7] is not read from
        // a shorter list.
        QCOMPARE(reqs.size(), size_t(8));
        QCOMPARE(reqs[0].path, QStringLiteral("/api/manfenxuexiapi/getConfig"));
        // Comparing the whole map also catches a field too many. The outer parentheses keep the
        // macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(reqs[0].form, (Form{{"token", "tok"}}));
        QCOMPARE(reqs[1].form, (Form{{"token", "tok"}})); // getStatistics(0): no car_type
        QCOMPARE(reqs[2].form, (Form{{"token", "tok"}})); // getStatistics(none)
        QCOMPARE(reqs[3].form, (Form{{"car_type", "2"}, {"token", "tok"}}));
        QCOMPARE(reqs[4].form,
                 (Form{{"car_type", "1"}, {"count", "200"}, {"random", "1"}, {"token", "tok"}}));
        QCOMPARE(reqs[5].form, (Form{{"car_type", "3"},
                                     {"count", "40"},
                                     {"random", "1"},
                                     {"question_type", "3"},
                                     {"token", "tok"}}));
        QCOMPARE(reqs[6].path, QStringLiteral("/api/zhuxiaohuifuapi/getTestQuestions"));
        QCOMPARE(reqs[6].form, (Form{{"car_type", "2"}, {"count", "20"}, {"random", "1"}, {"token", "tok"}}));
        // A negative car type is left out just like 0 and no argument.
        QCOMPARE(reqs[7].form, (Form{{"token", "tok"}}));
    }

    // Two kinds of failure must reach the caller as HttpException: an answer with code 0, and a
    // call made without a session.
    void specialBanksLetErrorsThrough() {
        server->on("/api/manfenxuexiapi/getTestQuestions",
                   [](const RecordedRequest&) { return HttpFixture::envelope(0, "null", "\"no bank\""); });
        const auto error =
            runTaskExpecting<HttpException>(SpecialBankService::fullScore().getTestQuestions(1, 100, 0));
        QVERIFY(error);
        QCOMPARE(*error, HttpException(0, "no bank"));
        // No answer is set for this getConfig, so the 401 expected below is not one that the test
        // prepared.
        Net::session().clear();
        const auto signedOut =
            runTaskExpecting<HttpException>(SpecialBankService::licenseRestore().getConfig());
        QVERIFY(signedOut);
        QCOMPARE(signedOut->errCode, 401);
    }

    // The exam is put together from two requests, ten questions of type 1 and ten of type 2, asked
    // for in that order.
    void sanliMockExamMixesBothKinds() {
        server->on("/api/sanliapi/getTestQuestions", [](const RecordedRequest& r) {
            // The ids depend on the type asked for: type 1 gets 100 to 109, type 2 gets 200 to
            // 209. As the ranges don't overlap, 20 different ids show that both answers went in
            // whole.
            const int type = r.form.value("question_type").toInt();
            return HttpFixture::envelope(1, sanliQuestions(type * 100, 10, type));
        });
        const QList<ThreeAbilityQuestion> list = runTask(ThreeAbilityService::getMockExamQuestions());
        QCOMPARE(list.size(), 20);
        int trueFalseCount = 0;
        QSet<int> ids;
        for (const auto& q : list) {
            // The comparison adds 1 when true and 0 when false.
            trueFalseCount += q.questionType == 1;
            ids.insert(q.id);
        }
        QCOMPARE(trueFalseCount, 10);
        QCOMPARE(ids.size(), 20);
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(2));
        QCOMPARE(reqs[0].form, (Form{{"test_type", "1"},
                                     {"count", "10"},
                                     {"random", "1"},
                                     {"question_type", "1"},
                                     {"token", "tok"}}));
        QCOMPARE(reqs[1].form.value("question_type"), QStringLiteral("2"));
    }

    // Every failure gives the empty result, never an error.
    void sanliNeverThrows_data() {
        // The rows fail at different layers: the code in the envelope, the HTTP status, the shape
        // of the data, and the content of a question.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("statisticsFail"); // the same answer may be valid statistics
        QTest::newRow("server error") << 200 << QByteArray("null") << 0 << true;
        QTest::newRow("http 500") << 500 << QByteArray("{}") << 1 << true;
        QTest::newRow("data not a map") << 200 << QByteArray("[1]") << 1 << true;
        // The data is still a map here, which is enough for getStatistics to give a value, hence
        // false in the last column.
        QTest::newRow("questions not a list")
            << 200 << QByteArray(R"({"questions":5,"list":5})") << 1 << false;
        // One unreadable question empties the whole page: the total must come out as 0, although a
        // total given as text is readable, as sanliQuestionListAndStatistics shows.
        QTest::newRow("bad question")
            << 200 << QByteArray(R"({"questions":[{"id":"x"}],"list":[{"id":"x"}],"total":"2"})") << 1
            << true;
    }
    void sanliNeverThrows() {
        QFETCH(int, status);
        QFETCH(QByteArray, data);
        QFETCH(int, code);
        QFETCH(bool, statisticsFail);
        for (const char* path : {"/api/sanliapi/getTestQuestions", "/api/sanliapi/getQuestionList",
                                 "/api/sanliapi/getStatistics"})
            server->on(path, [=](const RecordedRequest&) {
                // The handler runs later and stays with the server after this function returns, so
                // it holds copies of the row's values. The status is set afterwards, on the
                // finished envelope.
                FixtureReply r = HttpFixture::envelope(code, data);
                r.status = status;
                return r;
            });
        QVERIFY(runTask(ThreeAbilityService::getMockExamQuestions()).isEmpty());
        const ThreeAbilityQuestionPage page = runTask(ThreeAbilityService::getQuestionList());
        QVERIFY(page.list.isEmpty());
        // The empty page still names the page and size that were asked for, 1 and 100; the two
        // totals are 0.
        QCOMPARE(page.total, 0);
        QCOMPARE(page.page, 1);
        QCOMPARE(page.pageSize, 100);
        QCOMPARE(page.totalPages, 0);
        // The ! turns the optional into a bool that is true when there are no statistics, so it
        // can be compared with the column.
        QCOMPARE(!runTask(ThreeAbilityService::getStatistics()), statisticsFail);
        // Without a session the results are empty in all rows, also in the one whose statistics
        // were valid a moment ago.
        Net::session().clear();
        QVERIFY(!runTask(ThreeAbilityService::getStatistics()));
        QVERIFY(runTask(ThreeAbilityService::getMockExamQuestions()).isEmpty());
    }

    // The answer is loose on purpose: the second question has no question_type, the total is text,
    // and page and pageSize are absent. Both questions must be kept, "24" read as 24, and the page
    // fall back to 1 and 100.
    void sanliQuestionListAndStatistics() {
        server->on("/api/sanliapi/getQuestionList", [](const RecordedRequest&) {
            return HttpFixture::envelope(
                1, R"({"list":[{"id":1,"question_type":1},{"id":2}],"total":"24","totalPages":1})");
        });
        server->on("/api/sanliapi/getStatistics", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"total":24,"types":[]})");
        });
        const ThreeAbilityQuestionPage page = runTask(ThreeAbilityService::getQuestionList());
        QCOMPARE(page.list.size(), 2);
        QCOMPARE(page.total, 24);
        QCOMPARE(page.page, 1);
        QCOMPARE(page.pageSize, 100);
        QCOMPARE(page.totalPages, 1);
        // Called without arguments, the list sends all its defaults, zeros included, unlike the
        // special banks, which leave a 0 out.
        QCOMPARE(server->requests()[0].form, (Form{{"test_type", "0"},
                                                   {"question_type", "0"},
                                                   {"difficulty", "0"},
                                                   {"page", "1"},
                                                   {"pageSize", "100"},
                                                   {"token", "tok"}}));
        QCOMPARE(runTask(ThreeAbilityService::getStatistics())->total, 24);
    }
};

// The services need an event loop but no widgets, so a QCoreApplication is enough. The moc include
// that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SpecialBankServicesTest)
#include "special_bank_services_test.moc"
