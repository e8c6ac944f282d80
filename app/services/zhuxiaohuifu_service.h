#pragma once
// Server calls of the licence cancellation-recovery bank (注销恢复). Each returns the envelope's data and
// lets every error through (HttpException from the request layer); callers show their own message.
#include <QCoroTask>
#include <QJsonValue>
#include <optional>

class ZhuxiaohuifuService {
public:
    // Data map whose "categories" lists category maps ("id", "name").
    static QCoro::Task<QJsonValue> getConfig();
    // Data map with "total" and "types"; "car_type" is sent only when carType is given and > 0.
    static QCoro::Task<QJsonValue> getStatistics(std::optional<int> carType = std::nullopt);
    // Data map whose "questions" lists ZhuxiaohuifuQuestion maps. Question types: 1 true/false,
    // 2 single choice; "question_type" is sent only when given and > 0.
    static QCoro::Task<QJsonValue> getTestQuestions(int carType, int count, int random,
                                                    std::optional<int> questionType = std::nullopt);
};
