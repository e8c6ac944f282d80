// Pictures of the mock exam's screens in both languages, both themes and three window sizes
// (build/screenshots/exam_screens_<screen>_<zh|ug>_<light|dark>_<size>.png): a true/false question with a
// picture, a single choice with an answer chosen, a multiple choice with two letters chosen, the hand-in
// confirmation, the question before leaving, and the result page after hand-in; at 1280 x 720 also the
// time-up notice over the result page.
#include "exam_page_server.h"
#include "exam_paper_fixture.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "recording_audio_player.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_operation_bar.h"
#include "exam/exam_page.h"
#include "exam/exam_question_section.h"
#include "exam/exam_result_page.h"
#include "provider/config_provider.h"
#include "question_views/zoomable_image.h"
#include "services/media_url.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

// One local server, started in initSuite, answers for the whole run. Each row opens an app window
// in its language, theme and size, pushes an exam page and takes pictures along the way. screens()
// is a single walk through one exam, so every step relies on the state the step before left:
// dialogs closed, page still open, answers kept. timeUp() starts with no time left and needs no
// input.
class ExamScreensVisualTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // A QPointer, because the page is handed to the navigator and may be destroyed there; the
    // pointer then turns null by itself.
    QPointer<ExamPage> page;
    QString suffix;

    void openWindow(QSize size, bool uyghur, bool dark) {
        // Stored ahead of openApp and restoreTheme, so the wanted theme is in the preferences
        // before either runs.
        Prefs::store().setValue("dark_mode", dark);
        openApp(size);
        window->resize(size);
        app->resize(size);
        app->configProvider()->updateLan(uyghur ? QStringLiteral("UG") : QStringLiteral("CN"));
        app->configProvider()->restoreTheme();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The two-argument arg() fills %1 and %2 in one go, the later calls %3 and %4:
        // "_ug_dark_1280x720". Without all four parts, rows would overwrite each other's pictures.
        suffix = QStringLiteral("_%1_%2_%3x%4")
                     .arg(uyghur ? "ug" : "zh", dark ? "dark" : "light")
                     .arg(size.width())
                     .arg(size.height());
    }

    void openPage(int minutes = 45) {
        // 40 true/false, 50 single and 10 multiple choice questions in this order: indexes 0-39,
        // 40-89 and 90-99. The jumps in screens() depend on these blocks.
        QuestionList list = exam_fixture::paper(40, 50, 10);
        list[0].image = server->baseUrl() + QStringLiteral("uploads/signs/no_entry.png");
        list[0].question = QStringLiteral("驾驶机动车遇到这个标志时，该类车辆不得驶入。");
        page = new ExamPage(app->studyLists(), exam_fixture::kSubjectOne, exam_fixture::car(),
                            exam_fixture::setting(minutes), std::move(list), new RecordingAudioPlayer);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady(), 5000);
        QTest::qWait(50);
    }

    // Looks through all descendants of the app by object name and gives null while there is none,
    // so callers can poll it with QTRY_VERIFY.
    QWidget* dialog(const QString& name) const { return app->findChild<QWidget*>(name); }
    // Waits until no layer is left at all, whatever its name; one still closing could take the
    // next click or key.
    void waitForNoDialog() { QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty()); }

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150); // transitions settle, pictures arrive
        const QString path = saveScreenshot(window.get(), QStringLiteral("exam_screens_") + name + suffix);
        // A file that was not written has size 0, so this catches a failed save as well as a
        // nearly empty picture.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        // Pictures kept from an earlier run would be used again; with the folder gone, the sign
        // comes from the server started below.
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<HttpFixture>();
        serveExamPage(*server);
        useServer(server->baseUrl());
        useToken(QStringLiteral("tok"));
    }

