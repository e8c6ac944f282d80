#pragma once
// Breaking a plain text into at most a few lines of a width, the last cut with "…" when the text goes on:
// for widgets that paint their own short texts (card names, sign names).
#include <QFont>
#include <QString>
#include <QStringList>

QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines,
                      bool rightToLeft = false);
