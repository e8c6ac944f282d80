/*
 * Lays a text out with QTextLayout, copies out the string of each line up to the limit, and elides
 * the last line when text is left over.
 */
#include "question_views/wrapped_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>

QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines, bool rightToLeft) {
    QStringList lines;
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    int consumed = 0;
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax<qreal>(1, width));
        lines << flat.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // The remaining text is joined back on so that elidedText has something too wide to cut. The
    // last line by itself may fit the width and would then get no mark.
    if (consumed < flat.size() && !lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        lines.last() = metrics.elidedText(lines.last().trimmed() + flat.mid(consumed), Qt::ElideRight, width);
    }
    return lines;
}
