#include "domain/readiness.h"

#include "domain/exam_paper.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPriorAnswers = 10; // smoothing of a category toward the overall accuracy
// Before much is known the overall accuracy itself leans toward a beginner's rate.
constexpr double kBeginnerRate = 0.6;
constexpr double kBeginnerAnswers = 20;
constexpr double kAnswersHalfWeight = 200; // answers at which history and mock exams weigh the same
constexpr double kAnswersPerMock = 25;     // effective answers one mock exam stands for
constexpr int kMocksUsed = 5;
constexpr double kZ90 = 1.645; // two-sided 90 %
} // namespace

ReadinessEstimate estimateReadiness(const QList<CategoryAccuracy>& categories,
                                    const QList<double>& recentMockScores, int paperQuestions,
                                    int paperTotal) {
    ReadinessEstimate estimate;
    estimate.passMark = passMarkFor(paperTotal);
    if (paperQuestions <= 0 || paperTotal <= 0)
        return estimate;

    int answered = 0;
    int right = 0;
    double shares = 0;
    for (const CategoryAccuracy& c : categories) {
        answered += std::max(c.answered, 0);
        right += std::clamp(c.right, 0, std::max(c.answered, 0));
        shares += std::max(c.paperShare, 0.0);
    }
    QList<double> mocks;
    for (double score : recentMockScores.mid(0, kMocksUsed))
        mocks << std::clamp(score, 0.0, 1.0);
    if (answered == 0 && mocks.isEmpty())
        return estimate;

    double rate = 0;
    double effective = 0;
    if (answered > 0) {
        const double overall = (right + kBeginnerAnswers * kBeginnerRate) / (answered + kBeginnerAnswers);
        double weighted = 0;
        for (const CategoryAccuracy& c : categories) {
            const double share = shares > 0 ? std::max(c.paperShare, 0.0) / shares : 1.0 / categories.size();
            const double smoothed =
                (std::clamp(c.right, 0, std::max(c.answered, 0)) + kPriorAnswers * overall) /
                (std::max(c.answered, 0) + kPriorAnswers);
            weighted += share * smoothed;
        }
        rate = weighted;
        effective = answered;
    }
    if (!mocks.isEmpty()) {
        double mean = 0;
        for (double m : mocks)
            mean += m;
        mean /= mocks.size();
        const double historyWeight = answered / (answered + kAnswersHalfWeight);
        rate = answered > 0 ? historyWeight * rate + (1 - historyWeight) * mean : mean;
        effective = answered + mocks.size() * kAnswersPerMock;
    }

    const double variance = rate * (1 - rate);
    // One paper's luck plus how little is known yet; never narrower than a question's worth of points.
    const double spread = kZ90 * std::sqrt(variance / paperQuestions + variance / std::max(effective, 1.0) +
                                           1.0 / (4.0 * std::max(effective, 1.0) * std::max(effective, 1.0)));
    estimate.known = true;
    estimate.score = rate * paperTotal;
    estimate.low = std::clamp(rate - spread, 0.0, 1.0) * paperTotal;
    estimate.high = std::clamp(rate + spread, 0.0, 1.0) * paperTotal;
    estimate.ready = estimate.low >= estimate.passMark;
    return estimate;
}
