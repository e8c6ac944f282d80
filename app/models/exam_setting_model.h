#pragma once
// The make-up of one simulated exam: duration, pass mark, and how many questions of each kind at how
// many points. Built where an exam starts; the exam controller reads it.
#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct ExamSettingModel {
    int id = 0;         // 1 subject 1, 2 subject 4; the special banks use ids of their own
    int categoryId = 0; // vehicle type id
    QString kemu;       // "1" or "4"
    int examMinutes = 0;
    int passScore = 0;
    int singleChoiceCount = 0;
    int singleChoicePoints = 0;
    int multipleChoiceCount = 0;
    int multipleChoicePoints = 0;
    int trueFalseCount = 0;
    int trueFalsePoints = 0;
    int questionCount = 0;

    // Full mark of the exam as set up here.
    int totalScore() const {
        return singleChoiceCount * singleChoicePoints + multipleChoiceCount * multipleChoicePoints +
               trueFalseCount * trueFalsePoints;
    }

    // The wire form; minutes and pass mark as decimal text.
    QJsonObject toJson() const;
    // The same keys in their fixed order: id, category_id, kemu, exam_minute, exam_score, singleChoiceCount,
    // danxuan_fen, multipleChoiceCount, duoxuan_fen, trueFalseCount, panduan_fen, exam_count.
    QByteArray toJsonBytes() const;

    bool operator==(const ExamSettingModel&) const = default;
};
