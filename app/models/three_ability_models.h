#pragma once
// Records of the three-ability test bank for older drivers (三力). The home controller converts its
// questions to the common question form directly.
#include "models/full_score_models.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

using ThreeAbilityTypeCount = QuestionTypeCount;

struct ThreeAbilityStatistics {
    int total = 0;
    QList<ThreeAbilityTypeCount> types;

    static ThreeAbilityStatistics fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const ThreeAbilityStatistics&) const = default;
};

struct ThreeAbilityQuestion {
    int id = 0;
    QString questionId; // the value's text form
    int testType = 0;
    QString testTypeText;
    int questionType = 0; // 1 true/false, 2 single choice
    QString questionTypeText;
    QString title;
    QString image;
    QStringList answerOptions;
    std::optional<QString> answerCorrect;
    std::optional<QString> explain;
    int difficulty = 0;
    QString difficultyText;

    // Throws std::runtime_error naming the key when a value has the wrong kind.
    static ThreeAbilityQuestion fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    bool operator==(const ThreeAbilityQuestion&) const = default;
};
