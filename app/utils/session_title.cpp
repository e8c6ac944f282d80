/*
 * Looks up the session's title key in the current language, skipping the lookup for an empty key.
 */
#include "utils/session_title.h"

#include "generated/intl/l10n.h"

QString studySessionTitle(StudySession session) {
    const QString key = studySessionTitleKey(session);
    return key.isEmpty() ? QString() : S::current().text(key);
}
