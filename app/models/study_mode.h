#pragma once
// The special study modes the home screen offers beside the subjects.
#include "models/subject_type.h"

#include <QString>

enum class StudyMode { fullScore, licenseRestore, threeAbility };

// "满分学习", "注销恢复", "三力题库", in the language in force.
QString studyModeTitle(StudyMode mode);
// The mode as the log lines write it: "StudyMode.fullScore", "StudyMode.licenseRestore", "StudyMode.sanli".
QString studyModeLogText(StudyMode mode);
// The question bank the mode's sessions draw from.
QuestionBank questionBankOf(StudyMode mode);
