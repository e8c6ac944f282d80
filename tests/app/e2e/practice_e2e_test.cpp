// End to end against the reference server: sign in, open 顺序练习 from home (科目一, the car), answer
// three questions on the practice page (one of them wrong), leave, and read the wrong book back from the
// server.
#include "answer_letters.h"
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "home/home_page.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/question_options.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "services/question_service.h"
#include "sign_in/login_page.h"
#include "utils/logger_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
const SubjectType kSubject1{"1", QStringLiteral("科目一")};

} // namespace

class PracticeE2ETest : public PageTest {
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
        useServer(server->baseUrl());
    }

private slots:
    void practiseInOrderAndReadTheWrongBookBack() {
        QVERIFY(server->addUser(QStringLiteral("lianxi01"), QStringLiteral("mima12345")));
        openApp();
        QApplication::setActiveWindow(window.get());
        HomePage* home = signInAs(QStringLiteral("lianxi01"), QStringLiteral("mima12345"));
        QVERIFY(home);
        QCOMPARE(app->configProvider()->currentLicenseType()->id, std::optional<int>(1));

        // 去学习 from home (科目一): the practice page with the subject-1 questions of the car.
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->currentSubject(), 5000);
        clickOn(home->studyButton());
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<PracticePage*>(), 8000);
        QPointer<PracticePage> page = app->findChild<PracticePage*>();
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && page->body()->isVisible(), 5000);
        QTest::qWait(
            PracticePage::kWatchDelayMs); // the lists are loaded, wrong answers show the skill dialog
        QCOMPARE(page->header()->title(), QStringLiteral("顺序练习"));
        QCOMPARE(page->header()->subtitle(), QStringLiteral("小车"));
        PracticeController* controller = page->controller();
        QVERIFY(controller->questions()->size() > 3);
        for (const QuestionModel& q : *controller->questions())
            QCOMPARE(q.kemu, QStringLiteral("1"));

        // Three answers through the page, the second one wrong; multiple choice questions are passed over.
        QList<int> answered;
        std::optional<int> wrongId;
        while (answered.size() < 3) {
            QTRY_COMPARE(page->body()->content().number, controller->currentIndex() + 1);
            const QuestionModel q = *controller->currentQuestion();
            if (q.isMultiple()) {
                clickOn(page->bottomBar()->nextButton());
                continue;
            }
            const bool wrong = answered.size() == 1;
            const QString letter = letterJudged(q, !wrong);
            QVERIFY2(!letter.isEmpty(), qPrintable(QStringLiteral("question %1").arg(q.id.value_or(-1))));
            const int index = controller->currentIndex();
            clickOn(page->body()->optionButton(letter));
            QVERIFY(controller->isSubmitted());
            answered << q.id.value();
            if (wrong) {
                wrongId = q.id;
                QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
                QTest::qWait(DialogLayer::kTransitionMs + 80);
                clickOn(app->findChild<QWidget*>("skillTipDialog")->findChild<QWidget*>("skillClose"));
                QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
                clickOn(page->bottomBar()->nextButton());
            }
            QTRY_COMPARE(controller->currentIndex(), index + 1); // a right answer moves on by itself
        }
        QCOMPARE(page->bottomBar()->rightBadge()->count(), 2);
        QCOMPARE(page->bottomBar()->wrongBadge()->count(), 1);

        clickOn(page->header()->backButton());
        QTRY_VERIFY_WITH_TIMEOUT(!page, 8000);
        QTRY_VERIFY(home->isVisible());
        QTRY_COMPARE(home->controller()->wrongQuestionCount(), 1);

        // The server's wrong book holds exactly the wrongly answered question.
        QList<int> book;
        for (const QuestionModel& q :
             runTask(loadQuestionListByMode(kSubject1, smallCar(), QStringLiteral("cuoti"))))
            book << q.id.value_or(-1);
        QCOMPARE(book, QList<int>{*wrongId});
    }
};

QTEST_MAIN(PracticeE2ETest)
#include "practice_e2e_test.moc"
