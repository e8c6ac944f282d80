#pragma once
// What the question loaders and the study-list sync share about the server's question paths.
#include "models/subject_type.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <stdexcept>

namespace question_wire {

inline const QString kFlutterQuestions = QStringLiteral("/api/index/flutterQuestions");

inline int examNumber(const QString& exam) {
    return SubjectType{exam, {}}.examNumber();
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
