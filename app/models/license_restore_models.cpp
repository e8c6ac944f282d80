/*
 * Carries one recovery question between the bank's JSON and the key set that QuestionModel reads.
 * fromJson fills the record, accepting alternative names for some keys; toJson writes it back
 * under the primary names. toQuestionModelJson is the one-way conversion: it recodes the question
 * type, turns the answer number into a letter through convertAnswerToLetter and picks one
 * explanation and one recording per slot from several candidates.
 */
#include "models/license_restore_models.h"

#include "models/special_bank_json.h"

#include <QJsonArray>

using namespace special_json;

LicenseRestoreQuestion LicenseRestoreQuestion::fromJson(const QJsonValue& value) {
    const QJsonObject json = objectOf(value, "cancellation-recovery question");
    LicenseRestoreQuestion q;
    q.id = intOr(json, "id", 0);
    q.questionId = intOr(json, "question_id", 0);
    q.carTypeId = intOr(json, {"car_type_id", "car_type"}, 0);
    q.carTypeName = textOr(json, {"car_type_name", "car_type_text"});
    q.carSubjectId = intOr(json, "car_subject_id", 0);
    q.carSubjectName = textOr(json, "car_subject_name");
    // The default matters later: a record without a type counts as 1, which toQuestionModelJson
    // writes as true/false.
    q.questionType = intOr(json, "question_type", 1);
    q.questionTypeText = textOr(json, "question_type_text");
    q.question = textOr(json, "question");
    q.image = textOrNone(json, "image");
    q.gif = textOrNone(json, "gif");
    q.answerOptions = special_json::answerOptions(json.value(QLatin1String("answer_options")));
    q.answerCorrect = textOrNone(json, "answer_correct");
    q.keywords = textOrNone(json, "keywords");
    q.skillText = textOrNone(json, "skill_text");
    q.explainVoiceText = textOrNone(json, "explain_voice_text");
    q.videoSkill = textOrNone(json, "video_skill");
    q.videoClass = textOrNone(json, "video_class");
    // Both voices share the fallback "question_voice", so a reply holding only that key gives the
    // two members the same recording.
    q.questionVoiceMan = textOrNone(json, {"question_voice_man", "question_voice"});
    q.questionVoiceWoman = textOrNone(json, {"question_voice_woman", "question_voice"});
    q.skillVoiceMan = textOrNone(json, "skill_voice_man");
    q.skillVoiceWoman = textOrNone(json, "skill_voice_woman");
    q.explainVoiceMan = textOrNone(json, "explain_voice_man");
    q.explainVoiceWoman = textOrNone(json, "explain_voice_woman");
    return q;
}

// The alternative key names are not written. A recording read from "question_voice" comes out
// under both question_voice_man and question_voice_woman, so the output still reads back into
// equal voices.
QJsonObject LicenseRestoreQuestion::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("question_id"), questionId},
            {QStringLiteral("car_type_id"), carTypeId},
            {QStringLiteral("car_type_name"), carTypeName},
            {QStringLiteral("car_subject_id"), carSubjectId},
            {QStringLiteral("car_subject_name"), carSubjectName},
            {QStringLiteral("question_type"), questionType},
            {QStringLiteral("question_type_text"), questionTypeText},
            {QStringLiteral("question"), question},
            {QStringLiteral("image"), orNull(image)},
            {QStringLiteral("gif"), orNull(gif)},
            {QStringLiteral("answer_options"), QJsonArray::fromStringList(answerOptions)},
            {QStringLiteral("answer_correct"), orNull(answerCorrect)},
            {QStringLiteral("keywords"), orNull(keywords)},
            {QStringLiteral("skill_text"), orNull(skillText)},
            {QStringLiteral("explain_voice_text"), orNull(explainVoiceText)},
            {QStringLiteral("video_skill"), orNull(videoSkill)},
            {QStringLiteral("video_class"), orNull(videoClass)},
            {QStringLiteral("question_voice_man"), orNull(questionVoiceMan)},
            {QStringLiteral("question_voice_woman"), orNull(questionVoiceWoman)},
            {QStringLiteral("skill_voice_man"), orNull(skillVoiceMan)},
            {QStringLiteral("skill_voice_woman"), orNull(skillVoiceWoman)},
            {QStringLiteral("explain_voice_man"), orNull(explainVoiceMan)},
            {QStringLiteral("explain_voice_woman"), orNull(explainVoiceWoman)}};
}

namespace {
// The first value that is present (an empty text counts as present).
std::optional<QString> firstPresent(std::initializer_list<const std::optional<QString>*> values) {
    // The list holds addresses of the optionals, so no text is copied until one is chosen. The
    // pointers are dereferenced unchecked and must not be null; the order of the list is the order
    // of preference.
    for (const auto* v : values)
        if (*v)
            return *v;
    return std::nullopt;
}
} // namespace

// The value types follow QuestionModel's reading rules: "cate" must be a text there, so carTypeId
// 3 is written as "3", while "status" must be a number and is inserted as one.
QJsonObject LicenseRestoreQuestion::toQuestionModelJson() const {
    // The two forms number their types differently: 1 here is true/false, which is "2" in the
    // common form. Every other value, not just 2, becomes "1", single choice.
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("lang"), QStringLiteral("zh")},
                     {QStringLiteral("cate"), QString::number(carTypeId)},
                     {QStringLiteral("kemu"), QStringLiteral("1")},
                     {QStringLiteral("type"), questionType == 1 ? QStringLiteral("2") : QStringLiteral("1")},
                     {QStringLiteral("question"), question}};
    putOptions(json, answerOptions);
    // isUserAnswerRight compares letters, so an answer "3" has to arrive as "C" or a learner's
    // choice of C would be judged wrong.
    json.insert(QStringLiteral("right"), orNull(convertAnswerToLetter(answerCorrect)));
    // Presence decides, not content: a skillText that is present but empty still hides
    // explainVoiceText. With neither present the explanation is an empty text.
    json.insert(QStringLiteral("explain"), skillText ? *skillText : explainVoiceText.value_or(QString()));
    json.insert(QStringLiteral("question_voice"),
                orNull(firstPresent({&questionVoiceWoman, &questionVoiceMan})));
    // Seven candidates in order of preference, the woman's recording ahead of the man's in each
    // pair. The question's own recordings come last, so they are used only when the five before
    // them are absent.
    json.insert(QStringLiteral("explain_voice"),
                orNull(firstPresent({&skillVoiceWoman, &skillVoiceMan, &explainVoiceWoman, &explainVoiceMan,
                                     &videoSkill, &questionVoiceWoman, &questionVoiceMan})));
    json.insert(QStringLiteral("image"), orNull(image));
    // This and "status" are fixed for every converted question; nothing in the record feeds them.
    json.insert(QStringLiteral("hard"), QStringLiteral("2"));
    json.insert(QStringLiteral("status"), 1);
    return json;
}

// Matches the whole text exactly, without trimming or splitting: "2" becomes "B", while "12",
// "1|3" or an answer that is already "B" passes through as it is.
std::optional<QString> convertAnswerToLetter(const std::optional<QString>& answer) {
    // The presence test has to come first, as the second half dereferences the optional. An empty
    // text is treated like a missing answer.
    if (!answer || answer->isEmpty())
        return std::nullopt;
    if (*answer == QLatin1String("1"))
        return QStringLiteral("A");
    if (*answer == QLatin1String("2"))
        return QStringLiteral("B");
    if (*answer == QLatin1String("3"))
        return QStringLiteral("C");
    if (*answer == QLatin1String("4"))
        return QStringLiteral("D");
    return answer;
}
