/*
 * Sends the three-ability requests and turns the JSON answers into records, with errors ending as
 * empty results instead of exceptions. Each coroutine keeps the request and the parsing inside one
 * try block, so a malformed answer, on which the helpers throw, takes the same way out as a failed
 * request. The caught exception is held in a local, logged after the handler, and followed by the
 * empty value.
 */
#include "services/three_ability_service.h"

#include "models/json_read.h"
#include "services/http_exception.h"
#include "services/net.h"
#include "utils/logger_util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <algorithm>
#include <stdexcept>

namespace {

// The count applies to one request: a mock exam calls this for type 1 and again for type 2, so it
// asks for 20 questions in all.
QVariantMap mockBody(int questionType) {
    return {{QStringLiteral("test_type"), 1},
            {QStringLiteral("count"), 10},
            {QStringLiteral("random"), 1},
            {QStringLiteral("question_type"), questionType}};
}

// getQuestionList repeats these values in a fixed log text and uses the same page and page size as
// fall-backs, so change them together.
QVariantMap listBody() {
    return {{QStringLiteral("test_type"), 0},
            {QStringLiteral("question_type"), 0},
            {QStringLiteral("difficulty"), 0},
            {QStringLiteral("page"), 1},
            {QStringLiteral("pageSize"), 100}};
}

// Lets the console lines show the shape of an answer without its content. The switch has no
// default label, so a compiler can warn about an unhandled type.
QString kindOf(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::Object:
        return QStringLiteral("map");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

// The "questions" of an answer as records; a missing or null list gives none.
QList<ThreeAbilityQuestion> questionsOf(const QJsonValue& data, const char* key) {
    // Needed because toObject() on another type gives an empty object, which would pass for an
    // answer without questions. The array check below guards toArray() in the same way.
    if (!data.isObject())
        throw std::runtime_error("answer is not a map");
    const QJsonValue list = data.toObject().value(QLatin1String(key));
    QList<ThreeAbilityQuestion> out;
    if (list.isUndefined() || list.isNull())
        return out;
    if (!list.isArray())
        throw std::runtime_error(std::string("field \"") + key + "\" is not a list");
    for (const QJsonValue& item : list.toArray())
        out.append(ThreeAbilityQuestion::fromJson(item));
    return out;
}

// The fall-back is used when looseInt yields no value.
int intOf(const QJsonObject& o, const char* key, int fallback) {
    return json_read::looseInt(o, key).value_or(fallback);
}

} // namespace

QCoro::Task<std::optional<ThreeAbilityStatistics>> ThreeAbilityService::getStatistics() {
    // Declared outside the try block so that the exception outlives its handler and can be logged
    // below.
    std::exception_ptr error;
    try {
        const QJsonValue data =
            co_await Net::post(QStringLiteral("/api/sanliapi/getStatistics"), {}, QVariantMap());
        // Converted inside the try block, so an exception from fromJson also ends as nullopt.
        co_return ThreeAbilityStatistics::fromJson(data);
    } catch (...) {
        error = std::current_exception();
    }
    debugPrint(QStringLiteral("获取统计数据失败: ") + errorDetailOf(error));
    co_return std::nullopt;
}

QCoro::Task<QList<ThreeAbilityQuestion>> ThreeAbilityService::getMockExamQuestions() {
    std::exception_ptr error;
    try {
        debugPrint(QStringLiteral("=== getMockExamQuestions 开始 ==="));
        debugPrint(QStringLiteral("testType: 1"));
        // The requests run one after the other. If the second fails, the answer to the first is
        // dropped too, so a half exam is never returned.
        const QJsonValue trueFalseCount =
            co_await Net::post(QStringLiteral("/api/sanliapi/getTestQuestions"), {}, mockBody(1));
        debugPrint(QStringLiteral("判断题响应: ") + kindOf(trueFalseCount));
        const QJsonValue singleChoiceCount =
            co_await Net::post(QStringLiteral("/api/sanliapi/getTestQuestions"), {}, mockBody(2));
        debugPrint(QStringLiteral("单选题响应: ") + kindOf(singleChoiceCount));

        QList<ThreeAbilityQuestion> result = questionsOf(trueFalseCount, "questions");
        debugPrint(QStringLiteral("添加了 %1 道判断题").arg(result.size()));
        const QList<ThreeAbilityQuestion> second = questionsOf(singleChoiceCount, "questions");
        result.append(second);
        debugPrint(QStringLiteral("添加了 %1 道单选题").arg(second.size()));

        // Until here all true/false questions stand before the single-choice ones; the shuffle
        // mixes them in place and leaves the count unchanged.
        std::shuffle(result.begin(), result.end(), *QRandomGenerator::global());
        debugPrint(QStringLiteral("总共获取了 %1 道题目").arg(result.size()));
        co_return result;
    } catch (...) {
        error = std::current_exception();
    }
    debugPrint(QStringLiteral("获取模拟考试题目失败: ") + errorDetailOf(error));
    debugPrint(QStringLiteral("堆栈: (not available)"));
    // Two valid answers without questions give the same empty list, so a caller cannot tell that
    // case from a failure.
    co_return QList<ThreeAbilityQuestion>();
}

QCoro::Task<ThreeAbilityQuestionPage> ThreeAbilityService::getQuestionList() {
    std::exception_ptr error;
    try {
        debugPrint(QStringLiteral("=== ThreeAbilityService.getQuestionList 开始 ==="));
        debugPrint(QStringLiteral("参数: test_type=0, question_type=0, difficulty=0, page=1, pageSize=100"));
        const QJsonValue data =
            co_await Net::post(QStringLiteral("/api/sanliapi/getQuestionList"), {}, listBody());
        debugPrint(QStringLiteral("响应类型: ") + kindOf(data));
        // questionsOf makes this check as well; doing it here stops before the lines below log and
        // read an empty object.
        if (!data.isObject())
            throw std::runtime_error("answer is not a map");
        const QJsonObject object = data.toObject();
        const QJsonValue list = object.value(QLatin1String("list"));
        // The length is for the log only: a value that is no list shows 0 here, and questionsOf
        // then decides whether it means no questions or an error.
        debugPrint(QStringLiteral("list 类型: ") + kindOf(list) +
                   QStringLiteral(", 长度: %1").arg(list.isArray() ? list.toArray().size() : 0));
        ThreeAbilityQuestionPage page;
        page.list = questionsOf(data, "list");
        debugPrint(QStringLiteral("转换后题目数: %1").arg(page.list.size()));
        // The fall-backs equal the defaults of ThreeAbilityQuestionPage. An answer holding 3
        // questions and no other field gives total 0, page 1, pageSize 100 and totalPages 0, so
        // total need not match the list's length.
        page.total = intOf(object, "total", 0);
        page.page = intOf(object, "page", 1);
        page.pageSize = intOf(object, "pageSize", 100);
        page.totalPages = intOf(object, "totalPages", 0);
        co_return page;
    } catch (...) {
        error = std::current_exception();
    }
    debugPrint(QStringLiteral("=== ThreeAbilityService.getQuestionList 错误 ==="));
    debugPrint(QStringLiteral("错误: ") + errorDetailOf(error));
    debugPrint(QStringLiteral("堆栈: (not available)"));
    co_return ThreeAbilityQuestionPage();
}
