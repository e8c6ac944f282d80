// The mock exam page in an app window, driven with mouse and keys like a candidate would, against an
// in-process server that keeps a wrong book: the grid's blocks and cell colours (each cell redrawn
// alone), the answer buttons and their colours, the candidate panel, the countdown, hand-in through
// "交卷" to the result page, leaving by back, Escape and a window close (asked first, wrong answers
// kept, countdown stopped, scale restored), closing the page while its dialogs are open, and the
// keyboard.
#include "exam_paper_fixture.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "recording_audio_player.h"

#include "app.h"
#include "exam/exam_candidate_panel.h"
#include "exam/exam_controller.h"
#include "exam/exam_operation_bar.h"
#include "exam/exam_page.h"
#include "exam/exam_question_grid.h"
#include "exam/exam_question_section.h"
#include "exam/exam_result_page.h"
#include "question_views/question_header_bar.h"
#include "question_views/text_block_view.h"
#include "question_views/zoomable_image.h"
#include "services/net.h"
#include "services/question_service.h"
#include "theme.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <mutex>

using namespace exam_fixture;

namespace {

QStringList& consoleLines() {
    static QStringList lines;
    return lines;
}
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
    consoleLines().append(message);
}

// The server's wrong book: reads answer its members, a post to cuoti flips one id.
class WrongBookServer {
public:
    WrongBookServer() {
        _http.on("/api/index/flutterQuestions", [this](const RecordedRequest&) {
            std::lock_guard lock(_mutex);
            QJsonArray list;
            for (int id : std::as_const(_wrong))
                list.append(QJsonObject{{"id", id}});
            return HttpFixture::envelope(
                1, QJsonDocument(QJsonObject{{"list", list}, {"total", int(_wrong.size())}}).toJson());
        });
        _http.on("/api/index/cuoti", [this](const RecordedRequest& r) {
            std::lock_guard lock(_mutex);
            const int id = r.form.value("id").toInt();
            if (!_wrong.remove(id))
                _wrong.insert(id);
            return HttpFixture::envelope(1, QByteArray("{\"id\":") + QByteArray::number(id) + "}");
        });
        _http.on("/api/index/examlog", [](const RecordedRequest&) { return HttpFixture::envelope(1); });
    }
    QString baseUrl() const { return _http.baseUrl(); }
    QSet<int> wrong() const {
        std::lock_guard lock(_mutex);
        return _wrong;
    }

private:
    HttpFixture _http;
    mutable std::mutex _mutex;
    QSet<int> _wrong;
};

QSet<int> storedWrongBook() {
    const QList<int> ids = question_service::localIds(question_service::recordKey(
        QStringLiteral("wrong_question"), QStringLiteral("CN"), QStringLiteral("1"), 1));
    return QSet<int>(ids.cbegin(), ids.cend());
}

// Counts paint events per widget of a kind while it is installed.
class PaintCounter : public QObject {
public:
    QHash<QObject*, int> counts;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++counts[watched];
        return false;
    }
};

} // namespace

// The page factor the exam page sets in the window as it is now.
double fittedScale() {
    const ScreenUtil& screen = ScreenUtil::getInstance();
    return ExamPage::fitUnits(QSizeF(screen.width, screen.height)) / screen.rate;
}

class ExamPageTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<WrongBookServer> server;
    QPointer<ExamPage> page;

    // Opens the app window at `size` and an exam page of `list` on it; returns once the page is drawn.
    void open(QuestionList list = paper(20, 20, 10), QSize size = QSize(1280, 720), int minutes = 45) {
        openApp();
        resizeWindow(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        page = new ExamPage(app->studyLists(), kSubjectOne, car(), setting(minutes), std::move(list),
                            new RecordingAudioPlayer);
        QSignalSpy shown(page.data(), &ExamPage::questionShown);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !shown.isEmpty(), 5000);
        QTest::qWait(20); // laid out at the page's scale
    }

    void resizeWindow(QSize size) {
        window->resize(size);
        app->resize(size);
    }

    ExamController* controller() const { return page->controller(); }
    ExamQuestionGrid* grid() const { return page->grid(); }
    ExamAnswerRow* answers() const { return page->answerRow(); }

    // The answer row and the grid show the controller's state (they redraw on the next turn).
    void waitForAnswerRow() {
        QCoreApplication::processEvents();
        QTRY_VERIFY(answers()->chosenText().endsWith(controller()->selectedAnswers().join(QString())));
        QCoreApplication::processEvents(); // the row laid out again for the question's buttons
    }

    template <typename T = QWidget> T* dialog(const QString& name) const { return app->findChild<T*>(name); }
    void settle() { QTest::qWait(DialogLayer::kTransitionMs + 80); }
    void waitForNoDialog() { QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty()); }
    void closeWrongDialog() {
        QTRY_VERIFY(dialog("wrongQuestionDialog"));
        settle();
        clickOn(dialog("wrongQuestionDialog")->findChild<QWidget*>("wrongClose"));
        QTRY_VERIFY(!dialog("wrongQuestionDialog"));
    }
    // Answers the current question with `letter` and judges it with "下一题".
    void answerAndJudge(const QString& letter) {
        waitForAnswerRow();
        clickOn(answers()->answerButton(letter));
        waitForAnswerRow();
        clickOn(answers()->nextButton());
    }

    // The colour drawn in the middle of a cell's left part (away from its number and frame).
    static QColor drawnFill(QWidget* cell) {
        const QImage image = cell->grab().toImage();
        const double dpr = image.devicePixelRatio();
        return image.pixelColor(QPoint(cell->width() / 5, cell->height() / 2) * dpr);
    }

    void initSuite() override { useToken(QStringLiteral("tok")); }

    // A server of its own per test: a save left waiting by one test cannot answer in the next.
    void initPage() override {
        server = std::make_unique<WrongBookServer>();
        useServer(server->baseUrl());
        consoleLines().clear();
        qInstallMessageHandler(captureConsole);
    }

    void cleanupPage() override {
        qInstallMessageHandler(nullptr);
        if (QTest::currentTestFailed()) // what the page wrote, to see how it got there
            for (const QString& line : std::as_const(consoleLines()))
                if (!line.startsWith(QStringLiteral("api")) && !line.startsWith(QLatin1Char('{')))
                    qInfo().noquote() << line;
        server.reset();
    }

private:
    // The server holds a flip before it answers it: the merge has finished (and its list's save is free
    // for the next test) only when it has announced the new count. A server stopped before that would
    // leave the save waiting for an answer.
    void waitForTheMerge() {
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(consoleLines().cbegin(), consoleLines().cend(),
                                             [](const QString& line) {
                                                 return line.startsWith(QStringLiteral("更新错题数据结果"));
                                             }),
                                 15000);
    }

