#pragma once
// "设置" of the practice page: reading aloud, the automatic next question and the font size of stem and
// options. Every change goes to the controller at once (the page redraws behind the dialog) and lasts
// for this session only; the dialog follows the controller's values while it is open.
#include <QCoroTask>
#include <QSize>
#include <QWidget>

class PracticeController;

// Opens the settings over the window of `context`; completes when they have closed.
QCoro::Task<void> showPracticeSettings(QWidget* context, PracticeController* controller);

// The dialog's content for a window of `windowSize` (exposed for tests and screenshots).
QWidget* buildPracticeSettings(PracticeController* controller, QSize windowSize);
