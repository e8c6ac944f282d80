/*
 * Each call becomes one POST through Net, whose task is returned unawaited, so the caller must
 * await it for the reply; bodies with parameters are built in special_bank.
 */
#include "services/manfenxuexi_service.h"

#include "services/net.h"
#include "services/special_bank_requests.h"

QCoro::Task<QJsonValue> ManfenxuexiService::getConfig() {
    return Net::post(QStringLiteral("/api/manfenxuexiapi/getConfig"), {}, QVariantMap());
}

QCoro::Task<QJsonValue> ManfenxuexiService::getStatistics(std::optional<int> carType) {
    return Net::post(QStringLiteral("/api/manfenxuexiapi/getStatistics"), {},
                     special_bank::statisticsBody(carType));
}

// An absent `questionType` is passed on as nullopt, with no default chosen here.
QCoro::Task<QJsonValue> ManfenxuexiService::getTestQuestions(int carType, int count, int random,
                                                             std::optional<int> questionType) {
    return Net::post(QStringLiteral("/api/manfenxuexiapi/getTestQuestions"), {},
                     special_bank::testQuestionsBody(carType, count, random, questionType));
}
