/*
 * Builds the request maps, leaving an optional filter out entirely instead of sending a zero or
 * empty value.
 */
#include "services/special_bank_requests.h"

namespace special_bank {
QVariantMap statisticsBody(std::optional<int> carType) {
    QVariantMap body;
    // The has-value test must come first, since dereferencing an empty optional is undefined
    // behaviour.
    if (carType && *carType > 0)
        body.insert(QStringLiteral("car_type"), *carType);
    return body;
}

QVariantMap testQuestionsBody(int carType, int count, int random, std::optional<int> questionType) {
    QVariantMap body{{QStringLiteral("car_type"), carType},
                     {QStringLiteral("count"), count},
                     {QStringLiteral("random"), random}};
    if (questionType && *questionType > 0)
        body.insert(QStringLiteral("question_type"), *questionType);
    return body;
}
} // namespace special_bank
