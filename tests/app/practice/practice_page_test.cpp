// The practice page in an app window, driven with mouse and keys like a learner would, against an
// in-process server that keeps a wrong book and a collection: answering by click and by key, the
// keyboard, the answer card and its colours, the settings, the skill dialog after wrong answers, leaving
// by back, Escape and a window close (one save; also right after opening against a slow server), the
// page scale and its restoring, the titles, and a second practice page over the first.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "recording_audio_player.h"
#include "study_list_server.h"
#include "vehicles.h"

#include "app.h"
#include "practice/answer_card_dialog.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "question_views/zoomable_image.h"
#include "services/net.h"
#include "services/study_lists.h"
#include "theme.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/toggle_switch.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <mutex>

namespace {

QStringList& consoleLines() {
    static QStringList lines;
    return lines;
}
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
    consoleLines().append(message);
}
int linesEqualTo(const QString& text) {
    return int(consoleLines().count(text));
}

// The largest font size a text view draws with.
int largestFont(TextBlockView* view) {
    int size = 0;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            size = qMax(size, it.fragment().charFormat().font().pixelSize());
    return size;
}

QuestionModel question(int id, const QString& type, const QString& right, const QString& stem) {
    QuestionModel q;
    q.id = id;
    q.type = type;
    q.right = right;
    q.question = stem;
    if (type != "2") {
        q.a = QStringLiteral("选项甲");
        q.b = QStringLiteral("选项乙");
        q.c = QStringLiteral("选项丙");
        q.d = QStringLiteral("选项丁");
    }
    q.explain = QStringLiteral("技巧：题中有“应当”选对。");
    q.questionVoice = QStringLiteral("/uploads/voice/q%1.mp3").arg(id);
    return q;
}

// Single choice (A), true/false (A), multiple choice (A|C), single choice (B), single choice (C),
// multiple choice (A|C).
QuestionList sessionQuestions() {
    return {question(1, "1", "A", QStringLiteral("机动车在道路上行驶时应当怎样？")),
            question(2, "2", "A", QStringLiteral("夜间会车应当改用近光灯。")),
            question(3, "3", "A|C", QStringLiteral("雨天行车应当注意哪些？")),
            question(4, "1", "B", QStringLiteral("驾驶证丢失期间能否驾车？")),
            question(5, "1", "C", QStringLiteral("高速公路上遇雾应当怎样？")),
            question(6, "3", "A|C", QStringLiteral("通过铁路道口时应当怎样？"))};
}

VehicleType vehicle() {
    return smallCar();
}
const SubjectType kSubject{"1", QStringLiteral("科目一")};

const QString kCuoti = QStringLiteral("/api/index/cuoti");
const QString kReads = QStringLiteral("/api/index/flutterQuestions");

} // namespace

class PracticePageTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<StudyListServer> server;
    std::shared_ptr<QuestionList> questions;
    QPointer<RecordingAudioPlayer> player;
    QPointer<PracticePage> page;

    // Opens the app window at `size` and a practice page on it; returns once the page is drawn at its scale.
    // `language`: the interface language the page opens in ("CN", "UG").
    void open(QuestionList list = sessionQuestions(), StudySession session = StudySession::sequential,
              QSize size = QSize(1280, 720), const QString& language = QStringLiteral("CN")) {
        openApp();
        resizeWindow(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        if (language != QLatin1String("CN"))
            app->configProvider()->updateLan(language);
        page = pushPage(std::move(list), session);
        QVERIFY(page);
    }

    PracticePage* pushPage(QuestionList list, StudySession session = StudySession::sequential) {
        questions = std::make_shared<QuestionList>(std::move(list));
        auto* recorder = new RecordingAudioPlayer;
        player = recorder;
        auto* p = new PracticePage(app->studyLists(), session, kSubject, vehicle(), questions, recorder);
        app->navigator()->push(p);
        if (!QTest::qWaitFor([p] { return p->isReady() && p->body()->isVisible(); }, 5000))
            return nullptr;
        QTest::qWait(20); // laid out at the page's scale
        return p;
    }

    void resizeWindow(QSize size) {
        window->resize(size);
        app->resize(size);
    }

    PracticeController* controller() const { return page->controller(); }

    void clickOption(const QString& letter) { clickOn(page->body()->optionButton(letter)); }
    void clickTool(PracticeBottomBar::Tool tool) { clickOn(page->bottomBar()->toolButton(tool)); }

    // The dialogs open now (not closing), settled after their scale-in.
    QList<DialogLayer*> openDialogs() const { return app->overlays()->dialogs(); }
    template <typename T = QWidget> T* dialogContent(const QString& objectName) const {
        for (DialogLayer* layer : openDialogs())
            if (layer->content()->objectName() == objectName)
                return qobject_cast<T*>(layer->content());
        return nullptr;
    }
    void settle() { QTest::qWait(DialogLayer::kTransitionMs + 80); }
    // Waits for the body to show the controller's state (it redraws once for the several changes of a step).
    bool bodyShowsController() const {
        const QuestionBodyContent& shown = page->body()->content();
        return shown.number == controller()->currentIndex() + 1 &&
               shown.selectedAnswers == controller()->selectedAnswers() &&
               shown.showResult == controller()->isSubmitted() &&
               shown.fontSize == controller()->fontSize() &&
               shown.keywordsMarked == controller()->keywordEnabled();
    }
    void waitForBody() {
        QCoreApplication::processEvents();
        QTRY_VERIFY(bodyShowsController());
    }
    void closeSkillDialog() {
        QTRY_VERIFY(dialogContent("skillTipDialog"));
        settle();
        clickOn(dialogContent("skillTipDialog")->findChild<QWidget*>("skillClose"));
        waitForNoDialog();
    }
    // Until the last dialog has scaled out and gone (while it scales out it still covers the page).
    void waitForNoDialog() { QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty()); }

    void initSuite() override { useToken(QStringLiteral("tok")); }

    // A server of its own per test: a save left waiting by one test cannot answer in the next.
    void initPage() override {
        server = std::make_unique<StudyListServer>();
        useServer(server->baseUrl());
        consoleLines().clear();
        qInstallMessageHandler(captureConsole);
    }

    void cleanupPage() override {
        qInstallMessageHandler(nullptr);
        server.reset();
    }

