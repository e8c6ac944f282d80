/*
 * Maps a StudyMode to its translated title, its log text and its question bank, each through a
 * switch of its own. The three functions share no state, so a new mode needs a case in each of
 * them.
 */
#include "models/study_mode.h"

QString studyModeTitle(StudyMode mode) {
    // Qt's translation tools take each //% line as the source text of the id below it, so the two
    // must stay together.
    switch (mode) {
    case StudyMode::fullScore:
        //% "满分学习"
        return qtTrId("study_mode_full_score");
    case StudyMode::licenseRestore:
        //% "注销恢复"
        return qtTrId("study_mode_license_restore");
    case StudyMode::threeAbility:
        //% "三力题库"
        return qtTrId("study_mode_three_ability");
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
    // Reached only by a value outside the enumerators.
    return QuestionBank::subject;
}
