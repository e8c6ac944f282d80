#include "utils/voice_url.h"

#include "utils/app_settings.h"

#include <QDir>
#include <QStandardPaths>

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

namespace {
bool isHttpScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// "C:\..." or "C:/...": a Windows drive path, which QUrl would take for a URL with scheme "c".
bool isDrivePath(const QString& text) {
    return text.size() >= 3 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':') &&
           (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
}

// Forward slashes only and no "." or ".." segments; "" for a path that names no local file we accept.
QString normalizedLocalPath(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "//host/share/..." is a network share on Windows, whatever follows.
    if (path.startsWith(QLatin1String("//")))
        return {};
    return QDir::cleanPath(path);
}

std::optional<QUrl> cachedFileUrl(const QString& localPath, const QString& cacheFolder) {
    const QString path = normalizedLocalPath(localPath);
    const QString folder = normalizedLocalPath(cacheFolder);
    if (path.isEmpty() || folder.isEmpty() || folder == QLatin1String("."))
        return std::nullopt;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}
} // namespace

std::optional<QUrl> playableVoiceUrl(const QString& serverPath, const QString& cacheFolder) {
    const QString text = resolveVoiceUrl(serverPath);
    if (text.isEmpty())
        return std::nullopt;
    if (isDrivePath(text))
        return cachedFileUrl(text, cacheFolder);
    // A share (\\host\share) or a path with Windows separators is never sent anywhere.
    if (text.contains(QLatin1Char('\\')))
        return std::nullopt;

    const QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (isHttpScheme(scheme))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    if (scheme == QLatin1String("file"))
        return url.host().isEmpty() ? cachedFileUrl(url.toLocalFile(), cacheFolder) : std::nullopt;
    if (!scheme.isEmpty() || text.contains(QLatin1Char(':')))
        return std::nullopt; // smb:, ftp:, data: and the like

    // A relative path: relative to the server, like the upload paths resolveVoiceUrl completes.
    QString baseText = AppSettings::serverBaseUrl();
    while (baseText.endsWith(QLatin1Char('/')))
        baseText.chop(1);
    const QUrl base(baseText + QLatin1Char('/'));
    const QUrl onServer = base.resolved(url);
    if (!onServer.isValid() || !isHttpScheme(onServer.scheme()) || onServer.host() != base.host() ||
        onServer.port() != base.port())
        return std::nullopt;
    return onServer;
}

std::optional<QUrl> playableVoiceUrl(const QString& serverPath) {
    return playableVoiceUrl(serverPath, voiceCacheFolder());
}

QString voiceCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}
