#pragma once
// "错题学习": shown after a wrong answer in the mock exam, with the explanation and the right answer
// beside the learner's. Only "关闭" closes it; a click outside or Escape does not.
#include "models/question_model.h"

#include <QCoroTask>
#include <QSize>
#include <QWidget>

// Opens the dialog over the window of `context` and completes once it has closed.
QCoro::Task<void> showWrongQuestionDialog(QWidget* context, QuestionModel question);

// The dialog's content for a window of `windowSize` (exposed for tests and screenshots).
QWidget* buildWrongQuestionDialog(const QuestionModel& question, QSize windowSize);
