#include "models/study_mode.h"

QString studyModeTitle(StudyMode mode) {
    switch (mode) {
    case StudyMode::fullScore:
        return QStringLiteral("满分学习");
    case StudyMode::licenseRestore:
        return QStringLiteral("注销恢复");
    case StudyMode::threeAbility:
        return QStringLiteral("三力题库");
    }
    return {};
}

QString studyModeLogText(StudyMode mode) {
    switch (mode) {
    case StudyMode::fullScore:
        return QStringLiteral("StudyMode.fullScore");
    case StudyMode::licenseRestore:
        return QStringLiteral("StudyMode.licenseRestore");
    case StudyMode::threeAbility:
        return QStringLiteral("StudyMode.sanli");
    }
    return {};
}

QuestionBank questionBankOf(StudyMode mode) {
    switch (mode) {
    case StudyMode::fullScore:
        return QuestionBank::fullScore;
    case StudyMode::licenseRestore:
        return QuestionBank::licenseRestore;
    case StudyMode::threeAbility:
        return QuestionBank::threeAbility;
    }
    return QuestionBank::subject;
}
