#pragma once
// How the skill and wrong-question dialogs write an answer: option letters joined with "、" (in Uyghur "، "),
// and for true/false questions a check mark or a cross.
#include <QString>
#include <QStringList>

// "—" for no answer; otherwise each element trimmed and upper-cased, and for a true/false question
// (type "2") A/√/正确/对 written √ and B/×/✕/错误/错 written ×; joined with "、".
QString formatAnswerLabels(const QStringList& answers, const QString& questionType);

// The pieces of a right answer as the dialogs show it: split at |, 、, "," and /, each piece trimmed,
// empty pieces dropped.
QStringList splitRightAnswer(const QString& right);
