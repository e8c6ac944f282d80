// Pictures of the practice page in an app window at 1280 x 720 and 1920 x 1080
// (build/screenshots/practice_*.png): a fresh question, a right and a wrong answer (with the skill
// dialog), a multiple choice half chosen, a picture question and its enlarged picture, the answer card,
// the settings, the wrong-question dialog, and the page in Uyghur.
#include "http_fixture.h"
#include "page_test_base.h"
#include "practice_sessions.h"
#include "recording_audio_player.h"
#include "screenshots.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "question_views/wrong_question_dialog.h"
#include "question_views/zoomable_image.h"
#include "services/media_url.h"
#include "services/net.h"
#include "utils/async.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

using namespace practice_sessions;

// Takes one practice page through a fixed question session with clicks and key presses, and saves
// a picture at each stop. The page gets its questions straight from the test, while a local
// HttpFixture answers its requests. openWindow sets the suffix that shot puts in file names, so it
// comes first, then openPage. Each walk is one continuous run in which a step relies on the
// question, answers and closed dialogs left by the step before. The checks cover only that a state
// is reached and a file was written; the pictures are for a person to look at.
class PracticeVisualTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // Turns null by itself when the page is destroyed, so no dangling pointer is left after a row.
    QPointer<PracticePage> page;
    QString suffix;

    void openWindow(QSize size) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
    }

    // The list is taken by value and moved into the shared list that the page reads. A body that
    // is ready and visible is not the end of the wait: kWatchDelayMs must also run out before the
    // test acts on the page.
    void openPage(QuestionList list, StudySession session = StudySession::sequential) {
        page = new PracticePage(app->studyLists(), session, SubjectType{"1", QStringLiteral("科目一")},
                                smallCar(), std::make_shared<QuestionList>(std::move(list)),
                                new RecordingAudioPlayer);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && page->body()->isVisible(), 5000);
        QTest::qWait(PracticePage::kWatchDelayMs + 50);
    }

    void waitForNoDialog() { QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty()); }

    // For example, "01_fresh" in a 1280 x 720 window gives practice_01_fresh_1280x720. The size
    // check also catches a file that was not written, since QFileInfo gives 0 for it.
    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150); // transitions settle, pictures arrive
        const QString path = saveScreenshot(window.get(), QStringLiteral("practice_") + name + suffix);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        // Without this a picture cached by an earlier run could be shown in place of the one
        // served below.
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<HttpFixture>();
        const QByteArray sign = warningSignPng();
        // The handler is called long after initSuite has returned, so it holds its own copy of the
        // picture bytes.
        server->on("/uploads/signs/danger.png", [sign](const RecordedRequest&) {
            FixtureReply reply;
            reply.body = sign;
            reply.contentType = "image/png";
            return reply;
        });
        // A well-formed reply with no questions: the ones on the page come from the list handed to
        // openPage.
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[],"total":0})");
        });
        useServer(server->baseUrl());
        useToken(QStringLiteral("tok"));
    }

private slots:
    void chinesePage_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void chinesePage() {
        QFETCH(QSize, size);
        openWindow(size);
        openPage(chineseSession(server->baseUrl()));
        PracticeController* controller = page->controller();
        // An answered question has to stay on screen for its picture; the walk moves on with the
        // Right key instead.
        controller->setAutoNext(false);
        shot(QStringLiteral("01_fresh"));

        clickOn(page->body()->optionButton("D"));
        shot(QStringLiteral("02_right"));

        press(Qt::Key_Right);
        // The new question must be in place first, or the click below would land on an option of
        // the previous one.
        QTRY_COMPARE(page->body()->content().number, 2);
        clickOn(page->body()->optionButton("A"));
        QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
        shot(QStringLiteral("03_wrong_skill_dialog"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        press(Qt::Key_Right);
        QTRY_COMPARE(page->body()->content().number, 3);
        // Two options are chosen and nothing is handed in, so the picture shows the choice still
        // open.
        clickOn(page->body()->optionButton("A"));
        clickOn(page->body()->optionButton("C"));
        shot(QStringLiteral("04_multiple_mid_selection"));

        press(Qt::Key_Right);
        QTRY_COMPARE(page->body()->content().number, 4);
        QTRY_VERIFY(page->body()->picture());
        // The picture's widget exists before its image has arrived over HTTP, so the state is
        // awaited too.
        QTRY_COMPARE_WITH_TIMEOUT(page->body()->picture()->image()->state(), QuestionImage::State::loaded,
                                  5000);
        shot(QStringLiteral("05_picture"));
        clickOn(page->body()->picture());
        QTRY_VERIFY(app->findChild<ImageZoomView*>());
        shot(QStringLiteral("06_picture_zoom"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        clickOn(page->bottomBar()->toolButton(PracticeBottomBar::Tool::answerCard));
        QTRY_VERIFY(app->findChild<QWidget*>("answerCard"));
        shot(QStringLiteral("07_answer_card"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        clickOn(page->bottomBar()->toolButton(PracticeBottomBar::Tool::settings));
        QTRY_VERIFY(app->findChild<QWidget*>("practiceSettings"));
        // Chosen before the picture is taken, so that the dialog shows the new size selected.
        clickOn(app->findChild<QWidget*>("practiceSettings")->findChild<QWidget*>("fontSize24"));
        shot(QStringLiteral("08_settings"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        // The wrong-question dialog (the mock exam's) over the page, for the wrong answer above.
        runDetached(showWrongQuestionDialog(page, controller->questions()->at(1)));
        // Index 1 is question number 2, answered with A above. The dialog's task runs detached,
        // which lets the test go on while the dialog is open.
        QTRY_VERIFY(app->findChild<QWidget*>("wrongQuestionDialog"));
        shot(QStringLiteral("09_wrong_question_dialog"));
        app->overlays()->closeAllDialogs();
        waitForNoDialog();
    }

    void uyghurPage_data() { chinesePage_data(); }
    void uyghurPage() {
        QFETCH(QSize, size);
        // Stored before the window opens, so that the application already starts in Uyghur.
        Prefs::store().setValue("language", "UG");
        openWindow(size);
        app->configProvider()->updateLan(QStringLiteral("UG"));
        openPage(uyghurSession());
        page->controller()->setAutoNext(false);
        clickOn(page->body()->optionButton("C"));
        QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
        press(Qt::Key_Escape);
        waitForNoDialog();
        shot(QStringLiteral("10_uyghur"));
        // chinesePage sets no language of its own, so Uyghur must not be left behind.
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }
};

QTEST_MAIN(PracticeVisualTest)
#include "practice_visual_test.moc"
