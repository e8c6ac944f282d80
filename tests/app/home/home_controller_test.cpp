// The home controller against an in-process question-bank server: what each start asks for and opens
// (mock exams per vehicle class, the special banks' mocks with the truck top-up, the cancellation mock),
// the vehicle codes and special car types sent, the question total and its failures, the toasts, loads
// that complete after a switch (dropped), starts ignored while one loads, and the wrong-book and
// collection counts following saves.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"

#include "home/home_controller.h"
#include "provider/config_provider.h"
#include "services/local_bank.h"
#include "services/net.h"
#include "services/study_lists.h"
#include "utils/registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <mutex>

namespace {

// The first two are whole paths, which requests() compares for equality. The last two end in a
// slash and need an endpoint name added, such as kManfen + "getStatistics".
const QString kQuestions = QStringLiteral("/api/index/flutterQuestions");
const QString kExam = QStringLiteral("/api/index/flutterExam");
const QString kManfen = QStringLiteral("/api/manfenxuexiapi/");
const QString kZhuxiao = QStringLiteral("/api/zhuxiaohuifuapi/");

// An empty name or type is left at the model's default instead of being assigned. A blank such as
// "   " is not empty, so it does reach the model; countQuery uses that difference.
VehicleType vehicle(std::optional<int> id, const QString& name = {}, const QString& type = {}) {
    VehicleType v;
    v.id = id;
    if (!name.isEmpty())
        v.name = name;
    if (!type.isEmpty())
        v.type = type;
    return v;
}

// Types are sent as text: "2" is true/false, "1" single choice, "3" multiple choice. A true/false
// question carries no choices, and only multiple choice has a two-part answer, "A|B".
QJsonObject ordinaryQuestion(int id, int type) {
    QJsonObject q{{"id", id}, {"type", QString::number(type)}, {"question", QStringLiteral("题%1").arg(id)}};
    if (type == 2)
        q.insert("right", "A");
    else
        q.insert("a", "甲"), q.insert("b", "乙"), q.insert("c", "丙"),
            q.insert("right", type == 3 ? "A|B" : "A");
    return q;
}

// The special banks use other keys than the ordinary bank (question_type, answer_options,
// answer_correct), and the type is a number here, not text.
QJsonObject bankQuestion(int id, int questionType) {
    return {{"id", id},
            {"question_type", questionType},
            {"question", QStringLiteral("专项%1").arg(id)},
            {"answer_options", QJsonArray{"甲", "乙", "丙"}},
            {"answer_correct", questionType == 3 ? "A|B" : "A"}};
}

// Anything that is neither an array nor an object would come out as {}, because toObject() then
// returns an empty object. The callers here pass only those two kinds.
QByteArray json(const QJsonValue& v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// The server side: totals and lists per request, each answer possibly late or failing.
class BankServer {
public:
    // Handlers read the settings when a request arrives, not when they are registered, so a test
    // can change the answers halfway. They build the answer under the same mutex the setters take,
    // so no answer mixes old and new settings.
    BankServer() {
        // No lock is taken here because questions() takes it itself; a std::mutex must not be
        // locked twice by the same thread.
        _http.on(kQuestions, [this](const RecordedRequest& r) { return questions(r); });
        _http.on(kExam, [this](const RecordedRequest&) {
            std::lock_guard lock(_mutex);
            // 60 of each ordinary kind, the kinds mixed as the server shuffles them.
            QJsonArray list;
            // Ids tell the kind: 1000 * type + i, so multiple choice starts at 3000, which the
            // truck top-up test looks for. The request is not examined, so whoever asks for one
            // kind has to pick it out of the mixed 180.
            for (int i = 0; i < (_examEmpty ? 0 : 60); ++i)
                for (int type : {1, 2, 3})
                    list.append(ordinaryQuestion(1000 * type + i, type));
            return reply(json(list), _examStatus);
        });
        for (const QString& prefix : {kManfen, kZhuxiao}) {
            // The prefix is captured by value because the handler is called long after this loop
            // and its list are gone.
            _http.on(prefix + "getStatistics", [this, prefix](const RecordedRequest&) {
                std::lock_guard lock(_mutex);
                // The two banks get different totals, 48 and 93, so a test can tell from the
                // number alone which bank was asked.
                return reply(R"({"total":)" + QByteArray::number(prefix == kManfen ? 48 : 93) + "}",
                             _bankStatus);
            });
            _http.on(prefix + "getTestQuestions", [this](const RecordedRequest& r) {
                std::lock_guard lock(_mutex);
                // A request without question_type reads as type 0, since toInt() of a missing
                // value gives 0. The selected and practice starts ask that way.
                const int type = r.form.value("question_type").toInt();
                int count = r.form.value("count").toInt();
                // The cap only lowers the count asked for. With limitBank(3, 12), a request for 20
                // multiple-choice questions gets 12, with ids 5300 to 5311; a type without an
                // entry is served in full.
                if (_bankLimits.contains(type))
                    count = qMin(count, _bankLimits[type]);
                QJsonArray list;
                for (int i = 0; i < count; ++i)
                    list.append(bankQuestion(5000 + 100 * type + i, type == 0 ? 2 : type));
                // Untyped requests are answered with true/false questions, because 0 is not a type
                // a question can have.
                return reply(json(QJsonObject{{"questions", list}}), _bankStatus);
            });
        }
        _http.on("/api/qutyarapi/getJingxuanQuestions", [this](const RecordedRequest&) {
            std::lock_guard lock(_mutex);
            return reply(R"({"list":[)" + json(ordinaryQuestion(7, 1)) + "]}", _listStatus);
        });
        _http.on("/api/qutyarapi/getLeimuQuestions", [this](const RecordedRequest&) {
            std::lock_guard lock(_mutex);
            QJsonArray list;
            for (int i = 0; i < _leimuCount; ++i)
                list.append(ordinaryQuestion(300 + i, 1));
            return reply(json(QJsonObject{{"list", list}, {"total", _leimuCount}}), _listStatus);
        });
    }

    QString baseUrl() const { return _http.baseUrl(); }
    // Returns copies in the order of the fixture's log, so the result stays valid after clear(),
    // and front() and back() are the earliest and latest request to that path.
    std::vector<RecordedRequest> requests(const QString& path) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : _http.requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    std::vector<RecordedRequest> countQueries() const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : requests(kQuestions))
            if (r.form.contains("countOnly"))
                out.push_back(r);
        return out;
    }
    // Reads of a list by sessions and counts; the pages of the local bank's background download (pages of
    // its own size) are not counted.
    int listReads(const QString& mode) const {
        int n = 0;
        for (const RecordedRequest& r : requests(kQuestions))
            n += r.form.value("mode") == mode && !r.form.contains("countOnly") &&
                 r.form.value("limit") != QString::number(LocalBank::kDownloadPage);
        return n;
    }
    // Drops the requests made while the page was starting, so that later counts cover only the
    // step under test.
    void clear() { _http.clearRequests(); }

