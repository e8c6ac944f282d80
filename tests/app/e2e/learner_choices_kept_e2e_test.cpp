// End to end against the reference server: what a learner chooses (the vehicle type, the home tab, the
// practice settings) is there again at the next start, and it is that learner's alone: a second account
// on the same computer starts from its own choices.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "test_env.h"

#include "app.h"
#include "home/home_page.h"
#include "home/vehicle_chooser_dialog.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "sign_in/login_page.h"
#include "utils/logger_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/toggle_switch.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {
// What a practice session starts with, as one comparable value.
struct Settings {
    int fontSize;
    bool autoNext;
    bool keywords;
    bool readAloud;
    bool operator==(const Settings&) const = default;
};
const Settings kDefaults{20, true, true, false};

char* toString(const Settings& s) {
    return qstrdup(QStringLiteral("font %1, auto-next %2, key words %3, read aloud %4")
                       .arg(s.fontSize)
                       .arg(s.autoNext)
                       .arg(s.keywords)
                       .arg(s.readAloud)
                       .toUtf8()
                       .constData());
}
} // namespace

class LearnerChoicesKeptE2ETest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("xuanze01"), QStringLiteral("mima12345")));
        QVERIFY(server->addUser(QStringLiteral("xuanze02"), QStringLiteral("mima12345")));
        useServer(server->baseUrl());
    }

    // Home after sign-in (or after a start that restored the session), filled in; null when it did not come.
    HomePage* waitForHome() {
        HomePage* home = waitForPage<HomePage>();
        if (!home || !QTest::qWaitFor([home] { return home->controller()->isFilled(); }, 8000))
            return nullptr;
        return home;
    }

    HomePage* signIn(const QString& account) {
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitFor(
                [this] { return app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(); },
                8000))
            return nullptr;
        app->findChild<QLineEdit*>("accountField")->clear();
        app->findChild<QLineEdit*>("passwordField")->clear();
        QTest::keyClicks(app->findChild<QLineEdit*>("accountField"), account);
        QTest::keyClicks(app->findChild<QLineEdit*>("passwordField"), QStringLiteral("mima12345"));
        QTest::mouseClick(app->findChild<QPushButton*>("loginButton"), Qt::LeftButton);
        return waitForHome();
    }

    void signOut(HomePage* home) {
        home->userMenu()->findChild<QAction*>("menuLogout")->trigger();
        QTRY_VERIFY(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible());
    }

    void chooseVehicle(HomePage* home, const QString& name) {
        clickOn(home->vehicleButton());
        QTRY_VERIFY(app->findChild<VehicleChooserDialog*>());
        auto* chooser = app->findChild<VehicleChooserDialog*>();
        // The server's list has replaced the stored one.
        QTest::qWait(VehicleChooserDialog::kServerDelayMs + 300);
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        const QList<VehicleType>& shown = chooser->shownList();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].name == name)
                clickOn(chooser->cards()[i]);
        QTRY_COMPARE(home->vehicleButtonText(), name);
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
    }

    // 去学习 on home; the practice page once it is drawn (null when it did not come).
    PracticePage* startPractice(HomePage* home) {
        clickOn(home->studyButton());
        PracticePage* practice = waitForPage<PracticePage>();
        if (!practice || !QTest::qWaitFor([practice] { return practice->isReady(); }, 8000))
            return nullptr;
        return practice;
    }

    // Whether a click at the centre of `w` reaches it (nothing covers it, it is inside the window).
    static bool isUnderTheMouse(QWidget* w) {
        QWidget* top = w->window();
        QWidget* at = top->childAt(w->mapTo(top, w->rect().center()));
        return at && (at == w || w->isAncestorOf(at));
    }

    static Settings settingsOf(const PracticeController* c) {
        return {c->fontSize(), c->autoNext(), c->keywordEnabled(), c->audioEnabled()};
    }

    void leave(PracticePage* practice) {
        practice->leave();
        QVERIFY(waitForPage<HomePage>());
    }

