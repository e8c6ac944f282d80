#pragma once
// The look shared by the screens: the colour roles with a light and a dark value, design-unit sizes and
// the one rule that turns design units into pixels. No colour is spelled out anywhere else in app/
// (scripts/check-colours): code names a role, style sheets take it through theme::css.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <span>

class QWidget;

namespace theme {

// A packed 0xRRGGBB as a colour, opaque or with `alpha`.
constexpr QColor rgb(unsigned value, int alpha = 255) {
    return QColor(int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF), alpha);
}

// Every colour role: name, light value, dark value. Every screen draws the value of the theme in force.
// Category hues (the Material tones near the end) mark what a tile, a sign category or a question type
// is; they keep their colour in both themes, as the home tiles always have.
// clang-format off
#define DROVANA_THEME_ROLES(ROLE)                                                                          \
    /* The one accent of the application and its tones (pressed states, gradients, focus frames). */      \
    ROLE(primary,                rgb(0x1976D2),         rgb(0x90CAF9))                                    \
    ROLE(primaryLight,           rgb(0x42A5F5),         rgb(0xBBDEFB))                                    \
    ROLE(primaryHover,           rgb(0x1565C0),         rgb(0x64B5F6))                                    \
    ROLE(primaryPressed,         rgb(0x0D47A1),         rgb(0x42A5F5))                                    \
    ROLE(primaryDeep,            rgb(0x0D47A1),         rgb(0xBBDEFB))                                    \
    ROLE(onPrimary,              rgb(0xFFFFFF),         rgb(0x0D2A4A))                                    \
    /* Right answers, confirmations. */                                                                   \
    ROLE(success,                rgb(0x05C471),         rgb(0x3DDC97))                                    \
    /* Wrong answers, destructive actions; warnings in text. */                                           \
    ROLE(danger,                 rgb(0xE53935),         rgb(0xEF5350))                                    \
    ROLE(dangerHover,            rgb(0xD32F2F),         rgb(0xE57373))                                    \
    ROLE(dangerDeep,             rgb(0x8E0000),         rgb(0xFF8A80))                                    \
    ROLE(dangerText,             rgb(0xD32F2F),         rgb(0xEF9A9A))                                    \
    /* Text: main, secondary, hints, disabled; captions above form fields and of quiet buttons; running  \
       text of dialogs. */                                                                                \
    ROLE(text,                   rgb(0x1D1B20),         rgb(0xE1E6EC))                                    \
    ROLE(textSecondary,          rgb(0x424242),         rgb(0xC5CCD3))                                    \
    ROLE(textMuted,              rgb(0x616161),         rgb(0xAAB2BA))                                    \
    ROLE(textHint,               rgb(0x6B6B6B),         rgb(0x8A939C))                                    \
    ROLE(textDisabled,           rgb(0x9E9E9E),         rgb(0x5F6870))                                    \
    ROLE(textCaption,            rgb(0x555555),         rgb(0xA0A8B0))                                    \
    ROLE(textBody,               rgb(0x333333),         rgb(0xD0D6DC))                                    \
    /* Surfaces: base (fields, dialogs), the page behind everything, filled fields and plain buttons,    \
       quiet buttons, lines around controls and a stronger one (empty check circles). */                 \
    ROLE(surface,                rgb(0xFFFFFF),         rgb(0x181D24))                                    \
    ROLE(pageBackground,         rgb(0xF3F6FB),         rgb(0x10141A))                                    \
    ROLE(fieldBackground,        rgb(0xF7F9FC),         rgb(0x1C222A))                                    \
    ROLE(button,                 rgb(0xF7F9FC),         rgb(0x242B34))                                    \
    ROLE(buttonText,             rgb(0x1565C0),         rgb(0x90CAF9))                                    \
    ROLE(quietButton,            rgb(0xF1F3F4),         rgb(0x2A313A))                                    \
    ROLE(outline,                rgb(0xCFD8DC),         rgb(0x3A4450))                                    \
    ROLE(outlineStrong,          rgb(0x78909C),         rgb(0xB0BEC5))                                    \
    /* A side bar beside the content, and the line between them. */                                     \
    ROLE(sidebar,                rgb(0xEEF2F5),         rgb(0x161B22))                                    \
    ROLE(divider,                rgb(0xDDE3E8),         rgb(0x2C343E))                                    \
    /* Raised cards: ground, edge, text and quieter text on them. */                                      \
    ROLE(card,                   rgb(0xFFFFFF),         rgb(0x1C222A))                                    \
    ROLE(cardBorder,             rgb(0xE3E8EF),         rgb(0x2C343E))                                    \
    ROLE(cardText,               rgb(0x212121),         rgb(0xE1E6EC))                                    \
    ROLE(cardTextMuted,          rgb(0x757575),         rgb(0x9AA4AE))                                    \
    /* Marked things: the chosen item of a menu, the chosen card of a choice; the accent's lightest      \
       tints (notes, the wash behind tiles, from top to bottom). */                                      \
    ROLE(menuHighlight,          rgb(0xE3F2FD),         rgb(0x2C3A4A))                                    \
    ROLE(choiceMarked,           rgb(0xE3F2FD),         rgb(0x123352))                                    \
    ROLE(tint,                   rgb(0xE3F2FD),         rgb(0x132435))                                    \
    ROLE(tintFaint,              rgb(0xF8FBFF),         rgb(0x10141A))                                    \
    /* Tool tips. */                                                                                      \
    ROLE(toolTip,                rgb(0x322F35),         rgb(0xE1E6EC))                                    \
    ROLE(onToolTip,              rgb(0xF5EFF7),         rgb(0x1C222A))                                    \
    /* The keyboard focus frame of tap controls. */                                                      \
    ROLE(focusFrame,             rgb(0xF4511E),         rgb(0xF4511E))                                    \
    /* Scroll bar handles on a page, and anything drawn straight on the dimmed layer. */                 \
    ROLE(scrollHandle,           rgb(0x78828C, 120),    rgb(0x78828C, 120))                               \
    ROLE(onBarrier,              rgb(0xFFFFFF),         rgb(0xFFFFFF))                                    \
    /* Shadows are this colour at a low alpha (withAlpha); the dimmed layer under modal dialogs; the     \
       shadow under raised cards. */                                                                      \
    ROLE(shadow,                 rgb(0x000000),         rgb(0x000000))                                    \
    ROLE(barrier,                rgb(0x000000, 138),    rgb(0x000000, 138))                               \
    ROLE(cardShadow,             rgb(0x000000, 60),     rgb(0x000000, 110))                               \
    /* Light shapes and controls drawn over the accent (the sign-in background). */                      \
    ROLE(overlayOnPrimary,       rgb(0xFFFFFF, 26),     rgb(0xFFFFFF, 26))                                \
    ROLE(overlayOnPrimaryStrong, rgb(0xFFFFFF, 56),     rgb(0xFFFFFF, 56))                                \
    /* Text and marks on a ground that keeps its colour in both themes: the home header band, round      \
       buttons and tiles, category cards, status pills. */                                               \
    ROLE(onColour,               rgb(0xFFFFFF),         rgb(0xFFFFFF))                                    \
    /* The disc behind vehicle pictures (they are drawn for a white ground). */                          \
    ROLE(iconDisc,               rgb(0xFFFFFF),         rgb(0xFFFFFF))                                    \
    /* Snack bar and toast, and their text. */                                                            \
    ROLE(snackBar,               rgb(0x313033),         rgb(0xE6E1E5))                                    \
    ROLE(onSnackBar,             rgb(0xF4EFF4),         rgb(0x313033))                                    \
    ROLE(toast,                  rgb(0x000000, 180),    rgb(0xE1E6EC, 230))                               \
    ROLE(onToast,                rgb(0xFFFFFF),         rgb(0x1C222A))                                    \
    /* The floating update banner: ground, text and icons, progress, the secondary buttons. */          \
    ROLE(banner,                 rgb(0x263238),         rgb(0x2F3B42))                                    \
    ROLE(onBanner,               rgb(0xFFFFFF),         rgb(0xFFFFFF))                                    \
    ROLE(bannerProgress,         rgb(0x4FC3F7),         rgb(0x4FC3F7))                                    \
    ROLE(bannerAction,           rgb(0xB3E5FC),         rgb(0xB3E5FC))                                    \
    /* Home: the header band's gradient, the about band at the bottom, the selected tab. */              \
    ROLE(headerTop,              rgb(0x1E88E5),         rgb(0x0D3A6E))                                    \
    ROLE(headerBottom,           rgb(0x1565C0),         rgb(0x0A2A52))                                    \
    ROLE(aboutBand,              rgb(0x263238),         rgb(0x0B1016))                                    \
    ROLE(tabSelected,            rgb(0xE53935),         rgb(0xEF5350))                                    \
    /* Options of a question: part of the right answer, chosen but wrong, chosen before judging, any     \
       other; question text on a card; the marker behind a question's key words. */                      \
    ROLE(optionRight,            rgb(0x4C9A2A),         rgb(0x81D85A))                                    \
    ROLE(optionWrong,            rgb(0xE04444),         rgb(0xFF8A80))                                    \
    ROLE(optionChosen,           rgb(0x2F88EA),         rgb(0x79B8FF))                                    \
    ROLE(optionText,             rgb(0x000000, 222),    rgb(0xFFFFFF, 222))                               \
    ROLE(questionText,           rgb(0x000000),         rgb(0xE1E6EC))                                    \
    ROLE(keywordMarker,          rgb(0xFFE082),         rgb(0x6D5200))                                    \
    /* The box of a picture that is loading, missing or broken, its icon; the layer behind an enlarged   \
       picture. */                                                                                        \
    ROLE(picturePlaceholder,     rgb(0xE0E0E0),         rgb(0x2C343E))                                    \
    ROLE(picturePlaceholderIcon, rgb(0x757575),         rgb(0x8A939C))                                    \
    ROLE(pictureZoomBarrier,     rgb(0x000000, 222),    rgb(0x000000, 222))                               \
    /* Practice: the session's right and wrong tallies, the collect star of a collected question, the    \
       answer card's cells (not answered, its text, the shown question's frame). */                      \
    ROLE(tallyRight,             rgb(0x44A747),         rgb(0x66BB6A))                                    \
    ROLE(tallyWrong,             rgb(0xF33A2F),         rgb(0xEF5350))                                    \
    ROLE(collected,              rgb(0xC88200),         rgb(0xFFC046))                                    \
    ROLE(cellUnanswered,         rgb(0xF2F3F5),         rgb(0x2A313A))                                    \
    ROLE(cellUnansweredText,     rgb(0x606266),         rgb(0xAAB2BA))                                    \
    ROLE(cellCurrentFrame,       rgb(0x2F88EA),         rgb(0x79B8FF))                                    \
    /* The exam terminal. Grid cells and chosen answers: judged right, judged wrong, answered but not    \
       judged, chosen and not judged, blank; the current cell's frame and the other cells' lines. */     \
    ROLE(examRightFill,          rgb(0x44A747),         rgb(0x388E3C))                                    \
    ROLE(examWrongFill,          rgb(0xF33A2F),         rgb(0xD32F2F))                                    \
    ROLE(examAnsweredFill,       rgb(0xD6E8FF),         rgb(0x1E3A5F))                                    \
    ROLE(examChosenFill,         rgb(0x409EFF),         rgb(0x409EFF))                                    \
    ROLE(examBlankFill,          rgb(0xFFFFFF),         rgb(0x1C222A))                                    \
    ROLE(examCurrentFrame,       rgb(0xE53935),         rgb(0xEF5350))                                    \
    ROLE(examCellLine,           rgb(0x8C8C8C),         rgb(0x6E7A86))                                    \
    /* Terminal text: numbers and letters of choice questions, multiple-choice text, everything else    \
       (true/false questions, action buttons); white on its filled cells, header and avatar. */          \
    ROLE(examChoiceText,         rgb(0x0D3B8C),         rgb(0x90CAF9))                                    \
    ROLE(examMultipleText,       rgb(0xC62828),         rgb(0xEF9A9A))                                    \
    ROLE(examText,               rgb(0x000000),         rgb(0xE1E6EC))                                    \
    ROLE(examOnFill,             rgb(0xFFFFFF),         rgb(0xFFFFFF))                                    \
    /* The terminal's blue: the grid's header cells; panels and their border; captions, the candidate's \
       data and avatar; the question type badge; the operation bar, its lines and hint; the white action  \
       buttons. */                                                                                        \
    ROLE(examGridHeader,         rgb(0x3A7BC8),         rgb(0x2A5A94))                                    \
    ROLE(examPanelBackground,    rgb(0xF5F4F0),         rgb(0x181D24))                                    \
    ROLE(examPanelBorder,        rgb(0xA6A6A6),         rgb(0x4A5560))                                    \
    ROLE(examCaption,            rgb(0x2A7FD6),         rgb(0x79B8FF))                                    \
    ROLE(examCandidateText,      rgb(0x515B6B),         rgb(0xAAB2BA))                                    \
    ROLE(examAvatarFill,         rgb(0x7FA7DF),         rgb(0x3D5F8F))                                    \
    ROLE(examBadgeFill,          rgb(0x3182BD),         rgb(0x3182BD))                                    \
    ROLE(examOperationBar,       rgb(0xE8E8E8),         rgb(0x242B34))                                    \
    ROLE(examOperationLine,      rgb(0x416FAE),         rgb(0x5A8AD0))                                    \
    ROLE(examHintText,           rgb(0x000000, 222),    rgb(0xFFFFFF, 222))                               \
    ROLE(examButton,             rgb(0xFFFFFF),         rgb(0x2A313A))                                    \
    /* The terminal's dialogs: blue frame and footer, grey body, its text, the focus on its buttons. */  \
    ROLE(examDialogFrame,        rgb(0x2196F3),         rgb(0x1E6FBF))                                    \
    ROLE(examDialogBody,         rgb(0xF2F2F2),         rgb(0x1C222A))                                    \
    ROLE(examDialogText,         rgb(0x222222),         rgb(0xE1E6EC))                                    \
    ROLE(examDialogFocus,        rgb(0xFFC107),         rgb(0xFFC107))                                    \
    /* Category hues: practice entries, sign categories, question types, special banks, the round       \
       buttons and chips of home, the traffic-sign screens' green. The same in both themes. */           \
    ROLE(blue300,                rgb(0x64B5F6),         rgb(0x64B5F6))                                    \
    ROLE(blue400,                rgb(0x42A5F5),         rgb(0x42A5F5))                                    \
    ROLE(blue500,                rgb(0x2196F3),         rgb(0x2196F3))                                    \
    ROLE(blue600,                rgb(0x1E88E5),         rgb(0x1E88E5))                                    \
    ROLE(blue800,                rgb(0x1565C0),         rgb(0x1565C0))                                    \
    ROLE(green400,               rgb(0x66BB6A),         rgb(0x66BB6A))                                    \
    ROLE(green500,               rgb(0x4CAF50),         rgb(0x4CAF50))                                    \
    ROLE(green600,               rgb(0x43A047),         rgb(0x43A047))                                    \
    ROLE(green800,               rgb(0x2E7D32),         rgb(0x2E7D32))                                    \
    ROLE(teal600,                rgb(0x00897B),         rgb(0x00897B))                                    \
    ROLE(amber400,               rgb(0xFFCA28),         rgb(0xFFCA28))                                    \
    ROLE(amber600,               rgb(0xFFB300),         rgb(0xFFB300))                                    \
    ROLE(amber700,               rgb(0xFFA000),         rgb(0xFFA000))                                    \
    ROLE(orange300,              rgb(0xFFB74D),         rgb(0xFFB74D))                                    \
    ROLE(orange500,              rgb(0xFF9800),         rgb(0xFF9800))                                    \
    ROLE(orange600,              rgb(0xFB8C00),         rgb(0xFB8C00))                                    \
    ROLE(orange700,              rgb(0xF57C00),         rgb(0xF57C00))                                    \
    ROLE(orange800,              rgb(0xEF6C00),         rgb(0xEF6C00))                                    \
    ROLE(orange900,              rgb(0xE65100),         rgb(0xE65100))                                    \
    ROLE(red600,                 rgb(0xE53935),         rgb(0xE53935))                                    \
    ROLE(purple300,              rgb(0xBA68C8),         rgb(0xBA68C8))                                    \
    ROLE(purple500,              rgb(0x9C27B0),         rgb(0x9C27B0))                                    \
    ROLE(purple600,              rgb(0x8E24AA),         rgb(0x8E24AA))                                    \
    ROLE(purple800,              rgb(0x6A1B9A),         rgb(0x6A1B9A))                                    \
    ROLE(blueGrey400,            rgb(0x78909C),         rgb(0x78909C))                                    \
    ROLE(blueGrey500,            rgb(0x607D8B),         rgb(0x607D8B))                                    \
    ROLE(grey500,                rgb(0x9E9E9E),         rgb(0x9E9E9E))