    // Answers to the count query: the data JSON per subject, and how late.
    void setTotal(const QString& exam, QByteArray data, int delayMs = 0) {
        // The data is sent as it stands, without parsing, which lets a test answer with null, text
        // or an array in place of a total. The entry stays in force for its subject until it is
        // set again.
        std::lock_guard lock(_mutex);
        _totals[exam] = {std::move(data), delayMs};
    }
    // Leaving out the delay sets it back to 0, so a late answer set up earlier does not carry over
    // to the new list.
    void setWrong(QList<int> ids, int delayMs = 0) {
        std::lock_guard lock(_mutex);
        _wrong = std::move(ids);
        _wrongDelayMs = delayMs;
    }
    void setCollection(QList<int> ids) {
        std::lock_guard lock(_mutex);
        _collection = std::move(ids);
    }
    // The list status covers ordinary questions, the selected list and categories. Count queries
    // and the wrong-book and collection lists keep answering 200, so the page's counts still load
    // while starts fail.
    void setStatuses(int list, int exam, int bank) {
        std::lock_guard lock(_mutex);
        _listStatus = list, _examStatus = exam, _bankStatus = bank;
    }
    // Delays only ordinary question lists. The selected list, categories, exams and special banks
    // still answer at once.
    void setListDelay(int ms) {
        std::lock_guard lock(_mutex);
        _listDelayMs = ms;
    }
    // At most this many questions of a special-bank question type.
    void limitBank(int questionType, int count) {
        // Both special banks share these limits. Type 0 limits requests that name no question
        // type.
        std::lock_guard lock(_mutex);
        _bankLimits[questionType] = count;
    }
    // The exam answer holds no questions.
    void setExamEmpty() {
        std::lock_guard lock(_mutex);
        _examEmpty = true;
    }
    void setLeimuCount(int n) {
        std::lock_guard lock(_mutex);
        _leimuCount = n;
    }

private:
    // The envelope is the same whatever the status, so an answer with 500 still carries a
    // well-formed body and differs from a success by its HTTP status only.
    static FixtureReply reply(const QByteArray& data, int status, int delayMs = 0) {
        FixtureReply r = HttpFixture::envelope(1, data);
        r.status = status;
        r.delayMs = delayMs;
        return r;
    }

