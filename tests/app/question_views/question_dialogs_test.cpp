// The skill-tip and wrong-question dialogs in a real window: what they say, how each one closes, and
// the keyboard.
#include "page_test_base.h"
#include "test_env.h"
#include "view_stage.h"

#include "question_views/skill_tip_dialog.h"
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "question_views/wrong_question_dialog.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextFragment>

using namespace view_stage;

namespace {

// These tests open the two dialogs in a shown window, read their labels and buttons by object
// name, and drive them with simulated clicks and keys. openSkill and openWrong start a detached
// coroutine that awaits the dialog and hand back counters which the coroutine goes on updating. A
// test therefore asserts while the dialog is open, closes it by user input or through the host,
// and waits for done. That wait comes before the next dialog opens or the Stage leaves scope,
// because the coroutine works on the Stage's window.
QuestionModel question(const QString& type, const QString& right, const QStringList& answer,
                       const QString& explain = {}) {
    QuestionModel q;
    q.id = 12;
    q.type = type;
    q.question = QStringLiteral("驾驶机动车在道路上行驶时，应当怎样做？");
    q.right = right;
    q.userAnswer = answer;
    q.explain = explain;
    return q;
}

// Held by shared_ptr in both the test and the coroutine, so neither side can outlive the data.
// With openWrong only done ever changes, since no callbacks are passed there.
struct Counters {
    int replays = 0;
    int closes = 0;
    bool done = false;
};

std::shared_ptr<Counters> openSkill(Stage& stage, const QuestionModel& q) {
    auto counters = std::make_shared<Counters>();
    // The lambda captures nothing and takes everything as parameters: parameters are kept in the
    // coroutine frame, while captures would die with the temporary lambda at the end of this
    // statement, long before the dialog closes.
    runDetached([](QWidget* context, QuestionModel q, std::shared_ptr<Counters> c) -> QCoro::Task<void> {
        const std::function<void()> replay = [c] { ++c->replays; };
        const std::function<void()> close = [c] { ++c->closes; };
        QCoro::Task<void> dialog = showSkillTipDialog(context, q, replay, close);
        co_await std::move(dialog);
        // Reached only when the dialog's task has finished, so done means completely closed and
        // not merely asked to close.
        c->done = true;
    }(&stage.window, q, counters));
    // Callers click buttons and read the focus as soon as this returns, so the opening has to
    // settle here.
    settleDialogs();
    return counters;
}

std::shared_ptr<Counters> openWrong(Stage& stage, const QuestionModel& q) {
    auto counters = std::make_shared<Counters>();
    runDetached([](QWidget* context, QuestionModel q, std::shared_ptr<Counters> c) -> QCoro::Task<void> {
        QCoro::Task<void> dialog = showWrongQuestionDialog(context, q);
        co_await std::move(dialog);
        c->done = true;
    }(&stage.window, q, counters));
    settleDialogs();
    return counters;
}

// Searches the whole widget tree and gives null when no descendant has both this type and this
// name. Callers use the result unchecked, so names and types here must stay in step with the
// dialogs.
template <typename T> T* find(Stage& stage, const char* name) {
    return stage.window.findChild<T*>(QLatin1String(name));
}

// The skill text in the compact form of the text tests: red bold runs in [brackets].
QString skillTextShown(const TextBlockView* view) {
    QString out;
    // A fragment is a run of text in one character format, so a highlighted phrase arrives apart
    // from its surroundings. Blocks are joined without a separator, so a paragraph break leaves no
    // trace in the result.
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Both the colour and the weight must match; a run that is only red or only bold comes
            // out without brackets and fails the comparison.
            const bool red = f.foreground().color() == theme::color::danger && f.font().bold();
            out += red ? QLatin1Char('[') + it.fragment().text() + QLatin1Char(']') : it.fragment().text();
        }
    return out;
}

} // namespace

class QuestionDialogsTest : public PageTest {
    Q_OBJECT
    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        useAppFonts();
    }

