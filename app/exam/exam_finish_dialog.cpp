/*
 * Builds the hand-in confirmation and waits for its answer. showExamFinishDialog measures the
 * overlay surface, hands showCustomDialog a builder around buildExamFinishDialog, and turns the
 * resulting QVariant into a bool. The counts are only displayed, as they were when the dialog was
 * asked for.
 */
#include "exam/exam_finish_dialog.h"

#include "exam/exam_dialog_parts_p.h"
#include "theme.h"
#include "widgets/overlay_host.h"

#include <QFrame>

QWidget* buildExamFinishDialog(const QString& continueLabel, int rightCount, int wrongCount,
                               int unansweredCount, QSize windowSize) {
    // With a scale of 1, a window 1280 wide gives 614, cut to 560; one 1000 wide gives 480, used
    // as it is.
    QFrame* card = exam_dialog::card(QStringLiteral("examFinishDialog"), {0.48, 420, 560}, windowSize);
    //% "考试确认窗口"
    exam_dialog::titleBar(qtTrId("exam_finish_title"), QStringLiteral("examFinishTitle"), card);
    //% "确认交卷"
    const QString confirmLabel = qtTrId("exam_finish_confirm");
    // The first line is the bold one. The last two quote the same label strings that the footer
    // buttons get, so the instructions always name the buttons as shown.
    const QStringList lines{
        //% "操作提示："
        qtTrId("exam_finish_tip"),
        //% "你当前考试答对%1题，答错%2题，未答%3题。"
        qtTrId("exam_finish_counts").arg(rightCount).arg(wrongCount).arg(unansweredCount),
        //% "1、点击【%1】，将提交考试成绩，结束考试！"
        qtTrId("exam_finish_line_confirm").arg(confirmLabel),
        //% "2、点击【%1】，将关闭本窗口，继续考试！"
        qtTrId("exam_finish_line_continue").arg(continueLabel),
    };
    exam_dialog::body(lines, true, QStringLiteral("examFinishLine"), card);
    QWidget* footer = exam_dialog::footer(confirmLabel, QStringLiteral("examFinishConfirm"), continueLabel,
                                          QStringLiteral("examFinishContinue"), card);
    //% "提交考试成绩，结束考试"
    footer->findChild<QWidget*>(QStringLiteral("examFinishConfirm"))
        ->setAccessibleDescription(qtTrId("exam_finish_confirm_description"));
    //% "关闭本窗口，继续考试"
    footer->findChild<QWidget*>(QStringLiteral("examFinishContinue"))
        ->setAccessibleDescription(qtTrId("exam_finish_continue_description"));
    // Runs after every part is in the column; the width is already fixed, so this settles the
    // height.
    card->adjustSize();
    return card;
}

QCoro::Task<bool> showExamFinishDialog(QWidget* context, QString continueLabel, int rightCount,
                                       int wrongCount, int unansweredCount) {
    OverlayHost* host = OverlayHost::of(context);
    const QSize window = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    // Captures copies, so the builder does not depend on when it is run.
    const std::function<QWidget*()> builder = [continueLabel, rightCount, wrongCount, unansweredCount,
                                               window] {
        return buildExamFinishDialog(continueLabel, rightCount, wrongCount, unansweredCount, window);
    };
    const QVariant result = co_await showCustomDialog(context, builder, false, theme::color::barrier);
    // An invalid QVariant also converts to false, so closing without an answer continues the exam.
    co_return result.toBool();
}