    // Three kinds of request share this path, and the order of the tests matters: a count query
    // also carries a mode ("random"), so countOnly has to be looked at before the mode.
    FixtureReply questions(const RecordedRequest& r) {
        std::lock_guard lock(_mutex);
        if (r.form.contains("countOnly")) {
            // A subject without a setTotal() entry answers 0 at once, so tests need to set only
            // the subjects they look at.
            const auto total = _totals.value(r.form.value("exam"), {R"({"total":0})", 0});
            return reply(total.first, 200, total.second);
        }
        const QString mode = r.form.value("mode");
        if (mode == "cuoti" || mode == "collect") {
            // The reference into the members is valid because the lock is held until the answer
            // has been built.
            const QList<int>& ids = mode == "cuoti" ? _wrong : _collection;
            QJsonArray list;
            for (int id : ids)
                list.append(QJsonObject{{"id", id}});
            return reply(json(QJsonObject{{"list", list}, {"total", int(ids.size())}}), 200,
                         mode == "cuoti" ? _wrongDelayMs : 0);
        }
        // Other modes, such as "order", get the same five single-choice questions, ids 100 to 104.
        QJsonArray list;
        for (int i = 0; i < 5; ++i)
            list.append(ordinaryQuestion(100 + i, 1));
        return reply(json(QJsonObject{{"list", list}, {"total", 5}}), _listStatus, _listDelayMs);
    }

    HttpFixture _http;
    mutable std::mutex _mutex;
    // Keyed by subject code: the raw data JSON and its delay in milliseconds.
    QMap<QString, QPair<QByteArray, int>> _totals;
    QList<int> _wrong, _collection;
    int _wrongDelayMs = 0;
    int _listStatus = 200, _examStatus = 200, _bankStatus = 200;
    int _listDelayMs = 0;
    // Question type to the largest number served; a type without an entry has no limit.
    QMap<int, int> _bankLimits;
    int _leimuCount = 3;
    bool _examEmpty = false;
};

} // namespace

// Each test sets the server's answers, calls start(), acts on the controller and then reads its
// properties, the recorded requests, `opened` and `toasts`. The server and controller are new for
// each test, while `config` and `lists` live through the whole suite, so initPage() has to put the
// language back and start() the vehicle type.
class HomeControllerTest : public PageTest {
    Q_OBJECT
    StudyLists lists;

private:
    ConfigProvider config;
    std::unique_ptr<BankServer> server;
    std::unique_ptr<HomeController> controller;
    // Sessions are collected here instead of being shown as pages, so a test can examine the
    // questions and setting a start would have opened.
    QList<HomeSession> opened;
    QStringList toasts;

    // A controller filled in for `v` (subject 1), its first loads finished.
    void start(const VehicleType& v = vehicle(1, QStringLiteral("小车"), QStringLiteral("xiaoche"))) {
        // The vehicle type must be set before initPageInfo(), which stops without one. The opener
        // and the toast connection are also made first, so nothing from the initial loads is
        // missed.
        config.updateCurrentLicenseType(v);
        controller = std::make_unique<HomeController>(&lists, nullptr);
        controller->sessions()->setSessionOpener([this](HomeSession s) { opened << std::move(s); });
        connect(controller.get(), &HomeController::toastShown, this,
                [this](const QString& t) { toasts << t; });
        controller->initPageInfo();
        settle();
    }
    // Until every request the controller started has been answered.
    void settle(int ms = 150) { QTest::qWait(ms); }

    // Looks the subject up in the controller's current list, so its name is in the language shown
    // at that moment. An unknown code gives a default-made subject.
    SubjectType subject(const QString& exam) const {
        for (const SubjectType& s : controller->subjectList())
            if (s.exam == exam)
                return s;
        return {};
    }

    void initSuite() override {
        // The registry gets a pointer to this member, not a copy, so changes a test makes to
        // `config` are seen by the code that looks it up.
        Registry::put(&config);
        useToken(QStringLiteral("tok"));
    }

    // A bank server of its own per test.
    void initPage() override {
        // Needed because some tests switch to "UG", and one of those ends without switching back.
        config.updateLan(QStringLiteral("CN"));
        server = std::make_unique<BankServer>();
        useServer(server->baseUrl());
        opened.clear();
        toasts.clear();
    }

    void cleanupPage() override {
        // The controller goes before the server it talks to. Where a test has already reset the
        // server, the second reset does nothing.
        controller.reset();
        server.reset();
    }

private slots:
    void initialStateAndTotal() {
        server->setTotal("1", R"({"total":123})");
        server->setWrong({4, 5, 6});
        server->setCollection({9});
        start();
        QCOMPARE(controller->subjectList().size(), 4);
        QCOMPARE(controller->currentSubject()->exam, QStringLiteral("1"));
        QVERIFY(!controller->currentMode());
        QCOMPARE(controller->examSettings().size(), 2);
        // Loads finish in the event loop, so these comparisons retry until the value arrives or
        // the time runs out.
        QTRY_COMPARE(controller->questionCount(), 123);
        QTRY_COMPARE(controller->wrongQuestionCount(), 3);
        QCOMPARE(controller->collectionCount(), 1);
        // The first count query is the one made on opening the page. The app's language "CN" goes
        // out as "zh".
        const RecordedRequest count = server->countQueries().front();
        QCOMPARE(count.form.value("car"), QStringLiteral("xiaoche"));
        QCOMPARE(count.form.value("exam"), QStringLiteral("1"));
        QCOMPARE(count.form.value("mode"), QStringLiteral("random"));
        QCOMPARE(count.form.value("countOnly"), QStringLiteral("true"));
        QCOMPARE(count.form.value("lang"), QStringLiteral("zh"));
    }

