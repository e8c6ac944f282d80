// The result page in an app window, opened the way hand-in opens it (in place of the exam page): the
// "正在统计…" state first, then the score, pass mark, statistics and summary for passed and failed
// papers; the retry of this exam's wrong questions, the restart of the same paper and the way home,
// each in place and once however often it is pressed; Escape refused; the page factor and the one put
// back; and the page in Uyghur, right to left.
#include "http_fixture.h"
#include "page_test_base.h"
#include "vehicles.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "exam/exam_result_page.h"
#include "generated/intl/l10n.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/net.h"
#include "theme.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

constexpr double kHomeScale = 0.8;

QuestionModel question(int id, const QString& type, const QString& right, const QStringList& answer,
                       bool judged) {
    QuestionModel q;
    q.id = id;
    q.type = type;
    q.right = right;
    q.question = QStringLiteral("第%1题：驾驶机动车在道路上行驶，应当怎样做？").arg(id);
    if (type != QLatin1String("2")) {
        q.a = QStringLiteral("靠右行驶");
        q.b = QStringLiteral("靠左行驶");
        q.c = QStringLiteral("居中行驶");
        q.d = QStringLiteral("随意行驶");
    }
    q.userAnswer = answer;
    q.isSubmitted = judged;
    return q;
}

// `count` single-choice questions worth `points` each, ids from 1; the first `right` answered right,
// the rest wrong, all judged.
QuestionList singles(int count, int right) {
    QuestionList list;
    for (int i = 0; i < count; ++i)
        list << question(i + 1, "1", "A", {i < right ? QStringLiteral("A") : QStringLiteral("B")}, true);
    return list;
}

QList<int> wrongIdsOf(const QuestionList& questions) {
    QList<int> ids;
    for (const QuestionModel& q : questions)
        if (q.isSubmitted && !q.isUserAnswerRight())
            ids << *q.id;
    return ids;
}

ExamSettingModel examSetting(int singleChoiceCount, int points) {
    ExamSettingModel s;
    s.id = 1;
    s.categoryId = 1;
    s.kemu = QStringLiteral("1");
    s.examMinutes = 45;
    s.passScore = 90;
    s.singleChoiceCount = singleChoiceCount;
    s.singleChoicePoints = points;
    s.questionCount = singleChoiceCount;
    return s;
}

// An outcome as hand-in makes it: the paper's setting from the questions sat.
ExamOutcome outcomeOf(QuestionList questions, QList<int> wrongIds, int costSeconds = 1530,
                      ExamSettingModel exam = examSetting(100, 1)) {
    ExamOutcome o;
    o.subject = SubjectType{"1", QStringLiteral("科目一")};
    o.vehicle = smallCar();
    o.setting = paperSetting(exam, questions);
    o.costSeconds = costSeconds;
    o.questions = std::move(questions);
    o.wrongIds = std::move(wrongIds);
    return o;
}

// Stands for the exam page: it set its own page factor and, like the exam page at hand-in, puts back the
// one it found before the result page takes its place (and once more when it is deleted, should the
// factor in force still be its own).
class ExamStandIn : public QWidget {
public:
    ExamStandIn() {
        setObjectName(QStringLiteral("examStandIn"));
        setGlobalScale(2.0 / ScreenUtil::getInstance().rate);
        _applied = globalScale();
    }
    ~ExamStandIn() override { restore(); }
    void restore() {
        if (globalScale() == _applied)
            setGlobalScale(kHomeScale);
    }

private:
    double _applied;
};

} // namespace

// The page factor the result page sets in the window as it is now.
double fittedScale() {
    const ScreenUtil& screen = ScreenUtil::getInstance();
    return ExamResultPage::fitUnits(QSizeF(screen.width, screen.height)) / screen.rate;
}

class ExamResultPageTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;
    QPointer<QWidget> startPage;
    QPointer<ExamResultPage> page;

    // An app window with the screen that started the exam, the exam page over it, and hand-in: the
    // result page in the exam page's place. Returns before the page's first frame.
    void handIn(ExamOutcome outcome, QSize size = QSize(1280, 720), const QString& language = "CN") {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        app->configProvider()->updateLan(language);
        setGlobalScale(kHomeScale);
        startPage = new QWidget;
        startPage->setObjectName(QStringLiteral("startPage"));
        app->navigator()->push(startPage);
        auto* exam = new ExamStandIn;
        app->navigator()->push(exam);
        exam->restore();
        routes::replaceWithExamResult(exam, std::move(outcome));
        page = qobject_cast<ExamResultPage*>(app->navigator()->currentPage());
        QVERIFY(page);
    }
    void waitUntilScored() {
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !page->isComputing(), 5000);
        QTest::qWait(20); // laid out at the page's scale
    }

    QString styleColor(QLabel* label) const {
        const QString sheet = label->styleSheet();
        const int at = sheet.indexOf(QStringLiteral("color: "));
        return at < 0 ? QString() : sheet.mid(at + 7, 7);
    }

    void initSuite() override {
        server = std::make_unique<HttpFixture>();
        // The practice page reads the wrong book and the collection when it opens.
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[],"total":0})");
        });
        useServer(server->baseUrl());
        useToken(QStringLiteral("tok"));
    }

