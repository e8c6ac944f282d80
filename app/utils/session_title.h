#pragma once
// The page title of a study session in the current interface language.
#include "domain/study_session.h"

#include <QString>

// "" for a session without a title.
QString studySessionTitle(StudySession session);