    // The count query's "car" for odd vehicle types, and 0 for answers without a number.
    void countQuery_data() {
        QTest::addColumn<VehicleType>("v");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("car");
        QTest::addColumn<int>("total");
        // A type of spaces counts as missing, so the code comes from the id: 3 gives "keche".
        QTest::newRow("blank type, id 3")
            << vehicle(3, {}, "   ") << QByteArray(R"({"total":7})") << "keche" << 7;
        // With neither type nor id, "1" is sent as the car. The total comes as text here and is
        // still read as 12.
        QTest::newRow("no type, no id")
            << vehicle(std::nullopt) << QByteArray(R"({"total":"12"})") << "1" << 12;
        // "jiashizheng" is not sent as a car; the id decides, and 2 gives "huoche".
        QTest::newRow("local file entry") << vehicle(2, QStringLiteral("货车"), "jiashizheng")
                                          << QByteArray(R"({"total":null})") << "huoche" << 0;
        QTest::newRow("no total key") << vehicle(1) << QByteArray(R"({"count":5})") << "xiaoche" << 0;
        QTest::newRow("not a map") << vehicle(1) << QByteArray("[5]") << "xiaoche" << 0;
        // Beyond an int: no count rather than an out-of-range cast.
        QTest::newRow("beyond an int") << vehicle(1) << QByteArray(R"({"total":1e19})") << "xiaoche" << 0;
        // Text is held to the same range: -3e10 is below the smallest int, -2147483648, so the
        // count is 0.
        QTest::newRow("text beyond an int")
            << vehicle(1) << QByteArray(R"({"total":"-3e10"})") << "xiaoche" << 0;
    }
    void countQuery() {
        QFETCH(VehicleType, v);
        QFETCH(QByteArray, answer);
        QFETCH(QString, car);
        QFETCH(int, total);
        // Starting from 99 makes the rows that expect 0 meaningful: the number has to change, so a
        // controller that ignored the new answer would not pass.
        server->setTotal("1", R"({"total":99})");
        start();
        QTRY_COMPARE(controller->questionCount(), 99);
        server->setTotal("1", answer);
        controller->updateLicenseType(v);
        QTRY_COMPARE(controller->questionCount(), total);
        // Reading the last query is sound only after the expected total has appeared, since by
        // then the query for the new vehicle has been answered.
        QCOMPARE(server->countQueries().back().form.value("car"), car);
    }

    void failedCountQueryGivesZero() {
        server->setTotal("1", R"({"total":99})");
        start();
        QTRY_COMPARE(controller->questionCount(), 99);
        server.reset(); // nobody answers any more
        // A failed load ends in 0 and does not throw. The lines after it check the same through
        // the page, where the 99 on display must fall to 0.
        QCOMPARE(runTask(controller->loadQuestionCountOnly(subject("1"), vehicle(1))), 0);
        controller->updateCurrentSubject(subject("1"));
        QTRY_COMPARE(controller->questionCount(), 0);
    }

    // A mode clears the subject and shows its bank's total for the special car type; a subject clears the
    // mode again.
    void modesAndSubjectsExcludeEachOther_data() {
        QTest::addColumn<VehicleType>("v");
        QTest::addColumn<QString>("carType");
        QTest::newRow("car") << vehicle(1) << "1";
        QTest::newRow("truck") << vehicle(2) << "2";
        // Only some ids have a special car type of their own: 2 sends "2" here, and 3 sends "3" in
        // specialStarts. Ids 4 and 7, and no id, fall back to "1".
        QTest::newRow("motorcycle id 4") << vehicle(4) << "1";
        QTest::newRow("id 7") << vehicle(7) << "1";
        QTest::newRow("no id") << vehicle(std::nullopt) << "1";
    }
    void modesAndSubjectsExcludeEachOther() {
        QFETCH(VehicleType, v);
        QFETCH(QString, carType);
        start(v);
        controller->updateCurrentMode(StudyMode::fullScore);
        QVERIFY(!controller->currentSubject());
        QCOMPARE(controller->currentMode(), std::optional(StudyMode::fullScore));
        QTRY_COMPARE(controller->questionCount(), 48);
        QCOMPARE(server->requests(kManfen + "getStatistics").back().form.value("car_type"), carType);
        controller->updateCurrentMode(StudyMode::licenseRestore);
        QTRY_COMPARE(controller->questionCount(), 93);
        // 31 differs from both bank totals, so seeing it proves the subject's own count replaced
        // the mode's.
        server->setTotal("4", R"({"total":31})");
        controller->updateCurrentSubject(subject("4"));
        QVERIFY(!controller->currentMode());
        QTRY_COMPARE(controller->questionCount(), 31);

        // Only the special banks fail now. The total must drop from 31 to 0 and not keep the
        // subject's number.
        server->setStatuses(200, 200, 500);
        controller->updateCurrentMode(StudyMode::fullScore);
        QTRY_COMPARE(controller->questionCount(), 0);
    }