private slots:
    void answersShown_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("correct");
        // For type 2 the letters are shown as marks: A becomes √ and B becomes ×.
        QTest::newRow("true/false") << "2"
                                    << "A" << QStringList{"B"} << "×"
                                    << "√";
        QTest::newRow("lower-case right") << "1"
                                          << "b" << QStringList{"C"} << "C"
                                          << "B";
        QTest::newRow("multiple") << "3"
                                  << "A|C" << QStringList{"A", "B"} << "A、B"
                                  << "A、C";
        QTest::newRow("multiple written with 、") << "3"
                                                  << "A、C" << QStringList{"A"} << "A"
                                                  << "A、C";
        // An empty answer list is shown as a dash, not as an empty label.
        QTest::newRow("unanswered") << "1"
                                    << "D" << QStringList{} << "—"
                                    << "D";
    }

    // Both dialogs write the two answers the same way.
    void answersShown() {
        QFETCH(QString, type);
        QFETCH(QString, right);
        QFETCH(QStringList, answer);
        QFETCH(QString, mine);
        QFETCH(QString, correct);
        Stage stage;
        stage.show();
        const QuestionModel q = question(type, right, answer);

        const auto skill = openSkill(stage, q);
        // One label holds both answers, four spaces apart; the "multiple" row gives "您选的答案：A、B
        // 正确答案：A、C".
        QCOMPARE(find<QLabel>(stage, "skillAnswers")->text(),
                 QStringLiteral("您选的答案：") + mine + QStringLiteral("    正确答案：") + correct);
        stage.host->closeAllDialogs();
        QTRY_VERIFY(skill->done);

        const auto wrong = openWrong(stage, q);
        QCOMPARE(find<QLabel>(stage, "wrongLearnerAnswer")->text(), mine);
        QCOMPARE(find<QLabel>(stage, "wrongRightAnswer")->text(), correct);
        stage.host->closeAllDialogs();
        QTRY_VERIFY(wrong->done);
    }

    void textsShown_data() {
        QTest::addColumn<QString>("explain");
        QTest::addColumn<QString>("skill");
        QTest::addColumn<QString>("explanation");
        // Without an explanation each dialog has its own fallback sentence.
        QTest::newRow("empty") << ""
                               << "技巧：暂无答题技巧"
                               << "暂无解析";
        // The outer blanks are dropped in both dialogs. The quoted phrase after 题中有 turns red, and
        // the closing √ then stays plain, unlike in the next row.
        QTest::newRow("key phrase") << " 题中有“逃逸”。肇事逃逸终生禁驾，√。 "
                                    << "技巧：题中有[“逃逸”]。肇事逃逸终生禁驾，√。"
                                    << "题中有“逃逸”。肇事逃逸终生禁驾，√。";
        // A text that already starts with 技巧: gets no second prefix. It has no key phrase, so the
        // marks themselves turn red.
        QTest::newRow("check marks") << "技巧:醉驾，×；系安全带，√"
                                     << "技巧:醉驾，[×]；系安全带，[√]"
                                     << "技巧:醉驾，×；系安全带，√";
        QTest::newRow("markup stays text") << "题中有<b>红灯</b>。<img src=x>"
                                           << "技巧：题中有[<b>红灯</b>]。<img src=x>"
                                           << "题中有<b>红灯</b>。<img src=x>";
    }

    // The skill text with its red runs, the explanation as written, both as plain text.
    void textsShown() {
        QFETCH(QString, explain);
        QFETCH(QString, skill);
        QFETCH(QString, explanation);
        Stage stage;
        stage.show();
        const QuestionModel q =
            question(QStringLiteral("2"), QStringLiteral("A"), {QStringLiteral("A")}, explain);

        const auto skillDialog = openSkill(stage, q);
        QCOMPARE(find<QLabel>(stage, "skillTitle")->text(), QStringLiteral("语音技巧"));
        QCOMPARE(skillTextShown(find<TextBlockView>(stage, "skillText")), skill);
        stage.host->closeAllDialogs();
        QTRY_VERIFY(skillDialog->done);

        const auto wrongDialog = openWrong(stage, q);
        QCOMPARE(find<QLabel>(stage, "wrongTitle")->text(), QStringLiteral("错题学习"));
        QCOMPARE(find<TextBlockView>(stage, "wrongExplanation")->plainText(), explanation);
        stage.host->closeAllDialogs();
        QTRY_VERIFY(wrongDialog->done);
    }

    void skillDialogCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("关闭") << "close button";
        QTest::newRow("click outside") << "outside";
        QTest::newRow("Escape") << "escape";
    }

    // However the skill dialog closes, the close action runs once, after it has closed (the recording
    // stops); "重播" replays without closing.
    void skillDialogCloses() {
        QFETCH(QString, how);
        Stage stage;
        stage.show();
        const auto c =
            openSkill(stage, question(QStringLiteral("1"), QStringLiteral("A"), {QStringLiteral("B")}));
        // The second click can only count if the first one left the dialog open.
        stage.clickOn(find<TapButton>(stage, "skillReplay"));
        stage.clickOn(find<TapButton>(stage, "skillReplay"));
        QCOMPARE(c->replays, 2);
        QCOMPARE(stage.host->dialogs().size(), 1);
        QCOMPARE(c->closes, 0);

        // Any value other than the first two falls through to Escape, so a new row in the data
        // needs a branch here as well.
        if (how == QLatin1String("close button"))
            stage.clickOn(find<TapButton>(stage, "skillClose"));
        else if (how == QLatin1String("outside"))
            stage.clickAt(QPoint(10, 10));
        else
            stage.press(Qt::Key_Escape);
        QCOMPARE(c->closes, 0); // not before the dialog has gone
        QTRY_VERIFY(c->done);
        QCOMPARE(c->closes, 1);
        // Leaves time for a late second call of the close action to show up in the count.
        QTest::qWait(50);
        QCOMPARE(c->closes, 1);
        QCOMPARE(c->replays, 2);
    }

    // Tab reaches both buttons of the skill dialog, Enter and Space press them.
    void skillDialogKeyboard() {
        Stage stage;
        stage.show();
        const auto c =
            openSkill(stage, question(QStringLiteral("1"), QStringLiteral("A"), {QStringLiteral("B")}));
        auto* replay = find<TapButton>(stage, "skillReplay");
        auto* close = find<TapButton>(stage, "skillClose");
        QCOMPARE(QApplication::focusWidget(), close);
        stage.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), replay);
        stage.press(Qt::Key_Return);
        stage.press(Qt::Key_Space);
        QCOMPARE(c->replays, 2);
        // From the replay button Tab wraps round to the close button, so the focus stays within
        // the dialog.
        stage.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), close);
        stage.press(Qt::Key_Space);
        QTRY_VERIFY(c->done);
        QCOMPARE(c->closes, 1);
    }

    // Only "关闭" closes the wrong-question dialog; a second press while it closes does not close what
    // lies under it.
    void wrongDialogCloses() {
        Stage stage;
        stage.show();
        // The skill dialog lies underneath because it does close on an outside click or Escape:
        // input leaking through the upper dialog would lower the dialog count.
        const auto under = openSkill(stage, question(QStringLiteral("1"), QStringLiteral("A"), {}));
        const auto c =
            openWrong(stage, question(QStringLiteral("1"), QStringLiteral("A"), {QStringLiteral("B")}));
        QCOMPARE(stage.host->dialogs().size(), 2);
        auto* close = find<TapButton>(stage, "wrongClose");
        QCOMPARE(QApplication::focusWidget(), close);

        stage.clickAt(QPoint(10, 10));
        stage.press(Qt::Key_Escape);
        // Waits longer than a closing transition, so a close wrongly started by the click or the
        // key would be finished before the count is read.
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        QCOMPARE(stage.host->dialogs().size(), 2);
        QVERIFY(!c->done);

        // The pointer is used again after the first press, which relies on the button living on
        // while the dialog scales out. A wait added between these clicks could leave it dangling.
        stage.clickOn(close);
        QTest::mouseClick(close, Qt::LeftButton); // a second activation reaching the button as it scales out
        stage.clickOn(close);                     // and a click where it was
        QTRY_VERIFY(c->done);
        // done speaks only for the upper dialog; settling again lets a mistaken close of the lower
        // one reach the checks below.
        settleDialogs();
        QCOMPARE(stage.host->dialogs().size(), 1);
        QVERIFY(!under->done);
        QCOMPARE(under->closes, 0);
        stage.host->closeAllDialogs();
        QTRY_VERIFY(under->done);
    }

    // The wrong-question dialog's button is reached by Tab and pressed with Enter.
    void wrongDialogKeyboard() {
        Stage stage;
        stage.show();
        const auto c =
            openWrong(stage, question(QStringLiteral("2"), QStringLiteral("A"), {QStringLiteral("B")}));
        stage.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find<TapButton>(stage, "wrongClose"));
        // Key_Enter is the keypad key, while the skill dialog's test presses Key_Return.
        stage.press(Qt::Key_Enter);
        QTRY_VERIFY(c->done);
    }

    // Both dialogs fit their width rules in a 1280 x 720 window at the practice screen's scale.
    void widths() {
        Stage stage;
        stage.show();
        const QuestionModel q = question(QStringLiteral("1"), QStringLiteral("A"), {QStringLiteral("B")});
        const auto skillDialog = openSkill(stage, q);
        // The share of the window is 1280 * 0.55 = 704, held between the two scaled limits;
        // whenever scaled(600) is below 704, the upper limit decides the width.
        QCOMPARE(find<QWidget>(stage, "skillTipDialog")->width(),
                 qBound(theme::scaled(347), int(1280 * 0.55), theme::scaled(600)));
        stage.host->closeAllDialogs();
        QTRY_VERIFY(skillDialog->done);
        const auto wrongDialog = openWrong(stage, q);
        // Here the share is 665.6, cut to 665 by the int conversion before the limits apply.
        QCOMPARE(find<QWidget>(stage, "wrongQuestionDialog")->width(),
                 qBound(theme::scaled(360), int(1280 * 0.52), theme::scaled(560)));
        stage.host->closeAllDialogs();
        QTRY_VERIFY(wrongDialog->done);
    }
};

// Supplies main with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(QuestionDialogsTest)
#include "question_dialogs_test.moc"
