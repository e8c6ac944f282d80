// The question-type page (专项练习) driven through its widgets in an app window against an in-process
// server: the tiles per subject, a tap into practice, no vehicle type, taps while loading, failed and
// empty loads, the page factor and the keys.
#include "http_fixture.h"
#include "page_test_base.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/page_title_bar.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/net.h"
#include "special_banks/question_type_page.h"
#include "special_banks/type_card.h"
#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QTest>

namespace {

// Builds the JSON text of a question list whose ids count up from 700 and whose other fields are
// the same in each entry. The comma goes before each entry but the first, so questionList(2) gives
// ids 700 and 701 with total 2, and questionList(0) gives an empty list with total 0.
QByteArray questionList(int count) {
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list +=
            (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(700 + i) +
            ",\"type\":\"1\",\"kemu\":\"1\",\"question\":\"题\",\"a\":\"甲\",\"b\":\"乙\",\"right\":\"A\"}";
    return "{\"list\":[" + list + "],\"total\":" + QByteArray::number(count) + "}";
}
} // namespace

// Each test starts on a blank home page with a fresh server, opens the question-type page over it
// with open(), and then acts through clicks and keys. A test steers the server through questions,
// status and delayMs, which the request handler reads when a request arrives, so they have to be
// set before the tap that loads. Results are read back from the navigator's current page, the
// overlays and the server's recorded requests.
class QuestionTypePageTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    QWidget* home = nullptr;
    // QPointer turns null when the page is destroyed, so a test that closes the page is not left
    // with a dangling pointer.
    QPointer<QuestionTypePage> page;
    // The answer to the next question request: how many questions, which HTTP status and after
    // what delay. One test object runs all the slots, so initPage sets these back to their
    // defaults.
    int questions = 3;
    int status = 200;
    int delayMs = 0;

    // Counts the recorded requests to the question path whatever their mode; each comparison adds
    // 0 or 1.
    int questionRequests() const {
        int n = 0;
        for (const RecordedRequest& r : server->requests())
            n += r.path == QLatin1String("/api/index/flutterQuestions");
        return n;
    }
    // Opens the page through the app's own route. The cast gives null when some other page is on
    // top, and the last line waits until the tiles exist, since the tests index into them straight
    // away.
    void open(const QString& exam) {
        routes::openQuestionTypes(home, SubjectType{exam, QStringLiteral("科目")});
        page = qobject_cast<QuestionTypePage*>(currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->isReady() && !page->tileButtons().isEmpty());
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        useToken(QStringLiteral("tok"));
    }

    // A blank page stands for home (at the home screen's factor) with the small car chosen.
    void initPage() override {
        questions = 3;
        status = 200;
        delayMs = 0;
        server = std::make_unique<HttpFixture>();
        // The handler captures this and looks at the members on each request, so a test can change
        // the answer while the page is already open.
        server->on("/api/index/flutterQuestions", [this](const RecordedRequest& r) {
            // These two modes get an empty list that ignores questions, status and delayMs, so the
            // settings of a test touch only the other loads.
            if (r.form.value("mode") == QLatin1String("cuoti") ||
                r.form.value("mode") == QLatin1String("collect"))
                return HttpFixture::envelope(1, questionList(0));
            FixtureReply reply = HttpFixture::envelope(1, questionList(questions));
            reply.status = status;
            reply.delayMs = delayMs;
            return reply;
        });
        // The address is set before the app opens, so that the app talks to this server from the
        // start.
        useServer(server->baseUrl());
        openApp();
        // Key events and keyboard focus need an active window; without the wait the focus checks
        // in keyboard() could run too early.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        app->configProvider()->updateCurrentLicenseType(smallCar());
        home = new QWidget;
        app->navigator()->push(home);
        // Set before open() is called, because the page remembers the factor it finds; 0.8 also
        // differs from the page's own 2, so pageFactor() can tell the two apart.
        setGlobalScale(0.8);
    }