private slots:
    void gridBlocks_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("firstNumber");
        QTest::addColumn<int>("lastNumber");
        QTest::newRow("100: 10 rows of 10") << 100 << 0 << 10 << 10 << 1 << 100;
        QTest::newRow("50: 5 rows of 10") << 50 << 0 << 5 << 10 << 1 << 50;
        QTest::newRow("7: one row of 7") << 7 << 0 << 1 << 7 << 1 << 7;
        QTest::newRow("question 101 of 120") << 120 << 100 << 2 << 10 << 101 << 120;
    }
    void gridBlocks() {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, firstNumber);
        QFETCH(int, lastNumber);
        open(paper(count / 2, count - count / 2 - count / 10, count / 10));
        controller()->handleTapTargetIndex(current);
        QCOMPARE(grid()->rows(), rows);
        QCOMPARE(grid()->columns(), columns);
        const QList<ExamGridCell*> cells = grid()->cells();
        QCOMPARE(cells.size(), lastNumber - firstNumber + 1);
        QCOMPARE(cells.first()->accessibleName(), QStringLiteral("第 %1 题").arg(firstNumber));
        QCOMPARE(cells.last()->accessibleName(), QStringLiteral("第 %1 题").arg(lastNumber));
        QCOMPARE(grid()->columnHeader(columns), QStringLiteral("%1列").arg(columns));
        QCOMPARE(grid()->rowHeader(rows), QStringLiteral("%1行").arg(rows));
        // The current question's cell wears the red frame, and only it.
        for (ExamGridCell* cell : cells)
            QCOMPARE(cell->isCurrent(), cell->index() == current);
        QTRY_VERIFY(cells.first()->isVisible());
        // A tap on a cell shows its question.
        clickOn(cells.last());
        QCOMPARE(controller()->currentIndex(), lastNumber - 1);
        QTRY_COMPARE(page->questionPanel()->plainText().contains(QStringLiteral("%1. ").arg(lastNumber)),
                     true);
    }

    // Question 100's cell can be reached: in view at the common sizes, and by scrolling (Tab brings it into
    // view) when the window is too low for readable rows.
    void gridReachesEveryQuestion_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("1280x720") << QSize(1280, 720) << false;
        QTest::newRow("800x600") << QSize(800, 600) << false;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
        QTest::newRow("1280x300") << QSize(1280, 300) << true;
    }
    void gridReachesEveryQuestion() {
        QFETCH(QSize, size);
        QFETCH(bool, scrolls);
        open(paper(40, 40, 20), size);
        ExamGridCell* last = grid()->cellFor(99);
        QVERIFY(last);
        const int minRow =
            qRound(ExamQuestionGrid::kMinRowHeightUnits * ScreenUtil::getInstance().rate * globalScale());
        QVERIFY2(grid()->rowHeight() >= minRow, qPrintable(QString::number(grid()->rowHeight())));
        QScrollBar* bar = grid()->scroller()->verticalScrollBar();
        QCOMPARE(bar->maximum() > 0, scrolls);
        const auto inView = [this, last] {
            const QRect shown = last->visibleRegion().boundingRect();
            return shown.size() == last->size() &&
                   grid()->scroller()->viewport()->rect().contains(
                       QRect(last->mapTo(grid()->scroller()->viewport(), QPoint(0, 0)), last->size()));
        };
        if (!scrolls) {
            QVERIFY(inView());
            return;
        }
        QVERIFY(!inView());
        // Tab walks the cells; the grid scrolls to the one with the keyboard.
        grid()->cellFor(98)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), last);
        QTRY_VERIFY(inView());
        press(Qt::Key_Return);
        QCOMPARE(controller()->currentIndex(), 99);
    }

    void cellAndAnswerColours() {
        QuestionList list = paper(2, 2, 2);
        list[2].right = QStringLiteral("a "); // read as A by the judging rule
        open(list);
        const QList<ExamGridCell*> cells = grid()->cells();
        using Cell = ExamGridCell::State;
        using Button = ExamAnswerButton::State;

        // Chosen but not judged: blue letter, light blue cell.
        clickOn(answers()->answerButton("B"));
        waitForAnswerRow();
        QCOMPARE(answers()->answerButton("B")->state(), Button::chosen);
        QCOMPARE(answers()->answerButton("B")->fillColor(), QColor(0x40, 0x9E, 0xFF));
        QCOMPARE(answers()->answerButton("A")->state(), Button::plain);
        QCOMPARE(cells[0]->state(), Cell::answered);
        QCOMPARE(drawnFill(cells[0]).rgb(), QColor(0xD6, 0xE8, 0xFF).rgb());
        // A screen reader hears the same: the letter with its option and state, the cell's state.
        QCOMPARE(answers()->answerButton("B")->accessibleName(), QStringLiteral("答案 B"));
        QCOMPARE(answers()->answerButton("B")->accessibleDescription(), QStringLiteral("B. 错误 — 已选"));
        QCOMPARE(answers()->answerButton("A")->accessibleDescription(), QStringLiteral("A. 正确 — 未选"));
        QCOMPARE(cells[0]->accessibleDescription(), QStringLiteral("已答，当前题"));
        QCOMPARE(cells[1]->accessibleDescription(), QStringLiteral("未答"));

        // Judged wrong: a red cell; back on it the chosen letter is red.
        clickOn(answers()->nextButton());
        closeWrongDialog();
        QTRY_COMPARE(controller()->currentIndex(), 1);
        QCOMPARE(cells[0]->state(), Cell::wrong);
        QCOMPARE(drawnFill(cells[0]).rgb(), QColor(0xF3, 0x3A, 0x2F).rgb());
        QCOMPARE(cells[0]->textColor(), QColor(Qt::white));
        QCOMPARE(cells[1]->frameColor(), QColor(0xE5, 0x39, 0x35));
        QCOMPARE(cells[0]->frameColor(), QColor(0x8C, 0x8C, 0x8C));
        QCOMPARE(cells[0]->accessibleDescription(), QStringLiteral("答错"));
        QCOMPARE(cells[1]->accessibleDescription(), QStringLiteral("未答，当前题"));

        // Judged right: green.
        answerAndJudge("A");
        QTRY_COMPARE(controller()->currentIndex(), 2);
        QCOMPARE(drawnFill(cells[1]).rgb(), QColor(0x44, 0xA7, 0x47).rgb());

        // A right answer written "a ": the chosen A is green, as the judging rule counts it right.
        answerAndJudge("A");
        QTRY_COMPARE(controller()->currentIndex(), 3);
        QCOMPARE(cells[2]->state(), Cell::right);
        controller()->handleTapTargetIndex(2);
        waitForAnswerRow();
        QCOMPARE(answers()->answerButton("A")->state(), Button::right);
        QCOMPARE(answers()->answerButton("A")->fillColor(), QColor(0x44, 0xA7, 0x47));
        QCOMPARE(cells[2]->accessibleDescription(), QStringLiteral("答对，当前题"));
        controller()->handleTapTargetIndex(0);
        waitForAnswerRow();
        QCOMPARE(answers()->answerButton("B")->state(), Button::wrong);
        QCOMPARE(answers()->answerButton("B")->fillColor(), QColor(0xF3, 0x3A, 0x2F));
        QCOMPARE(answers()->answerButton("B")->accessibleDescription(),
                 QStringLiteral("B. 错误 — 已选，错误"));
        QCOMPARE(answers()->answerButton("A")->state(), Button::plain);
        // Judged answers are locked.
        clickOn(answers()->answerButton("A"));
        QCOMPARE(controller()->selectedAnswers(), QStringList{"B"});

        // Multiple choice A|C answered A, B: A green, B red, the letters shown sorted.
        controller()->handleTapTargetIndex(4);
        clickOn(answers()->answerButton("B"));
        clickOn(answers()->answerButton("A"));
        waitForAnswerRow();
        QCOMPARE(answers()->chosenText(), QStringLiteral("您选择的答案：AB"));
        QCOMPARE(answers()->rightText(), QStringLiteral("正确答案："));
        clickOn(answers()->nextButton());
        closeWrongDialog();
        controller()->handleTapTargetIndex(4);
        waitForAnswerRow();
        QCOMPARE(answers()->answerButton("A")->state(), Button::right);
        QCOMPARE(answers()->answerButton("B")->state(), Button::wrong);
        QCOMPARE(answers()->answerButton("C")->state(), Button::plain);
    }

    // Answering and judging redraws the cells whose look changed, never the whole grid.
    void cellsRedrawAlone() {
        open(paper(40, 40, 20));
        QTest::qWait(50);
        PaintCounter counter;
        for (ExamGridCell* cell : grid()->cells())
            cell->installEventFilter(&counter);
        press(Qt::Key_A);
        press(Qt::Key_Enter);
        QTRY_COMPARE(controller()->currentIndex(), 1);
        QTest::qWait(50);
        QCOMPARE(QSet<QObject*>(counter.counts.keyBegin(), counter.counts.keyEnd()),
                 (QSet<QObject*>{grid()->cellFor(0), grid()->cellFor(1)}));
    }

    void answerButtonsFollowTheOptions_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("d");
        QTest::addColumn<QStringList>("letters");
        QTest::addColumn<QString>("hint");
        QTest::newRow("single choice")
            << "1" << QStringLiteral("紧跟前车行驶") << QStringList{"A", "B", "C", "D"}
            << QStringLiteral("本题为选择题，请选出正确的");
        QTest::newRow("single choice, D empty")
            << "1" << QString() << QStringList{"A", "B", "C"} << QStringLiteral("本题为选择题，请选出正确的");
        QTest::newRow("single choice, D blank") << "1" << QStringLiteral("  ") << QStringList{"A", "B", "C"}
                                                << QStringLiteral("本题为选择题，请选出正确的");
        QTest::newRow("true/false") << "2" << QString() << QStringList{"A", "B"}
                                    << QStringLiteral("本题为判断对错，请判断对错");
    }
    void answerButtonsFollowTheOptions() {
        QFETCH(QString, type);
        QFETCH(QString, d);
        QFETCH(QStringList, letters);
        QFETCH(QString, hint);
        QuestionModel q = type == "2" ? trueFalse(7, 0) : singleChoice(7, 0);
        q.d = d.isNull() ? std::nullopt : std::optional<QString>(d);
        open({q, singleChoice(8, 1)});
        QStringList shown;
        for (ExamAnswerButton* button : answers()->answerButtons())
            shown << button->letter();
        QCOMPARE(shown, letters);
        QCOMPARE(page->operationBar()->hintLine(), hint);
        QCOMPARE(page->operationBar()->typeLine(), QStringLiteral("操作提示：") + q.getQuestionTypeStr());
        // The option texts of the question panel are those with a text.
        const QString text = page->questionPanel()->plainText();
        QCOMPARE(text.contains(QStringLiteral("D. ")), letters.contains("D"));
        // A true/false question says what A and B mean.
        QCOMPARE(text.contains(QStringLiteral("A. 正确")) && text.contains(QStringLiteral("B. 错误")),
                 type == "2");
        QVERIFY(text.startsWith(QChar::ObjectReplacementCharacter + QStringLiteral("1. ")));
        // A key for a letter without a button does nothing.
        press(Qt::Key_D);
        QCOMPARE(controller()->selectedAnswers(), letters.contains("D") ? QStringList{"D"} : QStringList{});
    }

    // The picture strip shows the question's picture as given (a path of the cache folder here, which does
    // not exist: the placeholder), and nothing for a question without one; a click enlarges it.
    void pictureStrip() {
        QuestionList list = paper(1, 2, 0);
        list[1].image = QStringLiteral("uploads/signs/missing.png");
        list[2].image = QStringLiteral("   ");
        open(list);
        QVERIFY(!page->picture()->isVisible());
        press(Qt::Key_Right);
        QTRY_VERIFY(page->picture()->isVisible());
        QCOMPARE(page->picture()->path(), QStringLiteral("uploads/signs/missing.png"));
        QCOMPARE(page->picture()->width(), theme::scaled(ExamPage::kPictureWidthUnits)); // 160 x 110 units
        QCOMPARE(page->picture()->height(), theme::scaled(ExamPage::kPictureHeightUnits));
        clickOn(page->picture());
        QTRY_VERIFY(app->findChild<ImageZoomView*>());
        press(Qt::Key_Escape);
        waitForNoDialog();
        QVERIFY(Navigator::isShown(page)); // Escape closed the picture, not the exam
        QVERIFY(!dialog("leaveExamDialog"));
        press(Qt::Key_Right);
        QTRY_VERIFY(!page->picture()->isVisible());
    }

    void candidatePanel() {
        open();
        ExamCandidatePanel* panel = page->candidatePanel();
        QCOMPARE(panel->nameLine(), QStringLiteral("姓名：  XXX")); // nobody signed in
        QCOMPARE(panel->genderLine(), QStringLiteral("性别：  男"));
        QCOMPARE(panel->typeLine(), QStringLiteral("类型：  小车"));
        QCOMPARE(panel->subjectLine(), QStringLiteral("科目：  科目一"));
        QCOMPARE(page->header()->title(), QStringLiteral("模拟考试"));
        QCOMPARE(page->header()->subtitle(), QStringLiteral("小车"));

        // The countdown: 45:00, then a second less each second from 1.5 s on.
        QCOMPARE(panel->remainingText(), QStringLiteral("45:00"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->remainingText(), QStringLiteral("44:59"), 2500);
        QCOMPARE(panel->remainingLabel()->accessibleName(), QStringLiteral("剩余时间"));
        QCOMPARE(panel->remainingLabel()->accessibleDescription(), QStringLiteral("44 分 59 秒"));
        QTRY_COMPARE_WITH_TIMEOUT(panel->remainingText(), QStringLiteral("44:58"), 1500);
    }

    void candidateNames_data() {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nickname") << QStringLiteral(" 小林 ") << QStringLiteral("lin")
                                  << QStringLiteral("小林");
        QTest::newRow("blank nickname: user name")
            << QStringLiteral("  ") << QStringLiteral(" lin ") << QStringLiteral("lin");
        QTest::newRow("neither") << QString() << QStringLiteral(" ") << QStringLiteral("XXX");
    }
    void candidateNames() {
        QFETCH(QString, nickname);
        QFETCH(QString, username);
        QFETCH(QString, shown);
        UserInfoItemModel user;
        if (!nickname.isNull())
            user.nickname = nickname;
        user.username = username;
        QCOMPARE(ExamCandidatePanel::candidateName(user), shown);
        QCOMPARE(ExamCandidatePanel::candidateName(std::nullopt), QStringLiteral("XXX"));
    }

    void subjectTexts() {
        QCOMPARE(ExamCandidatePanel::subjectText({"1", ""}), QStringLiteral("科目一"));
        QCOMPARE(ExamCandidatePanel::subjectText({"4", ""}), QStringLiteral("科目四"));
        QCOMPARE(ExamCandidatePanel::subjectText({"5", ""}), QString());
        QCOMPARE(ExamCandidatePanel::subjectText({"", ""}), QString());
    }

    // 交卷 asks with the counts; 继续考试 goes on; 确认交卷 replaces the page with the result page at once,
    // with the wrong answers in the wrong book.
    void handIn() {
        open(paper(20, 20, 10));
        for (int i = 0; i < 30; ++i) {
            controller()->handleTapTargetIndex(i);
            controller()->handleAnswer("A");
            controller()->handleNext();
        }
        for (int i = 30; i < 32; ++i) {
            controller()->handleTapTargetIndex(i);
            press(Qt::Key_B);
            press(Qt::Key_Enter);
            closeWrongDialog();
        }
        waitForNoDialog();
        clickOn(page->operationBar()->submitButton());
        QTRY_VERIFY(dialog("examFinishDialog"));
        settle();
        QCOMPARE(dialog<TextBlockView>("examFinishLine2")->plainText(),
                 QStringLiteral("你当前考试答对30题，答错2题，未答18题。"));
        // A second 交卷 while it is open adds nothing.
        controller()->handleExamCommit();
        QTest::qWait(50);
        QCOMPARE(app->overlays()->dialogs().size(), 1);
        clickOn(dialog("examFinishContinue"));
        waitForNoDialog();
        QVERIFY(Navigator::isShown(page));

        clickOn(page->operationBar()->submitButton());
        QTRY_VERIFY(dialog("examFinishDialog"));
        settle();
        clickOn(dialog("examFinishConfirm"));
        QTRY_VERIFY(qobject_cast<ExamResultPage*>(app->navigator()->currentPage()));
        auto* result = qobject_cast<ExamResultPage*>(app->navigator()->currentPage());
        QCOMPARE(result->outcome().wrongIds, (QList<int>{1031, 1032}));
        QCOMPARE(result->outcome().questions.size(), 50);
        QCOMPARE(result->outcome().questions.at(0).userAnswer, QStringList{"A"});
        QVERIFY(result->outcome().questions.at(0).isSubmitted);
        QCOMPARE(app->navigator()->depth(), 2);
        // The exam's own factor is undone before the result page is built: the result page keeps the
        // factor of the page under the exam to put back, and draws at the exam's scale itself.
        QCOMPARE(result->savedScale(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(result->isReady(), 5000);
        QCOMPARE(globalScale(), ExamResultPage::fitUnits(QSizeF(1280, 720)) / ScreenUtil::getInstance().rate);
        QTRY_VERIFY(!page);
        QTRY_COMPARE(storedWrongBook(), (QSet<int>{1031, 1032}));
        QTRY_COMPARE(server->wrong(), (QSet<int>{1031, 1032}));
        waitForTheMerge();
    }

    // Back and Escape ask first: "取消" keeps the exam running; "确定" stops the countdown, keeps the wrong
    // answers, restores the scale and closes the page.
    void leaveAsksFirst_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("back button") << false;
        QTest::newRow("Escape") << true;
    }
    void leaveAsksFirst() {
        QFETCH(bool, byEscape);
        setGlobalScale(0.8); // what the home screen uses
        open();
        QCOMPARE(page->savedScale(), 0.8);
        QCOMPARE(globalScale(), fittedScale());
        answerAndJudge("B");
        closeWrongDialog();
        const auto ask = [&] {
            if (byEscape)
                press(Qt::Key_Escape);
            else
                clickOn(page->header()->backButton());
            QTRY_VERIFY(dialog("leaveExamDialog"));
            settle();
        };
        ask();
        QVERIFY(page->isAskingToLeave());
        clickOn(dialog("leaveExamCancel"));
        waitForNoDialog();
        QVERIFY(Navigator::isShown(page));
        QVERIFY(controller()->isCountdownRunning());
        QVERIFY(storedWrongBook().isEmpty());

        ask();
        QPointer<ExamController> gone = controller();
        clickOn(dialog("leaveExamConfirm"));
        QTRY_VERIFY(!page);
        QVERIFY(!gone);
        QCOMPARE(app->navigator()->depth(), 1);
        QCOMPARE(globalScale(), 0.8);
        QCOMPARE(Registry::find<ExamController>(), nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(storedWrongBook(), QSet<int>{1001}, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(server->wrong(), QSet<int>{1001}, 15000);
        waitForTheMerge();
        QVERIFY(consoleLines().contains(QStringLiteral("【模拟考试页】页面关闭，恢复倍率为: 0.8")));
        QVERIFY(consoleLines().contains(QStringLiteral("【模拟考试页】页面关闭后当前倍率: 0.8")));
    }

    // A window close cannot wait for an answer: the wrong answers are kept without asking.
    void windowCloseKeepsWrongAnswers() {
        open();
        answerAndJudge("B");
        closeWrongDialog();
        QVERIFY(!window->close()); // held while the wrong book is saved
        QVERIFY(!dialog("leaveExamDialog"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        QVERIFY(!controller()->isCountdownRunning());
        QCOMPARE(server->wrong(), QSet<int>{1001});
        QCOMPARE(storedWrongBook(), QSet<int>{1001});
        QCOMPARE(globalScale(), 1.0);
        QVERIFY(consoleLines().contains(QStringLiteral("【模拟考试页】收到窗口关闭请求，savedScale=1.0")));
    }

    // The page goes while one of its dialogs is open (the session ended): nothing crashes, no tick acts
    // on the closed page, and the dialogs go with it.
    void closedWithADialogOpen_data() {
        QTest::addColumn<QString>("open");
        QTest::newRow("wrong-question dialog") << QStringLiteral("wrongQuestionDialog");
        QTest::newRow("hand-in confirmation") << QStringLiteral("examFinishDialog");
        QTest::newRow("leave question") << QStringLiteral("leaveExamDialog");
    }
    void closedWithADialogOpen() {
        QFETCH(QString, open);
        this->open(paper(20, 20, 10), QSize(1280, 720), 45);
        const QString& name = open;
        if (name == "wrongQuestionDialog")
            answerAndJudge("B");
        else if (name == "leaveExamDialog")
            press(Qt::Key_Escape);
        else
            clickOn(page->operationBar()->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(dialog(name), 3000);
        QPointer<ExamController> gone = controller();
        QSignalSpy ticks(controller(), &ExamController::remainingSecondsChanged);
        app->navigator()->pushAndRemoveAll(new QWidget);
        QTRY_VERIFY(!page);
        QVERIFY(!gone);
        waitForNoDialog();
        QTest::qWait(1200); // a tick would come by now
        QCOMPARE(ticks.size(), 0);
        QCOMPARE(app->navigator()->depth(), 1);
        QCOMPARE(globalScale(), 1.0);
    }

    // The time runs out while "确定退出考试？" is open: the question closes and the result page takes the
    // exam's place, with the notice over it.
    void timeUpWithTheLeaveQuestionOpen() {
        open(paper(20, 20, 10), QSize(1280, 720), 1);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(dialog("leaveExamDialog"), 3000);
        for (int second = 0; second < 60 && controller(); ++second)
            controller()->tick();
        QVERIFY(waitForPage<ExamResultPage>());
        QCOMPARE(app->overlays()->currentToastText(), QStringLiteral("考试时间到"));
        waitForNoDialog();
        QTRY_VERIFY(!page);
    }

    void keyboard() {
        open(paper(2, 2, 2));
        // Letters and numbers answer; → and Enter go on (judging), ← goes back.
        press(Qt::Key_2);
        QCOMPARE(controller()->selectedAnswers(), QStringList{"B"});
        press(Qt::Key_A);
        QCOMPARE(controller()->selectedAnswers(), QStringList{"A"});
        press(Qt::Key_Right);
        QCOMPARE(controller()->currentIndex(), 1);
        QCOMPARE(controller()->sessionRightIds(), QSet<int>{1001});
        press(Qt::Key_Enter); // unanswered: moves on unjudged
        QCOMPARE(controller()->currentIndex(), 2);
        press(Qt::Key_Left);
        QCOMPARE(controller()->currentIndex(), 1);
        // Multiple choice toggles: 3 is C, then A; Shift is no shortcut; the number block counts.
        controller()->handleTapTargetIndex(4);
        press(Qt::Key_3);
        press(Qt::Key_A);
        QCOMPARE(controller()->selectedAnswers(), (QStringList{"A", "C"}));
        press(Qt::Key_C, Qt::ShiftModifier);
        QCOMPARE(controller()->selectedAnswers(), (QStringList{"A"}));
        press(Qt::Key_4, Qt::KeypadModifier);
        QCOMPARE(controller()->selectedAnswers(), (QStringList{"A", "D"}));
        press(Qt::Key_A, Qt::ControlModifier); // a shortcut, not an answer
        QCOMPARE(controller()->selectedAnswers(), (QStringList{"A", "D"}));

        // Tab visits every control in reading order, the grid's cells included.
        waitForAnswerRow();
        QStringList visited;
        for (int i = 0; i < 15; ++i) {
            press(Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"headerBack", "answerA", "answerB", "answerC", "answerD",
                                       "previousButton", "nextButton", "gridCell1", "gridCell2", "gridCell3",
                                       "gridCell4", "gridCell5", "gridCell6", "submitButton", "headerBack"}));
        // A focused control takes Enter itself: a cell shows its question, then the page has the keyboard.
        grid()->cellFor(1)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(controller()->currentIndex(), 1);
        // ← and → turn questions even while a cell inside the grid's scroller has the keyboard.
        press(Qt::Key_Right);
        QCOMPARE(controller()->currentIndex(), 2);
        answers()->answerButton("A")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QCOMPARE(controller()->selectedAnswers(), QStringList{"A"});
    }

    // The page follows the window: its factor is worked out again 50 ms after a resize, and every part
    // grows with the window.
    void resizeRescales() {
        open();
        QCOMPARE(globalScale(), fittedScale());
        const int header = page->header()->height();
        const int bar = page->operationBar()->height();
        QCOMPARE(bar, qRound(ExamOperationBar::kHeightUnits * ExamPage::fitUnits(QSizeF(1280, 720))));
        consoleLines().clear();
        resizeWindow(QSize(1920, 1080));
        QTRY_COMPARE(globalScale(), fittedScale());
        QVERIFY(consoleLines().contains(QStringLiteral("【模拟考试页】窗口大小改变，重新计算 _globalScale")));
        QVERIFY(consoleLines().contains(QStringLiteral("【模拟考试页】新 rate=1.0，新 _globalScale=") +
                                        formatScaleNumber(ExamPage::fitUnits(QSizeF(1920, 1080)))));
        QTRY_COMPARE(page->operationBar()->height(),
                     qRound(ExamOperationBar::kHeightUnits * ExamPage::fitUnits(QSizeF(1920, 1080))));
        QVERIFY(page->header()->height() > header);
        QVERIFY(page->operationBar()->height() > bar);
        QCOMPARE(page->candidatePanel()->width(), theme::scaled(ExamCandidatePanel::kWidthUnits));
    }
};

QTEST_MAIN(ExamPageTest)
#include "exam_page_test.moc"
