/*
 * Reads, writes and judges one exam question. Both fromJson overloads end in the object one, which
 * walks kQuestionKeys and leaves the type checks to readQuestionField. Writing starts in toJson,
 * and toJsonBytes takes that object apart again to emit its members in table order. A new key
 * therefore needs an entry in the table and an insert in toJson. isUserAnswerRight compares the
 * stored answer with the learner's letters.
 */
#include "models/question_model.h"

#include "generated/intl/l10n.h"
#include "models/reader_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

using reader_rules::KeyEntry;
using reader_rules::kQuestionKeys;

// A default QJsonValue is null, so an absent member keeps its key in the output; a present empty
// text is written as "".
QJsonValue opt(const std::optional<QString>& s) {
    return s ? QJsonValue(*s) : QJsonValue();
}

QString normalized(const QString& s) {
    return s.trimmed().toUpper();
}

} // namespace

QuestionModel QuestionModel::fromJson(const QJsonValue& json) {
    // Without this check toObject would turn a list or a text into an empty object, and the result
    // would be a question holding only defaults.
    if (!json.isObject())
        reader_rules::failNotAQuestion();
    return fromJson(json.toObject());
}

QuestionModel QuestionModel::fromJson(const QJsonObject& json) {
    QuestionModel q;
    // Each key is looked up directly (the object keeps its keys sorted, so a lookup is a short binary
    // search without building key strings), and read by reference, not as a QJsonValue copy.
    const auto end = json.constEnd();
    for (const KeyEntry& entry : kQuestionKeys) {
        // A missing key is skipped, so its member keeps its default; keys outside the table are
        // ignored.
        const auto it = json.constFind(entry.key);
        if (it != end)
            reader_rules::readQuestionField(q, entry, reader_rules::QtRef{it.value()});
    }
    return q;
}

QJsonObject QuestionModel::toJson() const {
    QJsonObject o;
    o.insert(QLatin1StringView("id"), id ? QJsonValue(*id) : QJsonValue());
    // lang, cate, kemu and type are plain strings: a null read into them becomes an empty text and
    // is written back as "", not null.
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
    for (const KeyEntry& entry : kQuestionKeys) {
        if (!first)
            out += ',';
        first = false;
        // QJsonDocument takes only a list or an object at the top, so each value is wrapped in a
        // one-element list and the brackets are cut off afterwards: ["abc"] becomes "abc", with Qt
        // doing the escaping.
        QJsonArray one{o.value(entry.key)};
        QByteArray value = QJsonDocument(one).toJson(QJsonDocument::Compact);
        // The key is written without escaping, which holds as long as the table's keys contain no
        // quotes, backslashes or control characters.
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
    // Must come before the single-answer branch, since first() needs a non-empty list.
    if (userAnswer.isEmpty())
        return false;
    const QString rightText = right.value_or(QString());
    // Only the first chosen letter counts here; case and outer spaces do not, so " b" matches "B".
    if (!isMultiple())
        return normalized(rightText) == normalized(userAnswer.first());

    // "A|C|" gives {A, C}: the empty piece after the last bar is dropped, or no choice could reach
    // the expected size.
    QSet<QString> expected;
    for (const QString& piece : rightText.split(QLatin1Char('|'))) {
        const QString letter = normalized(piece);
        if (!letter.isEmpty())
            expected.insert(letter);
    }
    // Choices C, A, C collapse to {A, C} and match "A|C"; A alone fails on size, and A, B fails on
    // content.
    QSet<QString> given;
    for (const QString& letter : userAnswer)
        given.insert(normalized(letter));
    // Same size and every right letter chosen: nothing missing, nothing extra, order and repeats ignored.
    return given.size() == expected.size() && given.contains(expected);
}
