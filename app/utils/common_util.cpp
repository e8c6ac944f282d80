/*
 * Formats durations for display and keeps the interface language code in the preferences store.
 */
#include "utils/common_util.h"

#include "utils/prefs.h"

QString formatDuration(std::chrono::milliseconds d) {
    if (d.count() < 0)
        return QStringLiteral("00:00");
    const qint64 totalSeconds = d.count() / 1000;
    // 3,725,000 ms is 3725 s, or 62 minutes and 5 seconds; 62 % 60 leaves "02:05".
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString storedLanguage() {
    const QString code = Prefs::store().value(QStringLiteral("language")).toString();
    return code.isEmpty() ? QStringLiteral("CN") : code;
}

void storeLanguage(const QString& code) {
    Prefs::store().setValue(QStringLiteral("language"), code);
    // Writes the change out now instead of at a later automatic sync.
    Prefs::store().sync();
}
