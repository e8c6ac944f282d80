/*
 * Looks up the fixed rules of a session kind in one switch and takes the title key from the same
 * row. Nothing is stored, so a kind's title and its record-keeping flags come from one place.
 */
#include "domain/study_session.h"

StudySessionRules studySessionRules(StudySession session) {
    switch (session) {
    case StudySession::untitled:
    case StudySession::specialMock:
        return {"", false, false};
    case StudySession::mockExam:
        return {"info_simulated_exam", false, false};
    case StudySession::sequential:
    case StudySession::category:
    case StudySession::questionType:
    case StudySession::specialPractice:
    case StudySession::threeAbility:
        return {"info_loop_practice", false, false};
    // Shares its title with wrongRetry below, but opens the learner's stored list, which a retry
    // does not.
    case StudySession::wrongBook:
        return {"info_wrong_question", true, false};
    case StudySession::wrongRetry:
        return {"info_wrong_question", false, false};
    case StudySession::collection:
        return {"info_collection", true, false};
    case StudySession::random:
        return {"random_practice", false, false};
    case StudySession::selected:
    case StudySession::specialSelected:
        return {"question_bank_selected", false, false};
    case StudySession::review:
        return {"wrong_review", true, true};
    }
    // Reached by a value outside the enumerators; having no default lets the compiler warn about a
    // kind without a row.
    return {"", false, false};
}

QString studySessionTitleKey(StudySession session) {
    return QString::fromLatin1(studySessionRules(session).titleKey);
}