    // Switching quickly: whichever answer comes last, the total and the counts are those of the tab shown.
    void lateAnswersOfAnEarlierTabAreDropped() {
        server->setTotal("1", R"({"total":11})");
        server->setTotal("4", R"({"total":44})");
        server->setWrong({1, 2});
        start();
        QTRY_COMPARE(controller->questionCount(), 11);
        QTRY_COMPARE(controller->wrongQuestionCount(), 2);

        // The delay belongs to subject 1 alone. Its 111 is due after 600 ms, while subject 4,
        // chosen right after it, answers 44 at once.
        server->setTotal("1", R"({"total":111})", 600); // 科目一 answers late
        server->setWrong({1, 2, 3}, 600);
        controller->updateCurrentSubject(subject("1"));
        server->setTotal("4", R"({"total":44})");
        server->setWrong({7}, 0);
        controller->updateCurrentSubject(subject("4"));
        QTRY_COMPARE(controller->questionCount(), 44);
        QTRY_COMPARE(controller->wrongQuestionCount(), 1);
        // A retrying comparison would pass at once on 44 and prove nothing. Waiting past the 600
        // ms delay first shows that the late 111 did not replace it.
        QTest::qWait(900); // the late answers of 科目一 arrive
        QCOMPARE(controller->questionCount(), 44);
        QCOMPARE(controller->wrongQuestionCount(), 1);

        // A change of language meanwhile renames the subject but keeps its total.
        server->setTotal("1", R"({"total":12})", 400);
        controller->updateCurrentSubject(subject("1"));
        // The language changes while the answer is still 400 ms away. The subject is the same one
        // under another name, so its 12 must not be dropped as belonging to an earlier tab.
        config.updateLan(QStringLiteral("UG"));
        QTRY_COMPARE(controller->questionCount(), 12);
        config.updateLan(QStringLiteral("CN"));

        // The same for a mode chosen while a subject's total is on its way.
        server->setTotal("4", R"({"total":444})", 600);
        controller->updateCurrentSubject(subject("4"));
        // Choosing a mode clears the subject, so the 444 due after 600 ms no longer belongs to
        // what is shown and 93 must stay.
        controller->updateCurrentMode(StudyMode::licenseRestore);
        QTRY_COMPARE(controller->questionCount(), 93);
        QTest::qWait(900);
        QCOMPARE(controller->questionCount(), 93);
    }

    // Mock exams of the ordinary bank: each kind asked for in order, the setting of the vehicle class.
    void simulatedExamPerVehicleClass_data() {
        QTest::addColumn<VehicleType>("v");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<int>("trueFalse");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("multiple");
        QTest::addColumn<int>("trueFalsePoints");
        // The counts and points have to add up to 100: here 40 x 1 + 60 x 1, and for the
        // motorcycle below 20 x 2 + 30 x 2.
        QTest::newRow("car, 科目一") << vehicle(1, QStringLiteral("小车")) << "1" << 40 << 60 << 0 << 1;
        QTest::newRow("motorcycle id 4, 科目一") << vehicle(4) << "1" << 20 << 30 << 0 << 2;
        // The name wins over the id: id 2 is a truck's, but 摩托 in the name selects the motorcycle
        // setting.
        QTest::newRow("摩托 with a truck id")
            << vehicle(2, QStringLiteral("三轮摩托车")) << "4" << 20 << 20 << 10 << 2;
        // The name decides here too. 客车 gives the large 40/40/20 setting, where a car gets
        // 20/20/10 for the same subject.
        QTest::newRow("客车 with id 9, 科目四")
            << vehicle(9, QStringLiteral("大型客车")) << "4" << 40 << 40 << 20 << 1;
        QTest::newRow("car, 科目四") << vehicle(1, QStringLiteral("小车")) << "4" << 20 << 20 << 10 << 2;
    }
    void simulatedExamPerVehicleClass() {
        QFETCH(VehicleType, v);
        QFETCH(QString, exam);
        QFETCH(int, trueFalse);
        QFETCH(int, single);
        QFETCH(int, multiple);
        QFETCH(int, trueFalsePoints);
        start(v);
        controller->updateCurrentSubject(subject(exam));
        settle();
        // Clears the requests made by opening the page and switching subject, so the exam requests
        // counted below are those of this start.
        server->clear();
        runTask(controller->sessions()->startExam(StudySession::mockExam));
        QCOMPARE(opened.size(), 1);
        const HomeSession& s = opened.front();
        QVERIFY(s.setting);
        QCOMPARE(s.setting->kemu, exam);
        QCOMPARE((QList<int>{s.setting->trueFalseCount, s.setting->singleChoiceCount,
                             s.setting->multipleChoiceCount}),
                 (QList<int>{trueFalse, single, multiple}));
        QCOMPARE(s.setting->totalScore(), 100);
        QCOMPARE(s.setting->trueFalsePoints, trueFalsePoints);
        // True/false first, then single, then multiple choice.
        QCOMPARE(s.questions.size(), trueFalse + single + multiple);
        QCOMPARE(s.questions.front().type, QStringLiteral("2"));
        // Parts follow each other, so the first single-choice question sits at the index equal to
        // the true/false count: 40 in the car's 科目一 row.
        const int firstSingle = trueFalse;
        QCOMPARE(s.questions[firstSingle].type, QStringLiteral("1"));
        QCOMPARE(s.questions.back().type, multiple ? QStringLiteral("3") : QStringLiteral("1"));
        // One request goes out per kind, and a kind with a count of 0 is not asked for, hence 2
        // for 科目一. The 60 single-choice questions of the car row are exactly what one answer
        // holds.
        QCOMPARE(int(server->requests(kExam).size()), multiple ? 3 : 2);
    }

