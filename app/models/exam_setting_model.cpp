#include "models/exam_setting_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {
QByteArray quoted(const QString& s) {
    // A one-element array gives the JSON form of the text with every escape in place.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}
} // namespace

QJsonObject ExamSettingModel::toJson() const {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("category_id"), categoryId},
                       {QStringLiteral("kemu"), kemu},
                       {QStringLiteral("exam_minute"), examMinute},
                       {QStringLiteral("exam_score"), examScore},
                       {QStringLiteral("danxuan"), danxuan},
                       {QStringLiteral("danxuan_fen"), danxuanFen},
                       {QStringLiteral("duoxuan"), duoxuan},
                       {QStringLiteral("duoxuan_fen"), duoxuanFen},
                       {QStringLiteral("panduan"), panduan},
                       {QStringLiteral("panduan_fen"), panduanFen},
                       {QStringLiteral("exam_count"), examCount}};
}

QByteArray ExamSettingModel::toJsonBytes() const {
    QByteArray out = "{\"id\":" + QByteArray::number(id);
    out += ",\"category_id\":" + QByteArray::number(categoryId);
    out += ",\"kemu\":" + quoted(kemu);
    out += ",\"exam_minute\":" + quoted(examMinute);
    out += ",\"exam_score\":" + quoted(examScore);
    out += ",\"danxuan\":" + QByteArray::number(danxuan);
    out += ",\"danxuan_fen\":" + QByteArray::number(danxuanFen);
    out += ",\"duoxuan\":" + QByteArray::number(duoxuan);
    out += ",\"duoxuan_fen\":" + QByteArray::number(duoxuanFen);
    out += ",\"panduan\":" + QByteArray::number(panduan);
    out += ",\"panduan_fen\":" + QByteArray::number(panduanFen);
    out += ",\"exam_count\":" + QByteArray::number(examCount);
    return out + '}';
}
