#pragma once
// Server calls of the three-ability test bank (三力). Unlike the other special banks these never fail:
// every error gives an empty result and a console line.
#include "models/three_ability_models.h"

#include <QCoroTask>
#include <QList>
#include <optional>

// One page of the three-ability question list.
struct ThreeAbilityQuestionPage {
    QList<ThreeAbilityQuestion> list;
    int total = 0;
    int page = 1;
    int pageSize = 100;
    int totalPages = 0;
};

class ThreeAbilityService {
public:
    // None on any failure.
    static QCoro::Task<std::optional<ThreeAbilityStatistics>> getStatistics();
    // 10 true/false and 10 single-choice questions, shuffled together; empty on any failure.
    static QCoro::Task<QList<ThreeAbilityQuestion>> getMockExamQuestions();
    // The first 100 questions of every kind; the empty page on any failure.
    static QCoro::Task<ThreeAbilityQuestionPage> getQuestionList();
};
