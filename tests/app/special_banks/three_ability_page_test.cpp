// The three-ability page driven through its widgets in an app window, against an in-process server: the
// mock exam's 20-question rule, practice in order, the error line, inert buttons while loading, closing
// while loading, the page factor, the mock exam's scores, and the keyboard.
#include "http_fixture.h"
#include "models/special_bank_questions.h"
#include "page_test_base.h"
#include "special_pages_data.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/page_title_bar.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/net.h"
#include "special_banks/three_ability_page.h"
#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QTest>

using namespace special_pages_data;

namespace {

// Counts the recorded requests whose path matches exactly; each match adds 1.
int requestsTo(const HttpFixture& server, const QString& path) {
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.path == path;
    return n;
}
} // namespace

// Here initPage already opens the page, so each slot starts on it with the small car chosen and no
// action begun. Tests set the fields of bank, press the practice or mock-exam button, wait for
// isLoading() to end or a new page to come, and then read errorText(), the current page or the
// request counts. The scores test leaves the page alone and checks question conversion and scoring
// by direct calls.
class ThreeAbilityPageTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    // The state behind the three-ability replies; its counts and delay have to be set before the
    // button that triggers the load is pressed.
    std::shared_ptr<ThreeAbilityBank> bank;
    QWidget* home = nullptr;
    // Turns null when the page is destroyed, which closeWhileLoading() uses to wait for its
    // deletion.
    QPointer<ThreeAbilityPage> page;

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        useToken(QStringLiteral("tok"));
    }

    // The page opened from a blank page that stands for home, with the small car chosen.
    void initPage() override {
        server = std::make_unique<HttpFixture>();
        bank = serveThreeAbility(*server);
        useServer(server->baseUrl());
        openApp();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        app->configProvider()->updateCurrentLicenseType(smallCar());
        home = new QWidget;
        app->navigator()->push(home);
        setGlobalScale(0.8); // the home screen's factor
        // Opened only after the factor is set to 0.8, because the page saves the factor it finds
        // on entry.
        routes::openStudyMode(home, StudyMode::threeAbility);
        page = qobject_cast<ThreeAbilityPage*>(currentPage());
        QVERIFY(page);
    }

    void cleanupPage() override { server.reset(); }