    // Drops the server together with its recorded requests; the next initPage makes a new one,
    // which is why tests may look at requests().front().
    void cleanupPage() override { server.reset(); }

private slots:
    void tiles_data() {
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("names");
        // Subject 1 has no tile with id 3 (多选题), so its ids skip from 2 to 4; the ids are
        // therefore not the same as positions in the row.
        QTest::newRow("subject 1") << "1" << QList<int>{1, 2, 4}
                                   << QStringList{QStringLiteral("单选题"), QStringLiteral("判断题"),
                                                  QStringLiteral("图片题")};
        QTest::newRow("subject 4") << "4" << QList<int>{1, 2, 3, 4}
                                   << QStringList{QStringLiteral("单选题"), QStringLiteral("判断题"),
                                                  QStringLiteral("多选题"), QStringLiteral("图片题")};
    }
    void tiles() {
        QFETCH(QString, exam);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, names);
        open(exam);
        QCOMPARE(page->titleBar()->title(), QStringLiteral("专项练习"));
        QCOMPARE(page->titleBar()->backText(), QStringLiteral("返回"));
        // Ids and names are gathered into whole lists so that one comparison checks their number,
        // their order and their values.
        QList<int> shownIds;
        QStringList shownNames;
        for (qsizetype i = 0; i < page->tiles().size(); ++i) {
            shownIds << page->tiles()[i].id;
            shownNames << page->tileCard(int(i))->name();
        }
        QCOMPARE(shownIds, ids);
        QCOMPARE(shownNames, names);
        // Three to a row, 2.4 times as wide as high.
        const QRect first = page->tileButtons()[0]->geometry();
        QCOMPARE(page->tileButtons()[1]->geometry().top(), first.top());
        QCOMPARE(page->tileButtons()[2]->geometry().top(), first.top());
        // The remainder keeps the index in range for both subjects: with four tiles 3 % 4 is 3,
        // the fourth tile, and with three tiles 3 % 3 is 0, which compares the first tile with
        // itself.
        QVERIFY(page->tileButtons()[3 % ids.size()]->geometry().top() >= first.top());
        // One pixel of slack allows for rounding to whole pixels: a tile 240 wide should be 100
        // high, and 99 to 101 pass.
        QVERIFY(qAbs(first.width() / 2.4 - first.height()) <= 1);
        // The last tile has id 4 in both rows, so one expected colour serves both subjects.
        QCOMPARE(question_types::lookFor(page->tiles().last().id).main, QColor(0x9C, 0x27, 0xB0));
        // No tile has id 9; this pins the colour that an id outside the tile lists gets.
        QCOMPARE(question_types::lookFor(9).main, QColor(0x60, 0x7D, 0x8B));

