// Pictures of the special study pages in an app window at 1280 x 720 and 1920 x 1080
// (build/screenshots/): the three-ability page (idle, loading, an error), the question-type page for
// subjects 1 and 4 and in Uyghur, the full-score and cancellation-recovery pages, and the traffic-sign
// browser with its detail dialog on the first, a middle and the last sign, and after a failed load.
#include "http_fixture.h"
#include "page_test_base.h"
#include "screenshots.h"
#include "special_pages_data.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/image_loader.h"
#include "services/media_url.h"
#include "services/net.h"
#include "special_banks/question_type_page.h"
#include "special_banks/special_bank_page.h"
#include "special_banks/three_ability_page.h"
#include "traffic_signs/sign_detail_dialog.h"
#include "traffic_signs/traffic_sign_page.h"
#include "utils/async.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace special_pages_data;

namespace {} // namespace

// Opens the special study pages and the traffic-sign browser in the real app and photographs them
// in their normal, loading, empty and failed states. A local HTTP fixture serves the data, and the
// serve functions hand back shared objects through which a test changes later replies, such as a
// delay or an error status. Each test opens a window at the row's size, sets the vehicle type,
// goes to its page through the routes and waits for the data before taking a picture. Sign-in is
// skipped: a token is set for the suite. Changed delays and statuses are put back between tests.
class SpecialPagesVisualTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // Both the test and the fixture's handlers see this object, so changing a field here alters
    // the replies to requests made afterwards.
    std::shared_ptr<ThreeAbilityBank> threeAbility;
    std::shared_ptr<SpecialBank> fullScore;
    std::shared_ptr<SpecialBank> licenseRestore;
    // Its status field decides whether the sign requests succeed; signBrowser sets it to 500 near
    // its end.
    std::shared_ptr<SignBank> signs;
    // Set by openWindow from the row's size, for example _1920x1080, and added to every picture
    // name.
    QString suffix;

    // Opens the app and gives window and app the row's size. It has to run before shot, which uses
    // the suffix set here.
    void openWindow(QSize size) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        // Key presses and focus marks need an active window, so the test does not go on until the
        // window system has made it one.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        // No sign-in or vehicle choice takes place in these tests, so the licence type the pages
        // work with is set directly.
        app->configProvider()->updateCurrentLicenseType(smallCar());
    }

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150);
        const QString path = saveScreenshot(window.get(), name + suffix);
        // A file that was not written has size 0 and fails here along with a nearly empty one.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        // Pictures kept on disk from an earlier run would hide whether the fixture's pictures
        // load, so the folder is emptied first.
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<HttpFixture>();
        threeAbility = serveThreeAbility(*server);
        fullScore = serveSpecialBank(*server, QStringLiteral("/api/manfenxuexiapi/"));
        // Replaces the default types with three cards of 120, 80 and 20 questions; the third has a
        // long name to show how a card copes with it.
        fullScore->types = R"([{"type":1,"name":"判断题","count":120},{"type":2,"name":"单选题","count":80},)"
                           R"({"type":3,"name":"多选题（含图片与情景分析题）","count":20}])";
        licenseRestore = serveSpecialBank(*server, QStringLiteral("/api/zhuxiaohuifuapi/"));
        // Needs the server's address as well as the server, so it can only follow the server's
        // creation.
        signs = serveSigns(*server, server->baseUrl());
        useServer(server->baseUrl());
        // Stands in for a sign-in, so the pages can be opened without going through the login
        // screen.
        useToken(QStringLiteral("tok"));
    }

    // Runs after a test even if it stopped halfway, so a 1.5 second delay or a 500 status does not
    // leak into the next row.
    void cleanupPage() override {
        threeAbility->delayMs = 0;
        signs->status = 200;
    }

