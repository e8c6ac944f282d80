/*
 * Recounts a setting from the questions really asked, then scores the answers against that
 * setting. paperSetting has to come first: scoreExam takes the total from the setting it is given,
 * not from the questions, so an unadjusted setting would hold a short paper to marks it cannot
 * yield. Both get their pass mark from passMarkFor.
 */
#include "domain/exam_paper.h"

#include <algorithm>

ExamSettingModel paperSetting(const ExamSettingModel& setting, const QuestionList& questions) {
    ExamSettingModel paper = setting;
    paper.singleChoiceCount = 0;
    paper.trueFalseCount = 0;
    paper.multipleChoiceCount = 0;
    for (const QuestionModel& question : questions) {
        if (question.type == QLatin1String("1"))
            ++paper.singleChoiceCount;
        else if (question.type == QLatin1String("2"))
            ++paper.trueFalseCount;
        else if (question.type == QLatin1String("3"))
            ++paper.multipleChoiceCount;
    }
    // Questions of other types stay out of the count, just as pointsFor gives them nothing.
    paper.questionCount = paper.singleChoiceCount + paper.trueFalseCount + paper.multipleChoiceCount;
    paper.passScore = passMarkFor(paper.totalScore());
    return paper;
}

int passMarkFor(int total) {
    // Adding 9 before the integer division rounds up: a total of 95 gives 864 / 10 = 86, not 85.
    return total <= 0 ? 0 : (total * 9 + 9) / 10;
}

int pointsFor(const QuestionModel& question, const ExamSettingModel& setting) {
    if (question.type == QLatin1String("1"))
        return setting.singleChoicePoints;
    if (question.type == QLatin1String("2"))
        return setting.trueFalsePoints;
    if (question.type == QLatin1String("3"))
        return setting.multipleChoicePoints;
    return 0;
}

ExamScore scoreExam(const QuestionList& questions, const ExamSettingModel& setting) {
    ExamScore result;
    result.total = setting.totalScore();
    for (const QuestionModel& question : questions) {
        if (question.isUserAnswerRight())
            result.score += pointsFor(question, setting);
    }
    result.passMark = passMarkFor(result.total);
    // Without the check on the total, an empty paper would pass with 0 of 0.
    result.passed = result.total > 0 && result.score >= result.passMark;
    return result;
}

int costMinutes(int costSeconds) {
    const int seconds = std::max(costSeconds, 0);
    return (seconds + 59) / 60;
}

int answeredCount(const QuestionList& questions) {
    return int(std::count_if(questions.cbegin(), questions.cend(),
                             [](const QuestionModel& q) { return !q.userAnswer.isEmpty(); }));
}
