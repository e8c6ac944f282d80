#pragma once
// Server calls of the two special banks that speak the same three requests under their own path
// prefix: full-score study (满分学习, "/api/manfenxuexiapi/") and licence cancellation-recovery
// (注销恢复, "/api/zhuxiaohuifuapi/"). Each returns the envelope's data and lets every error through
// (HttpException from the request layer); callers show their own message.
#include "models/study_mode.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <optional>

class SpecialBankService {
public:
    static const SpecialBankService& fullScore();
    static const SpecialBankService& licenseRestore();
    // The bank of a special study mode (full-score study, else cancellation recovery).
    static const SpecialBankService& forMode(StudyMode mode);

    // Data map whose "categories" lists the bank's vehicle categories.
    QCoro::Task<QJsonValue> getConfig() const;
    // Data map with "total" and "types"; "car_type" is sent only when carType is given and > 0.
    QCoro::Task<QJsonValue> getStatistics(std::optional<int> carType = std::nullopt) const;
    // Data map whose "questions" lists the bank's question maps. Question types: 1 true/false,
    // 2 single choice, 3 multiple choice (full-score only); "question_type" is sent only when given
    // and > 0.
    QCoro::Task<QJsonValue> getTestQuestions(int carType, int count, int random,
                                             std::optional<int> questionType = std::nullopt) const;

    QString pathPrefix() const { return _prefix; }

    // Request bodies: {"car_type"} only when given and greater than 0.
    static QVariantMap statisticsBody(std::optional<int> carType);
    // {"car_type","count","random"} plus "question_type" only when given and greater than 0.
    static QVariantMap testQuestionsBody(int carType, int count, int random, std::optional<int> questionType);

private:
    explicit SpecialBankService(QString prefix) : _prefix(std::move(prefix)) {}
    QString _prefix;
};
