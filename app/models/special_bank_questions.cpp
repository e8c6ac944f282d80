/*
 * Converts special-bank records to QuestionModel. Full-score and licence-restore questions go
 * through JSON: the record writes itself with toQuestionModelJson, QuestionModel::fromJson reads
 * that, and the type is then set from questionType. Three-ability questions are copied field by
 * field instead. The two parsers run each item of the "questions" array through its record reader
 * and converter, so one item that throws loses the whole list.
 */
#include "models/special_bank_questions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

namespace special_bank_questions {
namespace {

QJsonArray questionsArray(const QJsonValue& data) {
    if (!data.isObject())
        throw std::runtime_error("answer is not a map");
    const QJsonValue list = data.toObject().value(QLatin1String("questions"));
    // A missing or null list counts as no questions and is not an error.
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        throw std::runtime_error("field \"questions\" is not a list");
    return list.toArray();
}

} // namespace

QuestionModel fullScoreToQuestion(const FullScoreQuestion& question) {
    QuestionModel q = QuestionModel::fromJson(question.toQuestionModelJson());
    // Set after fromJson, so this value replaces whatever type the JSON step gave. 1 becomes "2",
    // 3 stays "3", and any other number, 0 included, becomes "1".
    q.type = question.questionType == 1   ? QStringLiteral("2")
             : question.questionType == 3 ? QStringLiteral("3")
                                          : QStringLiteral("1");
    return q;
}

QuestionModel licenseRestoreToQuestion(const LicenseRestoreQuestion& question) {
    QuestionModel q = QuestionModel::fromJson(question.toQuestionModelJson());
    q.type = question.questionType == 1 ? QStringLiteral("2") : QStringLiteral("1");
    return q;
}

QuestionModel threeAbilityToQuestion(const ThreeAbilityQuestion& question) {
    QuestionModel q;
    q.id = question.id;
    q.lang = QStringLiteral("zh");
    q.cate = QStringLiteral("1");
    q.kemu = QStringLiteral("1");
    q.status = 1;
    q.type = question.questionType == 1 ? QStringLiteral("2") : QStringLiteral("1");
    q.question = question.title;
    if (!question.image.isEmpty())
        q.image = question.image;
    q.explain = question.explain;
    q.hard = QString::number(question.difficulty);
    // A true/false question gets these two fixed texts, and its own answerOptions are not looked
    // at.
    if (question.questionType == 1) {
        q.a = QStringLiteral("正确");
        q.b = QStringLiteral("错误");
    } else {
        std::optional<QString>* options[] = {&q.a, &q.b, &q.c, &q.d};
        // Both bounds matter: three options leave q.d as it was, and a fifth option is dropped
        // because there are only four slots.
        for (int i = 0; i < 4 && i < question.answerOptions.size(); ++i)
            *options[i] = question.answerOptions[i];
    }
    q.right = question.answerCorrect;
    return q;
}

QuestionList parseFullScoreQuestions(const QJsonValue& data) {
    QuestionList out;
    for (const QJsonValue& item : questionsArray(data))
        out.append(fullScoreToQuestion(FullScoreQuestion::fromJson(item)));
    return out;
}

QuestionList parseLicenseRestoreQuestions(const QJsonValue& data) {
    QuestionList out;
    for (const QJsonValue& item : questionsArray(data))
        out.append(licenseRestoreToQuestion(LicenseRestoreQuestion::fromJson(item)));
    return out;
}
} // namespace special_bank_questions
