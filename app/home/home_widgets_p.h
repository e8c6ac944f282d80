#pragma once
// Small pieces the home page and the vehicle chooser share: fonts in design units (Chinese or Uyghur
// family), literal labels and the colours of the home screen in the light and the dark theme.
#include "theme.h"
#include "utils/screen_util.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace home_ui {

inline const QString kUyghurFamily = QStringLiteral("UkijTuzTom");
inline const QString kChineseFamily = QStringLiteral("Noto Sans SC");

// A font of `units` design units; in the Uyghur family when `uyghur`.
inline QFont fontOf(const QWidget* w, double units, QFont::Weight weight = QFont::Normal,
                    bool uyghur = false) {
    QFont f = w->font();
    if (uyghur)
        f.setFamilies({kUyghurFamily, kChineseFamily});
    f.setPixelSize(qMax(1, qRound(scaleFontSize(units))));
    f.setWeight(weight);
    return f;
}

inline QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The home screen's own colours; the header band, the round buttons and the tiles keep their hues in
// the dark theme, the surfaces and texts follow it.
struct Colors {
    QColor page;
    QColor card;
    QColor cardBorder;
    QColor text;
    QColor textMuted;
    QColor headerTop;
    QColor headerBottom;
    QColor aboutBand;
    QColor tabSelected;
};

inline Colors colors(bool dark) {
    if (dark)
        return {QColor(0x10, 0x14, 0x1A), QColor(0x1C, 0x22, 0x2A), QColor(0x2C, 0x34, 0x3E),
                QColor(0xE1, 0xE6, 0xEC), QColor(0x9A, 0xA4, 0xAE), QColor(0x0D, 0x3A, 0x6E),
                QColor(0x0A, 0x2A, 0x52), QColor(0x0B, 0x10, 0x16), QColor(0xEF, 0x53, 0x50)};
    return {theme::color::pageBackground, theme::color::surface,    QColor(0xE3, 0xE8, 0xEF),
            QColor(0x21, 0x21, 0x21),     theme::color::textHint,   theme::color::primary,
            theme::color::primaryPressed, QColor(0x26, 0x32, 0x38), QColor(0xE5, 0x39, 0x35)};
}

} // namespace home_ui
