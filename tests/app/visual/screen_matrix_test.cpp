// Every screen in both languages, both themes and three window sizes, against the reference server with
// its demo bank: a picture of each (build/screenshots/matrix_<page>_<lang>_<theme>_<size>.png) and, at
// every size, what a learner would notice first: a control outside the window, Chinese on a Uyghur page
// (other than the server's question content), a Uyghur page laid out left to right, and a control a
// screen reader cannot name.
#include "page_test_base.h"
#include "reference_server.h"
#include "screen_checks.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "exam/exam_result_page.h"
#include "home/home_page.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "sign_in/login_page.h"
#include "traffic_signs/traffic_sign_page.h"
#include "utils/async.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/scaled_page.h"

#include <QApplication>
#include <QTest>

namespace {

// Walks the application in one pass for each language and theme, from login through home, practice
// and exam to the study pages and traffic signs. At each stop sweep goes through these sizes,
// saves a picture and gathers what the checks find. Such findings wait in a list until the end of
// the row, so one run reports them all, whereas a screen that fails to open ends the row at once.
// The order counts: home must be known before backHome can be used, and each dialog or page is
// closed before the next opens. The middle size is the resting size between sweeps.
const QList<QSize> kSizes{QSize(800, 600), QSize(1280, 720), QSize(2560, 1440)};

// Used in picture names and in fault lines alike, so a fault marked 800x600 leads to its picture.
QString sizeName(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

class ScreenMatrixTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<ReferenceServer> server;
    // "zh" or "ug", as used in file names; the stored preference for the same languages is "CN" or
    // "UG".
    QString lang;
    QString themeName;
    // Gathered over a whole row: emptied at its start, and the row passes only if still empty at
    // its end.
    QStringList faults;
    // The current row's home page, set after signing in and not owned here; backHome compares the
    // top page with it.
    QWidget* home = nullptr;

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("juzhen01"), QStringLiteral("mima12345")));
        useServer(server->baseUrl());
    }

    void resizeTo(QSize size) {
        window->resize(size);
        app->resize(size);
    }

    // The page on top and the dialogs over it, settled at the current size.
    void settle() { QTest::qWait(ScaledPage::kResizeDelayMs + DialogLayer::kTransitionMs + 150); }

    // Gives for example "login ug dark 800x600: ...". All five values go into one arg call, which
    // fills the places in a single pass, so a percent sign inside a value is not taken for a
    // place.
    void fault(const QString& page, QSize size, const QString& what) {
        faults << QStringLiteral("%1 %2 %3 %4: %5").arg(page, lang, themeName, sizeName(size), what);
    }

    void note(const QString& page, QSize size, const QStringList& found) {
        for (const QString& what : found)
            fault(page, size, what);
    }

    // A picture of the screen at every size, each checked.
    void sweep(const QString& page) {
        for (const QSize size : kSizes) {
            resizeTo(size);
            // Pages follow a resize only after a delay, so a picture or check made earlier would
            // see the old layout.
            settle();
            saveScreenshot(window.get(),
                           QStringLiteral("matrix_%1_%2_%3_%4").arg(page, lang, themeName, sizeName(size)));
            note(page, size, screen_checks::placementFaults(window.get()));
            // The Chinese rows skip these checks, as Chinese text and a left-to-right layout are
            // right for them.
            if (lang == QLatin1String("ug")) {
                note(page, size, screen_checks::chineseFaults(window.get()));
                if (QApplication::layoutDirection() != Qt::RightToLeft)
                    fault(page, size, QStringLiteral("the application is laid out left to right"));
                // Asked separately from the application's direction because a widget can have a
                // direction of its own.
                if (QWidget* top = app->navigator()->currentPage();
                    top && top->layoutDirection() != Qt::RightToLeft)
                    fault(page, size,
                          screen_checks::describe(top) + QStringLiteral(" is laid out left to right"));
            }
            note(page, size, screen_checks::unnamedControls(window.get()));
        }
        // The loop ends at 2560 x 1440; going back to 1280 x 720 gives the clicks that follow the
        // same size each time.
        resizeTo(kSizes[1]);
        settle();
    }

    void backHome() {
        // Each round closes the dialogs first, then pops the top page, so pages stacked on home go
        // one by one. Five rounds at most: if home is still not on top, the comparison below fails
        // instead of the loop running forever.
        for (int i = 0; i < 5 && currentPage() != home; ++i) {
            for (DialogLayer* dialog : app->overlays()->dialogs())
                dialog->close({}, false);
            Navigator::popPage(currentPage());
            QTest::qWait(50);
        }
        QTRY_COMPARE(currentPage(), home);
    }

    // The dialog on top once it has opened, or null.
    QWidget* waitForDialog() {
        if (!QTest::qWaitFor([this] { return !app->overlays()->dialogs().isEmpty(); }, 8000))
            return nullptr;
        // Reached only when the list is not empty, which last() requires.
        return app->overlays()->dialogs().last();
    }

    void closeDialogs() {
        for (DialogLayer* dialog : app->overlays()->dialogs())
            dialog->close({}, false);
        // Waiting for an empty list keeps the next waitForDialog from taking a dialog that is
        // still closing for the new one.
        QTRY_VERIFY(app->overlays()->dialogs().isEmpty());
    }

    // Clicks the control called `name` and sweeps the dialog it opens.
    void sweepDialogOf(const char* name, const QString& page) {
        // Looked up by object name, which also serves as the failure message if the control is
        // missing or opens no dialog.
        auto* control = app->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control, name);
        clickOn(control);
        QVERIFY2(waitForDialog(), name);
        sweep(page);
        closeDialogs();
    }

    // Polls the condition for up to 10 seconds and returns false on a timeout, so callers wrap it
    // in QVERIFY.
    template <typename Ready> bool waitFor(Ready ready) { return QTest::qWaitFor(ready, 10000); }

