/*
 * Provides the text rules shared by the question views: fixed line heights, direction detection,
 * isolation of left-to-right pieces and a scroll area style. Each function works from its
 * arguments or the theme alone and keeps no state.
 */
#include "question_views/text_style.h"

#include "theme.h"

#include <cmath>

QTextBlockFormat lineHeightBlock(double fontPixels, double multiple) {
    QTextBlockFormat block;
    block.setLineHeight(std::round(fontPixels * multiple), QTextBlockFormat::FixedHeight);
    return block;
}

Qt::LayoutDirection textDirectionOf(const QString& text, Qt::LayoutDirection fallback) {
    // Digits, spaces and punctuation have no strong direction and are skipped, so "3. A" is
    // decided by the "A". Empty text gives the fallback.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return fallback;
}

QString leftToRightUnit(const QString& text) {
    // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
    return QChar(0x2066) + text + QChar(0x2069);
}

QString whiteScrollAreaStyle() {
    // The bar is 8px wide with 2px margins, which leaves a 4px handle that its 2px radius rounds
    // fully. The two-level child selector reaches the content widget inside the viewport.
    return QStringLiteral(
               "QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %2; border-radius: 2px; min-height: 32px; }"
               "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %3; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(theme::css(theme::color::surface), theme::css(theme::color::outline),
             theme::css(theme::color::textDisabled));
}
