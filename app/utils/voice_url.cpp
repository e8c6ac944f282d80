#include "utils/voice_url.h"

#include "utils/app_settings.h"

QString resolveVoiceUrl(const QString& path) {
    const QString text = path.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};

    // Anything in front of the scheme is dropped.
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        const qsizetype at = text.indexOf(scheme);
        if (at >= 0)
            return text.mid(at);
    }
    if (text.startsWith(QLatin1String("//")))
        return QStringLiteral("http:") + text;

    QString base = AppSettings::serverBaseUrl();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);

    const qsizetype uploads = text.indexOf(QLatin1String("/uploads/"));
    if (uploads >= 0)
        return base + text.mid(uploads);
    if (text.startsWith(QLatin1String("uploads/")))
        return base + QLatin1Char('/') + text;
    if (text.startsWith(QLatin1Char('/')))
        return base + text;
    if (text.startsWith(QLatin1String("oldtts/")) || text.startsWith(QLatin1String("tts/")))
        return base + QLatin1Char('/') + text;
    return text; // a local file path or something else the player may know
}

bool isAudioVoicePath(const QString& path) {
    const QString lower = path.toLower();
    for (const char* video : {".mp4", ".webm", ".avi", ".mov", ".mkv"})
        if (lower.contains(QLatin1String(video)))
            return false;
    return true;
}
