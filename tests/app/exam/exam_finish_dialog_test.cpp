// The exam terminal's dialogs in a real window: "考试确认窗口" (what it says, its size, how each way of
// closing it answers, the keyboard) and the question before leaving an exam.
#include "../question_views/view_stage.h"
#include "page_test_base.h"

#include "exam/exam_finish_dialog.h"
#include "exam/exam_leave_dialog.h"
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "utils/async.h"

#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <optional>

using namespace view_stage;

namespace {

// Shared by the test and the coroutine that waits for the dialog, so a late answer still has
// somewhere to go after the test has let go of its pointer.
struct Answer {
    // Empty while the dialog is undecided, which keeps "not answered yet" apart from an answer of
    // false.
    std::optional<bool> value;
};

// Returns with the dialog open and its answer still empty: the caller closes the dialog by mouse
// or key, then polls `value`.
std::shared_ptr<Answer> openFinish(Stage& stage, int right, int wrong, int unanswered,
                                   const QString& continueLabel = QStringLiteral("继续考试")) {
    auto answer = std::make_shared<Answer>();
    // The lambda captures nothing and takes all it needs as parameters. A coroutine copies its
    // parameters into its own frame, while captures would die with the temporary lambda at the end
    // of this statement, before the dialog answers.
    runDetached([](QWidget* context, QString label, int r, int w, int u,
                   std::shared_ptr<Answer> a) -> QCoro::Task<void> {
        a->value = co_await showExamFinishDialog(context, label, r, w, u);
    }(&stage.window, continueLabel, right, wrong, unanswered, answer));
    settleDialogs();
    return answer;
}

// Works as openFinish does, for the dialog that asks before leaving.
std::shared_ptr<Answer> openLeave(Stage& stage) {
    auto answer = std::make_shared<Answer>();
    runDetached([](QWidget* context, std::shared_ptr<Answer> a) -> QCoro::Task<void> {
        a->value = co_await showLeaveExamDialog(context);
    }(&stage.window, answer));
    settleDialogs();
    return answer;
}

// Searches the whole widget tree below the window and gives null when nothing has that name and
// type, so the tests also use it to see that a dialog has gone.
template <typename T = QWidget> T* find(Stage& stage, const QString& name) {
    return stage.window.findChild<T*>(name);
}

// A missing line reads as an empty string, so the comparison fails with a message instead of
// crashing on null.
QString lineText(Stage& stage, int line) {
    auto* view = find<TextBlockView>(stage, QStringLiteral("examFinishLine%1").arg(line));
    return view ? view->plainText() : QString();
}

} // namespace

class ExamFinishDialogTest : public PageTest {
    Q_OBJECT
    void initSuite() override { useAppFonts(); }

private slots:
    void sayWhatHappens() {
        Stage stage;
        stage.show();
        auto answer = openFinish(stage, 30, 2, 18, QStringLiteral("返回考试"));
        QCOMPARE(find<QLabel>(stage, "examFinishTitle")->text(), QStringLiteral("考试确认窗口"));
        QCOMPARE(lineText(stage, 1), QStringLiteral("操作提示："));
        QCOMPARE(lineText(stage, 2), QStringLiteral("你当前考试答对30题，答错2题，未答18题。"));
        QCOMPARE(lineText(stage, 3), QStringLiteral("1、点击【确认交卷】，将提交考试成绩，结束考试！"));
        QCOMPARE(lineText(stage, 4), QStringLiteral("2、点击【返回考试】，将关闭本窗口，继续考试！"));
        // Looks at the first text fragment of the first block only: the heading's weight is set in
        // the document's character format.
        QVERIFY(find<TextBlockView>(stage, "examFinishLine1")
                    ->document()
                    ->begin()
                    .begin()
                    .fragment()
                    .charFormat()
                    .font()
                    .bold());
        QCOMPARE(find<TapButton>(stage, "examFinishConfirm")->accessibleName(), QStringLiteral("确认交卷"));
        QCOMPARE(find<TapButton>(stage, "examFinishContinue")->accessibleName(), QStringLiteral("返回考试"));
        // Two pixels a unit here: the footer buttons are 108 x 34 units, the title bar 40 and the footer 52.
        QCOMPARE(find(stage, "examFinishConfirm")->size(), QSize(216, 68));
        QCOMPARE(find(stage, "examFinishTitle")->height(), 80);
        QCOMPARE(find(stage, "examFinishConfirm")->parentWidget()->height(), 104);

        // A click outside leaves it open; the continue button answers false.
        stage.clickAt(QPoint(5, 5));
        // Gives a dialog that wrongly began to close time to go, so the next check means
        // something.
        settleDialogs();
        QVERIFY(find(stage, "examFinishDialog"));
        stage.clickOn(find(stage, "examFinishContinue"));
        QTRY_VERIFY(answer->value.has_value());
        QCOMPARE(*answer->value, false);
        // The old dialog must be gone before the next one opens, since both are looked up by the
        // same names.
        QTRY_VERIFY(!find(stage, "examFinishDialog"));

        // "确认交卷" answers true, once however often it is pressed while the dialog goes.
        answer = openFinish(stage, 0, 0, 100);
        QCOMPARE(lineText(stage, 2), QStringLiteral("你当前考试答对0题，答错0题，未答100题。"));
        // Both clicks go through this one pointer, so the button has to outlive the first.
        auto* confirm = find(stage, "examFinishConfirm");
        stage.clickOn(confirm);
        stage.clickOn(confirm);
        QTRY_VERIFY(answer->value.has_value());
        QCOMPARE(*answer->value, true);
        QTRY_VERIFY(!find(stage, "examFinishDialog"));
    }

