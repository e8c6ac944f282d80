#pragma once
// Small readers shared by the model decoders. Each throws std::runtime_error naming the key.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace json_read {
// The value's text form parsed as an integer; nullopt when absent, null or not numeric.
std::optional<int> looseInt(const QJsonObject& json, const char* key);
// The value's text form; nullopt when absent or null.
std::optional<QString> looseText(const QJsonObject& json, const char* key);
// A text or null/absent; any other JSON type fails with an error naming the key.
std::optional<QString> strictText(const QJsonObject& json, const char* key);
// The text form of any JSON value as it would print ("3", "true", "abc").
QString textForm(const QJsonValue& v);
} // namespace json_read
