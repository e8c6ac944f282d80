#pragma once
// The question before the candidate leaves a mock exam that was not handed in: "确定退出考试？" with
// "确定" and "取消". Escape or a click outside means "取消".
#include <QCoroTask>
#include <QSize>
#include <QWidget>

// Opens the question over the window of `context`; completes with true for "确定".
QCoro::Task<bool> showLeaveExamDialog(QWidget* context);
// The dialog's content for a window of `windowSize` (exposed for tests and screenshots).
QWidget* buildLeaveExamDialog(QSize windowSize);
