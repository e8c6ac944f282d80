#pragma once
// The server's answer envelope {"code", "msg", "time", "data"}.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

struct ReplyEnvelope {
    int code = 0;
    std::optional<QString> msg;
    std::optional<QString> time;
    QJsonValue data;

    // Throws std::runtime_error naming the key when "code" is missing or not numeric, or when
    // "msg" or "time" is present but neither text nor null.
    static ReplyEnvelope fromJson(const QJsonObject& json);
    // A whole reply: throws std::runtime_error "response is not JSON: <reason>" for malformed bytes,
    // "response is not a JSON object" for any other JSON, and as fromJson for the envelope fields.
    static ReplyEnvelope fromBytes(const QByteArray& bytes);
};
