#pragma once
// Dark or light title bar following the user's "AppsUseLightTheme" setting.
#include <windows.h>

// Reads HKCU\...\Themes\Personalize\AppsUseLightTheme; a dark title bar when it is 0. Does nothing
// when the value cannot be read.
void ApplyTitleBarTheme(HWND window);
