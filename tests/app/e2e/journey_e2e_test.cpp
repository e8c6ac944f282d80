// A learner's whole journey against the reference server, through the real widgets as a learner drives
// them: register, land on home, choose 货车 in the vehicle chooser, 科目四, 去学习 and a few answers (one
// wrong), back home with the wrong book one larger, 去考试 (the truck's subject-4 paper) with a few answers
// (one wrong) and hand-in, the result page, 本次考试错题重练 in its place and back home, 满分学习 and its
// practice, the interface in Uyghur and back, and logging out to the login page alone. A picture of
// every step lands in build/screenshots/journey_NN_*.png.
#include "answer_letters.h"
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_operation_bar.h"
#include "exam/exam_page.h"
#include "exam/exam_question_section.h"
#include "exam/exam_result_page.h"
#include "home/home_page.h"
#include "home/vehicle_chooser_dialog.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/question_options.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "sign_in/login_page.h"
#include "sign_in/registration_dialog.h"
#include "utils/logger_util.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {
// A letter of `q` that the judging rule takes as right (or, with `right` false, as wrong).
} // namespace

class JourneyE2ETest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    int step = 0;

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150); // transitions settle
        const QString path = saveScreenshot(
            window.get(), QStringLiteral("journey_%1_").arg(++step, 2, 10, QLatin1Char('0')) + name);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    // The window with the user menu drawn under the user card (the menu is a window of its own).
    void shotWithMenu(HomePage* home, const QString& name) {
        QTest::qWait(250);
        QImage image = window->grab().toImage();
        QPainter p(&image);
        p.drawPixmap(window->mapFromGlobal(home->userMenuPosition()), home->userMenu()->grab());
        p.end();
        const QString folder = QStringLiteral(DROVANA_BUILD_DIR) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(image.save(folder + QStringLiteral("/journey_%1_").arg(++step, 2, 10, QLatin1Char('0')) +
                           name + QStringLiteral(".png")));
    }

    // Back from the practice page to home (its header's back button).
    void leavePractice(PracticePage* page, HomePage* home) {
        QPointer<PracticePage> guard(page);
        clickOn(page->header()->backButton());
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 8000);
        QTRY_COMPARE(app->navigator()->currentPage(), static_cast<QWidget*>(home));
    }

    void useUserMenu(HomePage* home, const char* action) {
        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        home->userMenu()->findChild<QAction*>(action)->trigger();
        home->userMenu()->close();
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
    }

