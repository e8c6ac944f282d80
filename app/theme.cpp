/*
 * Turns design units into pixels and fonts, writes colours for style sheets, and keeps the switch
 * between the light and dark values. Sizes pass through the scale helpers and are then rounded
 * here. Both QPalettes are built from the constant role tables, so they do not depend on the theme
 * in force.
 */
#include "theme.h"

#include "utils/screen_util.h"

#include <QWidget>

#include <cmath>

namespace theme {

QString css(const QColor& color) {
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

int scaled(double units, double factor) {
    const double pixels = units * factor;
    if (!std::isfinite(pixels))
        return 0;
    const long rounded = std::lround(pixels);
    // With factor 1, 0.4 units round to 0 and become 1, and -0.3 become -1; only 0 units or a
    // non-finite product give 0.
    if (rounded == 0 && units != 0)
        return pixels < 0 ? -1 : 1;
    return int(rounded);
}

int scaled(double units) {
    return scaled(units, scaleSize(1.0));
}

double scaledExact(double units) {
    return scaleSize(units);
}

int fontPixels(double units) {
    return qMax(1, qRound(scaleFontSize(units)));
}

double fontExact(double units) {
    return scaleFontSize(units);
}

QFont font(QFont base, double units, QFont::Weight weight) {
    base.setPixelSize(fontPixels(units));
    base.setWeight(weight);
    return base;
}

QFont font(const QWidget* widget, double units, QFont::Weight weight) {
    return font(widget->font(), units, weight);
}

namespace {
bool darkInForce = false;

// setColor without a colour group fills the active, inactive and disabled groups alike.
QPalette qtPalette(const Palette& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.pageBackground);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.fieldBackground);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.buttonText);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::PlaceholderText, c.textHint);
    p.setColor(QPalette::ToolTipBase, c.toolTip);
    p.setColor(QPalette::ToolTipText, c.onToolTip);
    return p;
}

#define DROVANA_THEME_ROLE_ENTRY(name, light, dark) Role{#name, &Palette::name},
constexpr Role kRoles[] = {DROVANA_THEME_ROLES(DROVANA_THEME_ROLE_ENTRY)};
#undef DROVANA_THEME_ROLE_ENTRY
} // namespace

const Palette& current() {
    return palette(darkInForce);
}

// Both states must change together: current() picks by the flag, while the theme::color references
// read detail::inForce. Nothing is repainted here, and a reference taken earlier from current()
// stays on the old palette.
void setDark(bool dark) {
    darkInForce = dark;
    detail::inForce = palette(dark);
}

bool isDark() {
    return darkInForce;
}

std::span<const Role> roles() {
    return kRoles;
}

QPalette lightPalette() {
    return qtPalette(light());
}

QPalette darkPalette() {
    return qtPalette(dark());
}

} // namespace theme
