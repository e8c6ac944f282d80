#pragma once
// The reading rules of the question record and the server envelope, written once for any JSON value
// source. QuestionModel::fromJson and ReplyEnvelope::fromJson read Qt's QJsonValue with them; the
// reply-bytes reader (question_reply_reader) reads simdjson's values with the same code, so both give
// the same records and the same errors.
//
// A value source V offers: kind(), string() (String), number() (Number), boolean() (Bool),
// compactJson() (Array/Object: the text QJsonDocument writes for it) and forEachElement(f) (Array).
#include "models/question_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace reader_rules {

enum class Kind { Null, Bool, Number, String, Array, Object };

// ---- Qt's values as a source (a QJsonValueConstRef straight from the document, or a QJsonValue) ----
template <typename Ref> struct QtValue {
    Ref v;
    Kind kind() const {
        switch (v.type()) {
        case QJsonValue::Bool:
            return Kind::Bool;
        case QJsonValue::Double:
            return Kind::Number;
        case QJsonValue::String:
            return Kind::String;
        case QJsonValue::Array:
            return Kind::Array;
        case QJsonValue::Object:
            return Kind::Object;
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
        }
        return Kind::Null;
    }
    QString string() const { return v.toString(); }
    double number() const { return v.toDouble(); }
    bool boolean() const { return v.toBool(); }
    QString compactJson() const {
        const QJsonDocument doc =
            v.type() == QJsonValue::Array ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    template <typename F> void forEachElement(F&& f) const {
        const QJsonArray list = v.toArray();
        for (const QJsonValue& e : list)
            f(QtValue<const QJsonValue&>{e});
    }
};
using QtRef = QtValue<QJsonValueConstRef>;
using QtCopy = QtValue<const QJsonValue&>;

[[noreturn]] inline void fail(QLatin1StringView key, const char* what) {
    throw std::runtime_error(std::string("field \"") + std::string(key.data(), size_t(key.size())) + "\" " +
                             what);
}

// The text form of a number: whole numbers print without a fraction.
inline QString numberText(double d) {
    if (d == std::floor(d) && std::abs(d) < 9.0e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d);
}

// The text form of any value ("3", "abc", "true", "null", compact JSON for lists and maps).
template <typename V> QString anyText(const V& v) {
    switch (v.kind()) {
    case Kind::String:
        return v.string();
    case Kind::Number:
        return numberText(v.number());
    case Kind::Bool:
        return v.boolean() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Array:
    case Kind::Object:
        break;
    }
    return v.compactJson();
}

// A value read loosely as an integer through its text form ("450", 450, " 450 "); nullopt for null or
// anything that is not a whole number.
template <typename V> std::optional<int> looseInt(const V& v) {
    if (v.kind() == Kind::Null)
        return std::nullopt;
    bool ok = false;
    const int n = anyText(v).trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// ---- The question record ----

// Field slots filled from the JSON keys.
enum class Slot {
    id,
    lang,
    cate,
    area,
    kemu,
    type,
    tags,
    question,
    a,
    b,
    c,
    d,
    right,
    questionVoice,
    explain,
    explainVoice,
    image,
    hard,
    status,
    userAnswer
};

struct KeyEntry {
    QLatin1StringView key;
    Slot slot;
};

// Read in table order (so the first bad key in this order is the one an error names); also the writer's
// order.
inline constexpr std::array<KeyEntry, 20> kQuestionKeys{{
    {QLatin1StringView("id"), Slot::id},
    {QLatin1StringView("lang"), Slot::lang},
    {QLatin1StringView("cate"), Slot::cate},
    {QLatin1StringView("area"), Slot::area},
    {QLatin1StringView("kemu"), Slot::kemu},
    {QLatin1StringView("type"), Slot::type},
    {QLatin1StringView("tags"), Slot::tags},
    {QLatin1StringView("question"), Slot::question},
    {QLatin1StringView("a"), Slot::a},
    {QLatin1StringView("b"), Slot::b},
    {QLatin1StringView("c"), Slot::c},
    {QLatin1StringView("d"), Slot::d},
    {QLatin1StringView("right"), Slot::right},
    {QLatin1StringView("question_voice"), Slot::questionVoice},
    {QLatin1StringView("explain"), Slot::explain},
    {QLatin1StringView("explain_voice"), Slot::explainVoice},
    {QLatin1StringView("image"), Slot::image},
    {QLatin1StringView("hard"), Slot::hard},
    {QLatin1StringView("status"), Slot::status},
    {QLatin1StringView("userAnswer"), Slot::userAnswer},
}};

// The table index of a key as it appears in the reply; -1 for keys the record does not read.
inline int questionKeyIndex(std::string_view key) {
    for (size_t i = 0; i < kQuestionKeys.size(); ++i) {
        const QLatin1StringView k = kQuestionKeys[i].key;
        if (size_t(k.size()) == key.size() &&
            std::char_traits<char>::compare(k.data(), key.data(), key.size()) == 0)
            return int(i);
    }
    return -1;
}

// A JSON string or null; any other type fails naming the key.
template <typename V> std::optional<QString> strictText(const V& v, QLatin1StringView key) {
    const Kind k = v.kind();
    if (k == Kind::String)
        return v.string();
    if (k == Kind::Null)
        return std::nullopt;
    fail(key, "is not a text");
}

// Reads one present key of a question into its member, by the record's type rules.
template <typename V> void readQuestionField(QuestionModel& q, const KeyEntry& entry, const V& v) {
    const QLatin1StringView key = entry.key;
    switch (entry.slot) {
    case Slot::id:
        // A number or a numeric text; anything else leaves the question without an id.
        if (v.kind() == Kind::Number) {
            const double d = v.number();
            if (d == std::floor(d) && std::abs(d) <= 2147483647.0)
                q.id = static_cast<int>(d);
        } else if (v.kind() == Kind::String) {
            bool ok = false;
            const int n = v.string().trimmed().toInt(&ok);
            if (ok)
                q.id = n;
        }
        break;
    case Slot::lang:
        q.lang = strictText(v, key).value_or(QString());
        break;
    case Slot::cate:
        q.cate = strictText(v, key).value_or(QString());
        break;
    case Slot::area:
        q.area = strictText(v, key);
        break;
    case Slot::kemu:
        q.kemu = strictText(v, key).value_or(QString());
        break;
    case Slot::type:
        q.type = v.kind() == Kind::Null ? QString() : anyText(v);
        break;
    case Slot::tags:
        q.tags = strictText(v, key);
        break;
    case Slot::question:
        q.question = strictText(v, key);
        break;
    case Slot::a:
        q.a = strictText(v, key);
        break;
    case Slot::b:
        q.b = strictText(v, key);
        break;
    case Slot::c:
        q.c = strictText(v, key);
        break;
    case Slot::d:
        q.d = strictText(v, key);
        break;
    case Slot::right:
        q.right = strictText(v, key);
        break;
    case Slot::questionVoice:
        q.questionVoice = strictText(v, key);
        break;
    case Slot::explain:
        q.explain = strictText(v, key);
        break;
    case Slot::explainVoice:
        q.explainVoice = strictText(v, key);
        break;
    case Slot::image:
        q.image = strictText(v, key);
        break;
    case Slot::hard:
        if (v.kind() != Kind::Null)
            q.hard = anyText(v);
        break;
    case Slot::status:
        if (v.kind() == Kind::Number)
            q.status = v.number();
        else if (v.kind() != Kind::Null)
            fail(key, "is not a number");
        break;
    case Slot::userAnswer:
        if (v.kind() == Kind::Array) {
            v.forEachElement([&](const auto& e) {
                if (e.kind() != Kind::String)
                    fail(key, "holds an element that is not a text");
                q.userAnswer.append(e.string());
            });
        } else if (v.kind() != Kind::Null) {
            fail(key, "is not a list");
        }
        break;
    }
}

inline void failNotAQuestion() {
    throw std::runtime_error("question is not a JSON object");
}

// ---- The server envelope ----

// "code": a whole number, or a text holding one. `v` is null when the key is absent.
template <typename V> int envelopeCode(const V* v) {
    if (v && v->kind() == Kind::Number) {
        const double d = v->number();
        if (d != std::floor(d) || std::abs(d) > 2147483647.0)
            throw std::runtime_error("envelope field \"code\" is not an integer");
        return static_cast<int>(d);
    }
    if (v && v->kind() == Kind::String) {
        bool ok = false;
        const int code = v->string().trimmed().toInt(&ok);
        if (!ok)
            throw std::runtime_error("envelope field \"code\" is not numeric");
        return code;
    }
    throw std::runtime_error(!v ? "envelope field \"code\" is missing"
                                : "envelope field \"code\" is not numeric");
}

// "msg" and "time": a text, null or absent (`v` null).
template <typename V> std::optional<QString> envelopeText(const V* v, const char* key) {
    if (!v || v->kind() == Kind::Null)
        return std::nullopt;
    if (v->kind() != Kind::String)
        throw std::runtime_error(std::string("envelope field \"") + key + "\" is not a text");
    return v->string();
}

} // namespace reader_rules
