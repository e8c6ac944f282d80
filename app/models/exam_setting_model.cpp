/*
 * Writes an exam's set-up as JSON, once as a QJsonObject and once as bytes joined by hand. Both
 * carry the same twelve keys and the same kinds of value, so a change to one form has to be made
 * in the other as well.
 */
#include "models/exam_setting_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
QByteArray quoted(const QString& s) {
    // A one-element array gives the JSON form of the text with every escape in place.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets: for the text 4 the compact form ["4"] has 5 bytes, and the 3
    // bytes from index 1 are "4" with its quotes.
    return a.mid(1, a.size() - 2);
}
} // namespace

QJsonObject ExamSettingModel::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("category_id"), categoryId},
                       {QStringLiteral("kemu"), kemu},
                       {QStringLiteral("exam_minute"), QString::number(examMinutes)},
                       {QStringLiteral("exam_score"), QString::number(passScore)},
                       {QStringLiteral("danxuan"), singleChoiceCount},
                       {QStringLiteral("danxuan_fen"), singleChoicePoints},
                       {QStringLiteral("duoxuan"), multipleChoiceCount},
                       {QStringLiteral("duoxuan_fen"), multipleChoicePoints},
                       {QStringLiteral("panduan"), trueFalseCount},
                       {QStringLiteral("panduan_fen"), trueFalsePoints},
                       {QStringLiteral("exam_count"), questionCount}};
}

// Joined by hand because QJsonObject keeps its keys sorted and would put category_id before id.
QByteArray ExamSettingModel::toJsonBytes() const {
    QByteArray out = "{\"id\":" + QByteArray::number(id);
    out += ",\"category_id\":" + QByteArray::number(categoryId);
    out += ",\"kemu\":" + quoted(kemu);
    // Passes through quoted() to come out as text: 45 minutes become "45" with quotes, whereas the
    // counts below are bare numbers.
    out += ",\"exam_minute\":" + quoted(QString::number(examMinutes));
    out += ",\"exam_score\":" + quoted(QString::number(passScore));
    out += ",\"danxuan\":" + QByteArray::number(singleChoiceCount);
    out += ",\"danxuan_fen\":" + QByteArray::number(singleChoicePoints);
    out += ",\"duoxuan\":" + QByteArray::number(multipleChoiceCount);
    out += ",\"duoxuan_fen\":" + QByteArray::number(multipleChoicePoints);
    out += ",\"panduan\":" + QByteArray::number(trueFalseCount);
    out += ",\"panduan_fen\":" + QByteArray::number(trueFalsePoints);
    out += ",\"exam_count\":" + QByteArray::number(questionCount);
    return out + '}';
}
