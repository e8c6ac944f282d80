#pragma once
// Maps the font family names the screens ask for to the fonts that are actually installed.
#include <QString>

// "UkijTuzTom" → "UKIJ Tuz Tom"; "Noto Sans SC" and "Source Han Sans CN" → "Noto Sans CJK SC". The
// Uyghur family falls back to the Chinese one, so Chinese text in the Uyghur theme font stays Noto.
void installFontSubstitutions();

// Registers every font file (.ttf, .ttc, .otf) found directly in `folder` with the application (fonts
// shipped beside the program where the system has none). Returns how many were added.
int loadFontsFrom(const QString& folder);
