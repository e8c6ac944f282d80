#pragma once
// Readers shared by the special banks' records. Their rules are stricter than the ordinary bank's:
// a whole-number key must hold a whole number, a text key a text; a missing or null value gives the
// default. Anything else throws std::runtime_error naming the key, which fails the whole list.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

namespace special_json {
int intOr(const QJsonObject& json, const char* key, int fallback);
QString textOr(const QJsonObject& json, const char* key, const QString& fallback = {});
std::optional<QString> textOrNone(const QJsonObject& json, const char* key);
// The first key that is present and not null wins.
int intOr(const QJsonObject& json, std::initializer_list<const char*> keys, int fallback);
QString textOr(const QJsonObject& json, std::initializer_list<const char*> keys,
               const QString& fallback = {});
std::optional<QString> textOrNone(const QJsonObject& json, std::initializer_list<const char*> keys);
// The value's text form (numbers without a fraction print as integers); none when missing or null.
std::optional<QString> looseTextOrNone(const QJsonObject& json, const char* key);
// A list gives the text form of each element; anything else gives an empty list.
QStringList answerOptions(const QJsonValue& value);
// The object of a record; a value of another kind throws.
QJsonObject objectOf(const QJsonValue& value, const char* what);
// JSON null for none.
QJsonValue orNull(const std::optional<QString>& value);
} // namespace special_json
