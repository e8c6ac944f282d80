#pragma once
// Pieces the skill and wrong-question dialogs share: fonts in design units, a filled button, a hairline
// and a text block that scrolls once it is taller than the dialog allows.
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "question_views/text_style.h"
#include "theme.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <functional>

namespace dialog_parts {

// A filled, rounded button with centred text; Tab reaches it, Enter and Space click it.
inline TapButton* filledButton(const QString& text, const QString& objectName, double fontUnits,
                               std::function<void()> onClick, QWidget* parent) {
    auto* label = plainLabel(text, nullptr);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(theme::font(parent, fontUnits, kSemiBold));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::onPrimary)));
    auto* button = new TapButton(label, std::move(onClick), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    const int radius = theme::scaled(6);
    button->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, theme::color::primary});
    button->setFocusedDecoration(FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3,
                                                 radius, theme::color::primary});
    return button;
}

inline QFrame* hairline(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(theme::css(theme::color::outline)));
    return line;
}

// `view` in a frameless scroller as tall as its text at `width`, within `minHeight` ... `maxHeight`.
inline QScrollArea* scrollingBlock(TextBlockView* view, int width, int minHeight, int maxHeight,
                                   QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(whiteScrollAreaStyle());
    scroll->setWidget(view);
    int height = view->heightForWidth(width);
    if (height > maxHeight) // the scroll bar takes some of the width
        height = view->heightForWidth(width - scroll->verticalScrollBar()->sizeHint().width());
    scroll->setFixedHeight(qBound(qMin(minHeight, maxHeight), height, qMax(minHeight, maxHeight)));
    return scroll;
}

} // namespace dialog_parts
