#include "models/question_model.h"

#include "generated/intl/l10n.h"
#include "models/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

// Field slots filled from the JSON keys. The reader walks the object once and looks each key up here
// instead of asking the object for twenty keys: that keeps reading a 2,000-question page cheap.
enum class Slot {
    id, lang, cate, area, kemu, type, tags, question, a, b, c, d, right, questionVoice, explain,
    explainVoice, image, hard, status, userAnswer
};

struct KeyEntry {
    QLatin1StringView key;
    Slot slot;
};

// In table order; this is also the writer's order.
constexpr std::array<KeyEntry, 20> kKeys{{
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

[[noreturn]] void fail(QLatin1StringView key, const char* what) {
    throw std::runtime_error(std::string("field \"") + std::string(key.data(), size_t(key.size())) + "\" " + what);
}

// A JSON string or null; any other type fails naming the key. Reads straight from the parsed document
// (a value reference, not a QJsonValue copy of each field).
std::optional<QString> text(QJsonValueConstRef v, QLatin1StringView key) {
    const QJsonValue::Type t = v.type();
    if (t == QJsonValue::String)
        return v.toString();
    if (t == QJsonValue::Null || t == QJsonValue::Undefined)
        return std::nullopt;
    fail(key, "is not a text");
}

// The text form of a number without building a QJsonValue: whole numbers print without a fraction.
QString numberText(double d) {
    if (d == std::floor(d) && std::abs(d) < 9.0e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d);
}

// The text form of any value ("3", "abc", "true", compact JSON for lists and maps).
QString anyText(QJsonValueConstRef v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        return numberText(v.toDouble());
    default:
        return json_read::textForm(QJsonValue(v));
    }
}

QJsonValue opt(const std::optional<QString>& s) { return s ? QJsonValue(*s) : QJsonValue(); }

QString normalized(const QString& s) { return s.trimmed().toUpper(); }

} // namespace

QuestionModel QuestionModel::fromJson(const QJsonValue& json) {
    if (!json.isObject())
        throw std::runtime_error("question is not a JSON object");
    return fromJson(json.toObject());
}

QuestionModel QuestionModel::fromJson(const QJsonObject& json) {
    QuestionModel q;
    // Each key is looked up directly (the object keeps its keys sorted, so a lookup is a short binary
    // search without building key strings).
    const auto end = json.constEnd();
    for (const KeyEntry& entry : kKeys) {
        const auto it = json.constFind(entry.key);
        if (it == end)
            continue;
        const QJsonValueConstRef v = it.value();
        switch (entry.slot) {
        case Slot::id: {
            // A number or a numeric text; anything else leaves the question without an id.
            const QJsonValue::Type t = v.type();
            if (t == QJsonValue::Double) {
                const double d = v.toDouble();
                if (d == std::floor(d) && std::abs(d) <= 2147483647.0)
                    q.id = static_cast<int>(d);
            } else if (t == QJsonValue::String) {
                bool ok = false;
                const int n = v.toString().trimmed().toInt(&ok);
                if (ok)
                    q.id = n;
            }
            break;
        }
        case Slot::lang:
            q.lang = text(v, entry.key).value_or(QString());
            break;
        case Slot::cate:
            q.cate = text(v, entry.key).value_or(QString());
            break;
        case Slot::area:
            q.area = text(v, entry.key);
            break;
        case Slot::kemu:
            q.kemu = text(v, entry.key).value_or(QString());
            break;
        case Slot::type:
            q.type = v.type() == QJsonValue::Null ? QString() : anyText(v);
            break;
        case Slot::tags:
            q.tags = text(v, entry.key);
            break;
        case Slot::question:
            q.question = text(v, entry.key);
            break;
        case Slot::a:
            q.a = text(v, entry.key);
            break;
        case Slot::b:
            q.b = text(v, entry.key);
            break;
        case Slot::c:
            q.c = text(v, entry.key);
            break;
        case Slot::d:
            q.d = text(v, entry.key);
            break;
        case Slot::right:
            q.right = text(v, entry.key);
            break;
        case Slot::questionVoice:
            q.questionVoice = text(v, entry.key);
            break;
        case Slot::explain:
            q.explain = text(v, entry.key);
            break;
        case Slot::explainVoice:
            q.explainVoice = text(v, entry.key);
            break;
        case Slot::image:
            q.image = text(v, entry.key);
            break;
        case Slot::hard:
            if (v.type() != QJsonValue::Null)
                q.hard = anyText(v);
            break;
        case Slot::status:
            if (v.type() == QJsonValue::Double)
                q.status = v.toDouble();
            else if (v.type() != QJsonValue::Null)
                fail(entry.key, "is not a number");
            break;
        case Slot::userAnswer:
            if (v.type() == QJsonValue::Array) {
                const QJsonArray list = v.toArray();
                q.userAnswer.reserve(list.size());
                for (const QJsonValue& e : list) {
                    if (!e.isString())
                        fail(entry.key, "holds an element that is not a text");
                    q.userAnswer.append(e.toString());
                }
            } else if (v.type() != QJsonValue::Null) {
                fail(entry.key, "is not a list");
            }
            break;
        }
    }
    return q;
}

