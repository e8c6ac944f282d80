// The full-score and cancellation-recovery pages (one implementation, two banks) driven through their
// widgets in an app window against an in-process server: the category choice, the type cards, practice of
// a type, the snack-bar messages, taps while loading, an empty bank and the page factor.
#include "http_fixture.h"
#include "page_test_base.h"
#include "special_pages_data.h"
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
#include "special_banks/special_bank_page.h"
#include "special_banks/type_card.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QTest>

using namespace special_pages_data;

namespace {

// Gives the path prefix to which the tests add an endpoint such as getStatistics. Any mode other
// than fullScore gets the second prefix, so it is meant for the two banks only.
const char* prefixOf(StudyMode mode) {
    return mode == StudyMode::fullScore ? "/api/manfenxuexiapi/" : "/api/zhuxiaohuifuapi/";
}
} // namespace

// Each test gets a server that serves both banks, and open() brings up the page for one StudyMode
// over a blank home page. Most tests run once per bank by taking the mode from a data column. They
// change the bank's fields to shape later replies, act through the cards, and then compare the
// page, the snack bar and the requests recorded under that bank's prefix.
class SpecialBankPageTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // What serveSpecialBank returns for each prefix. Tests write to its fields (categories,
    // questions, status, delayMs) to shape the replies that follow, so a change has to come before
    // the action that triggers the request.
    std::shared_ptr<SpecialBank> fullScore;
    std::shared_ptr<SpecialBank> licenseRestore;
    QWidget* home = nullptr;
    QPointer<SpecialBankPage> page;

    // Returns copies of the matching requests in the order they were recorded, so tests can check
    // both how many there were and their form fields.
    std::vector<RecordedRequest> requestsTo(const QString& path) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : server->requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }
    // Returns a reference, so that an assignment through it changes the bank in use and not a
    // copy.
    SpecialBank& bankOf(StudyMode mode) {
        return mode == StudyMode::fullScore ? *fullScore : *licenseRestore;
    }
    // Opens the page and waits until its first load is over. Tests whose configuration fails or is
    // empty pass false for waitForCards, because no card would ever appear and the wait would time
    // out.
    void open(StudyMode mode, bool waitForCards = true) {
        routes::openStudyMode(home, mode);
        page = qobject_cast<SpecialBankPage*>(currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->isReady() && !page->isLoading());
        if (waitForCards)
            QTRY_VERIFY(!page->cardButtons().isEmpty());
    }
    // Shared by the data functions of the tests that run once for each bank. The mode travels as
    // an int and is cast back with StudyMode(mode) in the test.
    void bothBanks() {
        QTest::addColumn<int>("mode");
        QTest::newRow("满分学习") << int(StudyMode::fullScore);
        QTest::newRow("注销恢复") << int(StudyMode::licenseRestore);
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        useToken(QStringLiteral("tok"));
    }

    // A blank page stands for home (at the home screen's factor) with the small car chosen.
    void initPage() override {
        server = std::make_unique<HttpFixture>();
        fullScore = serveSpecialBank(*server, QStringLiteral("/api/manfenxuexiapi/"));
        licenseRestore = serveSpecialBank(*server, QStringLiteral("/api/zhuxiaohuifuapi/"));
        // This path lies outside both banks' prefixes; it gets an empty list so that a request to
        // it has a valid answer.
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[],"total":0})");
        });
        useServer(server->baseUrl());
        openApp();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Tests that need no vehicle type, or another one, change this before they call open().
        app->configProvider()->updateCurrentLicenseType(smallCar());
        home = new QWidget;
        app->navigator()->push(home);
        // Has to come before open(), since the page saves the factor it finds; pageFactor()
        // expects this 0.8 back.
        setGlobalScale(0.8);
    }

    void cleanupPage() override { server.reset(); }

