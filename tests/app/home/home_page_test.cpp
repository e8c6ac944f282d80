// The home page in an app window against the reference server, driven like a learner: the practice
// grid (eight tiles in table order; an operator's setting shows more in extra rows), the round buttons in
// each mode, the category tiles only under a subject, a special mode's count as its practice opens it,
// busy starts (the vehicle and the tabs kept, no page under a dialog), the vehicle chooser's choice
// applied, the vehicle button and icon rules, the user card's name, the Uyghur interface, the page scale
// around a practice page, the centring in wide windows, the about band, and logging out.
#include "coro_wait.h"
#include "counting_proxy.h"
#include "http_fixture.h"
#include "models/special_bank_questions.h"
#include "page_test_base.h"
#include "reference_server.h"

#include "app.h"
#include "exam/exam_page.h"
#include "home/home_page.h"
#include "home/vehicle_chooser_dialog.h"
#include "home/vehicle_icons.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "services/special_bank_service.h"
#include "services/vehicle_type_service.h"
#include "sign_in/login_page.h"
#include "special_banks/three_ability_page.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/prefs.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
VehicleType named(const QString& name, std::optional<int> id = 9) {
    VehicleType v;
    v.id = id;
    v.name = name;
    return v;
}
} // namespace

class HomePageTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    QPointer<HomePage> home;
    QTemporaryDir settingsDir;

    // A signed-in learner with the server's vehicle types on a home page at `size`, filled in.
    void openHome(QSize size = QSize(1280, 720)) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(runTask(
            app->userProvider()->login(QStringLiteral("jiazhao"), QStringLiteral("mima12345"), false)));
        app->configProvider()->adoptVehicleTypes(runTask(VehicleTypeService::load()));
        home = new HomePage(app->studyLists());
        app->navigator()->push(home);
        QTRY_VERIFY_WITH_TIMEOUT(
            home->controller()->currentSubject() && home->controller()->questionCount() > 0, 5000);
    }

    TapButton* tile(const QString& key) const { return app->findChild<TapButton*>("practiceTile_" + key); }

    void writeSettings(const QString& text) {
        QFile file(settingsDir.filePath("settings.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("jiazhao"), QStringLiteral("mima12345")));
        useServer(server->baseUrl());
        qputenv("DROVANA_SETTINGS_FILE", settingsDir.filePath("settings.ini").toLocal8Bit());
    }

    void initPage() override { writeSettings(QString()); }

private slots:
    void gridAndAboutBandAsDeployed() {
        // Every entry by default: ten tiles, the last two in a third row.
        openHome();
        QStringList names;
        for (int i = 0; i < home->tiles().size(); ++i)
            names << home->tileName(i);
        QCOMPARE(names, (QStringList{"精选200题", "专项练习", "安全驾驶", "图标技巧", "标志标线", "速度距离",
                                     "道路通行", "记分罚款", "手势仪表", "三力题库"}));
        QCOMPARE(home->tiles()[8]->x(), home->tiles()[0]->x());
        QVERIFY(home->tiles()[8]->y() > home->tiles()[4]->y());
        QCOMPARE(home->aboutNameLine(), QStringLiteral("公司名称：汀禾学车科技有限公司"));
        QVERIFY(home->aboutAddressLine().startsWith(QStringLiteral("公司地址：")));
        QCOMPARE(HomePage::versionText(), QStringLiteral("版本号：1.20"));
        window.reset();

        // An operator hides two entries and names the company: two full rows of four.
        writeSettings(
            QStringLiteral("[home]\nhidden_entries=special, "
                           "sign_skills\n[about]\ncompany_name=示例驾校\ncompany_address=示例路 8 号\n"));
        openHome();
        QCOMPARE(home->tiles().size(), 8);
        QCOMPARE(home->tiles()[3]->y(), home->tiles()[0]->y());
        QVERIFY(home->tiles()[4]->y() > home->tiles()[0]->y());
        QCOMPARE(home->tiles()[4]->x(), home->tiles()[0]->x());
        QCOMPARE(home->tiles()[7]->y(), home->tiles()[4]->y());
        window.reset();

        // An empty value shows every entry too.
        writeSettings(QStringLiteral(
            "[home]\nhidden_entries=\n[about]\ncompany_name=示例驾校\ncompany_address=示例路 8 号\n"));
        openHome();
        QCOMPARE(home->tiles().size(), 10);
        QCOMPARE(home->tileName(1), QStringLiteral("专项练习"));
        QCOMPARE(home->tileName(3), QStringLiteral("图标技巧"));
        QCOMPARE(home->tiles()[8]->x(), home->tiles()[0]->x());
        QVERIFY(home->tiles()[8]->y() > home->tiles()[4]->y());
        QVERIFY(home->aboutBandTop() > home->tiles()[9]->geometry().bottom());
        QCOMPARE(home->aboutNameLine(), QStringLiteral("公司名称：示例驾校"));
        QCOMPARE(home->aboutAddressLine(), QStringLiteral("公司地址：示例路 8 号"));
        window.reset();

        writeSettings(QStringLiteral("[home]\nhidden_entries=selected, three_ability\n"));
        openHome();
        QCOMPARE(home->tiles().size(), 8);
        QCOMPARE(home->tileName(0), QStringLiteral("专项练习"));
        QVERIFY(!tile("three_ability"));
    }

    // The round buttons start what the current mode offers; 安全驾驶 needs a subject.
    void roundButtonsFollowTheMode() {
        openHome();
        clickOn(home->studyButton());
        PracticePage* practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        QCOMPARE(practice->session(), StudySession::sequential);
        QCOMPARE(practice->controller()->subjectType().exam, QStringLiteral("1"));
        QTRY_VERIFY(practice->isReady());
        practice->leave();
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());

        clickOn(home->tabButton(HomePage::Tab::fullScore));
        QVERIFY(home->isTabSelected(HomePage::Tab::fullScore));
        QVERIFY(!home->isTabSelected(HomePage::Tab::subject1));
        // The full-score bank's total for the car.
        const int total =
            runTask(SpecialBankService::fullScore().getStatistics(1)).toObject().value("total").toInt();
        QVERIFY(total > 0);
        QTRY_COMPARE(home->roundButtonCount(), QString::number(total));
        clickOn(home->studyButton());
        practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        // The bank's practice, not 科目一's.
        QCOMPARE(practice->controller()->questions()->front().id,
                 special_bank_questions::parseFullScoreQuestions(
                     runTask(SpecialBankService::fullScore().getTestQuestions(1, 100, 0)))
                     .front()
                     .id);
        QTRY_VERIFY(practice->isReady());
        practice->leave();
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());

        clickOn(home->examButton());
        ExamPage* exam = waitForPage<ExamPage>();
        QVERIFY(exam);
        Navigator::popPage(exam);
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());

        clickOn(tile("three_ability"));
        ThreeAbilityPage* threeAbility = waitForPage<ThreeAbilityPage>();
        QVERIFY(threeAbility);
        Navigator::popPage(threeAbility);
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());
    }

    // A special study mode opens its whole bank: the number on the round buttons is the number of
    // questions its practice opens (the demo's full-score bank holds more than a hundred for the car).
    void specialModeCountIsWhatPracticeOpens_data() {
        QTest::addColumn<HomePage::Tab>("tab");
        QTest::addColumn<int>("least");
        QTest::newRow("满分学习") << HomePage::Tab::fullScore << 101;
        QTest::newRow("注销恢复") << HomePage::Tab::licenseRestore << 1;
    }
    void specialModeCountIsWhatPracticeOpens() {
        QFETCH(HomePage::Tab, tab);
        QFETCH(int, least);
        openHome();
        clickOn(home->tabButton(tab));
        QTRY_VERIFY(home->controller()->isFilled());
        const int shown = home->roundButtonCount().toInt();
        QVERIFY2(shown >= least, qPrintable(home->roundButtonCount()));
        clickOn(home->studyButton());
        PracticePage* practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        QCOMPARE(int(practice->controller()->questions()->size()), shown);
        QTRY_VERIFY(practice->isReady());
        practice->leave();
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());
    }

    // The six category tiles belong to a subject: a special study mode hides them (the rest close up),
    // a subject shows them again.
    void categoryTilesOnlyUnderASubject() {
        openHome();
        const QStringList categories{"safety", "signs", "speed", "right_of_way", "penalties", "gestures"};
        auto shownKeys = [&] {
            QStringList keys;
            for (int i = 0; i < home->tiles().size(); ++i)
                if (home->tiles()[i]->isVisible())
                    keys << home->visibleEntries()[i].key;
            return keys;
        };
        QCOMPARE(shownKeys().size(), 10);
        // Places in the grid (the grid itself moves sideways when the scroll bar comes or goes).
        auto place = [&](TapButton* t) { return t->geometry().topLeft() - home->tiles()[0]->pos(); };
        const QPoint third = place(home->tiles()[2]);
        const QPoint fourth = place(home->tiles()[3]);
        for (HomePage::Tab mode : {HomePage::Tab::fullScore, HomePage::Tab::licenseRestore}) {
            clickOn(home->tabButton(mode));
            QCOMPARE(shownKeys(), (QStringList{"selected", "special", "sign_skills", "three_ability"}));
            // One row of four, with no gaps.
            QCOMPARE(place(tile("sign_skills")), third);
            QCOMPARE(place(tile("three_ability")), fourth);
        }
        clickOn(home->tabButton(HomePage::Tab::subject4));
        QCOMPARE(shownKeys().size(), 10);
        QVERIFY(home->aboutBandTop() > tile("three_ability")->geometry().bottom());
        clickOn(tile("safety"));
        PracticePage* practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        QCOMPARE(practice->controller()->subjectType().exam, QStringLiteral("4"));
        QTRY_VERIFY(practice->isReady());
        practice->leave();
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());
    }

    // While a start loads (the server is slow), the vehicle button and the tabs take no tap, and the
    // questions that arrive while a dialog is open open no page under it.
    void aStartKeepsItsVehicleAndOpensNoPageUnderADialog() {
        CountingProxy proxy(quint16(QUrl(server->baseUrl()).port()));
        useServer(proxy.baseUrl());
        openHome();
        proxy.holdReplies(QStringLiteral("/api/index/flutterQuestions"));
        clickOn(home->studyButton());
        QVERIFY(home->isBusy());
        QTRY_COMPARE(proxy.heldRequests(), 1);

        QVERIFY(!home->vehicleButton()->isEnabled());
        clickOn(home->vehicleButton());
        QVERIFY(!app->findChild<VehicleChooserDialog*>());
        runDetached(home->chooseVehicle()); // nor from anywhere else
        QCoreApplication::processEvents();
        QVERIFY(!app->findChild<VehicleChooserDialog*>());
        QVERIFY(!home->tabButton(HomePage::Tab::subject4)->isEnabled());
        home->tapTab(HomePage::Tab::subject4);
        QCOMPARE(home->controller()->currentSubject()->exam, QStringLiteral("1"));

        // A dialog comes up meanwhile (an update's question, say): the questions arrive and nothing opens.
        runDetached([](QWidget* over) -> QCoro::Task<void> {
            co_await showCustomDialog(over, [] { return new QLabel(QStringLiteral("对话框")); });
        }(home));
        QTRY_COMPARE(app->overlays()->dialogs().size(), 1);
        proxy.releaseReplies();
        QTRY_VERIFY_WITH_TIMEOUT(!home->isBusy(), 8000);
        QCoreApplication::processEvents();
        QCOMPARE(app->navigator()->currentPage(), home.data());
        QVERIFY(app->findChildren<PracticePage*>().isEmpty());
        app->overlays()->closeAllDialogs();
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());

        // Afterwards the vehicle button and the tabs answer again.
        QVERIFY(home->vehicleButton()->isEnabled());
        clickOn(home->tabButton(HomePage::Tab::subject4));
        QTRY_COMPARE(home->controller()->currentSubject()->exam, QStringLiteral("4"));
        clickOn(home->vehicleButton());
        QTRY_VERIFY(app->findChild<VehicleChooserDialog*>());
    }

    // While a start loads, the buttons and tiles show it and further taps open nothing more.
    void aSecondTapWhileLoadingOpensNothingMore() {
        openHome();
        clickOn(home->tabButton(HomePage::Tab::subject4));
        QTRY_COMPARE(home->controller()->currentSubject()->exam, QStringLiteral("4"));
        clickOn(home->studyButton());
        clickOn(home->studyButton());
        clickOn(tile("selected"));
        QVERIFY(home->isBusy() || qobject_cast<PracticePage*>(app->navigator()->currentPage()));
        QVERIFY(waitForPage<PracticePage>());
        QTest::qWait(300);
        QCOMPARE(app->findChildren<PracticePage*>().size(), 1);
        QVERIFY(!home->isBusy());
    }

    // The page factor is 0.80 on home; a practice page sets its own and home takes 0.80 back.
    void pageScaleAroundAPracticePage() {
        openHome();
        QCOMPARE(globalScale(), HomePage::kPageScale);
        clickOn(home->studyButton());
        PracticePage* practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        QTRY_VERIFY(practice->isReady());
        QVERIFY(globalScale() != HomePage::kPageScale);
        window->resize(1920, 1080); // meanwhile the window grows
        app->resize(1920, 1080);
        practice->leave();
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());
        QTest::qWait(50);
        QCOMPARE(globalScale(), HomePage::kPageScale);
        // Laid out again for the new size: the round buttons are 360 units at rate 1.0 and 0.80.
        QCOMPARE(home->studyButton()->width(), theme::scaled(HomePage::kRoundSide, 0.8));
    }

    // Tabs, round buttons and tiles stay centred in a wide window; the header keeps to the edges.
    void wideWindowsCentreTheContent() {
        openHome(QSize(2560, 1080));
        const int shift = (home->scrollArea()->viewport()->width() - theme::scaled(1920, 0.8)) / 2;
        QVERIFY(shift > 300);
        QCOMPARE(home->studyButton()->x(), shift + theme::scaled(224, 0.8));
        QCOMPARE(home->tiles()[0]->x(), shift + theme::scaled(HomePage::kGridLeft + 8, 0.8));
        QCOMPARE(home->tabButton(HomePage::Tab::subject1)->x(), shift + theme::scaled(100, 0.8));
        QCOMPARE(home->userCard()->geometry().right() + 1,
                 home->scrollArea()->viewport()->width() - theme::scaled(36, 0.8));
    }

    // Choosing 货车 in the chooser makes it the vehicle type of home and of the whole application.
    void chosenVehicleIsApplied() {
        openHome();
        QCOMPARE(home->vehicleButtonText(), QStringLiteral("小车"));
        QCOMPARE(home->vehicleIconPicture(), vehicle_icons::car);
        clickOn(home->vehicleButton());
        QTRY_VERIFY(app->findChild<VehicleChooserDialog*>());
        auto* chooser = app->findChild<VehicleChooserDialog*>();
        QTRY_COMPARE(chooser->shownList().size(), 4);
        QTest::qWait(VehicleChooserDialog::kServerDelayMs + 300);
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(chooser->cards()[1]);
        QTRY_COMPARE(app->configProvider()->currentLicenseType()->name, std::optional<QString>("货车"));
        QCOMPARE(home->controller()->currentLicenseType()->id, std::optional<int>(2));
        QCOMPARE(home->controller()->examSettings()[1].multipleChoiceCount, 20); // truck settings
        QCOMPARE(home->vehicleButtonText(), QStringLiteral("货车"));
        QCOMPARE(home->vehicleIconPicture(), vehicle_icons::truck);
        // Closing the chooser changes nothing.
        clickOn(home->vehicleButton());
        QTRY_VERIFY(app->findChild<VehicleChooserDialog*>());
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        QTest::keyClick(app->overlays()->dialogs().first(), Qt::Key_Escape);
        QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
        QCOMPARE(home->controller()->currentLicenseType()->id, std::optional<int>(2));
    }

    void vehicleIcons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("chooser");
        QTest::newRow("bus and car: car first at home")
            << "City bus car" << vehicle_icons::car << vehicle_icons::bus;
        QTest::newRow("大车") << "大车" << vehicle_icons::truck << vehicle_icons::truck;
        QTest::newRow("摩托车") << "摩托车" << vehicle_icons::motorcycle << vehicle_icons::motorcycle;
        QTest::newRow("Motor only: the chooser's word")
            << "Motor" << vehicle_icons::car << vehicle_icons::motorcycle;
        QTest::newRow("客车") << "客车" << vehicle_icons::bus << vehicle_icons::bus;
        QTest::newRow("Truck in capitals") << "TRUCK" << vehicle_icons::truck << vehicle_icons::truck;
        QTest::newRow("anything else") << "拖拉机" << vehicle_icons::car << vehicle_icons::car;
        QTest::newRow("no name") << "" << vehicle_icons::car << vehicle_icons::car;
    }
    void vehicleIcons() {
        QFETCH(QString, name);
        QFETCH(QString, home);
        QFETCH(QString, chooser);
        const VehicleType v = name.isEmpty() ? VehicleType{} : named(name);
        QCOMPARE(vehicle_icons::forHome(v), home);
        QCOMPARE(vehicle_icons::forChooser(v), chooser);
    }

    // The vehicle button in Uyghur: the Uyghur name right to left on a 400-unit button; 小车 without one.
    void uyghurVehicleButton() {
        openHome();
        QCOMPARE(home->vehicleButton()->width(), theme::scaled(220));
        app->configProvider()->updateLan(QStringLiteral("UG"));
        QTRY_COMPARE(home->vehicleButtonText(), QStringLiteral("پىكاپ"));
        QVERIFY(home->vehicleButtonIsRightToLeft());
        QCOMPARE(home->vehicleButton()->width(), theme::scaled(400));
        QCOMPARE(home->tabText(HomePage::Tab::subject1), QStringLiteral("1 - تۈر"));
        VehicleType noUyghur = named(QStringLiteral("三轮车"), 7);
        app->configProvider()->updateCurrentLicenseType(noUyghur);
        // A vehicle without a Uyghur name reads as the usual car type, in Uyghur.
        QTRY_COMPARE(home->vehicleButtonText(), QStringLiteral("پىكاپ"));
        app->configProvider()->updateLan(QStringLiteral("CN"));
        QTRY_COMPARE(home->vehicleButtonText(), QStringLiteral("三轮车"));
        QVERIFY(!home->vehicleButtonIsRightToLeft());
    }

    void displayNames_data() {
        QTest::addColumn<QString>("info"); // the userInfo JSON, empty for nobody signed in
        QTest::addColumn<QString>("shown");
        QTest::newRow("nickname") << R"({"username":"lihua","nickname":" 李华 "})"
                                  << "李华";
        QTest::newRow("blank nickname") << R"({"username":" lihua ","nickname":"   "})"
                                        << "lihua";
        QTest::newRow("neither") << R"({"username":"","nickname":null})"
                                 << "游客";
        QTest::newRow("nobody signed in") << ""
                                          << "游客";
    }
    void displayNames() {
        QFETCH(QString, info);
        QFETCH(QString, shown);
        UserProvider users;
        Registry::put(&users);
        const auto unregister = qScopeGuard([&users] { Registry::remove(&users); });
        HttpFixture accounts;
        accounts.on("/api/user/pcLogin", [info](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"token":"t","userInfo":)" + info.toUtf8() + "}");
        });
        useServer(accounts.baseUrl());
        if (!info.isEmpty())
            QVERIFY(runTask(users.login(QStringLiteral("a"), QStringLiteral("123456"), false)));
        QCOMPARE(HomePage::displayName(), shown);
    }

    // Logging out leaves the login page alone: nothing to go back to.
    void logoutLeavesOnlyTheLoginPage() {
        openHome();
        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        home->userMenu()->findChild<QAction*>("menuLogout")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage*>(app->navigator()->currentPage()), 5000);
        QCOMPARE(app->navigator()->depth(), 1);
        QVERIFY(!app->navigator()->pop());
        QTRY_VERIFY(!home);
        QVERIFY(!app->userProvider()->userInfo());
        QVERIFY(Net::session().token().isEmpty());
    }

    // The menu's language and theme items switch at once.
    void menuSwitchesLanguageAndTheme() {
        openHome();
        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        home->userMenu()->findChild<QAction*>("menuUyghur")->trigger();
        QVERIFY(!app->configProvider()->isChinese());
        QTRY_COMPARE(home->tabText(HomePage::Tab::subject4), QStringLiteral("4 - تۈر"));
        home->userMenu()->findChild<QAction*>("menuDarkMode")->trigger();
        QVERIFY(app->configProvider()->isDarkMode());
        QCOMPARE(Prefs::store().value("dark_mode").toBool(), true);
        home->userMenu()->findChild<QAction*>("menuChinese")->trigger();
        QTRY_COMPARE(home->tabText(HomePage::Tab::subject4), QStringLiteral("科目四"));
        home->userMenu()->findChild<QAction*>("menuDarkMode")->trigger();
        QVERIFY(!app->configProvider()->isDarkMode());
    }

    // A switch from the menu retranslates the whole page and its menu at once and mirrors it (the user card
    // at the left, the first tab at the right); back in Chinese nothing is left in Uyghur, with no resize.
    void menuSwitchRetranslatesAndMirrorsAtOnce() {
        openHome();
        const QSize size = home->size();
        const int viewW = home->scrollArea()->viewport()->width();
        QMenu* menu = home->userMenu();
        auto action = [menu](const char* name) { return menu->findChild<QAction*>(name); };
        QVERIFY(home->userCard()->x() > viewW / 2);

        action("menuUyghur")->trigger();
        QTRY_COMPARE(home->tileName(0), QStringLiteral("تاللانغان 200 سۇئال"));
        QCOMPARE(home->tabText(HomePage::Tab::fullScore), QStringLiteral("تولۇق نومۇر ئۆگىنىش"));
        QCOMPARE(home->tabText(HomePage::Tab::licenseRestore),
                 QStringLiteral("گۇۋاھنامىنى ئەسلىگە كەلتۈرۈش"));
        QCOMPARE(action("menuProgress")->text(), QStringLiteral("ئۆگىنىش خاتىرىسى"));
        QCOMPARE(action("menuDarkMode")->text(), QStringLiteral("قاراڭغۇ ھالەت"));
        QCOMPARE(action("menuLogout")->text(), QStringLiteral("تىزىمدىن چىقىش"));
        QCOMPARE(home->aboutNameLine(),
                 QStringLiteral("شىركەت نامى: تىڭخې ماشىنا ئۆگىنىش تېخنىكا چەكلىك شىركىتى"));
        QCOMPARE(home->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(menu->layoutDirection(), Qt::RightToLeft);
        QVERIFY(home->userCard()->geometry().right() < viewW / 2);
        QVERIFY(home->tabButton(HomePage::Tab::subject1)->x() >
                home->tabButton(HomePage::Tab::subject4)->x());
        QVERIFY(home->studyButton()->x() > home->tiles()[0]->x());

        action("menuChinese")->trigger();
        QTRY_COMPARE(action("menuProgress")->text(), QStringLiteral("学习记录"));
        QCOMPARE(action("menuDarkMode")->text(), QStringLiteral("深色模式"));
        QCOMPARE(action("menuLogout")->text(), QStringLiteral("退出登录"));
        QCOMPARE(home->tileName(0), QStringLiteral("精选200题"));
        QCOMPARE(home->tabText(HomePage::Tab::fullScore), QStringLiteral("满分学习"));
        QCOMPARE(home->layoutDirection(), Qt::LeftToRight);
        QVERIFY(home->userCard()->x() > viewW / 2);
        QVERIFY(home->tabButton(HomePage::Tab::subject1)->x() <
                home->tabButton(HomePage::Tab::subject4)->x());
        QCOMPARE(home->size(), size);
    }

    // At 800 x 600 the tab row, the round buttons and the tiles are whole inside the window, in both
    // directions.
    void smallWindowKeepsTheTabRowWhole() {
        openHome(QSize(800, 600));
        for (const char* language : {"CN", "UG"}) {
            app->configProvider()->updateLan(QString::fromLatin1(language));
            QTest::qWait(50);
            const int viewW = home->scrollArea()->viewport()->width();
            for (HomePage::Tab tab : {HomePage::Tab::subject1, HomePage::Tab::subject4,
                                      HomePage::Tab::fullScore, HomePage::Tab::licenseRestore}) {
                const QRect r = home->tabButton(tab)->geometry();
                QVERIFY2(r.left() >= 0 && r.right() < viewW, language);
            }
            for (TapButton* t : home->tiles())
                QVERIFY2(t->isHidden() || (t->x() >= 0 && t->geometry().right() < viewW), language);
        }
    }

    // Tab walks the header's controls (the learner's lists among them; 错题复习 only while some are due),
    // the tabs, the round buttons and the tiles; Enter presses.
    void keyboard() {
        openHome();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        home->vehicleButton()->setFocus(Qt::TabFocusReason);
        QStringList order;
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"wrongBookButton", "collectionButton", "userCard", "tab_subject1",
                                     "tab_subject4", "tab_fullScore", "tab_licenseRestore", "studyButton",
                                     "examButton", "practiceTile_selected"}));
        home->tabButton(HomePage::Tab::subject4)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        QTRY_COMPARE(home->controller()->currentSubject()->exam, QStringLiteral("4"));
        QVERIFY(home->isTabSelected(HomePage::Tab::subject4));
    }
};

QTEST_MAIN(HomePageTest)
#include "home_page_test.moc"
