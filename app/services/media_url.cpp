#include "services/media_url.h"

#include "utils/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

bool isWebScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

std::optional<QUrl> webAddress(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || !isWebScheme(url.scheme()) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isInside(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

// An absolute path that lies in the cache folder, also once links are followed.
bool isCacheFile(const QString& path) {
    const QString root = QDir::cleanPath(mediaCacheFolder());
    if (!isInside(QDir::cleanPath(path), root))
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return true; // nothing there to lead elsewhere; the loader reports it as missing
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    return isInside(info.canonicalFilePath(), realRoot.isEmpty() ? root : realRoot);
}

} // namespace

QString mediaCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

std::optional<QUrl> safeMediaUrl(const QString& serverPath) {
    const QString path = serverPath.trimmed();
    if (path.isEmpty() || path.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    // No server path needs a backslash; with one, Windows reads `\\host\share` as a network share and
    // `C:\x` as a local file.
    if (path.contains(QLatin1Char('\\')))
        return std::nullopt;

    if (path.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + path);
    if (QDir::isAbsolutePath(path) && isCacheFile(path))
        return QUrl::fromLocalFile(QDir::cleanPath(path));
    if (path.startsWith(QLatin1String("//")))
        return webAddress(QStringLiteral("http:") + path);

    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(path).hasMatch()) // http(s), or another scheme or a drive letter, which are refused
        return webAddress(path);

    // Relative to the server: a leading "/" names the server's root as the deployment sees it, so the
    // base URL's own path is kept (recordings resolve the same way).
    QString relative = path;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QUrl reference(relative, QUrl::TolerantMode);
    QString base = AppSettings::serverBaseUrl();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QUrl baseUrl(base, QUrl::StrictMode);
    if (!reference.isValid() || !reference.scheme().isEmpty() || !reference.host().isEmpty() ||
        !baseUrl.isValid())
        return std::nullopt;
    const QUrl resolved = baseUrl.resolved(reference);
    if (!isWebScheme(resolved.scheme()) || resolved.host().isEmpty())
        return std::nullopt;
    return resolved;
}
