// 顺序练习 on the stand-in home page, against an in-process server: the subject-1 questions of the
// current vehicle type open the practice page titled 顺序练习; an empty list says "暂无题目" and opens
// nothing; a failed load says so; a second press while the list loads asks the server only once.
#include "app_window.h"
#include "http_fixture.h"
#include "test_env.h"

#include "app.h"
#include "home/home_placeholder_page.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "question_views/question_header_bar.h"
#include "services/net.h"
#include "utils/app_settings.h"
#include "utils/prefs.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QPushButton>
#include <QTest>

namespace {
const QString kQuestions = QStringLiteral("/api/index/flutterQuestions");

// Builds the body {"list":[...],"total":count} with ids 1 to count; a count of 0 gives
// {"list":[],"total":0}, the reply for an empty list.
QByteArray questionPage(int count) {
    QByteArray list = "[";
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            list += ",";
        // %1 stands twice, in the id and in the question text, and the single arg() fills both.
        list += QStringLiteral(
                    R"({"id":%1,"type":"1","kemu":"1","question":"第%1题","a":"甲","b":"乙","right":"A"})")
                    .arg(i)
                    .toUtf8();
    }
    return R"({"list":)" + list + R"(],"total":)" + QByteArray::number(count) + "}";
}
} // namespace

// Each test gets its own server from init() and opens the window itself through openHome(), after
// setting the reply it wants in the fields below.
class HomePlaceholderPageTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;
    std::unique_ptr<QWidget> window;
    AppRoot* app = nullptr;
    QPointer<HomePlaceholderPage> home;
    // The server's handler reads these three when a request arrives, so a test may set them after
    // init() but must do so before the press.
    int questionCount = 0;
    int delayMs = 0;
    int status = 200;

    // Waits for the button to show, since the simulated click needs a visible widget.
    void openHome() {
        app = openAppWindow(window);
        home = new HomePlaceholderPage;
        app->navigator()->push(home);
        QTRY_VERIFY(home->practiceButton()->isVisible());
    }

    // Counts question loads without the "cuoti" and "collect" modes, which share the path: one
    // plain load plus one of each gives 1.
    int questionRequests() const {
        int n = 0;
        for (const RecordedRequest& r : server->requests())
            n += r.path == kQuestions && r.form.value("mode") != "cuoti" && r.form.value("mode") != "collect";
        return n;
    }

private slots:
    void initTestCase() { TestEnv::isolate(); }

    void init() {
        // Cleared before the address and token are set below, so that it cannot undo them.
        Prefs::store().clear();
        server = std::make_unique<HttpFixture>();
        server->on(kQuestions, [this](const RecordedRequest& r) {
            // The two list modes get an empty list whatever questionCount says; status and delay
            // apply to them as well.
            FixtureReply reply = HttpFixture::envelope(
                1, questionPage(r.form.value("mode") == "cuoti" || r.form.value("mode") == "collect"
                                    ? 0
                                    : questionCount));
            reply.status = status;
            reply.delayMs = delayMs;
            return reply;
        });
        AppSettings::setServerBaseUrl(server->baseUrl());
        Net::reset();
        Net::session().setToken(QStringLiteral("tok"));
        setGlobalScale(1.0);
        // Back to the defaults, or the 500 of one data row would carry over into the next test.
        questionCount = 0;
        delayMs = 0;
        status = 200;
    }

    void cleanup() {
        // The window goes first, so its pages are gone before the server they talk to.
        window.reset();
        app = nullptr;
        server.reset();
    }

    void opensSequentialPractice() {
        questionCount = 12;
        // Holds the reply back, so that the load is still running at the second press.
        delayMs = 300;
        openHome();
        QTest::mouseClick(home->practiceButton(), Qt::LeftButton);
        QVERIFY(!home->practiceButton()->isEnabled());
        // Called directly because the disabled button would swallow a click; this reaches the
        // method's own handling of a repeated start.
        home->startSequentialPractice(); // a second press while loading
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<PracticePage*>(), 5000);
        auto* page = app->findChild<PracticePage*>();
        QCOMPARE(questionRequests(), 1);
        const RecordedRequest request = server->requests().front();
        QCOMPARE(request.form.value("exam"), QStringLiteral("1"));
        QCOMPARE(request.form.value("car"), QStringLiteral("xiaoche"));
        QCOMPARE(page->examFlag(), 2);
        QCOMPARE(page->header()->title(), QStringLiteral("顺序练习"));
        QCOMPARE(page->controller()->questions()->size(), 12);
        QCOMPARE(page->controller()->subjectType().exam, QStringLiteral("1"));
        QVERIFY(home->practiceButton()->isEnabled());
    }

    // Each row expects one message and leaves the other empty, so a text shown in the wrong place
    // fails too.
    void emptyOrFailedLoadStaysHome_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no questions") << 200 << QStringLiteral("暂无题目") << QString();
        QTest::newRow("server error") << 500 << QString() << QStringLiteral("题目加载失败，请稍后再试");
    }
    void emptyOrFailedLoadStaysHome() {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(QString, snack);
        // The fetched local hides the member of the same name, hence this->.
        this->status = status;
        openHome();
        QTest::mouseClick(home->practiceButton(), Qt::LeftButton);
        // The button is disabled during a load, so its return marks the end; only then are the
        // messages compared.
        QTRY_VERIFY_WITH_TIMEOUT(home->practiceButton()->isEnabled(), 5000);
        QCOMPARE(app->overlays()->currentToastText(), toast);
        QCOMPARE(app->overlays()->currentSnackBarText(), snack);
        QVERIFY(!app->findChild<PracticePage*>());
        QCOMPARE(app->navigator()->currentPage(), home.data());
    }
};

QTEST_MAIN(HomePlaceholderPageTest)
#include "home_placeholder_page_test.moc"
