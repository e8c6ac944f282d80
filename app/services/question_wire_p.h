#pragma once
// What the question loaders and the study-list sync share about the server's question paths.
#include "models/subject_type.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <stdexcept>

namespace question_wire {

inline const QString kFlutterQuestions = QStringLiteral("/api/index/flutterQuestions");

// The server's `exam` of a record scope (SubjectType::recordScope): the special banks run under subject 1.
inline int examNumber(const QString& scope) {
    return SubjectType{record_scope::subjectOf(scope), {}}.examNumber();
}

// A request about the learner's records of a special bank names it (`bank`); without it the server takes
// the subject's own bank, as servers before the special banks' own lists always did.
inline QVariantMap withBank(QVariantMap fields, const QString& scope) {
    const QString bank = record_scope::bankOf(scope);
    if (!bank.isEmpty())
        fields.insert(QStringLiteral("bank"), bank);
    return fields;
}

// The "list" of one page of a paged reply; anything else is a reply this version cannot read.
inline QJsonArray listOfPage(const QJsonValue& reply) {
    if (!reply.isObject())
        throw std::runtime_error("reply is not an object");
    const QJsonValue list = reply.toObject().value(QLatin1String("list"));
    if (!list.isArray())
        throw std::runtime_error("field \"list\" is not a list");
    return list.toArray();
}

} // namespace question_wire
