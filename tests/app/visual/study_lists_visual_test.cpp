// Pictures of the learner's lists against the reference server (build/screenshots/study_*.png): home with
// 我的错题, 错题复习 and 我的收藏 and their counts (some due) in Chinese and in Uyghur (right to left), at
// 1280 x 720 and in a small window of 1024 x 640; the practice page with the collect star off and on; and
// the review of the wrong book.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "domain/review_schedule.h"
#include "generated/intl/l10n.h"
#include "home/home_page.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/study_history.h"
#include "services/vehicle_type_service.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "utils/study_clock.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

namespace {
// Photographs the learner's wrong book, review and collection against the local reference server,
// with the review clock fixed at this moment so that the number of due questions does not depend
// on the day of the run. initSuite signs in once, saves the lists and the answer history, and
// closes the app again. Each test then signs in afresh and expects the saved counts on home before
// it opens the practice page from there. The lists outlive a single test, so a test must leave
// them as it found them.
const QDateTime kToday(QDate(2026, 3, 10), QTime(10, 0));
} // namespace

class StudyListsVisualTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    // Becomes null by itself when the page is destroyed, so it does not dangle after the app of an
    // earlier row has closed.
    QPointer<HomePage> home;
    // Ids of subject 1 questions that are not multiple choice; initSuite splits them between the
    // wrong book and the collection.
    QList<int> bank;

    // Requires a current licence type; a type without an id counts as 0.
    int vehicleId() const { return app->configProvider()->currentLicenseType()->id.value_or(0); }

    // Takes the app from start to a filled home page without the login screen: sign in, load the
    // vehicle types, then build home. The types come before home because home and the saved lists
    // work with the current one.
    void openHome(QSize size) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        // runTask waits for the asynchronous login, so the requests after it are made as the
        // signed-in user.
        QVERIFY(runTask(
            app->userProvider()->login(QStringLiteral("xiaowang"), QStringLiteral("mima12345"), false)));
        app->configProvider()->adoptVehicleTypes(runTask(VehicleTypeService::load()));
        home = new HomePage(app->studyLists());
        app->navigator()->push(home);
        // Home fills itself after it is pushed; the counts and buttons are used only once that is
        // done.
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled(), 5000);
    }

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 200);
        const QString path = saveScreenshot(window.get(), name);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    // Returns null if no practice page appears or it is not ready within 5 seconds, so callers
    // test the result. The QTRY macros return without a value on failure, which a function with a
    // result cannot do, hence qWaitFor.
    PracticePage* waitForPractice() {
        auto* page = waitForPage<PracticePage>();
        if (!page || !QTest::qWaitFor([page] { return page->isReady(); }, 5000))
            return nullptr;
        return page;
    }

    void leave(PracticePage* page) {
        // The page is destroyed some time after leave() returns. The guard turns null at that
        // moment, which shows that leaving is complete.
        QPointer<PracticePage> guard(page);
        page->leave();
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 8000);
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("xiaowang"), QStringLiteral("mima12345")));
        useServer(server->baseUrl());
        // Set before the first home page opens, so the due dates are worked out from the fixed
        // time from the start.
        study_clock::setForTest([] { return kToday; });

        // A wrong book of twelve (five due today) and a collection of seven, saved by earlier sessions.
        openHome(QSize(1280, 720));
        // Takes real ids from the server's own questions, so the saved lists refer to questions
        // that the practice page can load.
        for (const QuestionModel& q : runTask(loadQuestionListBySubjectAndLicense(
                 {"1", QStringLiteral("科目一")}, *app->configProvider()->currentLicenseType())))
            if (q.id && !q.isMultiple())
                bank << *q.id;
        // The lists below use indexes 0 to 18, so 19 ids are needed and 20 leave one to spare.
        QVERIFY(bank.size() >= 20);
        StudyListChanges wrong, collection;
        // Questions 0 to 4 get an answer from two days ago and are due; 5 to 11 were answered on
        // the fixed day and are not. This gives the 12 wrong and 5 due that the tests expect.
        for (int i = 0; i < 12; ++i) {
            wrong.add(bank[i]);
            StudyHistory::current().record({bank[i], QStringLiteral("1"), vehicleId(), QString(), false,
                                            QStringLiteral("practice"),
                                            kToday.addDays(i < 5 ? -2 : 0).toMSecsSinceEpoch()});
        }
        // Indexes 12 to 18 make seven questions, none of them in the wrong book, so the star is
        // off when a wrong question is opened.
        for (int i = 12; i < 19; ++i)
            collection.add(bank[i]);
        runTask(saveWrongQuestionChanges(QStringLiteral("CN"), QStringLiteral("1"), vehicleId(), wrong));
        runTask(saveCollectionChanges(QStringLiteral("CN"), QStringLiteral("1"), vehicleId(), collection));
        // Written out before the app closes, so the app opened by a test finds the recorded
        // answers.
        StudyHistory::current().flush();
        // The tests then have to read the lists back from storage instead of from this session's
        // memory.
        closeApp();
    }

    // The review clock stays fixed on the day the lists were saved.
    void initPage() override {
        // Set again for each test, so none depends on what an earlier one did to the clock.
        study_clock::setForTest([] { return kToday; });
    }

