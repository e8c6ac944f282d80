#pragma once
// Small rules the question views share: the semi-bold weight, design line heights, the reading
// direction of a text from the text itself, and the look of their scrolling text areas.
#include <QFont>
#include <QString>
#include <QTextBlockFormat>

// The design's weight 600. The Chinese fonts come in 400 and 700 only, and a fallback font asked for
// 600 is drawn at 400, so semi-bold texts are drawn bold.
inline constexpr QFont::Weight kSemiBold = QFont::Bold;

// A paragraph whose lines lie `multiple` times the font size apart (how line heights are given in the
// design), whatever the font's own line spacing.
QTextBlockFormat lineHeightBlock(double fontPixels, double multiple);

// The direction of the first letter of `text` that has one (Uyghur reads from the right, Chinese and
// Latin from the left); `fallback` when none has. A Uyghur question in the Chinese interface reads
// correctly this way, and so does a Chinese one in the Uyghur interface.
Qt::LayoutDirection textDirectionOf(const QString& text, Qt::LayoutDirection fallback);

// `text` (an option letter, a question number) kept as one left-to-right unit inside a right-to-left
// line, so "A." and "3." do not turn into ".A" and ".3".
QString leftToRightUnit(const QString& text);

// Style sheet for a frameless scroll area on white with a slim grey scroll bar.
QString whiteScrollAreaStyle();
