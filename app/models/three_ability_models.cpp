/*
 * Reads and writes the three-ability records. The statistics borrow BankStatistics for both
 * directions, so their JSON form is the one defined there. A question is read key by key with the
 * special_json readers: numbers and plain texts strictly, while the question id, answer and
 * explanation accept other kinds and keep their text form. toJson writes the same keys back from
 * the fields.
 */
#include "models/three_ability_models.h"

#include "models/json_read.h"
#include "models/special_bank_json.h"

#include <QJsonArray>
#include <stdexcept>

using namespace special_json;

ThreeAbilityStatistics ThreeAbilityStatistics::fromJson(const QJsonValue& value) {
    const BankStatistics s = BankStatistics::fromJson(value);
    return {s.total, s.types};
}

QJsonObject ThreeAbilityStatistics::toJson() const {
    return BankStatistics{total, types}.toJson();
}

ThreeAbilityQuestion ThreeAbilityQuestion::fromJson(const QJsonValue& value) {
    const QJsonObject json = objectOf(value, "three-ability question");
    ThreeAbilityQuestion q;
    q.id = intOr(json, "id", 0);
    // Unlike the answer and the explanation below, a missing id is not kept as none but becomes
    // "".
    q.questionId = looseTextOrNone(json, "question_id").value_or(QString());
    q.testType = intOr(json, "test_type", 0);
    q.testTypeText = textOr(json, "test_type_text");
    q.questionType = intOr(json, "question_type", 0);
    q.questionTypeText = textOr(json, "question_type_text");
    q.title = textOr(json, "title");
    q.image = textOr(json, "image");
    const QJsonValue options = json.value(QLatin1String("answer_options"));
    // The kind is checked here because answerOptions would turn a value that is not a list into an
    // empty list without an error. Missing or null leaves the options empty.
    if (options.isArray())
        q.answerOptions = special_json::answerOptions(options);
    else if (!options.isUndefined() && !options.isNull())
        throw std::runtime_error("field \"answer_options\" is not a list");
    q.answerCorrect = looseTextOrNone(json, "answer_correct");
    q.explain = looseTextOrNone(json, "explain");
    q.difficulty = intOr(json, "difficulty", 0);
    q.difficultyText = textOr(json, "difficulty_text");
    return q;
}

QJsonObject ThreeAbilityQuestion::toJson() const {
    // The output need not equal the input: a question_id read as the number 12 is written as the
    // text "12", and a missing title comes back as "". A missing answer or explanation is written
    // as null.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("question_id"), questionId},
            {QStringLiteral("test_type"), testType},
            {QStringLiteral("test_type_text"), testTypeText},
            {QStringLiteral("question_type"), questionType},
            {QStringLiteral("question_type_text"), questionTypeText},
            {QStringLiteral("title"), title},
            {QStringLiteral("image"), image},
            {QStringLiteral("answer_options"), QJsonArray::fromStringList(answerOptions)},
            {QStringLiteral("answer_correct"), orNull(answerCorrect)},
            {QStringLiteral("explain"), orNull(explain)},
            {QStringLiteral("difficulty"), difficulty},
            {QStringLiteral("difficulty_text"), difficultyText}};
}