// clang-format on

// One value per role.
struct Palette {
#define DROVANA_THEME_MEMBER(name, light, dark) QColor name;
    DROVANA_THEME_ROLES(DROVANA_THEME_MEMBER)
#undef DROVANA_THEME_MEMBER
};

namespace detail {
#define DROVANA_THEME_LIGHT(name, light, dark) light,
#define DROVANA_THEME_DARK(name, light, dark) dark,
inline constexpr Palette lightValues{DROVANA_THEME_ROLES(DROVANA_THEME_LIGHT)};
inline constexpr Palette darkValues{DROVANA_THEME_ROLES(DROVANA_THEME_DARK)};
#undef DROVANA_THEME_LIGHT
#undef DROVANA_THEME_DARK
// The values of the theme in force, read through theme::color; setDark() copies a palette in.
inline constinit Palette inForce = lightValues;
} // namespace detail

// The two palettes; `palette(dark)` picks one.
inline const Palette& light() {
    return detail::lightValues;
}
inline const Palette& dark() {
    return detail::darkValues;
}
inline const Palette& palette(bool dark) {
    return dark ? detail::darkValues : detail::lightValues;
}

// The palette of the theme in force: the app root sets it whenever the learner switches the theme.
const Palette& current();
void setDark(bool dark);
bool isDark();

