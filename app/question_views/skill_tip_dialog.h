#pragma once
// "语音技巧": the question's answer skill with its key phrase in red, the learner's answer and the right
// answer, and "重播" to replay the skill recording. A click outside closes it as "关闭" does.
#include "models/question_model.h"

#include <QCoroTask>
#include <QSize>
#include <QWidget>
#include <functional>

// Opens the dialog over the window of `context` and completes once it has closed. `onReplay` runs on
// every "重播"; `onClose` runs once after the dialog closed, however it closed (the recording stops).
// Both may be empty. They run after the dialog's owner may be gone: bind them to guarded objects.
QCoro::Task<void> showSkillTipDialog(QWidget* context, QuestionModel question, std::function<void()> onReplay,
                                     std::function<void()> onClose);

// The dialog's content for a window of `windowSize` (exposed for tests and screenshots).
QWidget* buildSkillTipDialog(const QuestionModel& question, QSize windowSize, std::function<void()> onReplay);

// "您选的答案：A    正确答案：B" in the answer notation.
QString skillAnswerLine(const QuestionModel& question);