private slots:
    void registerPractiseExamAndLogOut() {
        openApp();
        QApplication::setActiveWindow(window.get());

        // Register on the login page.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(),
                                 8000);
        QTRY_VERIFY(app->findChild<QPushButton*>("registerButton")->isVisible());
        shot(QStringLiteral("login"));
        clickOn(app->findChild<QPushButton*>("registerButton"));
        QTRY_VERIFY(app->findChild<RegistrationDialog*>() &&
                    app->findChild<RegistrationDialog*>()->isVisible());
        auto* dialog = app->findChild<RegistrationDialog*>();
        QTest::keyClicks(dialog->findChild<QLineEdit*>("registerAccountField"), QStringLiteral("lvcheng01"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("registerPasswordField"),
                         QStringLiteral("xueche2024"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("registerConfirmField"), QStringLiteral("xueche2024"));
        shot(QStringLiteral("register"));
        clickOn(dialog->findChild<QPushButton*>("registerSubmit"));

        // Home: 科目一 of the car, its total and counts filled in.
        HomePage* home = waitForPage<HomePage>();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled(), 8000);
        QCOMPARE(home->controller()->currentSubject()->exam, QStringLiteral("1"));
        QCOMPARE(home->userDisplayName(), QStringLiteral("lvcheng01"));
        QCOMPARE(home->controller()->wrongQuestionCount(), 0);
        shot(QStringLiteral("home"));

        // 货车 in the vehicle chooser.
        clickOn(home->vehicleButton());
        QTRY_VERIFY(app->findChild<VehicleChooserDialog*>());
        auto* chooser = app->findChild<VehicleChooserDialog*>();
        QTest::qWait(VehicleChooserDialog::kServerDelayMs + 200);
        QTRY_COMPARE(chooser->state(), VehicleChooserDialog::State::list);
        int truck = -1;
        for (int i = 0; i < chooser->shownList().size(); ++i)
            if (chooser->shownList()[i].name == QStringLiteral("货车"))
                truck = i;
        QVERIFY(truck >= 0);
        shot(QStringLiteral("chooser"));
        clickOn(chooser->cards()[truck]);
        QTRY_COMPARE(home->vehicleButtonText(), QStringLiteral("货车"));
        QCOMPARE(app->configProvider()->currentLicenseType()->type, std::optional<QString>("huoche"));

        // 科目四.
        clickOn(home->tabButton(HomePage::Tab::subject4));
        QVERIFY(home->isTabSelected(HomePage::Tab::subject4));
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled(), 8000);
        QVERIFY(home->controller()->questionCount() > 0);
        QCOMPARE(home->roundButtonCount(), QString::number(home->controller()->questionCount()));
        shot(QStringLiteral("truck_subject4"));

        // 去学习: three answers, the second one wrong.
        clickOn(home->studyButton());
        PracticePage* practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        QTRY_VERIFY_WITH_TIMEOUT(practice->isReady() && practice->body()->isVisible(), 5000);
        QTest::qWait(PracticePage::kWatchDelayMs);
        QCOMPARE(practice->controller()->subjectType().exam, QStringLiteral("4"));
        QCOMPARE(practice->controller()->licenseType().id, std::optional<int>(2));
        PracticeController* controller = practice->controller();
        for (int answered = 0; answered < 3;) {
            QTRY_COMPARE(practice->body()->content().number, controller->currentIndex() + 1);
            const QuestionModel q = *controller->currentQuestion();
            if (q.isMultiple()) {
                clickOn(practice->bottomBar()->nextButton());
                continue;
            }
            const bool wrong = answered == 1;
            const int index = controller->currentIndex();
            clickOn(practice->body()->optionButton(letterJudged(q, !wrong)));
            ++answered;
            if (wrong) {
                QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
                shot(QStringLiteral("practice_wrong_answer"));
                clickOn(app->findChild<QWidget*>("skillTipDialog")->findChild<QWidget*>("skillClose"));
                QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
                clickOn(practice->bottomBar()->nextButton());
            }
            QTRY_COMPARE(controller->currentIndex(), index + 1);
        }
        shot(QStringLiteral("practice"));
        leavePractice(practice, home);
        // The saved wrong book reaches home.
        QTRY_COMPARE_WITH_TIMEOUT(home->controller()->wrongQuestionCount(), 1, 5000);
        shot(QStringLiteral("home_after_practice"));

        // 去考试: the truck's subject-4 paper, 40 true/false, 40 single and 20 multiple choice.
        clickOn(home->examButton());
        QPointer<ExamPage> exam = waitForPage<ExamPage>();
        QVERIFY(exam);
        ExamController* sitting = exam->controller();
        const ExamSettingModel& paper = sitting->setting();
        QCOMPARE(paper.kemu, QStringLiteral("4"));
        QCOMPARE(paper.categoryId, 2);
        QCOMPARE((QList<int>{paper.trueFalseCount, paper.singleChoiceCount, paper.multipleChoiceCount}),
                 (QList<int>{40, 40, 20}));
        QTRY_VERIFY_WITH_TIMEOUT(exam->isReady(), 5000);
        shot(QStringLiteral("exam"));
        // Three answers, the second one wrong, each judged with 下一题.
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(sitting->currentQuestion() && sitting->currentIndex() == i);
            const QuestionModel q = *sitting->currentQuestion();
            const bool wrong = i == 1;
            const QString letter = letterJudged(q, !wrong);
            QTRY_VERIFY(exam->answerRow()->answerButton(letter) &&
                        exam->answerRow()->answerButton(letter)->isVisible());
            clickOn(exam->answerRow()->answerButton(letter));
            clickOn(exam->answerRow()->nextButton());
            if (wrong) {
                QTRY_VERIFY(app->findChild<QWidget*>("wrongQuestionDialog"));
                QTest::qWait(DialogLayer::kTransitionMs + 80);
                shot(QStringLiteral("exam_wrong_answer"));
                clickOn(app->findChild<QWidget*>("wrongQuestionDialog")->findChild<QWidget*>("wrongClose"));
                QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
            }
        }
        QTRY_COMPARE(sitting->currentIndex(), 3);
        // Hand in through the confirmation.
        clickOn(exam->operationBar()->submitButton());
        QTRY_VERIFY(app->findChild<QWidget*>("examFinishDialog"));
        QTest::qWait(DialogLayer::kTransitionMs + 80);
        shot(QStringLiteral("exam_hand_in"));
        clickOn(app->findChild<QWidget*>("examFinishDialog")->findChild<QWidget*>("examFinishConfirm"));
        ExamResultPage* result = waitForPage<ExamResultPage>();
        QVERIFY(result);
        QTRY_VERIFY(!exam);
        QCOMPARE(result->outcome().wrongIds.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(result->retryButton() && result->retryButton()->isVisible(), 5000);
        shot(QStringLiteral("exam_result"));
        // The exam's wrong answer joins the wrong book home shows (the same subject and vehicle type).
        QTRY_COMPARE_WITH_TIMEOUT(home->controller()->wrongQuestionCount(), 2, 5000);

        // 本次考试错题重练: the practice page in the result page's place; back leads home.
        QPointer<ExamResultPage> resultGuard(result);
        clickOn(result->retryButton());
        practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        QTRY_VERIFY(!resultGuard);
        QCOMPARE(practice->controller()->questions()->size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(practice->isReady() && practice->body()->isVisible(), 5000);
        shot(QStringLiteral("retry_wrong_questions"));
        leavePractice(practice, home);
        QCOMPARE(globalScale(), HomePage::kPageScale);
        shot(QStringLiteral("home_after_exam"));

        // 满分学习 and its practice.
        clickOn(home->tabButton(HomePage::Tab::fullScore));
        QVERIFY(home->isTabSelected(HomePage::Tab::fullScore));
        QVERIFY(!home->isTabSelected(HomePage::Tab::subject4));
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled() && home->controller()->questionCount() > 0,
                                 8000);
        shot(QStringLiteral("full_score"));
        clickOn(home->studyButton());
        practice = waitForPage<PracticePage>();
        QVERIFY(practice);
        QTRY_VERIFY_WITH_TIMEOUT(practice->isReady() && practice->body()->isVisible(), 5000);
        QCOMPARE(practice->controller()->subjectType().exam, QStringLiteral("1"));
        shot(QStringLiteral("full_score_practice"));
        leavePractice(practice, home);
        QCOMPARE(globalScale(), HomePage::kPageScale);

        // The interface in Uyghur, and back.
        useUserMenu(home, "menuUyghur");
        QTRY_COMPARE(home->vehicleButtonText(), QStringLiteral("يۈك ماشىنىسى"));
        shot(QStringLiteral("uyghur"));
        useUserMenu(home, "menuChinese");
        QTRY_COMPARE(home->vehicleButtonText(), QStringLiteral("货车"));

        // Log out: the login page alone.
        clickOn(home->userCard());
        QTRY_VERIFY(home->userMenu()->isVisible());
        shotWithMenu(home, QStringLiteral("user_menu"));
        home->userMenu()->findChild<QAction*>("menuLogout")->trigger();
        QVERIFY(waitForPage<LoginPage>());
        QCOMPARE(app->navigator()->depth(), 1);
        QVERIFY(!app->navigator()->pop());
        QVERIFY(!app->userProvider()->userInfo());
        shot(QStringLiteral("logged_out"));
    }
};

QTEST_MAIN(JourneyE2ETest)
#include "journey_e2e_test.moc"