private slots:
    void everyScreen_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("zh light") << QStringLiteral("zh") << false;
        QTest::newRow("zh dark") << QStringLiteral("zh") << true;
        QTest::newRow("ug light") << QStringLiteral("ug") << false;
        QTest::newRow("ug dark") << QStringLiteral("ug") << true;
    }

    void everyScreen() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        lang = language;
        themeName = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The same test object runs all rows, so the faults of the row before would otherwise
        // count again.
        faults.clear();
        // The row has to begin at the login page, so no token may be left over.
        useToken({});
        // Language and theme are written before openApp, so the application starts with them.
        Prefs::store().setValue(QStringLiteral("language"), lang == QLatin1String("ug") ? "UG" : "CN");
        Prefs::store().setValue(QStringLiteral("dark_mode"), dark);
        openApp(kSizes[1]);
        QApplication::setActiveWindow(window.get());

        QVERIFY(waitFor([this] {
            auto* login = app->findChild<LoginPage*>();
            return login && login->isVisible();
        }));
        sweep(QStringLiteral("login"));
        // Registration opens from the login page, so it is swept before signing in.
        sweepDialogOf("registerButton", QStringLiteral("registration"));

        auto* homePage = signInAs(QStringLiteral("juzhen01"), QStringLiteral("mima12345"));
        QVERIFY(homePage);
        home = homePage;
        sweep(QStringLiteral("home"));
        // Runs detached, so that the test can sweep the chooser while it is open.
        runDetached(homePage->chooseVehicle());
        QVERIFY(waitForDialog());
        sweep(QStringLiteral("vehicle_chooser"));
        closeDialogs();

        homePage->tapStudyButton();
        QVERIFY(
            waitFor([this] { return currentPage() != home && qobject_cast<ScaledPage*>(currentPage()); }));
        // The wait above has made sure that a ScaledPage is on top, which the unchecked cast here
        // relies on. Sweeping before it is ready could picture a page still loading.
        QVERIFY(waitFor([this] { return qobject_cast<ScaledPage*>(currentPage())->isReady(); }));
        sweep(QStringLiteral("practice"));
        sweepDialogOf("settingsTool", QStringLiteral("practice_settings"));
        sweepDialogOf("answerCardTool", QStringLiteral("answer_card"));
        backHome();

        homePage->tapExamButton();
        QVERIFY(
            waitFor([this] { return currentPage() != home && qobject_cast<ScaledPage*>(currentPage()); }));
        QVERIFY(waitFor([this] { return qobject_cast<ScaledPage*>(currentPage())->isReady(); }));
        sweep(QStringLiteral("exam"));
        auto* exam = qobject_cast<ExamPage*>(currentPage());
        QVERIFY(exam);
        // Asks to hand in the paper, which brings up a question first; its confirm button, clicked
        // after the sweep, leads to the result page.
        exam->controller()->handleExamCommit();
        QVERIFY(waitForDialog());
        sweep(QStringLiteral("hand_in"));
        clickOn(app->overlays()->dialogs().last()->findChild<QWidget*>(QStringLiteral("examFinishConfirm")));
        QVERIFY(waitFor([this] { return qobject_cast<ExamResultPage*>(currentPage()) != nullptr; }));
        QTest::qWait(300);
        sweep(QStringLiteral("exam_result"));
        backHome();

        // The dereference needs a current licence type to be set by this point.
        routes::openProgress(home, SubjectType{"1", QStringLiteral("科目一")},
                             *app->configProvider()->currentLicenseType());
        QVERIFY(waitFor([this] { return currentPage() != home; }));
        // Only the change of page is awaited above, so a fixed pause gives its content time to
        // arrive; the pages below do likewise.
        QTest::qWait(500);
        sweep(QStringLiteral("progress"));
        backHome();

        const QList<std::pair<QString, StudyMode>> modes{
            {QStringLiteral("three_ability"), StudyMode::threeAbility},
            {QStringLiteral("full_score"), StudyMode::fullScore},
            {QStringLiteral("licence_restore"), StudyMode::licenseRestore}};
        // The name becomes part of the picture's name, as in matrix_full_score_ug_dark_800x600.
        for (const auto& [name, mode] : modes) {
            routes::openStudyMode(home, mode);
            QVERIFY(waitFor([this] { return currentPage() != home; }));
            QTest::qWait(800);
            sweep(name);
            backHome();
        }

        routes::openQuestionTypes(home, SubjectType{"1", QStringLiteral("科目一")});
        QVERIFY(waitFor([this] { return currentPage() != home; }));
        QTest::qWait(800);
        sweep(QStringLiteral("question_types"));
        backHome();

        routes::openTrafficSigns(home);
        QVERIFY(waitFor([this] { return currentPage() != home; }));
        QTest::qWait(1200);
        sweep(QStringLiteral("traffic_signs"));
        // With an empty grid there is no sign to open, so the detail dialog is passed over and the
        // row goes on.
        if (auto* signs = qobject_cast<TrafficSignPage*>(currentPage());
            signs && !signs->gridButtons().isEmpty()) {
            clickOn(signs->gridButtons().first());
            QVERIFY(waitForDialog());
            sweep(QStringLiteral("sign_detail"));
            closeDialogs();
        }
        backHome();

        // Each fault is printed before the check below, whose message gives only their number.
        for (const QString& f : std::as_const(faults))
            qWarning("matrix fault: %s", qPrintable(f));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults (listed above)").arg(faults.size())));
    }
};

QTEST_MAIN(ScreenMatrixTest)
#include "screen_matrix_test.moc"
