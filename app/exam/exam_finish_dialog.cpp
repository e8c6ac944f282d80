#include "exam/exam_finish_dialog.h"

#include "exam/exam_dialog_parts_p.h"
#include "theme.h"
#include "widgets/overlay_host.h"

#include <QFrame>

QWidget* buildExamFinishDialog(const QString& continueLabel, int rightCount, int wrongCount,
                               int unansweredCount, QSize windowSize) {
    QFrame* card = exam_dialog::card(QStringLiteral("examFinishDialog"), {0.48, 420, 560}, windowSize);
    exam_dialog::titleBar(QStringLiteral("考试确认窗口"), QStringLiteral("examFinishTitle"), card);
    const QStringList lines{
        QStringLiteral("操作提示："),
        QStringLiteral("你当前考试答对%1题，答错%2题，未答%3题。")
            .arg(rightCount)
            .arg(wrongCount)
            .arg(unansweredCount),
        QStringLiteral("1、点击【确认交卷】，将提交考试成绩，结束考试！"),
        QStringLiteral("2、点击【%1】，将关闭本窗口，继续考试！").arg(continueLabel),
    };
    exam_dialog::body(lines, true, QStringLiteral("examFinishLine"), card);
    exam_dialog::footer(QStringLiteral("确认交卷"), QStringLiteral("examFinishConfirm"), continueLabel,
                        QStringLiteral("examFinishContinue"), card);
    card->adjustSize();
    return card;
}

QCoro::Task<bool> showExamFinishDialog(QWidget* context, QString continueLabel, int rightCount,
                                       int wrongCount, int unansweredCount) {
    OverlayHost* host = OverlayHost::of(context);
    const QSize window = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    const std::function<QWidget*()> builder = [continueLabel, rightCount, wrongCount, unansweredCount,
                                               window] {
        return buildExamFinishDialog(continueLabel, rightCount, wrongCount, unansweredCount, window);
    };
    const QVariant result = co_await showCustomDialog(context, builder, false, theme::color::barrier);
    co_return result.toBool();
}
