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
    QString examMinute; // decimal text, e.g. "45"
    QString examScore;  // pass mark as decimal text, e.g. "90"
    int danxuan = 0;    // single choice
    int danxuanFen = 0;
    int duoxuan = 0; // multiple choice
    int duoxuanFen = 0;
    int panduan = 0; // true/false
    int panduanFen = 0;
    int examCount = 0;

    // Full mark of the exam as set up here.
    int totalScore() const { return danxuan * danxuanFen + duoxuan * duoxuanFen + panduan * panduanFen; }

    QJsonObject toJson() const;
    // The same keys in their fixed order: id, category_id, kemu, exam_minute, exam_score, danxuan,
    // danxuan_fen, duoxuan, duoxuan_fen, panduan, panduan_fen, exam_count.
    QByteArray toJsonBytes() const;

    bool operator==(const ExamSettingModel&) const = default;
};
