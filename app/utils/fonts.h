#pragma once
// Maps the font family names the screens ask for to the fonts that are actually installed.
#include <QFont>
#include <QString>

// "UkijTuzTom" → "UKIJ Tuz Tom"; "Noto Sans SC" and "Source Han Sans CN" → "Noto Sans CJK SC". The
// Uyghur family falls back to the Chinese one, so Chinese text in the Uyghur theme font stays Noto.
void installFontSubstitutions();

// The application font for an interface language: on the Chinese interface ("CN") the CJK family comes
// first, so Latin letters and digits are drawn in its regular weight; on the Uyghur interface ("UG")
// the Uyghur family comes first. Each falls back to the other for the script it lacks.
QFont interfaceFont(const QString& languageCode);

// Registers every font file (.ttf, .ttc, .otf) found directly in `folder` with the application (fonts
// shipped beside the program where the system has none). Returns how many were added.
int loadFontsFrom(const QString& folder);
