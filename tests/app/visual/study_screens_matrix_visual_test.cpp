// The study screens in both languages, both themes and three window sizes
// (build/screenshots/study_<screen>_<lang>_<theme>_<size>.png): the practice page with a multiple choice
// half chosen, its skill, answer-card, settings and wrong-question dialogs, an enlarged picture, the
// three-ability, question-type and full-score pages. Each picture is checked as it is taken: no visible
// control reaches out of the window, every control that takes the keyboard has a name a screen reader can
// speak, a Uyghur screen shows no Chinese of its own and runs right-to-left with the back arrow on the right.
#include "http_fixture.h"
#include "page_test_base.h"
#include "practice_sessions.h"
#include "recording_audio_player.h"
#include "screen_checks.h"
#include "screenshots.h"
#include "special_pages_data.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/page_title_bar.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "question_views/wrong_question_dialog.h"
#include "question_views/zoomable_image.h"
#include "routes.h"
#include "services/media_url.h"
#include "special_banks/question_type_page.h"
#include "special_banks/special_bank_page.h"
#include "special_banks/three_ability_page.h"
#include "utils/async.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/translated.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace practice_sessions;
using namespace special_pages_data;

namespace {} // namespace

// Walks through the practice page, its dialogs and the special study pages in each mix of
// language, theme and size, with all data coming from a local HTTP fixture. openWindow puts the
// app into the row's state, and shot then saves each picture and checks the widgets at once, so
// the first faulty screen ends its check with the fault named. Practice runs on a fixed question
// list built by the test, which makes question numbers predictable. The dialogs are opened and
// closed one after another on the same question, and the special pages are opened on top
// afterwards.
class StudyScreensMatrixTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    std::shared_ptr<ThreeAbilityBank> threeAbility;
    std::shared_ptr<SpecialBank> fullScore;
    // Set by openWindow; with uyghur it steers how shot names and checks a picture, so openWindow
    // has to run first.
    QString suffix;
    bool uyghur = false;

    void openWindow(const QString& language, bool dark, QSize size) {
        // Rows use the stored codes CN and UG, while the picture names use zh and ug.
        uyghur = language == "UG";
        // Stored before the app opens, so start-up already finds the row's language and theme.
        Prefs::store().setValue("language", language);
        Prefs::store().setValue("dark_mode", dark);
        openApp(size);
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        // Key presses such as Escape and the right arrow are sent later on, and they need an
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The language is also applied to the running app, so the row does not depend on what
        // start-up did with the stored value.
        app->configProvider()->updateLan(language);
        app->configProvider()->restoreTheme(); // the stored theme, as the start-up does
        // There is no sign-in here, so the licence type that the pages work with is set by hand.
        app->configProvider()->updateCurrentLicenseType(smallCar());
        // An example is _ug_dark_2560x1440: the first call fills language and theme together, the
        // next two width and height.
        suffix = QStringLiteral("_%1_%2_%3x%4")
                     .arg(uyghur ? "ug" : "zh", dark ? "dark" : "light")
                     .arg(size.width())
                     .arg(size.height());
    }

    // Saves the picture, then checks what a learner sees on it.
    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150); // transitions settle, pictures arrive
        const QString path = saveScreenshot(window.get(), QStringLiteral("study_") + name + suffix);
        // A missing file has size 0, so this covers a failed save too.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
        // The checks run after the picture is saved, so a faulty screen can still be looked at.
        QStringList found =
            screen_checks::placementFaults(window.get()) + screen_checks::unnamedControls(window.get());
        // A Chinese row is full of Chinese by design, so this search is limited to Uyghur rows.
        if (uyghur)
            found += screen_checks::chineseFaults(window.get());
        QVERIFY2(found.isEmpty(),
                 qPrintable(name + suffix + QStringLiteral(": ") + found.join(QStringLiteral("; "))));
        // Looks at the page on top, since that is the one in the picture.
        if (uyghur)
            QCOMPARE(currentPage()->layoutDirection(), Qt::RightToLeft);
    }

    // Closing a dialog takes a transition. The layer lies over the page until it ends, so the next
    // click has to wait for this.
    void waitForNoDialog() { QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty()); }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        // Emptied so that the sign picture comes from the fixture and not from an earlier run.
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<HttpFixture>();
        const QByteArray sign = warningSignPng();
        // The handler keeps its own copy of the image bytes, because it is called long after
        // initSuite has returned.
        server->on("/uploads/signs/danger.png", [sign](const RecordedRequest&) {
            FixtureReply reply;
            reply.body = sign;
            reply.contentType = "image/png";
            return reply;
        });
        // Requests for question lists get a valid but empty answer; the practice page does not
        // need them, as the test hands it its questions.
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[],"total":0})");
        });
        threeAbility = serveThreeAbility(*server);
        fullScore = serveSpecialBank(*server, QStringLiteral("/api/manfenxuexiapi/"));
        useServer(server->baseUrl());
        // Takes the place of a sign-in for the pages that are opened directly.
        useToken(QStringLiteral("tok"));
    }

