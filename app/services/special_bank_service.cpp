/*
 * Posts the three calls of a special bank by joining the instance's path prefix to a call name.
 * The two instances differ only in that prefix and are reached through the static accessors, as
 * the constructor is private. Each call hands back the request layer's task directly, adding no
 * reply checks of its own.
 */
#include "services/special_bank_service.h"

#include "services/net.h"

const SpecialBankService& SpecialBankService::fullScore() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const SpecialBankService service(QStringLiteral("/api/manfenxuexiapi/"));
    return service;
}

const SpecialBankService& SpecialBankService::licenseRestore() {
    static const SpecialBankService service(QStringLiteral("/api/zhuxiaohuifuapi/"));
    return service;
}

const SpecialBankService& SpecialBankService::forMode(StudyMode mode) {
    // Any mode other than fullScore gets the licenseRestore bank without an error, so callers must
    // rule out ordinary modes first.
    return mode == StudyMode::fullScore ? fullScore() : licenseRestore();
}

QCoro::Task<QJsonValue> SpecialBankService::getConfig() const {
    return Net::post(_prefix + QStringLiteral("getConfig"), {}, QVariantMap());
}

QCoro::Task<QJsonValue> SpecialBankService::getStatistics(std::optional<int> carType) const {
    return Net::post(_prefix + QStringLiteral("getStatistics"), {}, statisticsBody(carType));
}

QCoro::Task<QJsonValue> SpecialBankService::getTestQuestions(int carType, int count, int random,
                                                             std::optional<int> questionType) const {
    return Net::post(_prefix + QStringLiteral("getTestQuestions"), {},
                     testQuestionsBody(carType, count, random, questionType));
}

QVariantMap SpecialBankService::statisticsBody(std::optional<int> carType) {
    QVariantMap body;
    if (carType && *carType > 0)
        body.insert(QStringLiteral("car_type"), *carType);
    return body;
}

QVariantMap SpecialBankService::testQuestionsBody(int carType, int count, int random,
                                                  std::optional<int> questionType) {
    QVariantMap body{{QStringLiteral("car_type"), carType},
                     {QStringLiteral("count"), count},
                     {QStringLiteral("random"), random}};
    if (questionType && *questionType > 0)
        body.insert(QStringLiteral("question_type"), *questionType);
    return body;
}