private slots:
    // Shared by two tests that vary only in size. Qt Test does not run slots ending in _data as
    // tests, so it can stand among them.
    void sizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void threeAbilityPage_data() { sizes_data(); }
    void threeAbilityPage() {
        QFETCH(QSize, size);
        openWindow(size);
        // Set before the page is opened, so the page is built at this factor.
        setGlobalScale(0.8); // the home screen's factor
        routes::openStudyMode(currentPage(), StudyMode::threeAbility);
        // The cast gives null if some other page is on top, so the check below also proves that
        // the route led to the right page.
        auto* page = qobject_cast<ThreeAbilityPage*>(currentPage());
        QVERIFY(page);
        shot(QStringLiteral("sanli_01_page"));

        // A mock exam whose bank has too few questions: loading, then the error line.
        threeAbility->delayMs = 1500;
        // One question fewer than the 10 restored below is enough to make the bank too small. The
        // delay of 1500 ms keeps the request open while the loading picture is taken.
        threeAbility->singleChoice = 9;
        // Starts the exam without waiting for it to end; waiting here would leave no loading state
        // to photograph.
        runDetached(page->startMock());
        QVERIFY(page->isLoading());
        shot(QStringLiteral("sanli_02_loading"));
        // The 5 seconds cover the 1.5 second delay and the handling of the reply.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
        // Put back before the next check can end the test, so the following row starts with a full
        // bank.
        threeAbility->singleChoice = 10;
        QVERIFY(!page->errorText().isEmpty());
        shot(QStringLiteral("sanli_03_error"));
    }

    // Six rows: subjects 1 and 4 in Chinese and subject 4 in Uyghur, each at two sizes.
    void questionTypePage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("language");
        QTest::newRow("1280x720 subject 1") << QSize(1280, 720) << "1"
                                            << "CN";
        QTest::newRow("1920x1080 subject 1") << QSize(1920, 1080) << "1"
                                             << "CN";
        QTest::newRow("1280x720 subject 4") << QSize(1280, 720) << "4"
                                            << "CN";
        QTest::newRow("1920x1080 subject 4") << QSize(1920, 1080) << "4"
                                             << "CN";
        QTest::newRow("1280x720 Uyghur") << QSize(1280, 720) << "4"
                                         << "UG";
        QTest::newRow("1920x1080 Uyghur") << QSize(1920, 1080) << "4"
                                          << "UG";
    }
    void questionTypePage() {
        QFETCH(QSize, size);
        QFETCH(QString, exam);
        QFETCH(QString, language);
        openWindow(size);
        // Set on the running app before the page opens, so the page is built in the row's
        // language.
        app->configProvider()->updateLan(language);
        routes::openQuestionTypes(currentPage(), SubjectType{exam, QStringLiteral("科目")});
        auto* page = qobject_cast<QuestionTypePage*>(currentPage());
        QVERIFY(page);
        // Being ready is not enough, since the next line takes the first tile and first() needs a
        // list that is not empty.
        QTRY_VERIFY(page->isReady() && !page->tileButtons().isEmpty());
        // Keyboard focus on the first tile puts its focus mark into the picture.
        page->tileButtons().first()->setFocus(Qt::TabFocusReason);
        // Gives names such as question_types_ug_1280x720 or question_types_subject4_1920x1080.
        shot(QStringLiteral("question_types_") +
             (language == "UG" ? QStringLiteral("ug") : "subject" + exam));
        // openWindow does not set a language, so Chinese is put back here for the tests that
        // follow.
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }

    void bankPages_data() {
        QTest::addColumn<QSize>("size");
        // The mode travels as a plain int and is turned back into a StudyMode in the test.
        QTest::addColumn<int>("mode");
        QTest::newRow("full score 1280x720") << QSize(1280, 720) << int(StudyMode::fullScore);
        QTest::newRow("full score 1920x1080") << QSize(1920, 1080) << int(StudyMode::fullScore);
        QTest::newRow("licence restore 1280x720") << QSize(1280, 720) << int(StudyMode::licenseRestore);
        QTest::newRow("licence restore 1920x1080") << QSize(1920, 1080) << int(StudyMode::licenseRestore);
    }
    void bankPages() {
        QFETCH(QSize, size);
        QFETCH(int, mode);
        openWindow(size);
        // Both modes open the same page class, so one test serves both and only the picture name
        // depends on the mode.
        routes::openStudyMode(currentPage(), StudyMode(mode));
        auto* page = qobject_cast<SpecialBankPage*>(currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->isReady() && !page->cardButtons().isEmpty());
        shot(mode == int(StudyMode::fullScore) ? QStringLiteral("full_score_01_page")
                                               : QStringLiteral("license_restore_01_page"));
    }

    void signBrowser_data() { sizes_data(); }
    void signBrowser() {
        QFETCH(QSize, size);
        openWindow(size);
        // Pictures held in memory from the previous row would appear at once; clearing them makes
        // each row load them again.
        ImageLoader::shared().clearMemoryCache();
        routes::openTrafficSigns(currentPage());
        auto* page = qobject_cast<TrafficSignPage*>(currentPage());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !page->isLoading() && !page->gridButtons().isEmpty(),
                                 5000);
        // The sign list arrives before its pictures, so they get a wait of their own; otherwise
        // the grid could be photographed with gaps.
        QTRY_VERIFY_WITH_TIMEOUT(page->arePicturesSettled(), 5000);
        shot(QStringLiteral("signs_01_browser"));

        page->openDetail(0);
        QTRY_VERIFY(app->findChild<SignDetailDialog*>());
        shot(QStringLiteral("signs_02_detail_first"));
        // The dialog opened at index 0, so two steps forward reach index 2 for the middle picture,
        // and the two presses after that go on to the last one.
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        shot(QStringLiteral("signs_03_detail_middle"));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        shot(QStringLiteral("signs_04_detail_last"));
        press(Qt::Key_Escape);
        // The layer has to be gone before the next detail is opened, or the search for a dialog
        // below could find the old one.
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());

        page->selectCategory(2);
        // This category holds a picture that fails to load, so settled has to include failed
        // pictures, not just loaded ones.
        QTRY_VERIFY_WITH_TIMEOUT(page->arePicturesSettled(), 5000);
        page->openDetail(1); // a picture that cannot be loaded
        QTRY_VERIFY(app->findChild<SignDetailDialog*>());
        // The dialog learns of the failure some time after it opens, so its note is polled until
        // it shows the failure text.
        QTRY_COMPARE(app->findChild<SignDetailDialog*>()->pictureNoteText(),
                     SignDetailDialog::kPictureFailedText);
        shot(QStringLiteral("signs_05_detail_broken_picture"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());

        // A category without signs, to picture the browser with an empty grid.
        page->selectCategory(7);
        shot(QStringLiteral("signs_06_empty_category"));
        // Leaves the browser so that the next one is a new page that has to load its list again,
        // this time with the error status.
        page->leave();

        signs->status = 500;
        routes::openTrafficSigns(currentPage());
        // The old pointer belongs to the page that was just left, so it is replaced before it is
        // used again.
        page = qobject_cast<TrafficSignPage*>(currentPage());
        // A page counts as ready after a failed load too; the message checked next is what tells
        // the two outcomes apart.
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !page->isLoading(), 5000);
        QTRY_VERIFY(!app->overlays()->currentSnackBarText().isEmpty());
        shot(QStringLiteral("signs_07_failed_load"));
    }
};

QTEST_MAIN(SpecialPagesVisualTest)
#include "special_pages_visual_test.moc"
