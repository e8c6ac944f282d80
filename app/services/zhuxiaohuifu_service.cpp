/*
 * Each method passes on the request layer's task without awaiting it, so results and errors arrive
 * unchanged.
 */
#include "services/zhuxiaohuifu_service.h"

#include "services/net.h"
#include "services/special_bank_requests.h"

QCoro::Task<QJsonValue> ZhuxiaohuifuService::getConfig() {
    return Net::post(QStringLiteral("/api/zhuxiaohuifuapi/getConfig"), {}, QVariantMap());
}

QCoro::Task<QJsonValue> ZhuxiaohuifuService::getStatistics(std::optional<int> carType) {
    return Net::post(QStringLiteral("/api/zhuxiaohuifuapi/getStatistics"), {},
                     special_bank::statisticsBody(carType));
}

QCoro::Task<QJsonValue> ZhuxiaohuifuService::getTestQuestions(int carType, int count, int random,
                                                              std::optional<int> questionType) {
    // The values travel in the body, the third argument; the second, for parameters in the
    // address, stays empty.
    return Net::post(QStringLiteral("/api/zhuxiaohuifuapi/getTestQuestions"), {},
                     special_bank::testQuestionsBody(carType, count, random, questionType));
}
