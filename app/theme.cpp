#include "theme.h"

#include "utils/screen_util.h"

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

int scaledBy(double units, double factor) {
    const double pixels = units * factor;
    if (!std::isfinite(pixels))
        return 0;
    const long rounded = std::lround(pixels);
    if (rounded == 0 && units != 0)
        return pixels < 0 ? -1 : 1;
    return int(rounded);
}

int scaled(double units) {
    return scaledBy(units, scaleSize(1.0));
}

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, color::pageBackground);
    p.setColor(QPalette::WindowText, color::text);
    p.setColor(QPalette::Base, color::surface);
    p.setColor(QPalette::AlternateBase, color::fieldBackground);
    p.setColor(QPalette::Text, color::text);
    p.setColor(QPalette::Button, color::fieldBackground);
    p.setColor(QPalette::ButtonText, color::primaryPressed);
    p.setColor(QPalette::Highlight, color::primary);
    p.setColor(QPalette::HighlightedText, color::onPrimary);
    p.setColor(QPalette::PlaceholderText, color::textHint);
    p.setColor(QPalette::ToolTipBase, QColor(0x32, 0x2F, 0x35));
    p.setColor(QPalette::ToolTipText, QColor(0xF5, 0xEF, 0xF7));
    return p;
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x10, 0x14, 0x1A));
    p.setColor(QPalette::WindowText, QColor(0xE1, 0xE6, 0xEC));
    p.setColor(QPalette::Base, QColor(0x18, 0x1D, 0x24));
    p.setColor(QPalette::AlternateBase, QColor(0x1C, 0x22, 0x2A));
    p.setColor(QPalette::Text, QColor(0xE1, 0xE6, 0xEC));
    p.setColor(QPalette::Button, QColor(0x24, 0x2B, 0x34));
    p.setColor(QPalette::ButtonText, QColor(0x90, 0xCA, 0xF9));
    p.setColor(QPalette::Highlight, QColor(0x90, 0xCA, 0xF9));
    p.setColor(QPalette::HighlightedText, QColor(0x0D, 0x2A, 0x4A));
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x93, 0x9C));
    p.setColor(QPalette::ToolTipBase, QColor(0xE1, 0xE6, 0xEC));
    p.setColor(QPalette::ToolTipText, QColor(0x1C, 0x22, 0x2A));
    return p;
}

} // namespace theme
