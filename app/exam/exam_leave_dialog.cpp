/*
 * Asks whether to leave the exam and waits for the answer. It takes the same path as a builder
 * given to showCustomDialog and a bool read from its result, with a plain band in place of a title
 * and a single centred question.
 */
#include "exam/exam_leave_dialog.h"

#include "exam/exam_dialog_parts_p.h"
#include "theme.h"
#include "widgets/overlay_host.h"

#include <QFrame>
#include <QLayout>

QWidget* buildLeaveExamDialog(QSize windowSize) {
    // With a scale of 1, a window 1280 wide gives 384; one 900 wide gives 270, raised to 300.
    QFrame* card = exam_dialog::card(QStringLiteral("leaveExamDialog"), {0.3, 300, 400}, windowSize);
    // A thin blue band on top, as the terminal's other dialogs have their title there.
    auto* band = new QWidget(card);
    band->setFixedHeight(theme::scaled(8));
    card->layout()->addWidget(band);
    //% "确定退出考试？"
    exam_dialog::body({qtTrId("exam_leave_question")}, false, QStringLiteral("leaveExamLine"), card,
                      Qt::AlignHCenter);
    //% "确定"
    QWidget* footer =
        exam_dialog::footer(qtTrId("exam_leave_confirm"), QStringLiteral("leaveExamConfirm"),
                            //% "取消"
                            qtTrId("dialog_opt_cancel"), QStringLiteral("leaveExamCancel"), card);
    //% "退出考试，本次答题不交卷"
    footer->findChild<QWidget*>(QStringLiteral("leaveExamConfirm"))
        ->setAccessibleDescription(qtTrId("exam_leave_confirm_description"));
    //% "继续考试"
    footer->findChild<QWidget*>(QStringLiteral("leaveExamCancel"))
        ->setAccessibleDescription(qtTrId("dialog_opt_continue"));
    card->adjustSize();
    return card;
}

QCoro::Task<bool> showLeaveExamDialog(QWidget* context) {
    OverlayHost* host = OverlayHost::of(context);
    // Without a host or surface to measure, the card is sized for a 1280 x 720 window.
    const QSize window = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    const std::function<QWidget*()> builder = [window] { return buildLeaveExamDialog(window); };
    const QVariant result = co_await showCustomDialog(context, builder, true, theme::color::barrier);
    // Only a result that converts to true means leaving; an empty one counts as staying.
    co_return result.toBool();
}
