#pragma once
// The exam terminal's dialogs ("考试确认窗口" and the question before leaving): a card in the terminal's
// blue frame with a shadow, a light grey body of text lines, and a blue footer with white raised buttons.
// Escape means the harmless choice (the card closes with false).
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"

#include <QFrame>
#include <QSize>
#include <functional>

namespace exam_dialog {

// How wide a card is: `share` of the window's width within `minUnits` ... `maxUnits`, and never closer
// than the side margin to the window's edges.
struct CardWidth {
    double share;
    double minUnits;
    double maxUnits;
};

// An empty card; the parts below add themselves to its column in order.
QFrame* card(const QString& objectName, CardWidth width, QSize windowSize);
// The blue title bar.
QWidget* titleBar(const QString& text, const QString& objectName, QWidget* card);
// The grey body holding `lines` (the first one bold when `firstBold`), each named `objectPrefix` + 1, 2, ...
QWidget* body(const QStringList& lines, bool firstBold, const QString& objectPrefix, QWidget* card,
              Qt::Alignment alignment = Qt::AlignLeft);
// The blue footer with two buttons; a press closes the dialog with true (first) or false (second).
QWidget* footer(const QString& confirmText, const QString& confirmName, const QString& otherText,
                const QString& otherName, QWidget* card);

} // namespace exam_dialog
