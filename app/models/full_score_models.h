#pragma once
// Records of the full-score study bank (满分学习): its question, statistics and categories. A question
// converts to the common question form so the practice and exam pages can show it.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Number of questions of one kind in a special bank.
struct QuestionTypeCount {
    int type = 0;
    QString name;
    int count = 0;

    static QuestionTypeCount fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const QuestionTypeCount&) const = default;
};

// "total" and "types" of a special bank's statistics answer.
struct BankStatistics {
    int total = 0;
    QList<QuestionTypeCount> types;

    static BankStatistics fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const BankStatistics&) const = default;
};
using FullScoreStatistics = BankStatistics;

// A full-score study category.
struct FullScoreCarType {
    int id = 0;
    QString name;
    QString ugName;
    int count = 0;

    static FullScoreCarType fromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const FullScoreCarType&) const = default;
};

struct FullScoreQuestion {
    int id = 0;
    int carType = 1;
    QString carTypeText;
    int questionType = 1; // 1 true/false, 2 single choice, 3 multiple choice
    QString questionTypeText;
    QString question;
    std::optional<QString> image;
    QStringList answerOptions;
    std::optional<QString> answerCorrect; // letters, e.g. "A" or "A|C"
    std::optional<QString> keywords;
    std::optional<QString> skillText;
    std::optional<QString> explainText;
    std::optional<QString> videoSkill;
    std::optional<QString> videoClass;
    std::optional<QString> questionVoice;
    std::optional<QString> explainVoice;

    // Throws std::runtime_error naming the key when a value has the wrong kind.
    static FullScoreQuestion fromJson(const QJsonValue& json);
    // Every key but "explain_voice".
    QJsonObject toJson() const;
    // The question in the common question form (read it with QuestionModel::fromJson).
    QJsonObject toQuestionModelJson() const;

    // The recording of the answer skill: the explain voice, else the video skill, when it is audio;
    // else the question voice.
    std::optional<QString> skillAudioUrl() const;
    static bool isAudioUrl(const std::optional<QString>& text);

    bool operator==(const FullScoreQuestion&) const = default;
};

// Option texts as the common question form's "a" to "d" (none past the last option).
void putOptions(QJsonObject& json, const QStringList& options);
