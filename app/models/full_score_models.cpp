/*
 * Turns the full-score bank's JSON into records and back, and recasts a question in the common
 * question form. Each fromJson first has objectOf turn the value into an object, then reads it key
 * by key with a fallback for the plain fields; BankStatistics builds its list through
 * QuestionTypeCount. toQuestionModelJson renumbers the question type, spreads the options over
 * four keys with putOptions and takes its explanation recording from skillAudioUrl.
 */
#include "models/full_score_models.h"

#include "models/special_bank_json.h"

#include <QJsonArray>
#include <stdexcept>

using namespace special_json;

QuestionTypeCount QuestionTypeCount::fromJson(const QJsonValue& value) {
    const QJsonObject json = objectOf(value, "question type count");
    // Filled by position, so this list has to follow the order of the struct's fields; swapping
    // type and count there would still compile.
    return {intOr(json, "type", 0), textOr(json, "name"), intOr(json, "count", 0)};
}

QJsonObject QuestionTypeCount::toJson() const {
    return {{QStringLiteral("type"), type}, {QStringLiteral("name"), name}, {QStringLiteral("count"), count}};
}

BankStatistics BankStatistics::fromJson(const QJsonValue& value) {
    const QJsonObject json = objectOf(value, "statistics");
    BankStatistics s;
    // The total is taken as sent and is not compared with the sum of the counts in types.
    s.total = intOr(json, "total", 0);
    const QJsonValue types = json.value(QLatin1String("types"));
    if (types.isArray()) {
        for (const QJsonValue& t : types.toArray())
            s.types.append(QuestionTypeCount::fromJson(t));
    } else if (!types.isUndefined() && !types.isNull()) {
        throw std::runtime_error("field \"types\" is not a list");
    }
    return s;
}

QJsonObject BankStatistics::toJson() const {
    QJsonArray list;
    for (const QuestionTypeCount& t : types)
        list.append(t.toJson());
    return {{QStringLiteral("total"), total}, {QStringLiteral("types"), list}};
}

FullScoreCarType FullScoreCarType::fromJson(const QJsonValue& value) {
    const QJsonObject json = objectOf(value, "category");
    return {intOr(json, "id", 0), textOr(json, "name"), textOr(json, "ug_name"), intOr(json, "count", 0)};
}

QJsonObject FullScoreCarType::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("ug_name"), ugName},
            {QStringLiteral("count"), count}};
}

FullScoreQuestion FullScoreQuestion::fromJson(const QJsonValue& value) {
    const QJsonObject json = objectOf(value, "full-score question");
    FullScoreQuestion q;
    q.id = intOr(json, "id", 0);
    // Without a car_type the question falls to 1, and without a question_type it counts as
    // true/false, matching the defaults in the struct.
    q.carType = intOr(json, "car_type", 1);
    q.carTypeText = textOr(json, "car_type_text");
    q.questionType = intOr(json, "question_type", 1);
    q.questionTypeText = textOr(json, "question_type_text");
    q.question = textOr(json, "question");
    q.image = textOrNone(json, "image");
    // The namespace has to be spelled out: inside this member function the plain name would find
    // the field answerOptions first and hide the helper.
    q.answerOptions = special_json::answerOptions(json.value(QLatin1String("answer_options")));
    q.answerCorrect = textOrNone(json, "answer_correct");
    q.keywords = textOrNone(json, "keywords");
    q.skillText = textOrNone(json, "skill_text");
    q.explainText = textOrNone(json, "explain_text");
    q.videoSkill = textOrNone(json, "video_skill");
    q.videoClass = textOrNone(json, "video_class");
    q.questionVoice = textOrNone(json, "question_voice");
    q.explainVoice = textOrNone(json, "explain_voice");
    return q;
}

QJsonObject FullScoreQuestion::toJson() const {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("car_type"), carType},
            {QStringLiteral("car_type_text"), carTypeText},
            {QStringLiteral("question_type"), questionType},
            {QStringLiteral("question_type_text"), questionTypeText},
            {QStringLiteral("question"), question},
            {QStringLiteral("image"), orNull(image)},
            {QStringLiteral("answer_options"), QJsonArray::fromStringList(answerOptions)},
            {QStringLiteral("answer_correct"), orNull(answerCorrect)},
            {QStringLiteral("keywords"), orNull(keywords)},
            {QStringLiteral("skill_text"), orNull(skillText)},
            {QStringLiteral("explain_text"), orNull(explainText)},
            {QStringLiteral("video_skill"), orNull(videoSkill)},
            {QStringLiteral("video_class"), orNull(videoClass)},
            {QStringLiteral("question_voice"), orNull(questionVoice)}};
}

// Writes all four keys every time: two options fill a and b and leave c and d as JSON null, which
// keeps the key in the object. Options after the fourth are not written.
void putOptions(QJsonObject& json, const QStringList& options) {
    static const char* const letters[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        json.insert(QLatin1String(letters[i]), i < options.size() ? QJsonValue(options[i]) : QJsonValue());
}

// The two forms number the question types differently: true/false goes from 1 to "2", multiple
// choice stays "3", and single choice goes from 2 to "1", as does any unlisted number. The car
// type is sent as decimal text, so 1 becomes "1".
QJsonObject FullScoreQuestion::toQuestionModelJson() const {
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("lang"), QStringLiteral("zh")},
                     {QStringLiteral("cate"), QString::number(carType)},
                     {QStringLiteral("kemu"), QStringLiteral("1")},
                     {QStringLiteral("type"), questionType == 1   ? QStringLiteral("2")
                                              : questionType == 3 ? QStringLiteral("3")
                                                                  : QStringLiteral("1")},
                     {QStringLiteral("question"), question}};
    putOptions(json, answerOptions);
    json.insert(QStringLiteral("right"), orNull(answerCorrect));
    // A skill text that is present wins even when it is empty; with neither text the key holds an
    // empty text, not null.
    json.insert(QStringLiteral("explain"), skillText ? *skillText : explainText.value_or(QString()));
    json.insert(QStringLiteral("question_voice"), orNull(questionVoice));
    // Carries the recording picked by skillAudioUrl, which may be the video skill or the question
    // voice and not the explainVoice field itself.
    json.insert(QStringLiteral("explain_voice"), orNull(skillAudioUrl()));
    json.insert(QStringLiteral("image"), orNull(image));
    json.insert(QStringLiteral("hard"), QStringLiteral("2"));
    json.insert(QStringLiteral("status"), 1);
    return json;
}

// Tests the first two candidates because they may hold something other than audio: with a plain
// sentence in explainVoice and "tip.MP3" in videoSkill, the latter is returned. The question voice
// is handed back untested and may be none.
std::optional<QString> FullScoreQuestion::skillAudioUrl() const {
    if (isAudioUrl(explainVoice))
        return explainVoice;
    if (isAudioUrl(videoSkill))
        return videoSkill;
    return questionVoice;
}

bool FullScoreQuestion::isAudioUrl(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return false;
    const QString lower = text->toLower();
    // The markers are lower case, hence the lowered copy, and may stand anywhere in the text:
    // "a.mp3?v=2" matches, and so does a path under /uploads/ without an extension.
    for (const char* marker : {".mp3", ".wav", ".m4a", ".ogg", ".aac", "/uploads/"})
        if (lower.contains(QLatin1String(marker)))
            return true;
    return false;
}
