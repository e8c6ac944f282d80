/*
 * Writes a question-type tile as a flat JSON object; kemu keeps its own JSON type, such as number
 * or text.
 */
#include "models/question_type_model.h"

QJsonObject QuestionTypeModel::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("ug_name"), ugName},
                       {QStringLiteral("zh_name"), zhName},
                       {QStringLiteral("image"), image},
                       {QStringLiteral("kemu"), kemu}};
}
