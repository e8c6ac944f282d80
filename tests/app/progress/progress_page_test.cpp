// The progress page in an app window over a history built by hand: empty states, a learner with twelve
// mock exams and answers in every category (points, pass rate, bars, coverage once the bank's sizes
// arrive), the verdict both ways, a server that cannot tell the sizes, the server's exam logs joining the
// local ones (or failing quietly, or arriving after the page is gone), Uyghur; screenshots of each.
#include "http_fixture.h"
#include "page_test_base.h"
#include "screenshots.h"
#include "vehicles.h"

#include "progress/progress_page.h"
#include "provider/config_provider.h"
#include "question_views/question_header_bar.h"
#include "services/net.h"
#include "services/question_service.h"
#include "theme.h"
#include "utils/prefs.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QTest>

namespace {
// The subject id "1" recurs in historyKey("1", 1), in the answers of addAnswers() and in the exam
// field the log handler checks. Change one and the page finds no history.
const SubjectType kSubject{"1", QStringLiteral("科目一")};

// Appends one exam as a JSON string to the list kept in Prefs, by reading the whole list and
// writing it back. `ts` is in milliseconds, unlike the created_at of a server log, and 90 of 100
// counts as passed. Call it before the page is built, since the page has its local exams as soon
// as it is constructed.
void addExam(qint64 ts, int score) {
    const QString key = question_service::historyKey("1", 1);
    QStringList entries = Prefs::store().value(key).toStringList();
    entries << QStringLiteral(
                   "{\"ts\":%1,\"subject\":\"1\",\"licenseTypeId\":1,\"score\":%2,\"totalScore\":100,"
                   "\"passed\":%3,\"costSeconds\":1200}")
                   .arg(ts)
                   .arg(score)
                   .arg(score >= 90 ? "true" : "false");
    Prefs::store().setValue(key, entries);
}

// `right` of `answered` answers in category `categoryId`, over `distinct` questions.
void addAnswers(int categoryId, int answered, int right, int distinct) {
    // Question ids cycle, so questions repeat once `answered` exceeds `distinct`: category 6 with
    // 180 answers over 60 questions uses ids 6000 to 6059 three times each. The right answers come
    // first and the wrong ones last. Keep `distinct` at 1000 or less, or the ids run into the next
    // category's range.
    for (int i = 0; i < answered; ++i)
        StudyHistory::current().record({categoryId * 1000 + i % distinct, "1", 1, QString::number(categoryId),
                                        i < right, QStringLiteral("practice"), 0});
    StudyHistory::current().flush();
}
} // namespace