QJsonObject QuestionModel::toJson() const {
    QJsonObject o;
    o.insert(QLatin1StringView("id"), id ? QJsonValue(*id) : QJsonValue());
    o.insert(QLatin1StringView("lang"), lang);
    o.insert(QLatin1StringView("cate"), cate);
    o.insert(QLatin1StringView("area"), opt(area));
    o.insert(QLatin1StringView("kemu"), kemu);
    o.insert(QLatin1StringView("type"), type);
    o.insert(QLatin1StringView("tags"), opt(tags));
    o.insert(QLatin1StringView("question"), opt(question));
    o.insert(QLatin1StringView("a"), opt(a));
    o.insert(QLatin1StringView("b"), opt(b));
    o.insert(QLatin1StringView("c"), opt(c));
    o.insert(QLatin1StringView("d"), opt(d));
    o.insert(QLatin1StringView("right"), opt(right));
    o.insert(QLatin1StringView("question_voice"), opt(questionVoice));
    o.insert(QLatin1StringView("explain"), opt(explain));
    o.insert(QLatin1StringView("explain_voice"), opt(explainVoice));
    o.insert(QLatin1StringView("image"), opt(image));
    o.insert(QLatin1StringView("hard"), opt(hard));
    o.insert(QLatin1StringView("status"), status ? QJsonValue(*status) : QJsonValue());
    o.insert(QLatin1StringView("userAnswer"), QJsonArray::fromStringList(userAnswer));
    return o;
}

QByteArray QuestionModel::toJsonBytes() const {
    const QJsonObject o = toJson();
    QByteArray out = "{";
    bool first = true;
    for (const KeyEntry& entry : kKeys) {
        if (!first)
            out += ',';
        first = false;
        QJsonArray one{o.value(entry.key)};
        QByteArray value = QJsonDocument(one).toJson(QJsonDocument::Compact);
        out += '"' + QByteArray(entry.key.data(), entry.key.size()) + "\":" + value.mid(1, value.size() - 2);
    }
    return out + '}';
}

QString QuestionModel::getQuestionTypeStr() const {
    if (type == QLatin1String("1"))
        return S::current().qt_single_choice();
    if (type == QLatin1String("2"))
        return S::current().qt_true_or_false();
    if (type == QLatin1String("3"))
        return S::current().qt_multiple_choice();
    return QStringLiteral("--");
}

bool QuestionModel::isUserAnswerRight() const {
    if (userAnswer.isEmpty())
        return false;
    const QString rightText = right.value_or(QString());
    if (!isMultiple())
        return normalized(rightText) == normalized(userAnswer.first());

    QSet<QString> expected;
    for (const QString& piece : rightText.split(QLatin1Char('|'))) {
        const QString letter = normalized(piece);
        if (!letter.isEmpty())
            expected.insert(letter);
    }
    QSet<QString> given;
    for (const QString& letter : userAnswer)
        given.insert(normalized(letter));
    // Same size and every right letter chosen: nothing missing, nothing extra, order and repeats ignored.
    return given.size() == expected.size() && given.contains(expected);
}
