/*
 * Turns a vehicle choice and the special banks' answers into the settings and questions an exam
 * uses. The vehicle is first classed by id, name or type, and that class picks question counts and
 * points; baseSetting supplies the fields the regular and mock settings share. Question answers
 * pass through questionsArray, then item by item through a converter that maps the bank's numeric
 * question type to the common text code. The functions keep no state between calls.
 */
#include "utils/home_conversions.h"

#include "services/question_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <stdexcept>

namespace home_conversions {
namespace {

// A missing name becomes empty text, which matches none of the searched parts.
QString lowerName(const ConfigItemModel& v) {
    return v.name.value_or(QString()).toLower();
}
QString lowerType(const ConfigItemModel& v) {
    return v.type.value_or(QString()).toLower();
}

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.contains(QString::fromUtf8(part)))
            return true;
    return false;
}

ExamSettingModel baseSetting(const std::optional<ConfigItemModel>& vehicle, int id, const QString& kemu) {
    ExamSettingModel s;
    s.id = id;
    // Without a vehicle or an id the category is 0.
    s.categoryId = vehicle && vehicle->id ? *vehicle->id : 0;
    s.kemu = kemu;
    s.examMinute = QStringLiteral("45");
    s.examScore = QStringLiteral("90");
    return s;
}

// A missing or null "questions" counts as an empty bank, while a wrong shape throws, so callers
// can tell no questions from a malformed answer.
QJsonArray questionsArray(const QJsonValue& data) {
    if (!data.isObject())
        throw std::runtime_error("answer is not a map");
    const QJsonValue list = data.toObject().value(QLatin1String("questions"));
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        throw std::runtime_error("field \"questions\" is not a list");
    return list.toArray();
}

} // namespace

bool isMotorcycle(const std::optional<ConfigItemModel>& vehicle) {
    if (!vehicle)
        return false;
    // Comparing an empty optional id with 4 is simply false, so a vehicle without an id can still
    // match by name or type.
    return vehicle->id == 4 || containsAny(lowerName(*vehicle), {"摩托", "motor"}) ||
           lowerType(*vehicle).contains(QLatin1String("motuo"));
}

bool isTruckOrBus(const std::optional<ConfigItemModel>& vehicle) {
    if (!vehicle)
        return false;
    return vehicle->id == 2 || vehicle->id == 3 ||
           containsAny(lowerName(*vehicle), {"货车", "大车", "客车", "truck", "bus"}) ||
           containsAny(lowerType(*vehicle), {"huoche", "keche"});
}

QList<ExamSettingModel> rebuildExamSettings(const std::optional<ConfigItemModel>& vehicle) {
    const bool motorcycle = isMotorcycle(vehicle);
    // Motorcycle wins when both classes match, for example id 2 with a name containing "摩托".
    const bool truckOrBus = isTruckOrBus(vehicle) && !motorcycle;

    ExamSettingModel one = baseSetting(vehicle, 1, QStringLiteral("1"));
    if (motorcycle) {
        // 20 × 2 + 30 × 2 gives 100 points from 50 questions; the other branch reaches 100 with 40
        // + 60 questions at 1 point.
        one.panduan = 20, one.panduanFen = 2, one.danxuan = 30, one.danxuanFen = 2, one.examCount = 50;
    } else {
        one.panduan = 40, one.panduanFen = 1, one.danxuan = 60, one.danxuanFen = 1, one.examCount = 100;
    }

    ExamSettingModel four = baseSetting(vehicle, 2, QStringLiteral("4"));
    // Both branches total 100 points: 40 + 40 + 20 at 1 point, or (20 + 20 + 10) × 2 with half as
    // many questions.
    if (truckOrBus) {
        four.panduan = 40, four.panduanFen = 1, four.danxuan = 40, four.danxuanFen = 1;
        four.duoxuan = 20, four.duoxuanFen = 1, four.examCount = 100;
    } else {
        four.panduan = 20, four.panduanFen = 2, four.danxuan = 20, four.danxuanFen = 2;
        four.duoxuan = 10, four.duoxuanFen = 2, four.examCount = 50;
    }
    return {one, four};
}

QString carTypeCode(const std::optional<ConfigItemModel>& vehicle) {
    return question_service::vehicleCode(vehicle);
}

int modeApiCarType(const std::optional<ConfigItemModel>& vehicle) {
    // Id 4, which isMotorcycle accepts, falls outside the range and is sent as 1.
    if (vehicle && vehicle->id && *vehicle->id >= 1 && *vehicle->id <= 3)
        return *vehicle->id;
    return 1;
}

ExamSettingModel manfenMockSetting(const std::optional<ConfigItemModel>& vehicle, int panduan, int danxuan,
                                   int duoxuan) {
    const int points = isMotorcycle(vehicle) ? 2 : 1;
    ExamSettingModel s = baseSetting(vehicle, kFullScoreMockSettingId, QStringLiteral("1"));
    s.panduan = panduan, s.panduanFen = points;
    s.danxuan = danxuan, s.danxuanFen = points;
    s.duoxuan = duoxuan, s.duoxuanFen = points;
    // The count follows the numbers passed in: 10, 20 and 5 give 35, whatever the regular exam
    // size is.
    s.examCount = panduan + danxuan + duoxuan;
    return s;
}

ExamSettingModel zhuxiaoMockSetting(const std::optional<ConfigItemModel>& vehicle, int panduan, int danxuan) {
    ExamSettingModel s = baseSetting(vehicle, kLicenseRestoreMockSettingId, QStringLiteral("1"));
    s.panduan = panduan, s.panduanFen = 2;
    s.danxuan = danxuan, s.danxuanFen = 2;
    // duoxuan is not set in this function, so the count sums two kinds.
    s.examCount = panduan + danxuan;
    return s;
}

QuestionModel fullScoreToQuestion(const FullScoreQuestion& question) {
    QuestionModel q = QuestionModel::fromJson(question.toQuestionModelJson());
    // Replaces whatever type the JSON step produced: 1 becomes "2", 3 becomes "3", and other
    // values become "1".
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
    // Filled field by field instead of through JSON, so a field not assigned here keeps the
    // model's default.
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
    // Type 1 gets two fixed options and ignores the question's own answerOptions.
    if (question.questionType == 1) {
        q.a = QStringLiteral("正确");
        q.b = QStringLiteral("错误");
    } else {
        // Pointers to the four fields let the loop fill them by index. Three options leave d
        // untouched; a fifth one is dropped.
        std::optional<QString>* options[] = {&q.a, &q.b, &q.c, &q.d};
        for (int i = 0; i < 4 && i < question.answerOptions.size(); ++i)
            *options[i] = question.answerOptions[i];
    }
    q.right = question.answerCorrect;
    return q;
}

QuestionList parseFullScoreQuestions(const QJsonValue& data) {
    // An exception from one item leaves the function, so the caller gets the full list or none.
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
} // namespace home_conversions
