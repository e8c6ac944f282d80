/*
 * Reads a JSON envelope into a BaseModel: code must be present and a whole number, msg and time
 * may be missing or null, and data is passed on without a check of its kind.
 */
#include "models/base_model.h"

#include <cmath>
#include <stdexcept>

namespace {
std::optional<QString> optionalText(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error(std::string("envelope field \"") + key + "\" is not a text");
    return v.toString();
}
} // namespace

BaseModel BaseModel::fromJson(const QJsonObject& json) {
    BaseModel model;
    const QJsonValue code = json.value(QLatin1String("code"));
    if (code.isDouble()) {
        const double d = code.toDouble();
        // JSON numbers arrive as double: 200.5 is refused, and the range test keeps the cast to
        // int defined.
        if (d != std::floor(d) || std::abs(d) > 2147483647.0)
            throw std::runtime_error("envelope field \"code\" is not an integer");
        model.code = static_cast<int>(d);
    } else if (code.isString()) {
        bool ok = false;
        // A code sent as text counts too: " 200 " gives 200, while an empty text, "2.5" or a
        // number beyond int clears ok and throws.
        model.code = code.toString().trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error("envelope field \"code\" is not numeric");
    } else {
        throw std::runtime_error(code.isUndefined() ? "envelope field \"code\" is missing"
                                                    : "envelope field \"code\" is not numeric");
    }
    model.msg = optionalText(json, "msg");
    model.time = optionalText(json, "time");
    model.data = json.value(QLatin1String("data"));
    return model;
}