    void keyboardStartsOnContinue() {
        Stage stage;
        stage.show();
        // Enter pressed for the exam while the dialog appears must not hand in: it continues.
        auto answer = openFinish(stage, 1, 1, 1);
        // Return goes to the widget with the focus, so this decides what the key press below
        // answers.
        QCOMPARE(QApplication::focusWidget(), find(stage, "examFinishContinue"));
        stage.press(Qt::Key_Return);
        QTRY_VERIFY(answer->value.has_value());
        QCOMPARE(*answer->value, false);
        QTRY_VERIFY(!find(stage, "examFinishDialog"));

        // Escape is continue; Tab reaches "确认交卷" and Space presses it.
        answer = openFinish(stage, 1, 1, 1);
        stage.press(Qt::Key_Escape);
        QTRY_VERIFY(answer->value.has_value());
        QCOMPARE(*answer->value, false);
        QTRY_VERIFY(!find(stage, "examFinishDialog"));
        answer = openFinish(stage, 1, 1, 1);
        stage.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), find(stage, "examFinishConfirm"));
        stage.press(Qt::Key_Space);
        QTRY_VERIFY(answer->value.has_value());
        QCOMPARE(*answer->value, true);
    }

    void widthFollowsTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("width");
        // 0.48 of the window within 420 ... 560 units (two pixels a unit at 720 and 1080 high), and 16
        // units from the window's sides at most.
        QTest::newRow("1280x720: at least 420 units") << QSize(1280, 720) << 840;
        // The share itself applies: 0.48 x 1920 = 921.6, between 840 and 1120 pixels, with the
        // fraction dropped.
        QTest::newRow("1920x1080: at least 420 units") << QSize(1920, 1080) << 921;
        // 0.48 x 2560 = 1228.8 pixels is over the limit of 560 x 2 = 1120.
        QTest::newRow("2560x1080: at most 560 units") << QSize(2560, 1080) << 1120;
        // The margins win over the minimum: 420 units would be 840 pixels, wider than the window,
        // so 16 units of 2 pixels come off each side.
        QTest::newRow("800x720: the side margins") << QSize(800, 720) << 800 - 64;
    }
    void widthFollowsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(int, width);
        Stage stage(window);
        // The card is built directly, without opening a dialog, so its width must be right as soon
        // as it is returned.
        QWidget* card = buildExamFinishDialog(QStringLiteral("继续考试"), 1, 2, 3, window);
        QCOMPARE(card->width(), width);
        delete card;
    }

    void leaveQuestion() {
        Stage stage;
        stage.show();
        auto answer = openLeave(stage);
        QCOMPARE(find<TextBlockView>(stage, "leaveExamLine1")->plainText(), QStringLiteral("确定退出考试？"));
        QCOMPARE(QApplication::focusWidget(), find(stage, "leaveExamCancel"));
        stage.clickOn(find(stage, "leaveExamConfirm"));
        QTRY_VERIFY(answer->value.has_value());
        QCOMPARE(*answer->value, true);
        QTRY_VERIFY(!find(stage, "leaveExamDialog"));

        // "取消", Escape and a click outside all mean no.
        for (int way = 0; way < 3; ++way) {
            // A fresh answer for each way, so an earlier false cannot satisfy the checks. Unlike
            // the hand-in dialog, this one does close on a click outside.
            answer = openLeave(stage);
            if (way == 0)
                stage.clickOn(find(stage, "leaveExamCancel"));
            else if (way == 1)
                stage.press(Qt::Key_Escape);
            else
                stage.clickAt(QPoint(5, 5));
            QTRY_VERIFY(answer->value.has_value());
            QCOMPARE(*answer->value, false);
            QTRY_VERIFY(!find(stage, "leaveExamDialog"));
        }
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The .moc include after
// it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ExamFinishDialogTest)
#include "exam_finish_dialog_test.moc"