// Each test first writes its history and its server handlers, then opens the page, because the
// page reads both from its construction on. The tests differ mainly in what the two endpoints,
// category sizes and exam logs, answer and when.
class ProgressPageTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;
    // Turns null when the page is deleted, which is how the tests notice that leaving it has
    // really destroyed it.
    QPointer<ProgressPage> page;
    int historyUser = 0;

    // Opens the app and pushes the page, returning once the page is complete. Tests that look at
    // the page before its answers arrive build and push it themselves.
    void open(QSize size = QSize(1280, 720)) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        // The navigator needs its first page before another is pushed, so that Escape has
        // somewhere to go back to.
        QTRY_VERIFY(app->navigator()->currentPage());
        // The stored theme is in force before the page is built.
        QTRY_COMPARE(theme::isDark(), Prefs::store().value("dark_mode").toBool());
        page = new ProgressPage(kSubject, smallCar());
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isComplete() && page->isVisible(), 5000);
        QTest::qWait(50);
    }

    // A learner whose history holds twelve exams (the last ten: 8 passed) and answers in every category.
    void buildFullHistory(bool strong) {
        const qint64 day = 24LL * 3600 * 1000;
        // Exams run one a day from 30 days ago, so the twelfth is 19 days old and none lies in the
        // future. The 64-bit `day` matters here: 30 days are 2,592,000,000 ms, more than a 32-bit
        // int holds.
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - 30 * day;
        // In both lists eight of the last ten scores reach 90: the strong learner misses with 88
        // and 89, the weak one with 70 and 72. The pass rate is therefore 80% either way, and the
        // opposite verdicts can't come from it.
        const QList<int> scores = strong ? QList<int>{70, 78, 92, 95, 91, 96, 97, 88, 94, 95, 98, 89}
                                         : QList<int>{60, 64, 70, 91, 72, 93, 90, 95, 92, 94, 93, 91};
        for (int i = 0; i < scores.size(); ++i)
            addExam(start + i * day, scores[i]);
        const double rate = strong ? 0.97 : 0.8;
        for (int categoryId = 1; categoryId <= 6; ++categoryId) {
            const int answered = 60 + categoryId * 20;
            // int() cuts the fraction off: category 4 has 140 answers, so 0.97 gives 135 right, or
            // 96.4%, which is why the bar is checked within one point. The weak learner gets 70 of
            // 140, exactly 50%.
            addAnswers(categoryId, answered, int(answered * (categoryId == 4 && !strong ? 0.5 : rate)),
                       30 + categoryId * 5);
        }
    }

    void initSuite() override { useToken(QStringLiteral("tok")); }

    void initPage() override {
        // A new server for each test, so a handler that one test registers doesn't reach the next.
        server = std::make_unique<HttpFixture>();
        server->on("/api/qutyarapi/getLeimuQuestions", [](const RecordedRequest& r) {
            // The size depends on the category id, so a total credited to the wrong category shows
            // up: category 6 has 160 questions, category 1 has 110. The list stays empty because
            // only the total is wanted.
            const int categoryId = r.form.value("leimu").toInt();
            return HttpFixture::envelope(1, QByteArray("{\"list\":[],\"total\":") +
                                                QByteArray::number(100 + categoryId * 10) + "}");
        });
        useServer(server->baseUrl());
        // Each test writes into a history of its own (resetAppState() closed the last one).
        QFile::remove(StudyHistory::pathForUser(QStringLiteral("guest")));
    }

    void cleanupPage() override { server.reset(); }

