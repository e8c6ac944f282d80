#pragma once
// An estimate of the score a learner would get in the real exam today, with a range, from the study
// history: the accuracy in each question category, weighted by the share of the paper that category
// makes up, and pulled toward the recent mock-exam scores while there are few answers to go on.
//
// Method: each category's accuracy is smoothed toward the learner's overall accuracy (as if 10 more
// answers at that rate had been given), so a category seen twice does not count as 0 % or 100 %; the
// overall accuracy itself starts from a beginner's 60 % (worth 20 answers). The
// paper's expected share right is the weighted sum over categories. With N answers in all and recent mock
// exams, the estimate is the answers' estimate with weight N / (N + 200) and the mocks' mean with the rest
// (no mocks: the answers alone). The range is a 90 % interval: the chance variation of one paper of the
// given size plus the uncertainty of the estimate itself (as many effective answers as N, or 25 per mock
// exam for the mock part). The learner is ready when the low end reaches the pass mark.
#include <QList>
#include <QString>

struct CategoryAccuracy {
    QString category;
    int answered = 0;
    int right = 0;
    // The category's share of the paper (of the bank's questions for this subject and vehicle); the
    // shares need not add up to 1, they are normalised.
    double paperShare = 0;
};

struct ReadinessEstimate {
    bool known = false; // false without any answer and any mock exam
    double score = 0;   // expected points out of the paper's total
    double low = 0;
    double high = 0;
    int passMark = 0;
    bool ready = false; // the low end reaches the pass mark
};

// `categories` from the study history; `recentMockScores` the last mock exams' scores as a share of their
// full mark (0..1), newest first; `paperQuestions` and `paperTotal` describe the real paper.
ReadinessEstimate estimateReadiness(const QList<CategoryAccuracy>& categories,
                                    const QList<double>& recentMockScores, int paperQuestions,
                                    int paperTotal);
