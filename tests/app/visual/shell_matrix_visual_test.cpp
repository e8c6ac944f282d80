// Pictures of the sign-in screens, home, the progress page and the traffic signs against the reference
// server, in each language, theme and window size
// (build/screenshots/shell_<screen>_<lang>_<theme>_<size>.png), and what every one of them must hold: no
// visible control outside the window, right to left in Uyghur, no Chinese of the application's own on a
// Uyghur screen.
#include "page_test_base.h"
#include "reference_server.h"
#include "screen_checks.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "home/home_page.h"
#include "home/vehicle_chooser_dialog.h"
#include "progress/progress_page.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "sign_in/login_page.h"
#include "sign_in/registration_dialog.h"
#include "traffic_signs/traffic_sign_page.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/translated.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// Runs the real app against a local reference server and photographs the sign-in, home, progress
// and traffic-sign screens in one long walk per data row. Each row stores its language and theme,
// opens the app at its size, signs in and steps from screen to screen. Pictures taken through shot
// also go through check, which adds what it finds to a shared list instead of stopping. The row
// fails at the end if that list holds anything, so one run reports the faults of several screens
// together. The steps depend on their order: dialogs, menus and pages are closed before the next
// screen is opened.
class ShellMatrixVisualTest : public PageTest {
    Q_OBJECT
private:
    // Shared by the whole suite and started once in initSuite, since the account added there has
    // to exist for every row.
    std::unique_ptr<ReferenceServer> server;
    // Ends each picture's file name, for example _ug_dark_1280x720, so rows do not overwrite each
    // other's pictures.
    QString suffix;
    bool uyghur = false;
    // Filled by check during a row, emptied at the start of the next one and tested at the row's
    // end.
    QStringList faults;

