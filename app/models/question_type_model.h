#pragma once
// A question-type tile of the question-type screen (单选题, 判断题, 多选题, 图片题). Built in code.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

struct QuestionTypeModel {
    int id = 0; // 1 single choice, 2 true/false, 3 multiple choice, 4 picture
    QString ugName;
    QString zhName;
    QString image; // asset path, e.g. "/images/danxuan.png"
    QJsonValue kemu;

    // Keys "id", "ug_name", "zh_name", "image", "kemu".
    QJsonObject toJson() const;

    bool operator==(const QuestionTypeModel&) const = default;
};