    // The full-score mock of a truck: the bank has 12 multiple-choice questions, the ordinary subject-4
    // bank gives the other 8.
    void fullScoreMockOfATruckIsToppedUp() {
        start(vehicle(2, QStringLiteral("货车"), "huoche"));
        // Of the 20 multiple-choice questions the setting wants, the bank can now give 12, which
        // leaves 8 to fetch elsewhere.
        server->limitBank(3, 12);
        runTask(controller->sessions()->startFullScoreMock());
        QCOMPARE(opened.size(), 1);
        const HomeSession& s = *opened.begin();
        QCOMPARE(s.setting->id, 91);
        QCOMPARE((QList<int>{s.setting->trueFalseCount, s.setting->singleChoiceCount,
                             s.setting->multipleChoiceCount}),
                 (QList<int>{40, 40, 20}));
        QCOMPARE(s.setting->totalScore(), 100);
        // The session keeps subject 1 even though its extra questions are requested from subject
        // 4.
        QCOMPARE(s.subject.exam, QStringLiteral("1"));
        QCOMPARE(s.questions.size(), 100);
        // The multiple-choice part follows 40 true/false and 40 single-choice questions: the bank's own
        // 12 first, then the ordinary bank's.
        const int firstMultiple = 40 + 40;
        const int firstToppedUp = firstMultiple + 12;
        // Ids show the source: 5000 + 100 * 3 + 0 = 5300 is the special bank's first
        // multiple-choice question, and 1000 * 3 + 0 = 3000 the ordinary bank's.
        QCOMPARE(s.questions[firstMultiple].id, std::optional<int>(5300));
        QCOMPARE(s.questions[firstToppedUp].id, std::optional<int>(3000));
        const auto topUp = server->requests(kExam);
        QCOMPARE(int(topUp.size()), 1);
        QCOMPARE(topUp.front().form.value("exam"), QStringLiteral("4"));
        const auto asked = server->requests(kManfen + "getTestQuestions");
        // One request per kind, in the order of the parts: true/false, single choice, multiple
        // choice. Index 1 is therefore single choice with its 40.
        QCOMPARE(int(asked.size()), 3);
        QCOMPARE(asked[1].form.value("count"), QStringLiteral("40"));
        QCOMPARE(asked[2].form.value("question_type"), QStringLiteral("3"));
    }

    void licenseRestoreMockCountsWhatArrived() {
        start();
        // The shortfall is not filled here. The 18 single-choice questions and 30 of the other
        // kinds make 48, and the setting is reduced to match: 96 points in place of 100, an
        // average of 2 a question.
        server->limitBank(1, 18);
        runTask(controller->sessions()->startLicenseRestoreMock());
        QCOMPARE(opened.size(), 1);
        const ExamSettingModel& setting = *opened.front().setting;
        QCOMPARE(setting.id, 92);
        QCOMPARE(setting.questionCount, 48);
        QCOMPARE(setting.totalScore(), 96);
        QCOMPARE(opened.front().questions.size(), 48);
        QCOMPARE(opened.front().questions.front().type, QStringLiteral("2"));
    }