private slots:
    void choicesComeBackForTheirOwnAccountOnly() {
        openApp();
        HomePage* home = signIn(QStringLiteral("xuanze01"));
        QVERIFY(home);
        QCOMPARE(home->vehicleButtonText(), QStringLiteral("小车"));
        chooseVehicle(home, QStringLiteral("货车"));
        clickOn(home->tabButton(HomePage::Tab::subject4));
        QTRY_VERIFY(home->isTabSelected(HomePage::Tab::subject4));

        // The settings changed in a session, through the dialog and the key-word button.
        PracticePage* practice = startPractice(home);
        QVERIFY(practice);
        QCOMPARE(settingsOf(practice->controller()), kDefaults);
        // The tool row is laid out (it fits its buttons to the width) a moment after the page is drawn.
        QWidget* settingsTool = practice->bottomBar()->toolButton(PracticeBottomBar::Tool::settings);
        QTRY_VERIFY(isUnderTheMouse(settingsTool));
        clickOn(practice->bottomBar()->toolButton(PracticeBottomBar::Tool::settings));
        QTRY_VERIFY(app->findChild<QWidget*>("practiceSettings"));
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        QWidget* dialog = app->findChild<QWidget*>("practiceSettings");
        clickOn(dialog->findChild<QWidget*>("fontSize28"));
        clickOn(dialog->findChild<ToggleSwitch*>("autoNextSwitch"));
        clickOn(dialog->findChild<ToggleSwitch*>("audioSwitch"));
        clickOn(dialog->findChild<QWidget*>("settingsClose"));
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
        clickOn(practice->bottomBar()->toolButton(PracticeBottomBar::Tool::keyword));
        const Settings changed{28, false, false, true};
        QCOMPARE(settingsOf(practice->controller()), changed);
        leave(practice);

        // The next run of the program: the session is restored, and so is everything chosen.
        restartApp();
        home = waitForHome();
        QVERIFY(home);
        QCOMPARE(home->vehicleButtonText(), QStringLiteral("货车"));
        QCOMPARE(home->controller()->currentLicenseType()->id, std::optional<int>(2));
        QVERIFY(home->isTabSelected(HomePage::Tab::subject4));
        QCOMPARE(home->controller()->currentSubject()->exam, QStringLiteral("4"));
        practice = startPractice(home);
        QVERIFY(practice);
        QCOMPARE(practice->controller()->subjectType().exam, QStringLiteral("4"));
        QCOMPARE(practice->controller()->licenseType().id, std::optional<int>(2));
        QCOMPARE(settingsOf(practice->controller()), changed);
        leave(practice);

        // Another learner on the same computer starts from the defaults and keeps a special mode of
        // their own.
        signOut(home);
        home = signIn(QStringLiteral("xuanze02"));
        QVERIFY(home);
        QCOMPARE(home->vehicleButtonText(), QStringLiteral("小车"));
        QVERIFY(home->isTabSelected(HomePage::Tab::subject1));
        practice = startPractice(home);
        QVERIFY(practice);
        QCOMPARE(settingsOf(practice->controller()), kDefaults);
        leave(practice);
        clickOn(home->tabButton(HomePage::Tab::fullScore));
        QTRY_VERIFY(home->isTabSelected(HomePage::Tab::fullScore));

        restartApp();
        home = waitForHome();
        QVERIFY(home);
        QVERIFY(home->isTabSelected(HomePage::Tab::fullScore));
        QVERIFY(!home->controller()->currentSubject());
        QCOMPARE(home->vehicleButtonText(), QStringLiteral("小车"));

        // The first learner's choices are still theirs.
        signOut(home);
        home = signIn(QStringLiteral("xuanze01"));
        QVERIFY(home);
        QCOMPARE(home->vehicleButtonText(), QStringLiteral("货车"));
        QVERIFY(home->isTabSelected(HomePage::Tab::subject4));
    }
};

QTEST_MAIN(LearnerChoicesKeptE2ETest)
#include "learner_choices_kept_e2e_test.moc"
