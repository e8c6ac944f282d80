// End to end against the reference server: a learner sits a full mock exam for the car (科目一) made from
// the real bank as the home screen assembles it (true/false, then single choice), answers some questions
// right and some wrong, hands in through the confirmation, sees the result page in place of the exam, and
// the server holds the exam log and the wrong answers in the wrong book.
#include "coro_wait.h"
#include "domain/vehicle_rules.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "vehicles.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "exam/exam_result_page.h"
#include "question_views/question_options.h"
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "routes.h"
#include "services/net.h"
#include "services/question_service.h"
#include "sign_in/login_page.h"
#include "utils/async.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

namespace {
const SubjectType kSubject1{"1", QStringLiteral("科目一")};

// The first letter the question offers that the judging rule takes as right (`right`) or not.
QString letterThatIs(const QuestionModel& q, bool right) {
    for (const QuestionOption& option : questionOptions(q)) {
        QuestionModel probe = q;
        probe.userAnswer = {option.letter};
        if (probe.isUserAnswerRight() == right)
            return option.letter;
    }
    return {};
}
} // namespace

class ExamE2ETest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;

    QWidget* dialogContent(const QString& objectName) const {
        for (DialogLayer* layer : app->overlays()->dialogs())
            if (layer->content()->objectName() == objectName)
                return layer->content();
        return nullptr;
    }
    void press(const QString& objectName, const QString& buttonName) {
        QTRY_VERIFY_WITH_TIMEOUT(dialogContent(objectName), 5000);
        QTest::qWait(DialogLayer::kTransitionMs);
        auto* button = dialogContent(objectName)->findChild<TapButton*>(buttonName);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!dialogContent(objectName));
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
    }

private slots:
    void sitAFullCarExamAndFindItOnTheServer() {
        QVERIFY(server->addUser(QStringLiteral("kaosheng01"), QStringLiteral("mima12345")));
        const QVariantMap login{{QStringLiteral("account"), QStringLiteral("kaosheng01")},
                                {QStringLiteral("password"), QStringLiteral("mima12345")}};
        const QJsonValue data = runTask(Net::post(QStringLiteral("/api/user/pcLogin"), {}, login));
        const QString token = data.toObject().value("token").toString();
        QVERIFY(!token.isEmpty());
        Net::session().setToken(token);

        // The paper as the home screen builds it: true/false first, then single choice.
        const ExamSettingModel setting = vehicle_rules::rebuildExamSettings(smallCar()).at(0);
        QCOMPARE(setting.totalScore(), 100);
        QuestionList paper;
        paper << runTask(loadQuestionListForSimulatedExam(kSubject1, smallCar(), setting.trueFalseCount, 2));
        paper << runTask(
            loadQuestionListForSimulatedExam(kSubject1, smallCar(), setting.singleChoiceCount, 1));
        paper << runTask(
            loadQuestionListForSimulatedExam(kSubject1, smallCar(), setting.multipleChoiceCount, 3));
        QCOMPARE(paper.size(), 100); // the demo bank holds a full paper

        openApp();
        Net::session().setToken(token);
        QApplication::setActiveWindow(window.get());
        // The window settles on the login page (no stored sign-in); the exam is sat over it.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<LoginPage*>() && app->findChild<LoginPage*>()->isVisible(),
                                 8000);
        runDetached(routes::openExam(app->navigator()->currentPage(), kSubject1, smallCar(), setting, paper));
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<ExamPage*>() && app->findChild<ExamPage*>()->isVisible(),
                                 5000);
        QPointer<ExamPage> page = app->findChild<ExamPage*>();
        ExamController* controller = page->controller();
        QCOMPARE(ExamController::of(), controller);
        QCOMPARE(controller->questionCount(), 100);
        QCOMPARE(controller->remainingSeconds(), 45 * 60);

        // Ten right, two wrong (each wrong answer's study dialog closed), one chosen but never judged.
        QList<int> wrongIds;
        for (int i = 0; i < 12; ++i) {
            const QuestionModel q = *controller->currentQuestion();
            const bool wrong = i == 3 || i == 8;
            controller->handleAnswer(letterThatIs(q, !wrong));
            controller->handleNext();
            if (wrong) {
                wrongIds << *q.id;
                press("wrongQuestionDialog", "wrongClose");
            }
            QTRY_COMPARE(controller->currentIndex(), i + 1);
        }
        controller->handleAnswer(letterThatIs(*controller->currentQuestion(), true));

        controller->handleExamCommit();
        QTRY_VERIFY(dialogContent("examFinishDialog"));
        auto* counts = dialogContent("examFinishDialog")->findChild<TextBlockView*>("examFinishLine2");
        QVERIFY(counts);
        QCOMPARE(counts->plainText(), QStringLiteral("你当前考试答对10题，答错2题，未答88题。"));
        press("examFinishDialog", "examFinishConfirm");

        // The result page in place of the exam page.
        QTRY_VERIFY_WITH_TIMEOUT(app->findChild<ExamResultPage*>(), 5000);
        QTRY_VERIFY(!page);
        auto* result = app->findChild<ExamResultPage*>();
        QCOMPARE(app->navigator()->currentPage(), result);
        QCOMPARE(result->outcome().wrongIds, wrongIds);
        const ExamScore score = scoreExam(result->outcome().questions, result->outcome().setting);
        QCOMPARE(score.score, 11); // the answer never followed by 下一题 counts too
        QVERIFY(!score.passed);

        // On the server: the exam log and the wrong book.
        QTRY_COMPARE_WITH_TIMEOUT(server->query("SELECT score, car, exam FROM exam_logs").size(), 1, 5000);
        QCOMPARE(server->query("SELECT score, car, exam FROM exam_logs").at(0),
                 (QStringList{"11", "xiaoche", "1"}));
        QTRY_COMPARE_WITH_TIMEOUT(server->query("SELECT question_id FROM cuoti ORDER BY question_id").size(),
                                  2, 5000);
        Prefs::store().clear(); // read back from the server, not from the local copy
        QList<int> book = runTask(getWrongQuestionList("CN", "1", 1));
        std::sort(book.begin(), book.end());
        std::sort(wrongIds.begin(), wrongIds.end());
        QCOMPARE(book, wrongIds);
    }
};

QTEST_MAIN(ExamE2ETest)
#include "exam_e2e_test.moc"
