/*
 * Reads values out of a JSON object by key. A single-key reader looks the value up, lets present
 * sort out missing and null, then passes the rest to wholeNumber or textValue, which throw through
 * fail, or to json_read::textForm in the loose reader. The key-list overloads only pick a key and
 * call the single-key reader, so both follow the same rules.
 */
#include "models/special_bank_json.h"

#include "models/json_read.h"

#include <QJsonArray>
#include <cmath>
#include <stdexcept>

namespace special_json {
namespace {
[[noreturn]] void fail(const char* key, const char* what) {
    throw std::runtime_error(std::string("field \"") + key + "\" " + what);
}

bool present(const QJsonValue& v) {
    return !v.isUndefined() && !v.isNull();
}

int wholeNumber(const QJsonValue& v, const char* key) {
    if (!v.isDouble())
        fail(key, "is not a whole number");
    const double d = v.toDouble();
    // The range test has to precede the cast, since converting a double that does not fit an int
    // is undefined behaviour. The limit is symmetric: 3.0 gives 3, 2.5 throws, 2147483647 passes
    // and -2147483648 throws.
    if (d != std::floor(d) || std::abs(d) > 2147483647.0)
        fail(key, "is not a whole number");
    return static_cast<int>(d);
}

QString textValue(const QJsonValue& v, const char* key) {
    if (!v.isString())
        fail(key, "is not a text");
    return v.toString();
}
} // namespace

int intOr(const QJsonObject& json, const char* key, int fallback) {
    const QJsonValue v = json.value(QLatin1String(key));
    return present(v) ? wholeNumber(v, key) : fallback;
}

QString textOr(const QJsonObject& json, const char* key, const QString& fallback) {
    const QJsonValue v = json.value(QLatin1String(key));
    return present(v) ? textValue(v, key) : fallback;
}

std::optional<QString> textOrNone(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (!present(v))
        return std::nullopt;
    return textValue(v, key);
}

// A key that wins with a value of the wrong kind throws, and later keys are not tried. For keys
// "a" and "b", {"a": null, "b": 5} gives 5, but {"a": "x", "b": 5} throws.
int intOr(const QJsonObject& json, std::initializer_list<const char*> keys, int fallback) {
    for (const char* key : keys)
        if (present(json.value(QLatin1String(key))))
            return intOr(json, key, fallback);
    return fallback;
}

QString textOr(const QJsonObject& json, std::initializer_list<const char*> keys, const QString& fallback) {
    for (const char* key : keys)
        if (present(json.value(QLatin1String(key))))
            return textOr(json, key, fallback);
    return fallback;
}

std::optional<QString> textOrNone(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (present(json.value(QLatin1String(key))))
            return textOrNone(json, key);
    return std::nullopt;
}

std::optional<QString> looseTextOrNone(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (!present(v))
        return std::nullopt;
    return json_read::textForm(v);
}

QStringList answerOptions(const QJsonValue& value) {
    QStringList out;
    if (!value.isArray())
        return out;
    const QJsonArray list = value.toArray();
    out.reserve(list.size());
    for (const QJsonValue& e : list)
        out.append(json_read::textForm(e));
    return out;
}

QJsonObject objectOf(const QJsonValue& value, const char* what) {
    if (!value.isObject())
        throw std::runtime_error(std::string(what) + " is not a JSON object");
    return value.toObject();
}

// A default QJsonValue is null, not undefined, so a key written with it stays in the object.
QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}
} // namespace special_json
