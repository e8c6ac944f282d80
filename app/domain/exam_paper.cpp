#include "domain/exam_paper.h"

#include <algorithm>

ExamSettingModel paperSetting(const ExamSettingModel& setting, const QuestionList& questions) {
    ExamSettingModel paper = setting;
    paper.danxuan = 0;
    paper.panduan = 0;
    paper.duoxuan = 0;
    for (const QuestionModel& question : questions) {
        if (question.type == QLatin1String("1"))
            ++paper.danxuan;
        else if (question.type == QLatin1String("2"))
            ++paper.panduan;
        else if (question.type == QLatin1String("3"))
            ++paper.duoxuan;
    }
    paper.examCount = paper.danxuan + paper.panduan + paper.duoxuan;
    paper.examScore = QString::number(passMarkFor(paper.totalScore()));
    return paper;
}

int passMarkFor(int total) {
    return total <= 0 ? 0 : (total * 9 + 9) / 10;
}

int pointsFor(const QuestionModel& question, const ExamSettingModel& setting) {
    if (question.type == QLatin1String("1"))
        return setting.danxuanFen;
    if (question.type == QLatin1String("2"))
        return setting.panduanFen;
    if (question.type == QLatin1String("3"))
        return setting.duoxuanFen;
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
    result.passed = result.total > 0 && result.score >= result.passMark;
    return result;
}

int costMinutes(int costSeconds) {
    const int seconds = std::max(costSeconds, 0);
    return seconds / 60 + (seconds > 0 ? 1 : 0);
}