private slots:
    void emptyHistorySaysWhatToDo() {
        open();
        QVERIFY(!page->showsExamChart());
        QVERIFY(!page->showsCategoryChart());
        QCOMPARE(page->verdictText(), QStringLiteral("做题或考试后可估计得分"));
        QVERIFY(page->findChildren<QLabel*>().end() !=
                std::find_if(page->findChildren<QLabel*>().begin(), page->findChildren<QLabel*>().end(),
                             [](QLabel* l) { return l->text() == QStringLiteral("先做一次模拟考试"); }));
        QCOMPARE(page->header()->title(), QStringLiteral("学习记录"));
        saveScreenshot(window.get(), "study_progress_empty_1280x720");
        // Escape goes back and puts the page factor back.
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!page);
        QCOMPARE(globalScale(), 1.0);
    }

    void aFullHistory_data() {
        QTest::addColumn<bool>("strong");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("picture");
        QTest::newRow("strong 1280x720")
            << true << QSize(1280, 720) << false << "study_progress_ready_1280x720";
        QTest::newRow("weak in 记分罚款 1920x1080")
            << false << QSize(1920, 1080) << false << "study_progress_not_ready_1920x1080";
        QTest::newRow("strong, dark, 800x600")
            << true << QSize(800, 600) << true << "study_progress_dark_800x600";
    }
    void aFullHistory() {
        QFETCH(bool, strong);
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, picture);
        // Must be stored before open(), which waits for the theme to match this setting.
        Prefs::store().setValue("dark_mode", dark);
        buildFullHistory(strong);
        open(size);
        const ProgressData& data = page->data();
        QCOMPARE(data.exams.size(), 12);
        QCOMPARE(data.recentCount, 10);
        QVERIFY(page->showsExamChart());
        // Series 0 is the level pass line at 90 and series 1 the learner's scores; the order in
        // which the chart adds them matters to this test.
        auto* line = qobject_cast<QLineSeries*>(page->examChart()->chart()->series().at(1));
        QVERIFY(line);
        QCOMPARE(line->count(), 12);
        QCOMPARE(line->at(11).y(), strong ? 89.0 : 91.0);
        auto* passLine = qobject_cast<QLineSeries*>(page->examChart()->chart()->series().at(0));
        QCOMPARE(passLine->at(0).y(), 90.0);
        QCOMPARE(page->passRateText(), QStringLiteral("最近10次通过率：80%（8/10）"));

        // Bars in the home screen's order (安全驾驶 first), coverage out of the bank's sizes.
        auto* bars = qobject_cast<QBarSeries*>(page->categoryChart()->chart()->series().at(0));
        QVERIFY(bars);
        QCOMPARE(bars->barSets().at(0)->count(), 6);
        QCOMPARE(data.categories.at(0).name, QStringLiteral("安全驾驶"));
        QCOMPARE(data.categories.at(0).bankTotal, 160);
        // Coverage counts different questions, not answers: 180 answers in category 6 touch 30 + 6
        // * 5 = 60 questions.
        QCOMPARE(data.categories.at(0).seen, 60);
        QCOMPARE(page->findChild<QLabel*>("coverage6")->text(), QStringLiteral("已练 60/160"));
        // 记分罚款 is fifth in the order 6, 1, 2, 3, 4, 5.
        QVERIFY(qAbs(bars->barSets().at(0)->at(4) - (strong ? 97 : 50)) <= 1);

        QCOMPARE(data.readiness.ready, strong);
        QCOMPARE(page->verdictText().startsWith(QStringLiteral("可以去考试了")), strong);
        saveScreenshot(window.get(), picture);
    }

    void sizesUnknownStillShowsTheRest() {
        server->on("/api/qutyarapi/getLeimuQuestions", [](const RecordedRequest&) {
            FixtureReply reply;
            reply.status = 500;
            reply.body = "oops";
            return reply;
        });
        // Ten answers over ten questions and no exam: the coverage label drops its "/total" part,
        // and readiness is still known from the answers alone.
        addAnswers(1, 10, 8, 10);
        open();
        QVERIFY(page->showsCategoryChart());
        QCOMPARE(page->findChild<QLabel*>("coverage1")->text(), QStringLiteral("已练 10"));
        QVERIFY(page->data().readiness.known);
    }

    // The exams stored here are shown at once; the server's logs join them when they arrive.
    void localHistoryFirstThenTheServersLogs() {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The log below uses seconds, the local history milliseconds, hence the factor of 1000.
        addExam((now - 7200) * 1000, 85);
        // Answers with logs only for the right car and exam. A request with another scope gets an
        // error envelope, and the exam count further down would then stay at 1.
        server->on("/api/index/examlogs", [now](const RecordedRequest& r) {
            if (r.form.value("car") != "xiaoche" || r.form.value("exam") != "1")
                return HttpFixture::envelope(0, "null", "\"wrong scope\"");
            FixtureReply reply = HttpFixture::envelope(
                1, QByteArray("{\"list\":[{\"id\":7,\"car\":\"xiaoche\",\"exam\":1,\"score\":96,"
                              "\"minut\":20,\"sikut\":1200,\"created_at\":") +
                       QByteArray::number(now - 3600) + "}],\"total\":1}");
            reply.delayMs = 300;
            return reply;
        });
        openApp();
        QTRY_VERIFY(app->navigator()->currentPage());
        page = new ProgressPage(kSubject, smallCar());
        // Checked before the event loop runs again, so no answer from the server can have been
        // handled yet and the one exam is the local one.
        QCOMPARE(page->data().exams.size(), 1);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isComplete(), 5000);
        QVERIFY(page->showsServerExams());
        QCOMPARE(page->data().exams.size(), 2);
        // The server's exam is an hour old and the local one two hours, so oldest first puts it at
        // index 1.
        QCOMPARE(page->data().exams.at(1).score, 96);
        // The log carries no pass flag; it is worked out from the score, 96 against a pass mark of
        // 90.
        QVERIFY(page->data().exams.at(1).passed);
        QCOMPARE(page->passRateText(), QStringLiteral("最近10次通过率：50%（1/2）"));
    }

    // A server without the logs, or one that fails, leaves the history stored here as it is.
    void serverWithoutLogsKeepsLocalHistory_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Status 0 is no HTTP status: it tells the test to register no handler, so the fixture
        // meets a path it doesn't know.
        QTest::newRow("no such path (404)") << 0 << QByteArray();
        QTest::newRow("error envelope")
            << 200 << QByteArray("{\"code\":0,\"msg\":\"Unknown path\",\"data\":null}");
        QTest::newRow("server error") << 500 << QByteArray("oops");
        // The envelope reports success, so only the type of "list" shows that the answer is
        // unusable.
        QTest::newRow("not a list") << 200 << QByteArray("{\"code\":1,\"msg\":\"ok\",\"data\":{\"list\":3}}");
    }
    void serverWithoutLogsKeepsLocalHistory() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        if (status != 0)
            server->on("/api/index/examlogs", [status, body](const RecordedRequest&) {
                return FixtureReply{status, body, "application/json", 0, {}};
            });
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        addExam(now - 7200 * 1000, 85);
        addExam(now - 3600 * 1000, 92);
        open();
        QVERIFY(!page->showsServerExams());
        QCOMPARE(page->data().exams.size(), 2);
        QVERIFY(page->showsExamChart());
        // A failed log request must not sign the learner out.
        QVERIFY(Net::session().hasToken());
    }

    // Leaving while the logs are on their way: the answer arrives to a page that is gone.
    void leavingWhileTheLogsLoad() {
        server->on("/api/index/examlogs", [](const RecordedRequest&) {
            FixtureReply reply = HttpFixture::envelope(1, "{\"list\":[],\"total\":0}");
            reply.delayMs = 400;
            return reply;
        });
        // open() would wait until the page is complete, and by then the logs would have arrived.
        openApp();
        QTRY_VERIFY(app->navigator()->currentPage());
        page = new ProgressPage(kSubject, smallCar());
        app->navigator()->push(page);
        const auto asked = [this] {
            const std::vector<RecordedRequest> seen = server->requests();
            return std::any_of(seen.begin(), seen.end(),
                               [](const RecordedRequest& r) { return r.path == "/api/index/examlogs"; });
        };
        // Escape must come after the request has gone out; leaving earlier would test nothing.
        QTRY_VERIFY(asked());
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!page);
        // Longer than the 400 ms delay, so the answer comes in while the test is still running and
        // the server is still up.
        QTest::qWait(700);
        QCOMPARE(globalScale(), 1.0);
    }

    void uyghur() {
        buildFullHistory(true);
        Prefs::store().setValue(QStringLiteral("lan"), QStringLiteral("UG"));
        openApp();
        if (ConfigProvider* config = app->configProvider())
            config->updateLan(QStringLiteral("UG"));
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY(app->navigator()->currentPage());
        page = new ProgressPage(kSubject, smallCar());
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isComplete() && page->isVisible(), 5000);
        QTest::qWait(50);
        QCOMPARE(page->header()->title(), QStringLiteral("ئۆگىنىش خاتىرىسى"));
        QCOMPARE(page->header()->subtitle(), QStringLiteral("پىكاپ"));
        saveScreenshot(window.get(), "study_progress_uyghur_1280x720");
        // Puts the language back to Chinese, so the next test doesn't start in Uyghur.
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }

    // A wider window lays the same cards out again: nothing is built anew for a new size or factor.
    void aWiderWindowLaysTheSameCardsOut() {
        buildFullHistory(true);
        open(QSize(800, 600));
        // Guarded pointers, so a label or chart that is deleted and rebuilt on resize reads as
        // null instead of dangling.
        QPointer<QLabel> estimate = page->findChild<QLabel*>(QStringLiteral("estimate"));
        QPointer<QChartView> chart = page->examChart();
        QVERIFY(estimate && chart);
        QWidget* card = estimate->parentWidget();
        const int widthBefore = card->width();

        window->resize(1280, 720);
        app->resize(1280, 720);
        // `estimate` is tested first because the label is a child of the card: if the card were
        // destroyed, the label would go with it and `card` would not be read.
        QTRY_VERIFY(estimate && card->width() > widthBefore);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("estimate")), estimate.data());
        QCOMPARE(page->examChart(), chart.data());
    }
};

QTEST_MAIN(ProgressPageTest)
#include "progress_page_test.moc"