    // What each special start asks its bank for and which page it opens.
    void specialStarts() {
        start(vehicle(3, QStringLiteral("客车"), "keche"));
        runTask(controller->sessions()->startFullScoreSelected());
        runTask(controller->sessions()->startLicenseRestorePractice());
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].kind, StudySession::specialSelected);
        QCOMPARE(opened[1].kind, StudySession::specialPractice);
        QVERIFY(!opened[0].setting);
        QCOMPARE(opened[0].subject.exam, QStringLiteral("1"));
        QMap<QString, QString> selected = server->requests(kManfen + "getTestQuestions").back().form;
        QMap<QString, QString> practice = server->requests(kZhuxiao + "getTestQuestions").back().form;
        // The token is the only field left out. Comparing the whole remaining map makes an
        // unexpected extra field fail as well, such as a question_type, which these starts do not
        // send.
        selected.remove("token");
        practice.remove("token");
        QCOMPARE(selected, (QMap<QString, QString>{{"car_type", "3"}, {"count", "200"}, {"random", "1"}}));
        QCOMPARE(practice, (QMap<QString, QString>{{"car_type", "3"}, {"count", "100"}, {"random", "0"}}));
    }

    void toastTexts_data() {
        QTest::addColumn<QString>("situation");
        // A text ending in the full-width colon is only the beginning of the toast, since the
        // reason follows it. The others must match exactly.
        QTest::addColumn<QString>("toast");
        QTest::newRow("no subject (a mode)") << "mode"
                                             << "请先选择科目";
        QTest::newRow("no vehicle type") << "no vehicle"
                                         << "请先选择车型";
        QTest::newRow("no exam setting (科目二)") << "subject 2"
                                                  << "未找到考试设置";
        QTest::newRow("mock exam without questions") << "no exam questions"
                                                     << "暂无可用题目";
        QTest::newRow("category without questions") << "empty category"
                                                    << "该题类目暂无题目";
        QTest::newRow("category failed") << "category failed"
                                         << "题目加载失败：";
        QTest::newRow("practice failed") << "practice failed"
                                         << "题目加载失败：";
        QTest::newRow("mock exam failed") << "mock failed"
                                          << "题目加载失败：";
        QTest::newRow("special start failed") << "special failed"
                                              << "题目加载失败：";
        QTest::newRow("server cannot be reached") << "server down"
                                                  << "无法连接题库服务器，请检查网络";
        QTest::newRow("special start without questions") << "special empty"
                                                         << "暂无可用题目";
    }
    void toastTexts() {
        QFETCH(QString, situation);
        QFETCH(QString, toast);
        // Handled apart because start() sets a vehicle type. This branch wires up a controller by
        // hand, without one.
        if (situation == "no vehicle") {
            config.updateCurrentLicenseType(std::nullopt);
            controller = std::make_unique<HomeController>(&lists, nullptr);
            connect(controller.get(), &HomeController::toastShown, this,
                    [this](const QString& t) { toasts << t; });
            controller->sessions()->setSessionOpener([this](HomeSession s) { opened << std::move(s); });
            controller->initPageInfo(); // stops: no vehicle type
            // The subject is set by hand because initPageInfo() stopped early. Without it, the
            // start could complain about the missing subject instead of the vehicle type.
            controller->updateCurrentSubject(getSubjectTypeList().first());
            runTask(controller->sessions()->startExam(StudySession::sequential));
            runTask(controller->sessions()->startFullScorePractice());
            // Each of the two starts shows its own toast, the ordinary one as well as the special
            // one.
            QCOMPARE(toasts, (QStringList{toast, toast}));
            QVERIFY(opened.isEmpty());
            return;
        }
        start();
        if (situation == "mode") {
            controller->updateCurrentMode(StudyMode::fullScore);
            runTask(controller->sessions()->startExam(StudySession::sequential));
            runTask(controller->sessions()->startCategoryPractice(6)); // 安全驾驶 in 满分学习
        } else if (situation == "subject 2") {
            controller->updateCurrentSubject(subject("2"));
            runTask(controller->sessions()->startExam(StudySession::mockExam));
        } else if (situation == "no exam questions") {
            server->setExamEmpty();
            runTask(controller->sessions()->startExam(StudySession::mockExam));
        } else if (situation == "empty category") {
            server->setLeimuCount(0);
            runTask(controller->sessions()->startCategoryPractice(6));
        } else if (situation == "category failed") {
            server->setStatuses(500, 200, 200);
            runTask(controller->sessions()->startCategoryPractice(6));
        } else if (situation == "practice failed") {
            server->setStatuses(500, 200, 200);
            runTask(controller->sessions()->startExam(StudySession::sequential));
            runTask(controller->sessions()->startExam(StudySession::selected));
        } else if (situation == "mock failed") {
            server->setStatuses(200, 500, 200);
            runTask(controller->sessions()->startExam(StudySession::mockExam));
        } else if (situation == "special failed") {
            // Only the special banks fail, and both are tried: the selected list of one and the
            // mock of the other, which loads its questions kind by kind.
            server->setStatuses(200, 200, 500);
            runTask(controller->sessions()->startFullScoreSelected());
            runTask(controller->sessions()->startLicenseRestoreMock());
        } else if (situation == "server down") {
            server.reset(); // nobody answers any more
            runTask(controller->sessions()->startExam(StudySession::sequential));
            runTask(controller->sessions()->startCategoryPractice(6));
            runTask(controller->sessions()->startFullScorePractice());
        } else if (situation == "special empty") {
            // Type 0 matters most here, because practice asks without a question type; the other
            // three empty the typed requests too.
            for (int type : {0, 1, 2, 3})
                server->limitBank(type, 0);
            runTask(controller->sessions()->startFullScorePractice());
        }
        QVERIFY(!toasts.isEmpty());
        // Each toast is checked, not just the first, since several situations make more than one
        // start. For a prefix, the length test demands that some reason really follows the colon.
        for (const QString& t : std::as_const(toasts)) // a failure the server answered adds its text
            QVERIFY2(toast.endsWith(QStringLiteral("：")) ? t.startsWith(toast) && t.size() > toast.size()
                                                          : t == toast,
                     qPrintable(t));
        QVERIFY(opened.isEmpty());
        // A failed start must release the busy state, or later starts would be ignored.
        QVERIFY(!controller->sessions()->isStarting());
    }

    // While one start loads its questions, every other start is ignored.
    void startsWhileLoadingAreIgnored() {
        start();
        // The 400 ms keep the first start loading while the other four are tried.
        server->setListDelay(400);
        QSignalSpy busy(controller->sessions(), &SessionStarter::startingChanged);
        auto first = controller->sessions()->startExam(StudySession::sequential);
        // Checked before the event loop runs again: the busy state is set within the call itself,
        // so a second tap straight after the first is already ignored.
        QVERIFY(controller->sessions()->isStarting());
        runTask(controller->sessions()->startExam(StudySession::sequential));
        runTask(controller->sessions()->startExam(StudySession::mockExam));
        runTask(controller->sessions()->startFullScorePractice());
        runTask(controller->sessions()->startCategoryPractice(3));
        QVERIFY(opened.isEmpty());
        // Only now is the first start waited for. The ignored ones ended without opening anything,
        // so the single session must be its own.
        runTask(std::move(first));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front().kind, StudySession::sequential);
        QCOMPARE(server->listReads("order"), 1); // 顺序练习: the bank in order, its first page
        // The ignored mock exam did not even ask the server for questions.
        QVERIFY(server->requests(kExam).empty());
        QVERIFY(!controller->sessions()->isStarting());
        // The signal fires twice, once for busy and once for free again. The four ignored starts
        // add none.
        QCOMPARE(busy.size(), 2);
    }

    // Saved counts of the shown subject are taken over; those of another subject make home read its own.
    void countsFollowSaves() {
        server->setWrong({1, 2});
        start();
        QTRY_COMPARE(controller->wrongQuestionCount(), 2);
        // Taken after the page has loaded, so the comparisons below see only the reads caused by
        // an announcement.
        const int reads = server->listReads("cuoti");
        // The server still holds two ids, so 5 can only come from the announcement. It is compared
        // without a retry because the count is taken over during the call.
        lists.announceWrongCount("CN", "1", 1, 5);
        QCOMPARE(controller->wrongQuestionCount(), 5);
        QCOMPARE(server->listReads("cuoti"), reads);

        server->setWrong({1, 2, 3});
        // The 9 belongs to subject 4 and must not be shown. It makes the controller read subject 1
        // again, which now gives 3, in exactly one more request.
        lists.announceWrongCount("CN", "4", 1, 9); // another subject
        QTRY_COMPARE(controller->wrongQuestionCount(), 3);
        QCOMPARE(server->listReads("cuoti"), reads + 1);

        // The counts are kept per language and per vehicle type: both changes read them again.
        server->setWrong({8});
        config.updateLan(QStringLiteral("UG"));
        QTRY_COMPARE(controller->wrongQuestionCount(), 1);
        // The list and the chosen subject are checked separately, because both hold a translated
        // name and each has to follow the language.
        QCOMPARE(controller->subjectList().first().name, QStringLiteral("1 - تۈر"));
        QCOMPARE(controller->currentSubject()->name, QStringLiteral("1 - تۈر"));
        // An empty list must bring the count down to 0 and not leave the 1 from before.
        server->setWrong({});
        controller->updateLicenseType(vehicle(2, QStringLiteral("货车"), "huoche"));
        QTRY_COMPARE(controller->wrongQuestionCount(), 0);
        QCOMPARE(server->requests(kQuestions).back().form.value("car"), QStringLiteral("huoche"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the complete class, or its meta-object code would be missing at link time.
QTEST_MAIN(HomeControllerTest)
#include "home_controller_test.moc"