    void initSuite() override {
        // Without a built server the suite is skipped, so a machine that lacks it does not report
        // a failure.
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("lihua"), QStringLiteral("mima12345")));
        // The address is known only once the server is running, and it must be set before a row
        // opens the app.
        useServer(server->baseUrl());
    }

    // What a screen must hold, checked on the widgets shown: each fault is noted with the screen's name.
    void check(const QString& screen) {
        // Placement and missing names are checked in both languages; the search for Chinese text
        // applies only to Uyghur rows, because a Chinese screen would fail it throughout.
        QStringList found =
            screen_checks::placementFaults(window.get()) + screen_checks::unnamedControls(window.get());
        if (uyghur)
            found += screen_checks::chineseFaults(window.get());
        for (const QString& what : std::as_const(found))
            faults << screen + QStringLiteral(": ") + what;
        // Reads the direction of the whole application, not of one widget, so the language switch
        // must have reached the application itself.
        if (uyghur && QGuiApplication::layoutDirection() != Qt::RightToLeft)
            faults << screen + QStringLiteral(": not right to left");
    }

    void shot(const QString& screen) {
        // Waits out a dialog or page transition with 200 ms to spare, so neither the picture nor
        // the placement check catches a widget halfway through its movement.
        QTest::qWait(DialogLayer::kTransitionMs + 200);
        const QString path = saveScreenshot(window.get(), QStringLiteral("shell_") + screen + suffix);
        // QFileInfo gives size 0 for a missing file, so this one test catches both a failed save
        // and a nearly empty picture.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
        check(screen);
    }

    // Builds the menu picture from two grabs. An open menu is a window of its own, so grabbing the
    // app window leaves it out; it is painted on top at the place where it pops up.
    void shotWithMenu(HomePage* home, const QString& screen) {
        QTest::qWait(250);
        QImage image = window->grab().toImage();
        QPainter p(&image);
        // The menu position is in screen coordinates and the image starts at the window's corner,
        // hence the mapping.
        p.drawPixmap(window->mapFromGlobal(home->userMenuPosition()), home->userMenu()->grab());
        // The painter has to let go of the image before the image is saved.
        p.end();
        const QString folder = QStringLiteral(DROVANA_BUILD_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(image.save(folder + QStringLiteral("/shell_") + screen + suffix + QStringLiteral(".png")));
    }

    void closeDialogs() {
        // Closes from the topmost dialog down and reads the list afresh each time, because closing
        // changes it. The wait lets the closing transition finish before the list is read again.
        while (!app->overlays()->dialogs().isEmpty()) {
            closeDialog(app->overlays()->dialogs().last()->content());
            QTest::qWait(DialogLayer::kTransitionMs + 50);
        }
    }

private slots:
    void screens_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        // Two languages, two themes and three sizes give 2 x 2 x 3 = 12 rows.
        for (const char* language : {"zh", "ug"})
            for (bool dark : {false, true})
                for (QSize size : {QSize(800, 600), QSize(1280, 720), QSize(2560, 1440)}) {
                    // The two-argument arg call fills %1 and %2 together, and the next calls take
                    // %3 and %4, giving names such as zh_dark_800x600.
                    const QString name = QStringLiteral("%1_%2_%3x%4")
                                             .arg(QLatin1String(language), dark ? "dark" : "light")
                                             .arg(size.width())
                                             .arg(size.height());
                    QTest::newRow(qPrintable(name)) << QString::fromLatin1(language) << dark << size;
                }
    }
    void screens() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        // Rows and file names use zh and ug, while the stored setting uses CN and UG; this flag
        // links the two.
        uyghur = language == QLatin1String("ug");
        faults.clear();
        suffix = QStringLiteral("_%1_%2_%3x%4")
                     .arg(language, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                     .arg(size.width())
                     .arg(size.height());
        // Language and theme are stored before the app opens, so it finds them at start-up.
        Prefs::store().setValue("language", uyghur ? "UG" : "CN");
        Prefs::store().setValue("dark_mode", dark);
        openApp(size);
        QApplication::setActiveWindow(window.get());

        // The login page may not exist yet, so the pointer is tested before its visibility; the 8
        // seconds leave room for start-up.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(),
                                 8000);
        shot(QStringLiteral("login"));
        QTest::mouseClick(app->findChild<QPushButton*>("registerButton"), Qt::LeftButton);
        QTRY_VERIFY(app->findChild<RegistrationDialog*>());
        shot(QStringLiteral("register"));
        closeDialogs();

        HomePage* home = signInAs(QStringLiteral("lihua"), QStringLiteral("mima12345"));
        QVERIFY(home);
        shot(QStringLiteral("home"));
        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        shotWithMenu(home, QStringLiteral("menu"));
        // An open popup would take the next click, so the menu is closed before the vehicle button
        // is pressed.
        home->userMenu()->close();

        clickOn(home->vehicleButton());
        QTRY_VERIFY(app->findChild<VehicleChooserDialog*>());
        // Lets the dialog's own server delay pass first, so the picture shows the list after that
        // step and not its opening state.
        QTest::qWait(VehicleChooserDialog::kServerDelayMs + 200);
        shot(QStringLiteral("vehicles"));
        closeDialogs();

        // Finds the action by object name, since its text changes with the language, and triggers
        // it without showing the menu again.
        for (QAction* a : home->userMenu()->actions())
            if (a->objectName() == QLatin1String("menuProgress"))
                a->trigger();
        auto* progress = waitForPage<ProgressPage>();
        QVERIFY(progress);
        QTRY_VERIFY_WITH_TIMEOUT(progress->isComplete(), 8000);
        shot(QStringLiteral("progress"));
        press(progress, Qt::Key_Escape);
        // Home must be the current page again before the traffic signs are opened from it.
        QVERIFY(waitForPage<HomePage>());

        routes::openTrafficSigns(home);
        auto* signs = waitForPage<TrafficSignPage>();
        QVERIFY(signs);
        QTRY_VERIFY_WITH_TIMEOUT(signs->isReady() && !signs->isLoading(), 8000);
        shot(QStringLiteral("signs"));
        // openDetail(0) needs a first sign, so the detail picture is left out when the server
        // supplies none.
        if (!signs->shownSigns().isEmpty()) {
            signs->openDetail(0);
            QTest::qWait(DialogLayer::kTransitionMs + 100);
            shot(QStringLiteral("sign_detail"));
            closeDialogs();
        }
        // Joins the collected faults one per line, each starting with the name of its screen.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(ShellMatrixVisualTest)
#include "shell_matrix_visual_test.moc"
