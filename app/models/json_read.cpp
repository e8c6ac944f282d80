/*
 * Turns members of a JSON object into optional integers and texts. All three readers look the key
 * up first and give nullopt when it is absent or null. The two loose readers then go through
 * textForm, so a number, a boolean or even a list is accepted and rendered, while strictText takes
 * a JSON string only and throws for other types.
 */
#include "models/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <stdexcept>

namespace json_read {

QString textForm(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers take the qint64 path because QString::number(double) keeps six significant
        // digits: 1234567 would print as 1.23457e+06, which looseInt could not parse.
        if (d == std::floor(d) && std::abs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

std::optional<int> looseInt(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    bool ok = false;
    // " 450 " gives 450; "3.5", "true" and values beyond int make toInt fail, which ends as
    // nullopt.
    const int n = textForm(v).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<QString> looseText(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return textForm(v);
}

std::optional<QString> strictText(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error(std::string("field \"") + key + "\" is not a text");
    return v.toString();
}

} // namespace json_read
