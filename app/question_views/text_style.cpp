#include "question_views/text_style.h"

#include <cmath>

QTextBlockFormat lineHeightBlock(double fontPixels, double multiple) {
    QTextBlockFormat block;
    block.setLineHeight(std::round(fontPixels * multiple), QTextBlockFormat::FixedHeight);
    return block;
}

Qt::LayoutDirection textDirectionOf(const QString& text, Qt::LayoutDirection fallback) {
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