private slots:
    void chooseCategory_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("wanted"); // 0: none
        QTest::addColumn<int>("chosen"); // 0: none
        // No row uses 0 as a real id, so the test can turn it into nullopt on both the wanted and
        // the expected side.
        QTest::newRow("none wanted") << QList<int>{3, 5} << 0 << 3;
        QTest::newRow("5 wanted and there") << QList<int>{3, 5} << 5 << 5;
        // A wanted id that is missing falls back to the first category: 7 is not in {3, 5}, so 3
        // is chosen.
        QTest::newRow("7 wanted, not there") << QList<int>{3, 5} << 7 << 3;
        QTest::newRow("no categories") << QList<int>{} << 5 << 0;
    }
    void chooseCategory() {
        QFETCH(QList<int>, ids);
        QFETCH(int, wanted);
        QFETCH(int, chosen);
        QList<BankCategory> categories;
        for (int id : ids)
            categories << BankCategory{id, QString::number(id)};
        const std::optional<int> result =
            special_bank::chooseCategory(categories, wanted ? std::optional<int>(wanted) : std::nullopt);
        // Comparing optionals keeps "nothing chosen" apart from an id of 0, which matters for the
        // row without categories.
        QCOMPARE(result, chosen ? std::optional<int>(chosen) : std::nullopt);
    }

    // The category of the vehicle type (else the first) is named in the title bar and its statistics
    // become cards in server order.
    void categoryAndCards_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("vehicleId"); // 0: no vehicle type
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("pill");
        QTest::newRow("满分学习, 货车") << int(StudyMode::fullScore) << 2 << 2 << "货车";
        QTest::newRow("满分学习, no vehicle") << int(StudyMode::fullScore) << 0 << 1 << "小车";
        // Id 9 matches no category, so the first one, id 1, is expected, just as when there is no
        // vehicle type.
        QTest::newRow("注销恢复, unknown vehicle") << int(StudyMode::licenseRestore) << 9 << 1 << "小车";
        QTest::newRow("注销恢复, 客车") << int(StudyMode::licenseRestore) << 3 << 3 << "客车";
    }
    void categoryAndCards() {
        QFETCH(int, mode);
        QFETCH(int, vehicleId);
        QFETCH(int, chosen);
        QFETCH(QString, pill);
        // Only the id is changed and the name stays 小车, so the pill 货车 expected for id 2 can come
        // only from the category and not from the vehicle.
        VehicleType vehicle = smallCar();
        vehicle.id = vehicleId;
        // Done before the page opens, because the category is chosen while the page loads.
        app->configProvider()->updateCurrentLicenseType(vehicleId ? std::optional(vehicle) : std::nullopt);
        open(StudyMode(mode));
        QCOMPARE(page->titleBar()->title(), studyModeTitle(StudyMode(mode)));
        QCOMPARE(page->selectedCategoryId(), std::optional<int>(chosen));
        QCOMPARE(page->titleBar()->pillText(), pill);
        QVERIFY(page->titleBar()->isPillShown());
        const auto stats = requestsTo(QString::fromLatin1(prefixOf(StudyMode(mode))) + "getStatistics");
        // Exactly one request: the page may not ask for the first category's statistics and then
        // again for the chosen one.
        QCOMPARE(stats.size(), size_t(1));
        QCOMPARE(stats[0].form.value("car_type"), QString::number(chosen));
        QCOMPARE(page->cardButtons().size(), 2);
        QCOMPARE(page->card(0)->name(), QStringLiteral("判断题"));
        QCOMPARE(page->card(0)->detail(), QStringLiteral("120 题"));
        QCOMPARE(page->card(1)->name(), QStringLiteral("单选题"));
        QCOMPARE(page->card(1)->detail(), QStringLiteral("80 题"));
        QCOMPARE(page->card(1)->look().symbol, Symbol::radioChecked);
        QCOMPARE(page->card(0)->look().main, QColor(0x21, 0x96, 0xF3));
        QVERIFY(!page->isEmptyHintShown());
    }

    // A card practises 50 random questions of its type with exam flag 0, under the bank's own subject;
    // without a vehicle type the practice gets one made of the category.
    void cardStartsPractice_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("withVehicle");
        QTest::newRow("满分学习") << int(StudyMode::fullScore) << true;
        QTest::newRow("注销恢复") << int(StudyMode::licenseRestore) << true;
        // The third row starts without a vehicle type and still expects id 1 and the name 小车,
        // which then come from the first category.
        QTest::newRow("注销恢复 without vehicle type") << int(StudyMode::licenseRestore) << false;
    }
    void cardStartsPractice() {
        QFETCH(int, mode);
        QFETCH(bool, withVehicle);
        if (!withVehicle)
            app->configProvider()->updateCurrentLicenseType(std::nullopt);
        open(StudyMode(mode));
        // The second card is 单选题; its type in the bank is 2, as the question_type check below
        // shows.
        clickOn(page->cardButtons()[1]);
        QVERIFY(waitForPage<PracticePage>(5000));
        auto* practice = qobject_cast<PracticePage*>(currentPage());
        QCOMPARE(practice->session(), StudySession::untitled);
        PracticeController* controller = practice->controller();
        QCOMPARE(controller->questions()->size(), 50);
        // The bank's type 2 arrives in the practice as type "1", so the numbering is converted on
        // the way.
        QCOMPARE(controller->questions()->first().type, QStringLiteral("1"));
        QCOMPARE(controller->questions()->first().right,
                 QStringLiteral("B")); // "2" as a letter (or "B" already)
        QCOMPARE(controller->subjectType().exam, QStringLiteral("1"));
        QCOMPARE(controller->subjectType().name, studyModeTitle(StudyMode(mode)));
        QCOMPARE(controller->licenseType().id, std::optional<int>(1));
        QCOMPARE(controller->licenseType().name, std::optional<QString>(QStringLiteral("小车")));
        // Id and name are equal in all rows, so the type field is what tells a real vehicle type
        // from one made of a category.
        QCOMPARE(controller->licenseType().type.has_value(),
                 withVehicle); // made of the category's id and name
        const auto asked = requestsTo(QString::fromLatin1(prefixOf(StudyMode(mode))) + "getTestQuestions");
        // One request brings all 50 questions; they are not fetched in pieces.
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked[0].form.value("car_type"), QStringLiteral("1"));
        QCOMPARE(asked[0].form.value("count"), QStringLiteral("50"));
        QCOMPARE(asked[0].form.value("random"), QStringLiteral("1"));
        QCOMPARE(asked[0].form.value("question_type"), QStringLiteral("2"));
        QVERIFY(!page->isLoading());
    }

    // The snack bars: no questions, a failed start, a failed configuration.
    void messages_data() { bothBanks(); }
    void messages() {
        QFETCH(int, mode);
        SpecialBank& bank = bankOf(StudyMode(mode));
        open(StudyMode(mode));
        // Changed after the cards are up, so the cards still show their old counts while the bank
        // has nothing to give.
        bank.questions = 0;
        clickOn(page->cardButtons()[0]);
        QTRY_COMPARE(app->overlays()->currentSnackBarText(), SpecialBankPage::noQuestionsText());
        QCOMPARE(currentPage(), page.data());
        QVERIFY(!page->isLoading());

        // Questions are available again, so the next message can only be caused by the 503.
        bank.questions = 5;
        bank.status = 503;
        clickOn(page->cardButtons()[0]);
        QTRY_VERIFY(
            app->overlays()->currentSnackBarText().startsWith(SpecialBankPage::questionsFailedPrefix()));
        QCOMPARE(currentPage(), page.data());
        // The page is closed with the status still at 503, so that opening it again makes its
        // configuration fail.
        page->leave();
        QTRY_COMPARE(currentPage(), home);

        // No cards can come from a failed configuration, hence no wait for them.
        open(StudyMode(mode), false);
        QTRY_VERIFY(app->overlays()->currentSnackBarText().startsWith(SpecialBankPage::configFailedPrefix()));
        QVERIFY(page->categories().isEmpty());
        QVERIFY(!page->selectedCategoryId());
        QVERIFY(page->cardButtons().isEmpty());
        QVERIFY(!page->titleBar()->isPillShown());
        QVERIFY(page->isEmptyHintShown());
    }

    // A bank without categories asks for no statistics and says it has nothing.
    void emptyBank_data() { bothBanks(); }
    void emptyBank() {
        QFETCH(int, mode);
        // Set before open(), as the categories are asked for when the page opens.
        bankOf(StudyMode(mode)).categories = "[]";
        open(StudyMode(mode), false);
        QTRY_VERIFY(page->isEmptyHintShown());
        QVERIFY(!page->selectedCategoryId());
        // Checked only after the empty hint is up, when the load has finished and a statistics
        // request would already be recorded.
        QVERIFY(requestsTo(QString::fromLatin1(prefixOf(StudyMode(mode))) + "getStatistics").empty());
    }

    // The full-score bank's categories are read strictly: an id sent as text fails the configuration.
    void strictFullScoreCategories() {
        fullScore->categories = R"([{"id":"1","name":"小车"}])";
        open(StudyMode::fullScore, false);
        QTRY_VERIFY(app->overlays()->currentSnackBarText().startsWith(SpecialBankPage::configFailedPrefix()));
        // The same text id does not fail this bank. The small car's id 1 matches neither entry, so
        // the choice falls to the first map, and the second one with the usable id 2 is not taken
        // in its place.
        licenseRestore->categories = R"([{"id":"1","name":"小车"},{"id":2,"name":"货车"}])";
        page->leave();
        open(StudyMode::licenseRestore, false);
        QTRY_VERIFY(!page->categories().isEmpty());
        QVERIFY(!page->selectedCategoryId()); // the first map has no usable id
    }

    void tapsWhileLoading() {
        open(StudyMode::fullScore);
        // Set after open(), so only the tap's load is slow.
        fullScore->delayMs = 500;
        TapButton* card = page->cardButtons()[0];
        clickOn(card);
        QVERIFY(page->isLoading());
        // Sent to the window at the card's centre, so the click goes to whatever receives input at
        // that point and not to the card by force.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          card->mapTo(window.get(), card->rect().center()));
        // Calls the start directly, past the card, to show that startPractice itself refuses a
        // second start while one is running.
        runDetached(page->startPractice(QuestionTypeCount{2, QStringLiteral("单选题"), 80}));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PracticePage*>(currentPage()), 3000);
        // Outlasts the 500 ms delay, so a second start would show up in the request count and the
        // depth below.
        QTest::qWait(600);
        QCOMPARE(requestsTo("/api/manfenxuexiapi/getTestQuestions").size(), size_t(1));
        QCOMPARE(app->navigator()->depth(), 4);
    }

    // Factor 2 while shown; the cancellation-recovery page also takes it back when it is current again.
    // Both put back the factor they found when they close.
    void pageFactor_data() { bothBanks(); }
    void pageFactor() {
        QFETCH(int, mode);
        open(StudyMode(mode));
        QCOMPARE(globalScale(), 2.0);
        QCOMPARE(page->savedScale(), 0.8);
        auto* above = new QWidget;
        app->navigator()->push(above);
        setGlobalScale(1.5);
        Navigator::popPage(above);
        // The factor set by the page above stays at 1.5 on the full-score page, while the
        // cancellation-recovery page sets its 2.0 again.
        QCOMPARE(globalScale(), mode == int(StudyMode::licenseRestore) ? 2.0 : 1.5);
        // Puts both banks on the same footing before closing, so the 0.8 at the end has to come
        // from the saved factor.
        setGlobalScale(2.0);
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QTRY_COMPARE(currentPage(), home);
        QCOMPARE(globalScale(), 0.8);
    }
};

// Creates the QApplication, runs the slots and returns the result; the moc include below belongs
// to the class declared in this file.
QTEST_MAIN(SpecialBankPageTest)
#include "special_bank_page_test.moc"
