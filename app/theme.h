#pragma once
// The look shared by the screens: named colours, design-unit sizes and the one rule that turns design
// units into pixels. Style sheets take their colours from here (theme::css) instead of hex literals.
#include <QColor>
#include <QPalette>
#include <QString>

namespace theme {

namespace color {
// The one accent of the application and its darker tones (pressed states, gradients, focus frames).
inline const QColor primary{0x1E, 0x88, 0xE5};
inline const QColor primaryLight{0x42, 0xA5, 0xF5};
inline const QColor primaryHover{0x19, 0x76, 0xD2};
inline const QColor primaryPressed{0x15, 0x65, 0xC0};
inline const QColor primaryDeep{0x0D, 0x47, 0xA1};
inline const QColor onPrimary{0xFF, 0xFF, 0xFF};
// Right answers, confirmations.
inline const QColor success{0x05, 0xC4, 0x71};
// Wrong answers, destructive actions.
inline const QColor danger{0xE5, 0x39, 0x35};
inline const QColor dangerHover{0xD3, 0x2F, 0x2F};
inline const QColor dangerDeep{0x8E, 0x00, 0x00};
// Text on light surfaces: main, secondary, hints, disabled.
inline const QColor text{0x1D, 0x1B, 0x20};
inline const QColor textSecondary{0x42, 0x42, 0x42};
inline const QColor textMuted{0x61, 0x61, 0x61};
inline const QColor textHint{0x75, 0x75, 0x75};
inline const QColor textDisabled{0x9E, 0x9E, 0x9E};
// Captions above form fields.
inline const QColor textCaption{0x55, 0x55, 0x55};
// Surfaces.
inline const QColor surface{0xFF, 0xFF, 0xFF};
inline const QColor pageBackground{0xF3, 0xF6, 0xFB};
inline const QColor fieldBackground{0xF7, 0xF9, 0xFC};
inline const QColor outline{0xCF, 0xD8, 0xDC};
// The dimmed layer under modal dialogs.
inline const QColor barrier{0, 0, 0, 138};
// The shadow under raised cards.
inline const QColor cardShadow{0, 0, 0, 60};
// Light shapes and controls drawn over the accent (the sign-in background).
inline const QColor overlayOnPrimary{0xFF, 0xFF, 0xFF, 26};
inline const QColor overlayOnPrimaryStrong{0xFF, 0xFF, 0xFF, 56};

// Options of a question: part of the right answer, chosen but wrong, chosen before judging, any other.
inline const QColor optionRight{0x67, 0xC2, 0x3A};
inline const QColor optionWrong{0xF5, 0x6C, 0x6C};
inline const QColor optionChosen{0x40, 0x9E, 0xFF};
inline const QColor optionText{0, 0, 0, 222};
// Question text on a white card.
inline const QColor questionText{0, 0, 0};
// The marker behind a question's key words.
inline const QColor keywordMarker{0xFF, 0xE0, 0x82};
// The box of a picture that is loading, missing or broken, and its icon.
inline const QColor picturePlaceholder{0xE0, 0xE0, 0xE0};
inline const QColor picturePlaceholderIcon{0x9E, 0x9E, 0x9E};
// The layer behind an enlarged picture.
inline const QColor pictureZoomBarrier{0, 0, 0, 222};

// Practice: the session's right and wrong tallies, and the answer card's cells (right, wrong, not
// answered, the shown question's frame).
inline const QColor tallyRight{0x44, 0xA7, 0x47};
inline const QColor tallyWrong{0xF3, 0x3A, 0x2F};
// The collect star of a collected question.
inline const QColor collected{0xF5, 0xA6, 0x23};
inline const QColor cellUnanswered{0xF2, 0xF3, 0xF5};
inline const QColor cellUnansweredText{0x60, 0x62, 0x66};
inline const QColor cellCurrentFrame{0x40, 0x9E, 0xFF};
} // namespace color

// Sizes in design units that several screens share.
namespace size {
inline constexpr double cornerRadius = 12;
inline constexpr double buttonHeight = 52;
inline constexpr double spinner = 36;
} // namespace size

// "#RRGGBB" (or "rgba(...)" when translucent) for style sheets.
QString css(const QColor& color);

// Design units into pixels for the current window and page scale: rounded to the nearest pixel, and a
// non-zero size never becomes 0, so a hairline stays visible at any scale.
int scaled(double units);
// The same rule with an explicit factor (pages that fit themselves into a small window).
int scaledBy(double units, double factor);

// The application palettes built from the colours above.
QPalette lightPalette();
QPalette darkPalette();

} // namespace theme
