#pragma once
// "考试确认窗口": the hand-in confirmation of the mock exam, with the current right / wrong / unanswered
// counts, "确认交卷" and a continue button. A click outside does not close it; Escape means continue.
#include <QCoroTask>
#include <QSize>
#include <QString>
#include <QWidget>

// Opens the confirmation over the window of `context`; completes with true when "确认交卷" closed it,
// false for the continue button, Escape, or a dialog closed by others.
QCoro::Task<bool> showExamFinishDialog(QWidget* context, QString continueLabel, int rightCount,
                                       int wrongCount, int unansweredCount);
// The dialog's content for a window of `windowSize` (exposed for tests and screenshots).
QWidget* buildExamFinishDialog(const QString& continueLabel, int rightCount, int wrongCount,
                               int unansweredCount, QSize windowSize);