private slots:
    // Multiple choice: letters are chosen, then 确认答案 (a click, or Enter) judges them.
    void multipleChoiceConfirm() {
        open();
        controller()->setAutoNext(false);
        controller()->handleTapTargetIndex(2);
        waitForBody();
        QPushButton* confirm = page->body()->confirmButton();
        QVERIFY(confirm->isVisible());
        QVERIFY(!confirm->isEnabled()); // nothing chosen yet
        // Enter with nothing chosen moves on as before.
        press(Qt::Key_Return);
        waitForBody();
        QCOMPARE(controller()->currentIndex(), 3);
        QVERIFY(!confirm->isVisible()); // single choice: no confirm step
        controller()->handleTapTargetIndex(2);
        waitForBody();

        // Incomplete (A of A|C) and confirmed with Enter: wrong, in the wrong book, the skill dialog.
        clickOption("A");
        waitForBody();
        QVERIFY(confirm->isEnabled());
        QVERIFY(!controller()->isSubmitted());
        press(Qt::Key_Return);
        waitForBody();
        QVERIFY(controller()->isSubmitted());
        QCOMPARE(controller()->currentIndex(), 2); // the first Enter judges, it does not move on
        QCOMPARE(page->bottomBar()->wrongBadge()->count(), 1);
        QVERIFY(controller()->wrongIds().contains(3));
        QVERIFY(!confirm->isVisible());
        closeSkillDialog();

        // The last multiple choice, right and confirmed by a click.
        controller()->handleTapTargetIndex(5);
        waitForBody();
        clickOption("C");
        clickOption("A");
        waitForBody();
        clickOn(confirm);
        waitForBody();
        QVERIFY(controller()->isSubmitted());
        QCOMPARE(page->bottomBar()->rightBadge()->count(), 1);
        QCOMPARE(page->body()->marks(), (QList<OptionMark>{OptionMark::right, OptionMark::plain,
                                                           OptionMark::right, OptionMark::plain}));
    }

    void answerByClick() {
        open();
        QCOMPARE(page->bottomBar()->progressText(), QStringLiteral("1/6"));
        QCOMPARE(page->body()->content().question.id, std::optional<int>(1));

        // Right: counted, coloured, and 200 ms later the next question.
        clickOption("A");
        QCOMPARE(page->bottomBar()->rightBadge()->count(), 1);
        waitForBody();
        QCOMPARE(page->body()->marks().first(), OptionMark::right);
        QTRY_COMPARE(page->bottomBar()->progressText(), QStringLiteral("2/6"));
        waitForBody();
        QCOMPARE(page->body()->content().question.id, std::optional<int>(2));

        // Wrong (true/false, B for A): counted, both options coloured, the question locked, no move.
        clickOption("B");
        QTRY_COMPARE(page->bottomBar()->wrongBadge()->count(), 1);
        waitForBody();
        QCOMPARE(page->body()->marks(), (QList<OptionMark>{OptionMark::right, OptionMark::wrong}));
        QVERIFY(!page->body()->content().answerable);
        closeSkillDialog();
        clickOption("A");
        QTest::qWait(PracticeController::kAutoNextDelayMs + 50);
        QCOMPARE(controller()->selectedAnswers(), QStringList{"B"});
        QCOMPARE(page->bottomBar()->progressText(), QStringLiteral("2/6"));
        QCOMPARE(questions->at(1).userAnswer, QStringList{"B"}); // the caller's records hold the answer

        // The navigation buttons.
        clickOn(page->bottomBar()->nextButton());
        QTRY_COMPARE(page->bottomBar()->progressText(), QStringLiteral("3/6"));
        clickOn(page->bottomBar()->previousButton());
        clickOn(page->bottomBar()->previousButton());
        QTRY_COMPARE(page->bottomBar()->progressText(), QStringLiteral("1/6"));
        waitForBody();
        QVERIFY(page->body()->content().showResult);
    }

    void keysChooseOptions_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("answer");
        QTest::newRow("A") << 0 << int(Qt::Key_A) << 0 << QStringList{"A"};
        QTest::newRow("3 is C") << 4 << int(Qt::Key_3) << 0 << QStringList{"C"};
        QTest::newRow("keypad 2 is B") << 3 << int(Qt::Key_2) << int(Qt::KeypadModifier) << QStringList{"B"};
        QTest::newRow("shift+D is D") << 0 << int(Qt::Key_D) << int(Qt::ShiftModifier) << QStringList{"D"};
        QTest::newRow("D on true/false is no option") << 1 << int(Qt::Key_D) << 0 << QStringList{};
        QTest::newRow("4 on true/false is no option") << 1 << int(Qt::Key_4) << 0 << QStringList{};
        QTest::newRow("ctrl+A is no answer")
            << 0 << int(Qt::Key_A) << int(Qt::ControlModifier) << QStringList{};
        QTest::newRow("multiple choice toggles") << 2 << int(Qt::Key_C) << 0 << QStringList{"C"};
    }
    void keysChooseOptions() {
        QFETCH(int, index);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, answer);
        open();
        controller()->setAutoNext(false);
        controller()->handleTapTargetIndex(index);
        waitForBody();
        press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(controller()->selectedAnswers(), answer);
        QCOMPARE(questions->at(index).userAnswer, answer);
        waitForBody();
    }

    void keyboard() {
        open();
        controller()->setAutoNext(false);
        // Right, Enter: next; Left: previous.
        press(Qt::Key_Right);
        press(Qt::Key_Enter);
        QCOMPARE(controller()->currentIndex(), 2);
        press(Qt::Key_Left);
        QCOMPARE(controller()->currentIndex(), 1);
        // Space reads the question aloud.
        press(Qt::Key_Space);
        QCOMPARE(player->played.size(), 1);
        QVERIFY(player->played.last().path().endsWith("/uploads/voice/q2.mp3"));

        // Every button is reachable with Tab, in the order they are drawn.
        waitForBody();
        QStringList visited;
        for (int i = 0; i < 12; ++i) {
            press(Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"headerBack", "optionA", "optionB", "previousButton", "nextButton",
                                       "answerCardTool", "collectTool", "skillTipTool", "readAloudTool",
                                       "keywordTool", "settingsTool", "headerBack"}));
        // A focused button takes Enter and Space itself.
        page->bottomBar()->toolButton(PracticeBottomBar::Tool::keyword)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QVERIFY(!controller()->keywordEnabled());
        QVERIFY(!page->bottomBar()->isKeywordOn());
        QTRY_VERIFY(!page->body()->content().keywordsMarked);
        page->body()->optionButton("A")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(controller()->selectedAnswers(), QStringList{"A"});
        // The answered option keeps the keyboard; once the question changes the page takes it back.
        press(Qt::Key_Right);
        QCOMPARE(controller()->currentIndex(), 2);
        waitForBody();
        QCOMPARE(QApplication::focusWidget(), page.data());
        press(Qt::Key_Enter);
        QCOMPARE(controller()->currentIndex(), 3);

        // K opens the answer card (its grid has the keyboard), Escape closes it and keeps the page.
        press(Qt::Key_K);
        QTRY_VERIFY(dialogContent("answerCard"));
        settle();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("answerCardGrid"));
        press(Qt::Key_Escape);
        waitForNoDialog();
        QVERIFY(!page->isLeaving());
        QCOMPARE(QApplication::focusWidget(), page.data());
    }

    void answerCard() {
        open();
        controller()->setAutoNext(false);
        // 1 right, 2 wrong, 3 part of a multiple choice, 4 unanswered, 5 right, 6 a whole multiple choice.
        clickOption("A");
        press(Qt::Key_Right);
        waitForBody();
        clickOption("B");
        closeSkillDialog();
        press(Qt::Key_Right);
        waitForBody();
        clickOption("A");
        controller()->handleTapTargetIndex(4);
        waitForBody();
        clickOption("C");
        press(Qt::Key_Right);
        waitForBody();
        clickOption("C");
        clickOption("A");
        controller()->handleTapTargetIndex(2);
        waitForBody();
        QVERIFY(!controller()->isSubmitted()); // the multiple choice stays open

        clickTool(PracticeBottomBar::Tool::answerCard);
        QTRY_VERIFY(dialogContent("answerCard"));
        settle();
        auto* grid = dialogContent("answerCard")->findChild<AnswerCardGrid*>();
        QVERIFY(grid);
        QCOMPARE(grid->count(), 6);
        using State = AnswerCardGrid::CellState;
        const QList<State> states{State::right,      State::wrong, State::wrong,
                                  State::unanswered, State::right, State::right};
        const QImage image = grid->grab().toImage();
        const double dpr = image.devicePixelRatio();
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(grid->cellState(i), states[i]);
            const QColor fill = states[i] == State::right   ? theme::color::tallyRight
                                : states[i] == State::wrong ? theme::color::tallyWrong
                                                            : theme::color::cellUnanswered;
            QCOMPARE(grid->cellColor(i), fill);
            const QRect cell = grid->cellRect(i);
            // The fill between the frame and the number, and the frame on the shown question.
            const QPoint inside(cell.left() + cell.width() / 8, cell.center().y());
            QCOMPARE(image.pixelColor(inside * dpr).rgb(), fill.rgb());
            const QPoint edge(cell.left() + 1, cell.center().y());
            const QColor frame = image.pixelColor(edge * dpr);
            QCOMPARE(frame.rgb() == theme::color::cellCurrentFrame.rgb(), i == 2);
        }
        QCOMPARE(grid->cellTextColor(3), theme::color::cellUnansweredText);

        // A tap jumps there and closes the card.
        const QRect fifth = grid->cellRect(4);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          grid->mapTo(window.get(), fifth.center()));
        waitForNoDialog();
        QCOMPARE(controller()->currentIndex(), 4);
        QTRY_COMPARE(page->bottomBar()->progressText(), QStringLiteral("5/6"));

        // From the keyboard: the cursor starts on the shown question; arrows move it, Enter jumps.
        press(Qt::Key_K);
        QTRY_VERIFY(dialogContent("answerCard"));
        settle();
        grid = dialogContent("answerCard")->findChild<AnswerCardGrid*>();
        QCOMPARE(grid->cursor(), 4);
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        press(Qt::Key_Up); // no row above: stays
        press(Qt::Key_Return);
        waitForNoDialog();
        QCOMPARE(controller()->currentIndex(), 2);
        QCOMPARE(controller()->selectedAnswers(), QStringList{"A"});
    }

    // In Uyghur the page reads from the right: the back arrow at the right end of the header, "上一题" right
    // of "下一题", the first answer-card cell at the right with ← moving on to the next question, and every
    // control named in Uyghur (the question itself is the bank's).
    void uyghurReadsFromTheRight() {
        open(sessionQuestions(), StudySession::sequential, QSize(1280, 720), QStringLiteral("UG"));
        controller()->setAutoNext(false);
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        const auto centreX = [this](QWidget* w) { return w->mapTo(window.get(), w->rect().center()).x(); };
        QVERIFY(centreX(page->header()->backButton()) > window->width() * 3 / 4);
        QVERIFY(centreX(page->bottomBar()->previousButton()) > centreX(page->bottomBar()->nextButton()));
        QVERIFY(centreX(page->bottomBar()->toolButton(PracticeBottomBar::Tool::settings)) <
                centreX(page->bottomBar()->toolButton(PracticeBottomBar::Tool::answerCard)));
        QCOMPARE(page->body()->confirmButton()->accessibleName(), QStringLiteral("جاۋابنى جەزملەش"));
        QCOMPARE(page->bottomBar()->toolButton(PracticeBottomBar::Tool::keyword)->accessibleName(),
                 QStringLiteral("ئاچقۇچلۇق سۆز"));

        clickTool(PracticeBottomBar::Tool::answerCard);
        QTRY_VERIFY(dialogContent("answerCard"));
        settle();
        auto* grid = dialogContent("answerCard")->findChild<AnswerCardGrid*>();
        QVERIFY(grid->cellRect(0).left() > grid->cellRect(1).left());
        QCOMPARE(grid->accessibleDescription(), QStringLiteral("1-سۇئال: ئىشلەنمىگەن, نۆۋەتتىكى سۇئال"));
        press(Qt::Key_Left);
        QCOMPARE(grid->cursor(), 1);
        QCOMPARE(grid->accessibleDescription(), QStringLiteral("2-سۇئال: ئىشلەنمىگەن"));
        press(Qt::Key_Escape);
        waitForNoDialog();
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }

    // The stem and the options take the card's whole width when the question has no picture, and make
    // room for the picture beside them when it has one.
    void stemUsesTheCardsWidth() {
        QuestionList list;
        list << question(1, "1", "A", QString(QStringLiteral("驾驶机动车在道路上行驶，")).repeated(12));
        QuestionModel pictured = question(2, "1", "A", QStringLiteral("这个标志是何含义？"));
        pictured.image = QStringLiteral(":/app_icon.png");
        list << pictured;
        open(list, StudySession::sequential, QSize(1920, 1080));
        controller()->setAutoNext(false);
        waitForBody();
        QWidget* card = page->findChild<QWidget*>(QStringLiteral("questionCard"));
        QVERIFY(card);
        QTRY_VERIFY2(
            page->body()->stem()->width() > card->width() * 9 / 10,
            qPrintable(QStringLiteral("%1 of %2").arg(page->body()->stem()->width()).arg(card->width())));
        QVERIFY(page->body()->optionButton("A")->width() > card->width() * 9 / 10);

        press(Qt::Key_Right);
        QTRY_VERIFY(page->body()->picture() && page->body()->picture()->isVisible());
        QTRY_VERIFY(page->body()->stem()->width() < card->width() * 8 / 10);
        const int pictureLeft = page->body()->picture()->mapTo(card, QPoint(0, 0)).x();
        QVERIFY(pictureLeft >=
                page->body()->stem()->mapTo(card, QPoint(page->body()->stem()->width(), 0)).x());
    }

    void answerCardOfManyQuestions() {
        QuestionList many;
        for (int i = 1; i <= 2000; ++i)
            many << question(i, "1", "A", QStringLiteral("第%1题").arg(i));
        open(many);
        controller()->handleTapTargetIndex(1500);
        clickTool(PracticeBottomBar::Tool::answerCard);
        QTRY_VERIFY(dialogContent("answerCard"));
        settle();
        auto* grid = dialogContent("answerCard")->findChild<AnswerCardGrid*>();
        // The card fits the window and opens scrolled to the shown question.
        QVERIFY(dialogContent("answerCard")->height() <= window->height());
        const QRect shown = grid->cellRect(1500);
        const QRect visible = grid->visibleRegion().boundingRect();
        QVERIFY2(visible.contains(shown),
                 qPrintable(QStringLiteral("cell %1,%2 not in view").arg(shown.x()).arg(shown.y())));
        press(Qt::Key_End);
        press(Qt::Key_Enter);
        waitForNoDialog();
        QCOMPARE(controller()->currentIndex(), 1999);
    }

    void settingsApplyAtOnce() {
        open();
        controller()->handleTapTargetIndex(2);
        waitForBody();
        clickOption("A");
        clickOption("C");
        waitForBody();
        const int stemBefore = largestFont(page->body()->stem());

        clickTool(PracticeBottomBar::Tool::settings);
        QTRY_VERIFY(dialogContent("practiceSettings"));
        settle();
        QWidget* settings = dialogContent("practiceSettings");
        QCOMPARE(settings->findChild<QWidget*>("fontSize20")->accessibleDescription(),
                 QStringLiteral("已选中"));
        clickOn(settings->findChild<QWidget*>("fontSize28"));
        QCOMPARE(controller()->fontSize(), 28);
        QCOMPARE(settings->findChild<QWidget*>("fontSize28")->accessibleDescription(),
                 QStringLiteral("已选中"));
        QCOMPARE(settings->findChild<QWidget*>("fontSize20")->accessibleDescription(), QString());
        // The question is drawn larger behind the dialog, with the learner's choices kept.
        QTRY_COMPARE(page->body()->content().fontSize, 28.0);
        QCOMPARE(page->body()->content().selectedAnswers, (QStringList{"A", "C"}));
        QCOMPARE(page->body()->marks().value(0), OptionMark::chosen);
        QCOMPARE(page->body()->marks().value(2), OptionMark::chosen);
        QVERIFY(page->body()->optionText("A")->document()->toPlainText().contains(QStringLiteral("选项甲")));
        const int stemAfter = largestFont(page->body()->stem());
        QVERIFY2(stemAfter > stemBefore,
                 qPrintable(QStringLiteral("%1 -> %2").arg(stemBefore).arg(stemAfter)));

        // Chosen from the keyboard, a size is drawn filled at once although it keeps the keyboard.
        auto* size28 = settings->findChild<TapButton*>("fontSize28");
        clickOn(settings->findChild<QWidget*>("fontSize16"));
        size28->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QCOMPARE(controller()->fontSize(), 28);
        QVERIFY(size28->hasFocus());
        QCOMPARE(size28->currentDecoration().background, theme::color::primary);

        // The switches: automatic next off; reading aloud on, then off again (which also stops the audio).
        auto* autoNext = settings->findChild<ToggleSwitch*>("autoNextSwitch");
        auto* audio = settings->findChild<ToggleSwitch*>("audioSwitch");
        QVERIFY(autoNext->isChecked());
        QVERIFY(!audio->isChecked());
        clickOn(autoNext);
        QVERIFY(!controller()->autoNext());
        autoNext->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QVERIFY(controller()->autoNext());
        clickOn(autoNext);
        clickOn(audio);
        QVERIFY(controller()->audioEnabled());
        const int stops = player->stops;
        clickOn(audio);
        QVERIFY(!controller()->audioEnabled());
        QCOMPARE(player->stops, stops + 1);
        clickOn(settings->findChild<QWidget*>("settingsClose"));
        waitForNoDialog();

        // Automatic next is off for the rest of the session.
        press(Qt::Key_Right);
        waitForBody();
        press(Qt::Key_B);
        QTest::qWait(PracticeController::kAutoNextDelayMs + 50);
        QCOMPARE(controller()->currentIndex(), 3);
    }

    void wrongAnswersShowSkillDialog() {
        open();
        QTest::qWait(PracticePage::kWatchDelayMs);
        const QString shown = QStringLiteral("【做题页】showAnalysisDialog 变为 true，显示弹窗");
        clickOption("B");
        QTRY_VERIFY(dialogContent("skillTipDialog"));
        QCOMPARE(openDialogs().size(), 1);
        QVERIFY(page->isSkillDialogShowing());
        QVERIFY(player->played.isEmpty()); // the skill recording waits for "重播"
        settle();
        clickOn(dialogContent("skillTipDialog")->findChild<QWidget*>("skillReplay"));
        QCOMPARE(player->played.size(), 1);
        const int stops = player->stops;
        closeSkillDialog();
        QVERIFY(player->stops > stops); // closing stops the recording
        QVERIFY(!controller()->analysisDialogRequested());
        QVERIFY(!page->isSkillDialogShowing());

        // A second wrong answer right after: the dialog again.
        press(Qt::Key_Right);
        waitForBody();
        press(Qt::Key_B);
        QTRY_VERIFY(dialogContent("skillTipDialog"));
        QCOMPARE(linesEqualTo(shown), 2);

        // Asked again while one shows (a move and a wrong answer without closing it): still one dialog.
        controller()->handleTapTargetIndex(3);
        controller()->handleAnswer("A");
        QVERIFY(controller()->analysisDialogRequested());
        QTest::qWait(DialogLayer::kTransitionMs);
        QCOMPARE(openDialogs().size(), 1);
        QCOMPARE(linesEqualTo(shown), 2);
        closeSkillDialog();
        QVERIFY(!controller()->analysisDialogRequested());

        // The skill tip tool: the recording starts with the dialog.
        const int played = int(player->played.size());
        clickTool(PracticeBottomBar::Tool::skillTip);
        QTRY_VERIFY(dialogContent("skillTipDialog"));
        QCOMPARE(player->played.size(), played + 1);
        closeSkillDialog();
        QCOMPARE(linesEqualTo(shown), 2);
    }

    // Back leaves at once: the save runs on after the page has gone, once, and its counts reach the
    // screens that show them through the learner's lists.
    void backLeavesAtOnceAndSavesInTheBackground() {
        server->setWrong({4, 9});
        open();
        QTRY_COMPARE(controller()->wrongIds(), (QSet<int>{4, 9}));
        controller()->setAutoNext(false);
        clickOption("B"); // 1 wrong: into the book
        closeSkillDialog();
        controller()->handleTapTargetIndex(3);
        waitForBody();
        clickOption("B"); // 4 right: out of the book
        QSignalSpy saved(app->studyLists(), &StudyLists::listsSaved);
        server->setDelays(0, 1000);

        clickOn(page->header()->backButton());
        QTRY_VERIFY(!page);
        QCOMPARE(app->navigator()->depth(), 1);
        QCOMPARE(globalScale(), 1.0);
        QCOMPARE(Registry::find<PracticeController>(), nullptr);
        QCOMPARE(app->studyLists()->savesUnderWay(), 1); // still saving
        press(Qt::Key_Escape);                           // on home: nothing more

        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 5000);
        QCOMPARE(saved.first().at(3).toInt(), 2); // 1 and 9
        QCOMPARE(saved.first().at(4).toInt(), 0);
        QCOMPARE(app->studyLists()->savesUnderWay(), 0);
        QCOMPARE(server->wrong(), (QSet<int>{1, 9}));
        QCOMPARE(server->count(kCuoti), 2);
        QCOMPARE(linesEqualTo(QStringLiteral("处理页面离开事件， 保存错题信息，保存收藏信息")), 1);
        QVERIFY(consoleLines().contains(QStringLiteral("【做题页】页面关闭，恢复倍率为: 1.0")));
        QVERIFY(consoleLines().contains(QStringLiteral("【做题页】页面关闭后当前倍率: 1.0")));
    }

    // Leaving right after opening, against a server that answers slowly: the page goes at once, and the
    // timers of the page (loads, skill dialog) and the loads under way do nothing once it is gone.
    void leaveSoonAfterOpening_data() {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<int>("reads");
        QTest::newRow("50 ms: nothing loaded yet") << 50 << 0;
        QTest::newRow("250 ms: the lists are loading") << 250 << 2;
    }
    void leaveSoonAfterOpening() {
        QFETCH(int, afterMs);
        QFETCH(int, reads);
        server->setDelays(1500, 1500);
        openApp();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        questions = std::make_shared<QuestionList>(sessionQuestions());
        page = new PracticePage(app->studyLists(), StudySession::sequential, kSubject, vehicle(), questions,
                                new RecordingAudioPlayer);
        app->navigator()->push(page);
        if (reads > 0) // leave once the lists are on their way, however long the page took to ask
            QTRY_COMPARE_WITH_TIMEOUT(server->count(kReads), reads, 5000);
        else
            QTest::qWait(afterMs);
        if (page->isReady())
            clickOn(page->header()->backButton());
        else
            press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page, 1000); // nothing to save: no wait for the slow server
        QCOMPARE(globalScale(), 1.0);
        QTest::qWait(1700); // the loads (if any) answer; the page's timers would have fired
        QCOMPARE(server->count(kReads), reads);
        QCOMPARE(server->count(kCuoti), 0);
        QCOMPARE(globalScale(), 1.0);
        QCOMPARE(app->navigator()->depth(), 1);
    }

    // The star collects the shown question (by click and by S), shows the state per question, and the
    // server's collection follows when the page is left.
    void collectStar() {
        server->setLists({}, {2});
        open();
        QTRY_COMPARE(controller()->collectionIds(), QSet<int>{2});
        PracticeBottomBar* bar = page->bottomBar();
        QVERIFY(!bar->isCollected());
        clickTool(PracticeBottomBar::Tool::collect);
        QVERIFY(bar->isCollected());
        QCOMPARE(bar->toolButton(PracticeBottomBar::Tool::collect)->accessibleName(),
                 QStringLiteral("已收藏"));
        controller()->handleTapTargetIndex(1); // collected before: shown filled
        QVERIFY(bar->isCollected());
        press(Qt::Key_S); // out again
        QVERIFY(!bar->isCollected());
        controller()->handleTapTargetIndex(2);
        QVERIFY(!bar->isCollected());

        clickOn(page->header()->backButton());
        QTRY_VERIFY_WITH_TIMEOUT(!page, 5000);
        QTRY_COMPARE(server->collection(), QSet<int>{1});
    }

    // The tools give up their padding before anything else: at 1024×640 the row fits on the bar's one line,
    // "已收藏" included. Where even that is too wide (800×600, and the longer Uyghur captions) the tools
    // take a line of their own, every one wholly in the window; only a far narrower window scrolls them.
    void toolsFitTheWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("1024x640") << "CN" << QSize(1024, 640) << false;
        QTest::newRow("800x600") << "CN" << QSize(800, 600) << true;
        QTest::newRow("800x600 Uyghur") << "UG" << QSize(800, 600) << true;
        QTest::newRow("1280x720 Uyghur") << "UG" << QSize(1280, 720) << false;
    }
    void toolsFitTheWindow() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(bool, stacked);
        QuestionList list; // "1/200" beside the tally
        for (int i = 1; i <= 200; ++i)
            list << question(i, "1", "A", QStringLiteral("第%1题").arg(i));
        open(list, StudySession::sequential, size, language);
        PracticeBottomBar* bar = page->bottomBar();
        for (const bool collected : {false, true}) {
            if (collected)
                press(Qt::Key_S);
            QCOMPARE(bar->isCollected(), collected);
            QTest::qWait(50);
            QCOMPARE(bar->toolsStacked(), stacked);
            QVERIFY(!bar->toolsScroll());
            auto* scroll = bar->findChild<QScrollArea*>(QStringLiteral("practiceToolScroll"));
            for (int t = 0; t <= int(PracticeBottomBar::Tool::settings); ++t) {
                QWidget* button = bar->toolButton(PracticeBottomBar::Tool(t));
                const QRect shown(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
                QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(QString::number(t)));
                const QRect inWindow(button->mapTo(window.get(), QPoint(0, 0)), button->size());
                QVERIFY2(window->rect().contains(inWindow), qPrintable(QString::number(t)));
            }
            // The navigation keeps its line under the tools, the page its content above.
            QVERIFY(bar->nextButton()->mapTo(window.get(), QPoint(0, bar->nextButton()->height())).y() <=
                    window->height());
        }
        resizeWindow(QSize(400, 480));
        QTRY_VERIFY(bar->toolsScroll());
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }

    void escapeLeaves() {
        open();
        controller()->setAutoNext(false);
        press(Qt::Key_B);
        // Escape first closes the skill dialog, then leaves.
        QTRY_VERIFY(dialogContent("skillTipDialog"));
        settle();
        press(Qt::Key_Escape);
        waitForNoDialog();
        QVERIFY(page);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page, 5000);
        QTRY_COMPARE(server->wrong(), QSet<int>{1});
        QCOMPARE(globalScale(), 1.0);
    }

    // The page already left and its save still under way: a window close waits for that save.
    void windowCloseAfterLeavingWaitsForTheBackgroundSave() {
        open();
        controller()->setAutoNext(false);
        press(Qt::Key_B);
        closeSkillDialog();
        server->setDelays(0, 600);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!page);
        QCOMPARE(app->studyLists()->savesUnderWay(), 1);
        QVERIFY(!window->close());
        QCOMPARE(app->overlays()->currentToastText(), AppRoot::kSavingText);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 4000);
        QCOMPARE(server->wrong(), QSet<int>{1});
    }

    void windowCloseWaitsForTheSave() {
        open();
        controller()->setAutoNext(false);
        press(Qt::Key_B);
        closeSkillDialog();
        server->setDelays(0, 400);
        QVERIFY(!window->close()); // held while the page saves
        QVERIFY(window->isVisible());
        QCOMPARE(app->overlays()->currentToastText(), AppRoot::kSavingText);
        QVERIFY(app->isClosePending());
        QVERIFY(!window->close()); // asked again: nothing new
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 4000);
        QCOMPARE(server->count(kCuoti), 1);
        QCOMPARE(server->wrong(), QSet<int>{1});
        QCOMPARE(globalScale(), 1.0);
        QVERIFY(consoleLines().contains(QStringLiteral("【做题页】收到窗口关闭请求，savedScale=1.0")));
    }

    void windowCloseWaitsFiveSecondsAtMost() {
        open();
        controller()->setAutoNext(false);
        press(Qt::Key_B);
        closeSkillDialog();
        server->setDelays(0, AppRoot::kCloseWaitMs + 800);
        QVERIFY(!window->close());
        QTest::qWait(1000);
        QVERIFY(window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), AppRoot::kCloseWaitMs + 1000);
        QVERIFY(page); // the save is still under way; the page goes with the window
        window.reset();
        QCOMPARE(globalScale(), 1.0);
        // Saves of one list go one after the other: let this one end before the next test saves.
        QTest::qWait(1500);
    }

    void windowCloseWithoutPracticeClosesAtOnce() {
        openApp();
        QVERIFY(window->close());
        QVERIFY(!app->isClosePending());
    }

    void scale_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::newRow("1280x720") << QSize(1280, 720) << 3.0;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 2.0;
        QTest::newRow("3840x2160") << QSize(3840, 2160) << 1.0;
        QTest::newRow("400 high: 4 clamped to 3") << QSize(1280, 400) << 3.0;
    }
    void scale() {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        setGlobalScale(0.8); // what the home screen uses
        open(sessionQuestions(), StudySession::sequential, size);
        QCOMPARE(page->savedScale(), 0.8);
        QCOMPARE(page->targetScale(), 2.0 / ScreenUtil::getInstance().rate);
        QCOMPARE(globalScale(), scale);
        const double unit = ScreenUtil::getInstance().rate * scale;
        QCOMPARE(page->header()->height(), qRound(QuestionHeaderBar::kHeightUnits * unit));
        QCOMPARE(page->bottomBar()->height(), qRound(PracticeBottomBar::kHeightUnits * unit));
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page, 5000);
        QCOMPARE(globalScale(), 0.8);
    }

    void resizeRescales() {
        open();
        QCOMPARE(globalScale(), 3.0);
        QCOMPARE(page->header()->height(), 64);
        consoleLines().clear();
        resizeWindow(QSize(1920, 1080));
        QTRY_COMPARE(globalScale(), 2.0);
        QVERIFY(consoleLines().contains(QStringLiteral("【做题页】窗口大小改变，重新计算 _globalScale")));
        QVERIFY(consoleLines().contains(QStringLiteral("【做题页】新 rate=1.0，新 _globalScale=2.0")));
        QTRY_COMPARE(page->header()->height(), 64); // two pixels a unit at any size

        // Back with a save under way: the page restores the scale as it goes, and a resize after it
        // leaves the restored scale alone.
        controller()->setAutoNext(false);
        press(Qt::Key_B);
        closeSkillDialog();
        server->setDelays(0, 400);
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page, 5000);
        QCOMPARE(globalScale(), 1.0);
        resizeWindow(QSize(1280, 720));
        QTest::qWait(ScaledPage::kResizeDelayMs * 3);
        QCOMPARE(globalScale(), 1.0);
    }

    void titles_data() {
        QTest::addColumn<StudySession>("session");
        QTest::addColumn<QString>("title");
        QTest::newRow("untitled") << StudySession::untitled << QString();
        QTest::newRow("sequential") << StudySession::sequential << QStringLiteral("顺序练习");
        QTest::newRow("wrong book") << StudySession::wrongBook << QStringLiteral("我的错题");
        QTest::newRow("selected") << StudySession::selected << QStringLiteral("精选题库");
        QTest::newRow("review") << StudySession::review << QStringLiteral("错题复习");
        QTest::newRow("special mock") << StudySession::specialMock << QString();
    }
    void titles() {
        QFETCH(StudySession, session);
        QFETCH(QString, title);
        open(sessionQuestions(), session);
        QCOMPARE(page->header()->title(), title);
        QCOMPARE(page->header()->subtitle(), QStringLiteral("小车"));
    }

    // A retry opens a second practice page over the first: each keeps its own controller and dialogs.
    void secondPageOverTheFirst() {
        open();
        PracticeController* first = controller();
        QPointer<PracticePage> second =
            pushPage({question(3, "1", "B", QStringLiteral("重做第三题"))}, StudySession::wrongRetry);
        QVERIFY(second);
        QCOMPARE(Registry::find<PracticeController>(), second->controller());
        QTest::qWait(PracticePage::kWatchDelayMs);
        press(Qt::Key_A); // wrong on the second page
        QTRY_VERIFY(dialogContent("skillTipDialog"));
        QCOMPARE(first->sessionWrongIds(), QSet<int>());
        closeSkillDialog();
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!second, 5000);
        QCOMPARE(app->navigator()->currentPage(), page.data());

        // The first page works as before, at its scale, and is found again.
        QCOMPARE(Registry::find<PracticeController>(), first);
        QCOMPARE(globalScale(), 3.0);
        QCOMPARE(page->header()->height(), 64);
        press(Qt::Key_B);
        QCOMPARE(first->sessionWrongIds(), QSet<int>{1});
        QTRY_VERIFY(dialogContent("skillTipDialog"));
        closeSkillDialog();
        press(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page, 5000);
        QCOMPARE(globalScale(), 1.0);
        QTRY_COMPARE(server->wrong(), (QSet<int>{1, 3}));
    }
};

QTEST_MAIN(PracticePageTest)
#include "practice_page_test.moc"
