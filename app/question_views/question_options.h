#pragma once
// The options a question shows and how each is marked. The marks come from the judging rule itself
// (QuestionModel::isUserAnswerRight), so what the options show never disagrees with the verdict.
#include "models/question_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct QuestionOption {
    QString letter; // "A" ... "D"
    QString text;
    bool operator==(const QuestionOption&) const = default;
};

// (A, a) ... (D, d) with blank texts dropped; a true/false question without option texts gets
// (A, 正确) and (B, 错误).
QList<QuestionOption> questionOptions(const QuestionModel& question);

enum class OptionMark {
    plain,  // any other option
    chosen, // chosen, results not shown
    right,  // part of the right answer, results shown
    wrong,  // chosen and not part of the right answer, results shown
    missed, // part of the right answer of a multiple choice the learner left out, results shown
};

// The letters among `letters` that the judging rule takes as the right answer: the one letter it
// accepts alone for single choice and true/false, the one set it accepts for multiple choice. Empty
// when it accepts none of them (a `right` naming no shown option).
QSet<QString> acceptedLetters(const QuestionModel& question, const QStringList& letters);

// The mark of each of `options` for the learner's `selected` letters. Before results only the chosen
// options are marked. With results a single choice or true/false counts the first chosen letter, as
// the judging rule does, and a multiple choice counts every chosen letter: options of the right answer
// are right (missed when a multiple choice left them out), other chosen options are wrong.
QList<OptionMark> optionMarks(const QuestionModel& question, const QList<QuestionOption>& options,
                              const QStringList& selected, bool showResult);