// Every role by name, for tools and tests that go through all of them.
struct Role {
    const char* name;
    QColor Palette::*value;
};
std::span<const Role> roles();

// Each role's value in the theme in force under its own name: theme::color::primary. A screen reads it when
// it styles itself, so whatever opens after a theme switch is drawn in the new theme.
namespace color {
#define DROVANA_THEME_IN_FORCE(name, light, dark) inline const QColor& name = detail::inForce.name;
DROVANA_THEME_ROLES(DROVANA_THEME_IN_FORCE)
#undef DROVANA_THEME_IN_FORCE
} // namespace color

// `color` with `alpha` (0..255): translucent shapes and shadows derived from a role.
inline QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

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
int scaled(double units, double factor);
// Design units into drawing units, unrounded: for painters that place shapes between pixels.
double scaledExact(double units);
// A text size in design units as a font pixel size (at least 1) for the current window and page scale.
int fontPixels(double units);
// The same text size unrounded (line heights derived from it).
double fontExact(double units);
// `widget`'s font at `units` design units of text and `weight`.
QFont font(const QWidget* widget, double units, QFont::Weight weight = QFont::Normal);
// `base` at `units` design units of text and `weight`.
QFont font(QFont base, double units, QFont::Weight weight = QFont::Normal);

// The application palettes built from the roles.
QPalette lightPalette();
QPalette darkPalette();

} // namespace theme
