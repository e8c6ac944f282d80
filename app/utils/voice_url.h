#pragma once
// Turns the audio paths that questions carry (relative upload paths, "//host/..." addresses, text with
// junk in front of the scheme) into addresses the audio player can open.
#include <QString>

// A playable address, or "" when the path is empty or "null".
QString resolveVoiceUrl(const QString& path);
// False when the address names a video file; everything else, also an address without extension, is audio.
bool isAudioVoicePath(const QString& path);
