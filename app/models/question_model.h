#pragma once
// One exam question as the server sends it, with the learner's answer. Every practice, exam, result
// and special-bank screen works on these; the judging rule lives here so all of them agree.
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct QuestionModel {
    std::optional<int> id;
    QString lang;
    QString cate;
    std::optional<QString> area;
    QString kemu;
    // "1" single choice, "2" true/false, "3" multiple choice.
    QString type;
    std::optional<QString> tags;
    std::optional<QString> question;
    std::optional<QString> a;
    std::optional<QString> b;
    std::optional<QString> c;
    std::optional<QString> d;
    // One letter for types "1" and "2"; letters joined with "|" for type "3".
    std::optional<QString> right;
    std::optional<QString> questionVoice;
    std::optional<QString> explain;
    std::optional<QString> explainVoice;
    std::optional<QString> image;
    std::optional<QString> hard;
    // Kept as sent (integer or real) and written back unchanged.
    std::optional<double> status;
    // Option letters the learner chose, in the order of choosing.
    QStringList userAnswer;
    // Set by the practice and exam controllers once the answer was judged; never read or written as JSON.
    bool isSubmitted = false;

    // Throws std::runtime_error naming the key when a key holds a JSON type it may not hold.
    static QuestionModel fromJson(const QJsonObject& json);
    static QuestionModel fromJson(const QJsonValue& json);
    // All twenty keys in their fixed order; absent values as null.
    QJsonObject toJson() const;
    // The same in the fixed key order (QJsonObject sorts its keys).
    QByteArray toJsonBytes() const;

    bool isMultiple() const { return type == QLatin1String("3"); }
    // 单选题 / 判断题 / 多选题 in the current interface language, "--" for an unknown type.
    QString getQuestionTypeStr() const;
    bool isUserAnswerRight() const;

    bool operator==(const QuestionModel&) const = default;
};

// Every member moves by plain memory copy (QString, optional QString, QStringList), so lists of questions
// grow without copying each question.
Q_DECLARE_TYPEINFO(QuestionModel, Q_RELOCATABLE_TYPE);

using QuestionList = QList<QuestionModel>;
