// Pictures of the mock exam page in an app window at 1280 x 720 and 1920 x 1080
// (build/screenshots/exam_*.png): the start of an exam with a picture question, a judged wrong answer
// with the study dialog, a multiple choice with two letters chosen, the grid mid-exam (right, wrong,
// answered but not judged, current), the hand-in confirmation, the five-wrong offer, the question before
// leaving, time at 0, and a 100-question paper at question 101 of 120 at 800 x 600.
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
#include "question_views/question_header_bar.h"
#include "question_views/zoomable_image.h"
#include "services/media_url.h"
#include "services/net.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

class ExamVisualTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    QPointer<ExamPage> page;
    QString suffix;

    void openWindow(QSize size) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
    }

    void openPage(QuestionList list, int minutes = 45) {
        page = new ExamPage(app->studyLists(), exam_fixture::kSubjectOne, exam_fixture::car(),
                            exam_fixture::setting(minutes), std::move(list), new RecordingAudioPlayer);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady(), 5000);
        QTest::qWait(50);
    }

    QuestionList paperWithPicture() {
        QuestionList list = exam_fixture::paper(40, 40, 20);
        list[0].question = QStringLiteral("驾驶机动车遇到这个标志时，该类车辆不得驶入。");
        list[0].image = server->baseUrl() + QStringLiteral("uploads/signs/no_entry.png");
        return list;
    }

    QWidget* dialog(const QString& name) const { return app->findChild<QWidget*>(name); }
    void waitForNoDialog() { QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty()); }
    void closeWrongDialog() {
        QTRY_VERIFY(dialog("wrongQuestionDialog"));
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(dialog("wrongQuestionDialog")->findChild<QWidget*>("wrongClose"));
        waitForNoDialog();
    }

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150); // transitions settle, pictures arrive
        const QString path = saveScreenshot(window.get(), QStringLiteral("exam_") + name + suffix);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<HttpFixture>();
        serveExamPage(*server);
        useServer(server->baseUrl());
        useToken(QStringLiteral("tok"));
    }

private slots:
    void examPage_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void examPage() {
        QFETCH(QSize, size);
        openWindow(size);
        openPage(paperWithPicture());
        ExamController* controller = page->controller();
        QTRY_COMPARE_WITH_TIMEOUT(page->picture()->image()->state(), QuestionImage::State::loaded, 5000);
        shot(QStringLiteral("01_start"));

        // A wrong answer, judged with "下一题": the study dialog over the red cell and letter.
        clickOn(page->answerRow()->answerButton("B"));
        clickOn(page->answerRow()->nextButton());
        QTRY_VERIFY(dialog("wrongQuestionDialog"));
        shot(QStringLiteral("02_wrong_study_dialog"));
        closeWrongDialog();

        // Mid-exam: 2 and 3 right, 4 wrong, 5 answered but not judged, 7 answered, the current one 6.
        press(Qt::Key_A);
        press(Qt::Key_Enter);
        press(Qt::Key_A);
        press(Qt::Key_Enter);
        press(Qt::Key_B);
        press(Qt::Key_Enter);
        closeWrongDialog();
        press(Qt::Key_A);
        controller->handleTapTargetIndex(6);
        press(Qt::Key_B);
        controller->handleTapTargetIndex(5);
        shot(QStringLiteral("03_grid_mid_exam"));

        // A multiple choice with two letters chosen, not judged yet.
        controller->handleTapTargetIndex(85);
        press(Qt::Key_A);
        press(Qt::Key_C);
        shot(QStringLiteral("04_multiple_two_chosen"));

        // The hand-in confirmation.
        clickOn(page->operationBar()->submitButton());
        QTRY_VERIFY(dialog("examFinishDialog"));
        shot(QStringLiteral("05_hand_in_confirmation"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        // The question before leaving.
        press(Qt::Key_Escape);
        QTRY_VERIFY(dialog("leaveExamDialog"));
        shot(QStringLiteral("06_leave_question"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        // Three more wrong answers make five: the study dialog, then the offer.
        for (int index : {40, 41}) {
            controller->handleTapTargetIndex(index);
            press(Qt::Key_B);
            press(Qt::Key_Enter);
            closeWrongDialog();
        }
        controller->handleTapTargetIndex(42);
        press(Qt::Key_B);
        press(Qt::Key_Enter);
        QTRY_VERIFY(dialog("wrongQuestionDialog"));
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(dialog("wrongQuestionDialog")->findChild<QWidget*>("wrongClose"));
        QTRY_VERIFY(dialog("examFinishDialog"));
        shot(QStringLiteral("07_five_wrong_offer"));
        press(Qt::Key_Escape);
        waitForNoDialog();
    }

    void timeUp_data() { examPage_data(); }
    void timeUp() {
        QFETCH(QSize, size);
        openWindow(size);
        openPage(exam_fixture::paper(20, 20, 10), 0);
        // The paper goes in by itself: the result page, with the notice over it.
        QVERIFY(waitForPage<ExamResultPage>());
        QTRY_COMPARE(app->overlays()->currentToastText(), QStringLiteral("考试时间到"));
        shot(QStringLiteral("08_time_up"));
        saveScreenshot(window.get(),
                       QStringLiteral("study_loop_time_up_%1x%2").arg(size.width()).arg(size.height()));
    }

    void smallWindowLastBlock() {
        openWindow(QSize(800, 600));
        openPage(exam_fixture::paper(40, 60, 20));
        page->controller()->handleTapTargetIndex(100);
        shot(QStringLiteral("09_question_101_of_120"));
    }
};

QTEST_MAIN(ExamVisualTest)
#include "exam_visual_test.moc"