private slots:
    void screens_data() {
        QTest::addColumn<bool>("uyghur");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        // 2 languages * 2 themes * 3 sizes = 12 rows.
        for (bool uyghur : {false, true})
            for (bool dark : {false, true})
                for (QSize size : {QSize(800, 600), QSize(1280, 720), QSize(2560, 1440)})
                    QTest::addRow("%s_%s_%dx%d", uyghur ? "ug" : "zh", dark ? "dark" : "light", size.width(),
                                  size.height())
                        << uyghur << dark << size;
    }
    void screens() {
        QFETCH(bool, uyghur);
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        openWindow(size, uyghur, dark);
        openPage();
        ExamController* controller = page->controller();
        // The download has no fixed duration, so the picture's own state is awaited before the
        // shot.
        QTRY_COMPARE_WITH_TIMEOUT(page->picture()->image()->state(), QuestionImage::State::loaded, 5000);
        shot(QStringLiteral("1_true_false_picture"));

        // A wrong answer judged (the result page offers to retry it), then one chosen and not judged.
        controller->handleTapTargetIndex(39);
        // Index 39 is the last true/false question. Choosing alone judges nothing; handleNext
        // does, and a wrong answer brings up the study dialog.
        controller->handleAnswer(QStringLiteral("B"));
        controller->handleNext();
        QTRY_VERIFY(dialog("wrongQuestionDialog"));
        // Lets the opening transition end, so that the click meets the button at its final place.
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(dialog("wrongQuestionDialog")->findChild<QWidget*>("wrongClose"));
        waitForNoDialog();
        controller->handleTapTargetIndex(40);
        // No handleNext follows, so the answer stays chosen but not judged in the picture.
        controller->handleAnswer(QStringLiteral("B"));
        shot(QStringLiteral("2_single_choice"));

        controller->handleTapTargetIndex(92);
        controller->handleAnswer(QStringLiteral("A"));
        // In a multiple choice a second letter is added to the first, so A and C are both chosen.
        controller->handleAnswer(QStringLiteral("C"));
        shot(QStringLiteral("3_multiple_choice"));

        clickOn(page->operationBar()->submitButton());
        QTRY_VERIFY(dialog("examFinishDialog"));
        shot(QStringLiteral("4_hand_in"));
        // Escape closes the dialog without handing in. It must be gone before the next Escape,
        // which is meant for the page and asks about leaving.
        press(Qt::Key_Escape);
        waitForNoDialog();

        press(Qt::Key_Escape);
        QTRY_VERIFY(dialog("leaveExamDialog"));
        shot(QStringLiteral("5_leave"));
        // Stays in the exam: the hand-in below still needs this page.
        press(Qt::Key_Escape);
        waitForNoDialog();

        clickOn(page->operationBar()->submitButton());
        QTRY_VERIFY(dialog("examFinishDialog"));
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(dialog("examFinishConfirm"));
        auto* result = waitForPage<ExamResultPage>();
        QVERIFY(result);
        // The result page appears before its score is worked out, so both conditions are needed to
        // get the finished page.
        QTRY_VERIFY_WITH_TIMEOUT(result->isReady() && !result->isComputing(), 5000);
        shot(QStringLiteral("6_result"));
    }

    void timeUp_data() {
        QTest::addColumn<bool>("uyghur");
        QTest::addColumn<bool>("dark");
        // Two rows show each language and each theme once, without all four pairs.
        QTest::newRow("zh_light") << false << false;
        QTest::newRow("ug_dark") << true << true;
    }
    void timeUp() {
        QFETCH(bool, uyghur);
        QFETCH(bool, dark);
        openWindow(QSize(1280, 720), uyghur, dark);
        // With 0 minutes the paper is handed in with no click or key.
        openPage(0);
        QVERIFY(waitForPage<ExamResultPage>());
        // Only checks that there is a text, since its wording depends on the row's language.
        QTRY_VERIFY(!app->overlays()->currentToastText().isEmpty());
        shot(QStringLiteral("7_time_up"));
    }
};

QTEST_MAIN(ExamScreensVisualTest)
#include "exam_screens_visual_test.moc"