private slots:
    void computingThenScore_data() {
        QTest::addColumn<ExamOutcome>("outcome");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("passMark");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("wrongCount");

        const QuestionList pass = singles(100, 90);
        QTest::newRow("100 single, 90 right") << outcomeOf(pass, wrongIdsOf(pass)) << "90"
                                              << "100"
                                              << "及格线 90 分" << true << "10";
        const QuestionList fail = singles(100, 89);
        QTest::newRow("100 single, 89 right") << outcomeOf(fail, wrongIdsOf(fail)) << "89"
                                              << "100"
                                              << "及格线 90 分" << false << "11";
        // The bank sent 62 questions for a 100-point exam: the paper is worth 62, its pass mark 56.
        const QuestionList short62 = singles(62, 56);
        QTest::newRow("62 questions of a 100-point setting")
            << outcomeOf(short62, wrongIdsOf(short62)) << "56"
            << "62"
            << "及格线 56 分" << true << "6";
        // Ten questions at 10 points: eight right and judged, one right but never judged (its points count,
        // it is no wrong answer), one wrong and never judged (counts nowhere).
        QuestionList unjudged = singles(10, 8);
        unjudged[8] = question(9, "1", "A", {"A"}, false);
        unjudged[9] = question(10, "1", "A", {"C"}, false);
        QTest::newRow("unjudged answers") << outcomeOf(unjudged, {}, 600, examSetting(10, 10)) << "90"
                                          << "100"
                                          << "及格线 90 分" << true << "0";
    }
    void computingThenScore() {
        QFETCH(ExamOutcome, outcome);
        QFETCH(bool, passed);
        QFETCH(QString, wrongCount);
        const int minutes = costMinutes(outcome.costSeconds);
        handIn(outcome);

        // Computing: nothing scored yet.
        QVERIFY(page->isComputing());
        QCOMPARE(page->statusText(), QStringLiteral("正在统计…"));
        QCOMPARE(page->statusColor(), theme::color::tallyRight);
        QCOMPARE(page->scoreLabel()->text(), QStringLiteral("--"));
        QCOMPARE(page->totalLabel()->text(), QStringLiteral("--"));

        waitUntilScored();
        QTEST(page->scoreLabel()->text(), "score");
        QTEST(page->totalLabel()->text(), "total");
        QTEST(page->passMarkLabel()->text(), "passMark");
        QCOMPARE(page->isPassed(), passed);
        QCOMPARE(page->statusText(),
                 passed ? S::current().exam_result_passed() : S::current().exam_result_not_passed());
        const QColor status = passed ? theme::color::tallyRight : theme::color::tallyWrong;
        QCOMPARE(page->statusColor(), status);
        QCOMPARE(styleColor(page->scoreLabel()), theme::css(status));
        QCOMPARE(page->costLabel()->text(), QString::number(minutes) + QStringLiteral("分钟"));
        QCOMPARE(page->wrongCountLabel()->text(), wrongCount);
        QCOMPARE(styleColor(page->wrongCountLabel()),
                 theme::css(wrongCount == "0" ? theme::color::tallyRight : theme::color::tallyWrong));
        QCOMPARE(page->summaryLabel()->text(),
                 QStringLiteral("科目一 · 小车 · 共 %1 题").arg(page->outcome().questions.size()));
        // The retry is offered only for wrong answers; time was left.
        QCOMPARE(page->retryButton() != nullptr, wrongCount != "0");
        QVERIFY(!page->timeUpNoticeLabel()->isVisible());
    }

    void timeRanOut() {
        const QuestionList paper = singles(100, 95);
        handIn(outcomeOf(paper, wrongIdsOf(paper), 45 * 60));
        waitUntilScored();
        QCOMPARE(page->costLabel()->text(), QStringLiteral("45分钟"));
        // Said on the card for as long as the page shows, not only by the short notice over it.
        QVERIFY(page->ranOutOfTime());
        QVERIFY(page->timeUpNoticeLabel()->isVisible());
        QCOMPARE(page->timeUpNoticeLabel()->text(), QStringLiteral("考试时间到，已自动交卷"));
        QVERIFY(page->timeUpNoticeLabel()->font().pixelSize() > page->summaryLabel()->font().pixelSize());
    }

    // The wrong questions of this exam, in exam order and with their answers cleared, as wrong-question
    // practice in place of the result page; pressed again while that happens, nothing more.
    void retryOpensPracticeInPlace() {
        QuestionList paper;
        paper << question(1, "1", "A", {"A"}, true) << question(2, "2", "A", {"B"}, true)
              << question(3, "3", "A|C", {"A"}, true) << question(4, "1", "B", {"B"}, true)
              << question(5, "1", "C", {"D"}, true) << question(6, "1", "D", {}, false);
        handIn(outcomeOf(paper, {5, 2, 3, 77}));
        waitUntilScored();
        QCOMPARE(page->wrongCountLabel()->text(), QStringLiteral("4"));
        const int depth = app->navigator()->depth();
        // Two quick presses: the second comes while the first one navigates.
        TapButton* retry = page->retryButton();
        retry->setFocus();
        QTest::keyClick(retry, Qt::Key_Return);
        QTest::keyClick(retry, Qt::Key_Return);

        auto* practice = qobject_cast<PracticePage*>(app->navigator()->currentPage());
        QVERIFY(practice);
        QCOMPARE(practice->session(), StudySession::wrongRetry);
        QCOMPARE(app->navigator()->depth(), depth);
        QCOMPARE(app->navigator()->pages().at(depth - 2), startPage.data());
        QList<int> ids;
        for (const QuestionModel& q : *practice->controller()->questions()) {
            ids << *q.id;
            QVERIFY(q.userAnswer.isEmpty());
            QVERIFY(!q.isSubmitted);
        }
        QCOMPARE(ids, (QList<int>{2, 3, 5}));
        QTRY_VERIFY(!page); // deleted after the replace
        QTRY_VERIFY_WITH_TIMEOUT(practice->isReady(), 5000);
    }

    void retryWithoutQuestionsToasts() {
        const QuestionList paper = singles(5, 5);
        handIn(outcomeOf(paper, {42})); // an id of no question on the paper
        waitUntilScored();
        clickOn(page->retryButton());
        QCOMPARE(app->overlays()->currentToastText(), QStringLiteral("本次考试没有错题"));
        QCOMPARE(app->navigator()->currentPage(), page.data());
        QVERIFY(!page->isNavigating());
    }

    // The same paper again, every answer and judgement cleared, in place of the result page.
    void restartOpensTheExamInPlace() {
        QuestionList paper = singles(10, 7);
        paper << question(11, "1", "A", {"A"}, false);
        const ExamOutcome outcome = outcomeOf(paper, wrongIdsOf(paper));
        handIn(outcome);
        waitUntilScored();
        const int depth = app->navigator()->depth();
        TapButton* restart = page->restartButton();
        restart->setFocus();
        QTest::keyClick(restart, Qt::Key_Space);
        QTest::keyClick(restart, Qt::Key_Space);

        auto* exam = qobject_cast<ExamPage*>(app->navigator()->currentPage());
        QVERIFY(exam);
        QCOMPARE(app->navigator()->depth(), depth);
        const ExamController* controller = exam->controller();
        QCOMPARE(controller->questionCount(), 11);
        for (int i = 0; i < controller->questionCount(); ++i) {
            const QuestionModel& q = controller->questions().at(i);
            QCOMPARE(q.id, outcome.questions.at(i).id);
            QVERIFY(q.userAnswer.isEmpty());
            QVERIFY(!q.isSubmitted);
        }
        QCOMPARE(controller->setting(), outcome.setting); // 45 minutes again
        QCOMPARE(controller->setting().examMinutes, 45);
        QTRY_VERIFY(!page);
    }

    // 返回首页 by click and by Enter; the page factor found is put back.
    void goHome_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void goHome() {
        QFETCH(bool, byKey);
        handIn(outcomeOf(singles(3, 3), {}));
        waitUntilScored();
        QCOMPARE(globalScale(), fittedScale());
        if (byKey) {
            TapButton* home = page->homeButton();
            home->setFocus();
            QTest::keyClick(home, Qt::Key_Enter, Qt::KeypadModifier);
            QTest::keyClick(home, Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            clickOn(page->homeButton());
        }
        QCOMPARE(app->navigator()->currentPage(), startPage.data());
        QTRY_VERIFY(!page);
        QCOMPARE(globalScale(), kHomeScale);
    }

    // Tab walks the three buttons in order; the system back is refused, also from a focused button.
    void keyboard() {
        handIn(outcomeOf(singles(3, 1), {2, 3}));
        waitUntilScored();
        const int depth = app->navigator()->depth();
        press(Qt::Key_Escape);
        for (TapButton* button : {page->retryButton(), page->restartButton(), page->homeButton()}) {
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), button);
        }
        page->retryButton()->setFocus();
        press(Qt::Key_Escape);
        QTest::qWait(50);
        QCOMPARE(app->navigator()->currentPage(), page.data());
        QCOMPARE(app->navigator()->depth(), depth);
        QVERIFY(!page->isNavigating());
    }

    // Drawn at the window's fit (its design held by the window's width and height), re-scaled after a
    // resize, the card at most 520 units wide, everything in view without scrolling at every size.
    void scale_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("other");
        QTest::newRow("800x600") << QSize(800, 600) << QSize(2560, 1440);
        QTest::newRow("1280x720") << QSize(1280, 720) << QSize(1920, 1080);
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QSize(1280, 720);
        QTest::newRow("2560x1440") << QSize(2560, 1440) << QSize(800, 600);
    }
    void scale() {
        QFETCH(QSize, size);
        QFETCH(QSize, other);
        handIn(outcomeOf(singles(10, 10), {3, 4}), size);
        waitUntilScored();
        QCOMPARE(globalScale(), fittedScale());
        QCOMPARE(page->savedScale(), kHomeScale); // what the exam page put back when it went
        const double unit = ExamResultPage::fitUnits(size);
        QCOMPARE(page->homeButton()->height(), qRound(ExamResultPage::kButtonHeightUnits * unit));
        QWidget* card = page->findChild<QWidget*>("resultCard");
        QVERIFY(card->width() <= qRound(ExamResultPage::kCardMaxWidthUnits * unit) + 1); // rounded once
        QVERIFY(card->width() >= qMin(size.width() - qRound(40 * unit), qRound(500 * unit)));
        // Everything fits on screen without scrolling, the texts at a readable size.
        for (QWidget* w : {static_cast<QWidget*>(card), static_cast<QWidget*>(page->retryButton()),
                           static_cast<QWidget*>(page->homeButton())})
            QVERIFY(QRect(QPoint(), size).contains(QRect(w->mapTo(window.get(), QPoint()), w->size())));
        QVERIFY(page->wrongCountLabel()->font().pixelSize() >= 12);
        QCOMPARE(page->findChild<QScrollArea*>("examResultScroll")->verticalScrollBar()->maximum(), 0);

        window->resize(other);
        app->resize(other);
        QTRY_COMPARE(globalScale(), fittedScale());
        QTRY_COMPARE(page->homeButton()->height(),
                     qRound(ExamResultPage::kButtonHeightUnits * ExamResultPage::fitUnits(other)));
        clickOn(page->homeButton());
        QCOMPARE(globalScale(), kHomeScale);
    }

    void uyghurRightToLeft() {
        const QuestionList paper = singles(100, 93);
        handIn(outcomeOf(paper, wrongIdsOf(paper)), QSize(1280, 720), QStringLiteral("UG"));
        waitUntilScored();
        QCOMPARE(page->textDirection(), Qt::RightToLeft);
        QCOMPARE(page->findChild<QWidget*>("examResultContent")->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(page->summaryLabel()->layoutDirection(), Qt::RightToLeft);
        QVERIFY(page->summaryLabel()->text().contains(QStringLiteral("پىكاپ")));
        QCOMPARE(page->statusText(), S::current().exam_result_passed());
        QVERIFY(page->statusText() != QStringLiteral("考试通过"));
        // Mirrored: the statistics start at the right, 返回首页 stands left of 重新考试.
        QVERIFY(page->totalLabel()->mapTo(page, QPoint()).x() >
                page->wrongCountLabel()->mapTo(page, QPoint()).x());
        QVERIFY(page->homeButton()->mapTo(page, QPoint()).x() <
                page->restartButton()->mapTo(page, QPoint()).x());
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }
};

QTEST_MAIN(ExamResultPageTest)
#include "exam_result_page_test.moc"
