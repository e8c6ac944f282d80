#pragma once
// The letter of a single-choice or true/false question that the judging rule takes as right (or, with
// `right` false, as wrong); empty when the question offers none.
#include "models/question_model.h"
#include "question_views/question_options.h"

inline QString letterJudged(const QuestionModel& q, bool right) {
    for (const QuestionOption& option : questionOptions(q)) {
        QuestionModel probe = q;
        probe.userAnswer = {option.letter};
        if (probe.isUserAnswerRight() == right)
            return option.letter;
    }
    return {};
}