private slots:
    void showsTheTestAndTheVehicle() {
        QCOMPARE(page->title(), QStringLiteral("三力题库"));
        QCOMPARE(page->titleBar()->title(), QStringLiteral("三力题库"));
        QCOMPARE(page->currentSubject()->exam, QStringLiteral("1"));
        QCOMPARE(page->vehicleText(), QStringLiteral("车型：小车"));
        // Taking the vehicle type away leaves the line at 小车; the truck chosen below then replaces
        // it without the page being reopened.
        app->configProvider()->updateCurrentLicenseType(std::nullopt);
        QCOMPARE(page->vehicleText(), QStringLiteral("车型：小车"));
        VehicleType truck = smallCar();
        truck.id = 2;
        truck.name = QStringLiteral("货车");
        app->configProvider()->updateCurrentLicenseType(truck);
        QCOMPARE(page->vehicleText(), QStringLiteral("车型：货车"));
        QVERIFY(page->errorText().isEmpty());
    }

    // The mock exam needs all 20 questions; fewer end on the page with the count, none with the bank hint.
    void mockExam_data() {
        QTest::addColumn<int>("trueFalse");
        QTest::addColumn<int>("singleChoice");
        QTest::addColumn<QString>("error");
        QTest::newRow("20") << 10 << 10 << QString();
        // The error counts both types together: 10 + 9 = 19, one short of the 20 needed.
        QTest::newRow("19") << 10 << 9 << QStringLiteral("题目数量不足20题（当前19题），无法开始考试");
        QTest::newRow("1") << 1 << 0 << QStringLiteral("题目数量不足20题（当前1题），无法开始考试");
        // An empty bank has its own message and does not report a count of 0.
        QTest::newRow("none") << 0 << 0 << QStringLiteral("暂无可用题目，请检查后端数据库");
    }
    void mockExam() {
        QFETCH(int, trueFalse);
        QFETCH(int, singleChoice);
        QFETCH(QString, error);
        bank->trueFalse = trueFalse;
        bank->singleChoice = singleChoice;
        clickOn(page->mockButton());
        // The page under test is checked right after this wait, so an exam page has to be on top
        // by the time loading ends.
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->errorText(), error);
        auto* exam = qobject_cast<ExamPage*>(currentPage());
        // The rows with an error stop here: they must still be on this page, and there is no exam
        // to inspect.
        if (!error.isEmpty()) {
            QCOMPARE(currentPage(), page.data());
            return;
        }
        QVERIFY(exam);
        const ExamSettingModel& setting = exam->controller()->setting();
        QCOMPARE(setting.id, 90);
        QCOMPARE(setting.categoryId, 1);
        QCOMPARE(setting.kemu, QStringLiteral("1"));
        QCOMPARE(setting.examMinutes, 20);
        // Follows from the two products checked below: 50 points for true/false plus 50 for single
        // choice.
        QCOMPARE(setting.totalScore(), 100);
        QCOMPARE(setting.passScore, 90);
        QCOMPARE(setting.trueFalseCount * setting.trueFalsePoints, 50);
        QCOMPARE(setting.singleChoiceCount * setting.singleChoicePoints, 50);
        QCOMPARE(exam->controller()->questionCount(), 20);
        QCOMPARE(exam->controller()->vehicle().id, std::optional<int>(1));
        QCOMPARE(exam->controller()->subject().exam, QStringLiteral("1"));
    }

    void practiceInOrder() {
        // More than the 20 of the mock exam, so the test also shows that practice takes the whole
        // list.
        bank->listed = 25;
        clickOn(page->practiceButton());
        QVERIFY(waitForPage<PracticePage>(5000));
        auto* practice = qobject_cast<PracticePage*>(currentPage());
        QCOMPARE(practice->session(), StudySession::threeAbility);
        const QuestionList& questions = *practice->controller()->questions();
        QCOMPARE(questions.size(), 25);
        QCOMPARE(questions.first().question, QStringLiteral("三力题5000"));
        QCOMPARE(questions.first().type, QStringLiteral("2")); // true/false first, in the bank's order
        QCOMPARE(questions.last().question, QStringLiteral("三力题6012"));
        QVERIFY(!page->isLoading());
        // All 25 questions come from a single request.
        QCOMPARE(requestsTo(*server, "/api/sanliapi/getQuestionList"), 1);

        // The same page loads again after the practice page is popped; this time an empty list has
        // to end in the page's own message.
        bank->listed = 0;
        Navigator::popPage(practice);
        QTRY_COMPARE(currentPage(), page.data());
        clickOn(page->practiceButton());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->errorText(), ThreeAbilityPage::noQuestionsText());
    }

    // Without a vehicle type both actions load, then say so on the page; the next action clears the line.
    void noVehicleType() {
        app->configProvider()->updateCurrentLicenseType(std::nullopt);
        clickOn(page->mockButton());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->errorText(), ThreeAbilityPage::configErrorText());
        // One mock attempt makes two requests. Both went out although there is no vehicle type, so
        // its absence stops the exam only after loading.
        QCOMPARE(requestsTo(*server, "/api/sanliapi/getTestQuestions"), 2);
        // Keeps the second load open long enough to see that the old error line is cleared at its
        // start and not at its end.
        bank->delayMs = 300;
        clickOn(page->practiceButton());
        QVERIFY(page->isLoading());
        QVERIFY(page->errorText().isEmpty());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(page->errorText(), ThreeAbilityPage::configErrorText());
        QCOMPARE(currentPage(), page.data());
    }

    // While one action loads, the buttons are drawn faded and do nothing.
    void inertWhileLoading() {
        // Taken before any load, as the picture to compare the faded button with.
        const QImage idle = page->mockButton()->grab().toImage();
        bank->delayMs = 600;
        clickOn(page->practiceButton());
        QVERIFY(page->isLoading());
        // Checks only that the drawing changed, not how.
        QVERIFY(page->mockButton()->grab().toImage() != idle);
        clickOn(page->mockButton());
        clickOn(page->practiceButton());
        // The key goes straight to the button, whether or not it has the focus, so the keyboard
        // path is tried as well as the mouse.
        QTest::keyClick(page->mockButton(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PracticePage*>(currentPage()), 3000);
        // Longer than the 600 ms delay, so a load started by one of the ignored presses would have
        // shown up by now.
        QTest::qWait(700);
        QCOMPARE(requestsTo(*server, "/api/sanliapi/getQuestionList"), 1);
        // The mock button got a click and a key press during the load, and neither may have
        // reached the server.
        QCOMPARE(requestsTo(*server, "/api/sanliapi/getTestQuestions"), 0);
        QCOMPARE(app->navigator()->depth(), 4); // splash, home, this page, one practice page
        QVERIFY(!page->isLoading());
    }

    // Leaving while the questions load opens nothing afterwards.
    void closeWhileLoading() {
        bank->delayMs = 500;
        clickOn(page->mockButton());
        QVERIFY(page->isLoading());
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QTRY_COMPARE(currentPage(), home);
        // Waits for the page object itself to be gone, so the reply arrives with no page left to
        // receive it.
        QTRY_VERIFY(!page);
        // Well past the 500 ms delay, so a late reply has had its chance to open something.
        QTest::qWait(900);
        QCOMPARE(currentPage(), home);
        // Only the splash and home are left.
        QCOMPARE(app->navigator()->depth(), 2);
        QCOMPARE(globalScale(), 0.8);
    }

    // The factor found on entry comes back when the page is current again, and stays when it closes.
    void pageFactor() {
        QCOMPARE(page->savedScale(), 0.8);
        auto* above = new QWidget;
        app->navigator()->push(above);
        // Different from 0.8, so the check after the pop proves that the page put its saved factor
        // back.
        setGlobalScale(2.5); // a page with a factor of its own
        Navigator::popPage(above);
        QCOMPARE(currentPage(), page.data());
        QCOMPARE(globalScale(), 0.8);
        clickOn(page->titleBar()->backButton());
        QTRY_COMPARE(currentPage(), home);
        QCOMPARE(globalScale(), 0.8);
    }

    void keyboard() {
        // Starting on the back button fixes the Tab order to be tested: back, practice, mock exam.
        page->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->practiceButton());
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->mockButton());
        QTest::keyClick(window->windowHandle(), Qt::Key_Space);
        // The exam opens only with a full set of 20 questions, so this relies on the bank's
        // default counts being enough.
        QVERIFY(waitForPage<ExamPage>(5000));
    }

    // The mock exam's paper: 10 true/false and 10 single-choice questions at 5 points, pass at 90.
    void scores_data() {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("passed");
        QTest::newRow("all right") << 20 << 100 << true;
        // The pass mark itself passes: 18 × 5 = 90 is enough, while 17 × 5 = 85 is not.
        QTest::newRow("18 right") << 18 << 90 << true;
        QTest::newRow("17 right") << 17 << 85 << false;
    }
    void scores() {
        QFETCH(int, right);
        QFETCH(int, score);
        QFETCH(bool, passed);
        QuestionList questions;
        for (int i = 0; i < 20; ++i) {
            ThreeAbilityQuestion q;
            q.id = i + 1;
            // Even positions become true/false (2) and odd ones single choice (1), which gives the
            // 10 of each that the paper needs.
            q.questionType = i % 2 ? 1 : 2; // mixed, as the shuffled bank gives them
            q.title = QStringLiteral("题");
            q.answerOptions = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
            q.answerCorrect = QStringLiteral("B");
            QuestionModel m = special_bank_questions::threeAbilityToQuestion(q);
            // The first right questions get the correct B and the rest the wrong A. With 17 right,
            // positions 0 to 16 hold 9 true/false and 8 single-choice questions, so the score is
            // 45 + 40 = 85.
            m.userAnswer = {i < right ? QStringLiteral("B") : QStringLiteral("A")};
            questions << m;
        }
        // The paper is made from the page's mock setting and these questions, so the scoring uses
        // the same points as the exam does.
        const ExamSettingModel paper = paperSetting(
            three_ability::mockSetting(smallCar(), SubjectType{"1", QStringLiteral("科目一")}), questions);
        const ExamScore result = scoreExam(questions, paper);
        // The total belongs to the paper and stays 100 however many answers are right.
        QCOMPARE(result.total, 100);
        QCOMPARE(result.score, score);
        QCOMPARE(result.passed, passed);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots; the moc include
// below completes the class declared in this file.
QTEST_MAIN(ThreeAbilityPageTest)
#include "three_ability_page_test.moc"
