#pragma once
// The one rule for media paths that come from the server (question pictures, sign pictures,
// recordings): which of them the application may load, and from where. A path from the server never
// makes the application open a local file or a network share of its choosing.
#include <QString>
#include <QUrl>
#include <optional>

// Where `serverPath` may be loaded from, or nullopt when it is refused:
// - an http or https address with a host, as it is ("//host/x" counts as http);
// - a path relative to the server (`uploads/a.png`, `/uploads/a.png`), under
//   AppSettings::serverBaseUrl() (its path prefix kept, as for recordings);
// - an absolute path inside the application's own cache folder, as a local file;
// - a Qt resource (`:/icons/a.png`).
// Everything else is refused: other schemes (`file:`, `smb:`, `ftp:` ...), drive letters (`C:\x.png`),
// backslashes (`\\host\share\a.png`), and absolute local paths outside the cache folder.
std::optional<QUrl> safeMediaUrl(const QString& serverPath);

// The per-user cache folder whose files safeMediaUrl lets through (QStandardPaths::CacheLocation).
QString mediaCacheFolder();
