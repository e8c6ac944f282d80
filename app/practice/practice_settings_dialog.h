#pragma once
// "设置" of the practice page: reading aloud, the automatic next question and the font size of stem and
// options. Every change goes to the controller at once (the page redraws behind the dialog) and is kept
// for the learner's next sessions (rememberPracticeSettings); the dialog follows the controller's values
// while it is open.
#include <QCoroTask>
#include <QSize>
#include <QWidget>

class PracticeController;

// Opens the settings over the window of `context`; completes when they have closed.
QCoro::Task<void> showPracticeSettings(QWidget* context, PracticeController* controller);

// The dialog's content, sized for `window` and following its size (exposed for tests and screenshots).
QWidget* buildPracticeSettings(PracticeController* controller, QWidget* window);

// Gives a new session the settings the learner last chose (the key-word button's too), and keeps every
// later change of them for the sessions after it, for the signed-in account.
void rememberPracticeSettings(PracticeController* controller);