private slots:
    // The larger size has an empty suffix, so its pictures carry the plain name and only the small
    // window's are marked.
    void homeEntries_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("1280x720") << QSize(1280, 720) << QString();
        QTest::newRow("1024x640") << QSize(1024, 640) << QStringLiteral("_1024x640");
    }
    void homeEntries() {
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        Prefs::store().setValue("language", "CN");
        openHome(size);
        // The counts arrive after the page does, so each one is polled until it matches what
        // initSuite saved.
        QTRY_COMPARE(home->wrongBookCount(), QStringLiteral("12"));
        QTRY_COMPARE(home->reviewCount(), QStringLiteral("5"));
        QTRY_COMPARE(home->collectionCount(), QStringLiteral("7"));
        // The entries sit in the header band, clear of the vehicle button and the user card.
        QVERIFY(home->wrongBookButton()->geometry().left() > home->vehicleButton()->geometry().right());
        QVERIFY(home->collectionButton()->geometry().right() < home->userCard()->geometry().left());
        shot(QStringLiteral("study_home_entries") + suffix);

        // Switches the language with home already open, so the same page has to translate and
        // mirror itself.
        app->configProvider()->updateLan(QStringLiteral("UG"));
        // The translated tab text shows that the switch has reached the page; positions are
        // compared only after that.
        QTRY_COMPARE(home->tabText(HomePage::Tab::subject1), QStringLiteral("1 - تۈر"));
        QTRY_COMPARE(home->reviewCount(), QStringLiteral("5"));
        // Mirrored: the entries sit to the left of the vehicle button and right of the user card.
        QVERIFY(home->wrongBookButton()->geometry().right() < home->vehicleButton()->geometry().left());
        QVERIFY(home->collectionButton()->geometry().left() > home->userCard()->geometry().right());
        shot(QStringLiteral("study_home_entries_ug") + suffix);
        // Puts Chinese back, so the Uyghur choice does not carry over into later tests.
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }

    // Uses the same two sizes and suffixes as the home pictures.
    void practiceStarAndReview_data() { homeEntries_data(); }
    void practiceStarAndReview() {
        QFETCH(QSize, size);
        QFETCH(QString, suffix);
        Prefs::store().setValue("language", "CN");
        openHome(size);
        // Waits for the count before the entry is clicked, so the wrong book is opened with its
        // list loaded.
        QTRY_COMPARE(home->wrongBookCount(), QStringLiteral("12"));

        // The wrong book's first question is not collected; the star takes it in.
        clickOn(home->wrongBookButton());
        PracticePage* practice = waitForPractice();
        QVERIFY(practice);
        QTRY_VERIFY(!practice->bottomBar()->isCollected());
        shot(QStringLiteral("study_practice_star_off") + suffix);
        clickOn(practice->bottomBar()->toolButton(PracticeBottomBar::Tool::collect));
        QTRY_VERIFY(practice->bottomBar()->isCollected());
        shot(QStringLiteral("study_practice_star_on") + suffix);
        // Takes the question out again. Otherwise the next row would start with the star on, and
        // the collection would hold eight instead of seven.
        clickOn(practice->bottomBar()->toolButton(PracticeBottomBar::Tool::collect));
        QTRY_VERIFY(!practice->bottomBar()->isCollected());
        leave(practice);
        // The review button can be clicked only once home is on top again.
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());

        // No question was answered in the wrong book, so the number due has to be unchanged.
        QTRY_COMPARE(home->reviewCount(), QStringLiteral("5"));
        clickOn(home->reviewButton());
        PracticePage* review = waitForPractice();
        QVERIFY(review);
        // The wrong book and the review share one page class, so the session kind is what proves
        // that the right one opened.
        QCOMPARE(review->session(), StudySession::review);
        shot(QStringLiteral("study_review") + suffix);
        leave(review);
    }
};

QTEST_MAIN(StudyListsVisualTest)
#include "study_lists_visual_test.moc"
