/*
 * Turns a server reply into a ReplyEnvelope. fromBytes parses the bytes, insists on a top-level
 * object and hands it to fromJson, which lets reader_rules judge the envelope fields and takes the
 * payload unchecked.
 */
#include "models/reply_envelope.h"

#include "models/reader_rules.h"

namespace {
using Value = reader_rules::QtValue<QJsonValue>;

// The key's value, or nothing when the key is absent.
std::optional<Value> member(const QJsonObject& json, const char* key) {
    const auto it = json.constFind(QLatin1String(key));
    return it == json.constEnd() ? std::nullopt : std::optional<Value>(Value{it.value()});
}

const Value* ptr(const std::optional<Value>& v) {
    return v ? &*v : nullptr;
}
} // namespace

ReplyEnvelope ReplyEnvelope::fromJson(const QJsonObject& json) {
    ReplyEnvelope model;
    // The optional returned by member lives until the end of this full expression, so the pointer
    // from ptr is valid during the reader call but must not be kept.
    model.code = reader_rules::envelopeCode(ptr(member(json, "code")));
    model.msg = reader_rules::envelopeText(ptr(member(json, "msg")), "msg");
    model.time = reader_rules::envelopeText(ptr(member(json, "time")), "time");
    // An absent key gives an undefined value here, while an explicit null stays null.
    model.data = json.value(QLatin1String("data"));
    return model;
}

ReplyEnvelope ReplyEnvelope::fromBytes(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw std::runtime_error("response is not JSON: " + parseError.errorString().toStdString());
    if (!doc.isObject())
        throw std::runtime_error("response is not a JSON object");
    return fromJson(doc.object());
}