        // In Uyghur the tiles show their Uyghur names, right to left.
        app->configProvider()->updateLan(QStringLiteral("UG"));
        QCOMPARE(page->tileCard(0)->name(), QStringLiteral("يەككە تاللاش سوئالى"));
        QVERIFY(page->tileCard(0)->isNameRightToLeft());
        // Switching back shows that the cards follow the language while the page stays open, in
        // both directions.
        app->configProvider()->updateLan(QStringLiteral("CN"));
        QCOMPARE(page->tileCard(0)->name(), QStringLiteral("单选题"));
    }

    // A tile loads its type's questions and practises them in order over the page.
    void tapOpensPractice_data() {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("mode");
        // The first column is the position among the tiles, not the type's id; position 2 is 多选题
        // only in subject 4, which is why the test opens that subject.
        QTest::newRow("单选题") << 0 << "danxuan";
        QTest::newRow("多选题") << 2 << "duoxuan";
        QTest::newRow("图片题") << 3 << "pic";
    }
    void tapOpensPractice() {
        QFETCH(int, tile);
        QFETCH(QString, mode);
        open("4");
        clickOn(page->tileButtons()[tile]);
        QVERIFY(waitForPage<PracticePage>(5000));
        auto* practice = qobject_cast<PracticePage*>(currentPage());
        QCOMPARE(practice->session(), StudySession::questionType);
        // Three is the default of questions, so the whole served list must have reached the
        // practice.
        QCOMPARE(practice->controller()->questions()->size(), 3);
        // The server is new for each row, so the first recorded request has to be the one made by
        // the tap; a request made earlier, while the app or the page opened, would fail this
        // check.
        QCOMPARE(server->requests().front().form.value("mode"), mode);
        QCOMPARE(server->requests().front().form.value("exam"), QStringLiteral("4"));
        QVERIFY(!page->isLoading());
    }

    // No vehicle type, or nothing loaded: nothing opens and nothing is said; a failure says so.
    void nothingToOpen() {
        open("1");
        // The vehicle type is taken away after the page has opened, so the tap itself has to look
        // at the current choice.
        app->configProvider()->updateCurrentLicenseType(std::nullopt);
        clickOn(page->tileButtons()[0]);
        // A request that must not happen cannot be waited for, so the test gives it 200 ms to
        // appear before counting.
        QTest::qWait(200);
        QCOMPARE(questionRequests(), 0);
        QCOMPARE(currentPage(), page.data());

        app->configProvider()->updateCurrentLicenseType(smallCar());
        questions = 0;
        clickOn(page->tileButtons()[1]);
        // Waiting for the request first matters: isLoading() is also false before a load begins,
        // so the next check alone could pass too early.
        QTRY_COMPARE(questionRequests(), 1);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(currentPage(), page.data());
        QVERIFY(app->overlays()->currentToastText().isEmpty());

        // The list stays empty here, so the status alone makes the difference between silence and
        // a message.
        status = 500;
        clickOn(page->tileButtons()[1]);
        // Only the start of the toast is compared, which leaves the text after the prefix open.
        QTRY_VERIFY(app->overlays()->currentToastText().startsWith(QString::fromUtf8(kLoadFailedPrefix)));
        QCOMPARE(currentPage(), page.data());
    }

    // Taps while a type loads are ignored: one practice page, not two.
    void tapsWhileLoading() {
        open("1");
        // Set after open(), so the delay applies to the load that the tap starts and holds it open
        // for the taps that follow.
        delayMs = 500;
        clickOn(page->tileButtons()[0]);
        QVERIFY(page->isLoading());
        QVERIFY(page->tileCard(1)->isDimmed());
        clickOn(page->tileButtons()[0]);
        clickOn(page->tileButtons()[1]);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PracticePage*>(currentPage()), 3000);
        // Longer than the 500 ms delay, so a second load started by one of the extra taps would
        // have had time to open its page.
        QTest::qWait(600);
        // Splash, home, this page and one practice page; a second practice page would make it 5.
        QCOMPARE(app->navigator()->depth(), 4);
        QVERIFY(!page->tileCard(1)->isDimmed());
    }

    void closeWhileLoading() {
        open("1");
        delayMs = 400;
        clickOn(page->tileButtons()[0]);
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QTRY_COMPARE(currentPage(), home);
        // The reply is held for 400 ms; waiting 700 ms lets it arrive after the page has closed,
        // when it must not open a practice page over home.
        QTest::qWait(700);
        QCOMPARE(currentPage(), home);
    }

    // Page factor 2 while shown, again after a page with its own; the one found is back when it closes.
    void pageFactor() {
        open("1");
        QCOMPARE(globalScale(), 2.0);
        QCOMPARE(page->savedScale(), 0.8);
        auto* above = new QWidget;
        app->navigator()->push(above);
        // A value that is neither 2 nor 0.8, so the 2.0 found after the pop can only come from the
        // page setting its factor again.
        setGlobalScale(3.0);
        Navigator::popPage(above);
        QCOMPARE(globalScale(), 2.0);
        clickOn(page->titleBar()->backButton());
        QTRY_COMPARE(currentPage(), home);
        QCOMPARE(globalScale(), 0.8);
    }

    void keyboard() {
        open("4");
        // Focus starts on the back button so that the first Tab has to land on the first tile; the
        // loop then holds the Tab order to the order of tileButtons().
        page->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        for (TapButton* tile : page->tileButtons()) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), tile);
        }
        // The loop ends with the focus on the last tile, 图片题, so Enter has to load the mode pic.
        QTest::keyClick(window->windowHandle(), Qt::Key_Enter);
        QVERIFY(waitForPage<PracticePage>(5000));
        QCOMPARE(server->requests().front().form.value("mode"), QStringLiteral("pic"));
    }
};

// Supplies a main() that creates the QApplication and runs the private slots. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(QuestionTypePageTest)
#include "question_type_page_test.moc"
