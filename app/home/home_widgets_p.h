#pragma once
// Small pieces the home page and the vehicle chooser share: fonts in design units (Chinese or Uyghur
// family), literal labels and the colours of the home screen in the light and the dark theme.
#include "theme.h"
#include "widgets/plain_label.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace home_ui {

inline const QString kUyghurFamily = QStringLiteral("UkijTuzTom");
inline const QString kChineseFamily = QStringLiteral("Noto Sans SC");

// A font of `units` design units; in the Uyghur family when `uyghur`.
inline QFont homeFont(const QWidget* w, double units, QFont::Weight weight = QFont::Normal,
                      bool uyghur = false) {
    QFont f = w->font();
    if (uyghur)
        f.setFamilies({kUyghurFamily, kChineseFamily});
    return theme::font(f, units, weight);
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
    const theme::Palette& p = theme::palette(dark);
    return {p.pageBackground, p.card,         p.cardBorder, p.cardText,   p.cardTextMuted,
            p.headerTop,      p.headerBottom, p.aboutBand,  p.tabSelected};
}

} // namespace home_ui
