#pragma once
// Request bodies shared by the full-score and cancellation-recovery services (the two banks speak the
// same three calls under their own path prefixes).
#include <QVariantMap>
#include <optional>

namespace special_bank {
// {"car_type"} only when given and greater than 0.
QVariantMap statisticsBody(std::optional<int> carType);
// {"car_type","count","random"} plus "question_type" only when given and greater than 0.
QVariantMap testQuestionsBody(int carType, int count, int random, std::optional<int> questionType);
} // namespace special_bank
