#pragma once
// One sat exam paper: what was asked, how it is scored and what the candidate did. The exam page, its
// controller and the result page share these rules, so the score shown, the score stored and the pass
// decision always agree.
#include "models/exam_setting_model.h"
#include "models/question_model.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"

#include <QList>
#include <QMetaType>

// The setting of the paper actually sat: the counts per question type are those of `questions` (a bank
// may send fewer questions than the exam's setting asks for), the points per question and the minutes
// are the setting's, and the pass mark is 90 % of the paper's full mark, rounded up (90 of 100).
ExamSettingModel paperSetting(const ExamSettingModel& setting, const QuestionList& questions);

// 90 % of `total`, rounded up.
int passMarkFor(int total);

// The points one question earns when answered right: by its type ("1" single, "2" true/false,
// "3" multiple choice); other types earn nothing.
int pointsFor(const QuestionModel& question, const ExamSettingModel& setting);

struct ExamScore {
    int score = 0;
    int total = 0;
    int passMark = 0;
    bool passed = false;
};

// Scores every question by the judging rule, judged or not (the terminal counts what is selected).
// `setting` is the paper's setting (paperSetting); its total and pass mark are the paper's.
ExamScore scoreExam(const QuestionList& questions, const ExamSettingModel& setting);

// The time used as shown to the candidate: the seconds rounded up to whole minutes (30 s gives 1, exactly
// 2 min gives 2, 2 min 10 s gives 3, a 45-minute paper that ran out gives 45, 0 s gives 0).
int costMinutes(int costSeconds);

// What the result page shows: the exam as it was handed in.
struct ExamOutcome {
    SubjectType subject;
    VehicleType vehicle;
    // The paper's setting (paperSetting).
    ExamSettingModel setting;
    // Time used, whole seconds.
    int costSeconds = 0;
    // In exam order, with the candidate's answers and judged flags.
    QuestionList questions;
    // Ids judged wrong during the exam, in the order they were judged.
    QList<int> wrongIds;
    // The client-made id of the exam's log for the server; empty when none was stored.
    QString logId;
};

// Questions the candidate chose an answer for, judged or not.
int answeredCount(const QuestionList& questions);

Q_DECLARE_METATYPE(ExamOutcome)