private slots:
    void screens_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        // Two languages, two themes and three sizes make 12 rows, named like "UG dark 800x600".
        for (const QString& language : {QStringLiteral("CN"), QStringLiteral("UG")})
            for (bool dark : {false, true})
                for (QSize size : {QSize(800, 600), QSize(1280, 720), QSize(2560, 1440)})
                    QTest::addRow("%s %s %dx%d", qPrintable(language), dark ? "dark" : "light", size.width(),
                                  size.height())
                        << language << dark << size;
    }
    void screens() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        openWindow(language, dark, size);

        // Practice: a multiple choice with one letter chosen (the confirm button shows).
        QuestionList list = chineseSession(server->baseUrl());
        if (uyghur)
            list = uyghurSession() + list;
        // Built directly instead of through home, so the question list is fixed; the recording
        // player takes the place of real sound output.
        auto* page = new PracticePage(
            app->studyLists(), StudySession::sequential, SubjectType{"1", QStringLiteral("科目一")},
            smallCar(), std::make_shared<QuestionList>(std::move(list)), new RecordingAudioPlayer);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && page->body()->isVisible(), 5000);
        // Lets the page's own watch delay run out before the test starts to move between
        // questions.
        QTest::qWait(PracticePage::kWatchDelayMs + 50);
        // With automatic advance on, the page could move to another question after an answer,
        // while the dialogs below still need this one.
        page->controller()->setAutoNext(false);
        // The multiple choice is number 3 in the Chinese list and number 5 once the Uyghur
        // questions stand in front of it.
        const int multiple = uyghur ? 5 : 3;
        // The controller counts from 0 and the page shows numbers from 1, so number 5 is index 4.
        page->controller()->handleTapTargetIndex(multiple - 1);
        QTRY_COMPARE(page->body()->content().number, multiple);
        // Choosing A alone does not submit a multiple choice; the answer waits for the confirm
        // button, which is the state to be pictured.
        clickOn(page->body()->optionButton("A"));
        QTRY_VERIFY(page->body()->confirmButton()->isVisible());
        if (uyghur) {
            const QWidget* back = page->header()->backButton();
            // Maps the middle of the arrow into the page and expects it in the right half: on a
            // page 800 wide, x must be above 400.
            QVERIFY(back->mapTo(page, QPoint(back->width() / 2, 0)).x() > page->width() / 2);
        }
        shot(QStringLiteral("practice"));

        // A wrong answer opens the skill dialog.
        clickOn(page->body()->confirmButton());
        // Dialogs are looked up by object name, which stays the same in both languages.
        QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
        shot(QStringLiteral("practice_skill"));
        press(Qt::Key_Escape);
        // The dialog must be gone before the toolbar below it can be clicked.
        waitForNoDialog();

        clickOn(page->bottomBar()->toolButton(PracticeBottomBar::Tool::answerCard));
        QTRY_VERIFY(app->findChild<QWidget*>("answerCard"));
        shot(QStringLiteral("practice_card"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        clickOn(page->bottomBar()->toolButton(PracticeBottomBar::Tool::settings));
        QTRY_VERIFY(app->findChild<QWidget*>("practiceSettings"));
        shot(QStringLiteral("practice_settings"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        // Opened directly for the same question. The call lasts as long as the dialog does, so it
        // runs detached and the test can go on to photograph it.
        runDetached(showWrongQuestionDialog(page, page->controller()->questions()->at(multiple - 1)));
        QTRY_VERIFY(app->findChild<QWidget*>("wrongQuestionDialog"));
        shot(QStringLiteral("practice_wrong"));
        // Closes through the overlay host, which also ends the detached call above.
        app->overlays()->closeAllDialogs();
        waitForNoDialog();

        // Moves to the question after the multiple choice, number 4 or 6, which is the one with a
        // picture. This counts on the page having stayed where it was.
        press(Qt::Key_Right);
        QTRY_COMPARE(page->body()->content().number, multiple + 1);
        QTRY_VERIFY(page->body()->picture());
        // The picture view exists before its image has arrived, so the state is awaited to avoid
        // photographing a placeholder.
        QTRY_COMPARE_WITH_TIMEOUT(page->body()->picture()->image()->state(), QuestionImage::State::loaded,
                                  5000);
        shot(QStringLiteral("practice_picture"));
        clickOn(page->body()->picture());
        // The enlarged view is a dialog layer too, so Escape and waitForNoDialog close it like the
        // others.
        QTRY_VERIFY(app->findChild<ImageZoomView*>());
        shot(QStringLiteral("practice_zoom"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        // The special pages open from home, at its factor.
        setGlobalScale(0.8);
        // Each special page is opened from the page on top at that moment and none is left in
        // between, so they pile up over the practice page.
        routes::openStudyMode(currentPage(), StudyMode::threeAbility);
        auto* three = qobject_cast<ThreeAbilityPage*>(currentPage());
        // The cast gives null for any other page class, so this also proves that the route led to
        // the expected page.
        QVERIFY(three);
        shot(QStringLiteral("three_ability"));

        routes::openQuestionTypes(currentPage(), SubjectType{"1", QStringLiteral("科目一")});
        auto* types = qobject_cast<QuestionTypePage*>(currentPage());
        QVERIFY(types);
        // The tiles come from a reply, so the picture waits for both the ready state and at least
        // one tile.
        QTRY_VERIFY(types->isReady() && !types->tileButtons().isEmpty());
        shot(QStringLiteral("question_types"));

        routes::openStudyMode(currentPage(), StudyMode::fullScore);
        auto* bank = qobject_cast<SpecialBankPage*>(currentPage());
        QVERIFY(bank);
        // Ready without cards would give an empty picture, so both are awaited.
        QTRY_VERIFY(bank->isReady() && !bank->cardButtons().isEmpty());
        shot(QStringLiteral("full_score"));
    }
};

QTEST_MAIN(StudyScreensMatrixTest)
#include "study_screens_matrix_visual_test.moc"
