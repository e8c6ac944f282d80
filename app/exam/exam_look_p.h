#pragma once
// The look of the exam terminal, shared by the exam page's parts and its dialogs: the colours that carry
// meaning (answer states, question text by type, panels), fonts in design units, and the white action
// buttons ("上一题", "下一题", "交卷").
#include "question_views/tap_button.h"
#include "theme.h"
#include "widgets/plain_label.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <functional>

namespace exam_look {

// Grid cells and chosen answers: judged right, judged wrong; a cell answered but not judged; a chosen
// answer not judged yet; unanswered cells and unchosen answers.
inline const QColor& rightFill = theme::color::examRightFill;
inline const QColor& wrongFill = theme::color::examWrongFill;
inline const QColor& answeredFill = theme::color::examAnsweredFill;
inline const QColor& chosenFill = theme::color::examChosenFill;
inline const QColor& blankFill = theme::color::examBlankFill;
// The frame of the current question's cell, and the lines of the others.
inline const QColor& currentFrame = theme::color::examCurrentFrame;
inline const QColor& cellLine = theme::color::examCellLine;
// Question text: numbers and letters of choice questions, the text of multiple choice, true/false.
inline const QColor& choiceText = theme::color::examChoiceText;
inline const QColor& multipleText = theme::color::examMultipleText;
inline const QColor& trueFalseText = theme::color::examText;
// The grid's header cells (white text).
inline const QColor& gridHeader = theme::color::examGridHeader;
// Panels: background and border (width kPanelBorderUnits).
inline const QColor& panelBackground = theme::color::examPanelBackground;
inline const QColor& panelBorder = theme::color::examPanelBorder;
inline constexpr double kPanelBorderUnits = 1.5;
// Captions ("考试题目", "考生信息", "澄川考场") and the candidate's data.
inline const QColor& caption = theme::color::examCaption;
inline const QColor& candidateText = theme::color::examCandidateText;
inline const QColor& avatarFill = theme::color::examAvatarFill;
// The question type badge before the number.
inline const QColor& badgeFill = theme::color::examBadgeFill;
// The operation bar and its two lines.
inline const QColor& operationBar = theme::color::examOperationBar;
inline const QColor& operationLine = theme::color::examOperationLine;
inline const QColor& hintText = theme::color::examHintText;
// The keyboard focus on the terminal's own controls.
inline const QColor& focusFrame = theme::color::focusFrame;

// Numbers and letters: black for true/false, dark blue otherwise.
inline QColor numberColor(const QString& type) {
    return type == QLatin1String("2") ? trueFalseText : choiceText;
}
// Question and option text: black for true/false, red for multiple choice, dark blue otherwise.
inline QColor contentColor(const QString& type) {
    if (type == QLatin1String("2"))
        return trueFalseText;
    if (type == QLatin1String("3"))
        return multipleText;
    return choiceText;
}

// Scroll areas of the terminal: frameless and see-through over the panels, with slim grey scroll bars.
// The bars are styled one by one, so no style sheet reaches the content (and its many cells).
inline void makePlainScroller(QScrollArea* scroll) {
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    const QString style =
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 6px; margin: 1px; }"
            "QScrollBar:horizontal { background: transparent; height: 6px; margin: 1px; }"
            "QScrollBar::handle { background: %1; border-radius: 2px; min-height: 16px; min-width: 16px; }"
            "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; border: none; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(theme::css(panelBorder));
    for (QScrollBar* bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()})
        bar->setStyleSheet(style);
}

// `content` in `scroll`, drawn over what is behind the scroller (setWidget would fill it).
inline void setScrollContent(QScrollArea* scroll, QWidget* content) {
    scroll->setWidget(content);
    content->setAutoFillBackground(false);
}

// A white action button with a grey border and rounded corners, bold black text. Its sizes are set by
// applyActionButton (again from the owner's applyScale).
inline TapButton* actionButton(const QString& text, const QString& objectName, std::function<void()> onClick,
                               QWidget* parent) {
    auto* label = plainLabel(text);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme::color::examText);
    label->setPalette(palette);
    auto* button = new TapButton(label, std::move(onClick), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    return button;
}

// The text of an action button (also its accessible name).
inline void setActionButtonText(TapButton* button, const QString& text) {
    static_cast<QLabel*>(button->child())->setText(text);
    button->setAccessibleName(text);
    button->updateGeometry();
}

// The width an action button asks for: its text, at least its minimum.
inline int actionButtonWidth(const TapButton* button) {
    return qMax(button->sizeHint().width(), button->minimumWidth());
}

inline void applyActionButton(TapButton* button, double heightUnits, double fontUnits) {
    const int radius = theme::scaled(4);
    const int line = qMax(1, theme::scaled(1));
    button->setNormalDecoration(FrameDecoration{cellLine, line, radius, theme::color::examButton});
    button->setFocusedDecoration(
        FrameDecoration{focusFrame, qMax(2, theme::scaled(1.5)), radius, theme::color::examButton});
    auto* label = static_cast<QLabel*>(button->child());
    label->setFont(theme::font(button, fontUnits, QFont::Bold));
    label->setContentsMargins(theme::scaled(6), 0, theme::scaled(6), 0);
    button->setFixedHeight(theme::scaled(heightUnits));
    button->setMinimumWidth(theme::scaled(44));
}

} // namespace exam_look
