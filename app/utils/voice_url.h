#pragma once
// Turns the audio paths that questions carry (relative upload paths, "//host/..." addresses, text with
// junk in front of the scheme) into addresses the audio player can open.
#include <QString>
#include <QUrl>
#include <optional>

// A playable address, or "" when the path is empty or "null".
QString resolveVoiceUrl(const QString& path);
// False when the address names a video file; everything else, also an address without extension, is audio.
bool isAudioVoicePath(const QString& path);

// What the audio player may open for a recording path that came from the server, or nullopt when it must
// not open it. Paths come from the server and are not trusted: only http(s) addresses with a host and
// paths relative to the server's base URL are played. A local file is played only when it lies inside
// `cacheFolder` (files the application stored itself); a network share ("\\host\share\a.mp3"), any other
// local path and any other scheme are refused. No file is touched here.
std::optional<QUrl> playableVoiceUrl(const QString& serverPath, const QString& cacheFolder);
// The same with the application's own cache folder.
std::optional<QUrl> playableVoiceUrl(const QString& serverPath);
// The application's own cache folder, the one place local recordings may be played from.
QString voiceCacheFolder();
