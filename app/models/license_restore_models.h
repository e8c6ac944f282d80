#pragma once
// Records of the licence cancellation-recovery bank (注销恢复). Its answers are option numbers
// ("1" to "4"), turned into letters when a question converts to the common question form.
#include "models/full_score_models.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

using LicenseRestoreStatistics = BankStatistics;

struct LicenseRestoreQuestion {
    int id = 0;
    int questionId = 0;
    int carTypeId = 0;   // "car_type_id", else "car_type"
    QString carTypeName; // "car_type_name", else "car_type_text"
    int carSubjectId = 0;
    QString carSubjectName;
    int questionType = 1; // 1 true/false, 2 single choice
    QString questionTypeText;
    QString question;
    std::optional<QString> image;
    std::optional<QString> gif;
    QStringList answerOptions;
    std::optional<QString> answerCorrect;
    std::optional<QString> keywords;
    std::optional<QString> skillText;
    std::optional<QString> explainVoiceText;
    std::optional<QString> videoSkill;
    std::optional<QString> videoClass;
    std::optional<QString> questionVoiceMan;   // "question_voice_man", else "question_voice"
    std::optional<QString> questionVoiceWoman; // "question_voice_woman", else "question_voice"
    std::optional<QString> skillVoiceMan;
    std::optional<QString> skillVoiceWoman;
    std::optional<QString> explainVoiceMan;
    std::optional<QString> explainVoiceWoman;

    // Throws std::runtime_error naming the key when a value has the wrong kind.
    static LicenseRestoreQuestion fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    QJsonObject toQuestionModelJson() const;

    bool operator==(const LicenseRestoreQuestion&) const = default;
};

// "1" → "A" … "4" → "D"; none or "" → none; anything else unchanged.
std::optional<QString> convertAnswerToLetter(const std::optional<QString>& answer);
