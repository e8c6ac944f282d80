#pragma once
// The special banks' questions (full-score study, cancellation recovery, three-ability) turned into the
// common question form that the practice and exam pages show.
#include "models/full_score_models.h"
#include "models/license_restore_models.h"
#include "models/question_model.h"
#include "models/three_ability_models.h"

#include <QJsonValue>

namespace special_bank_questions {
QuestionModel fullScoreToQuestion(const FullScoreQuestion& question);
QuestionModel licenseRestoreToQuestion(const LicenseRestoreQuestion& question);
QuestionModel threeAbilityToQuestion(const ThreeAbilityQuestion& question);
// The "questions" of a getTestQuestions answer, converted in order. Throws std::runtime_error when the
// data is not a map, "questions" is not a list or a question has a value of the wrong kind.
QuestionList parseFullScoreQuestions(const QJsonValue& data);
QuestionList parseLicenseRestoreQuestions(const QJsonValue& data);
} // namespace special_bank_questions
