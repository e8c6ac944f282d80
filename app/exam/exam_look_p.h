#pragma once
// The look of the exam terminal, shared by the exam page's parts and its dialogs: the colours that carry
// meaning (answer states, question text by type, panels), fonts in design units, and the white action
// buttons ("上一题", "下一题", "交卷").
#include "question_views/tap_button.h"
#include "theme.h"
#include "utils/screen_util.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <functional>

namespace exam_look {

// Grid cells and chosen answers: judged right, judged wrong; a cell answered but not judged; a chosen
// answer not judged yet; unanswered cells and unchosen answers.
inline const QColor rightFill{0x44, 0xA7, 0x47};
inline const QColor wrongFill{0xF3, 0x3A, 0x2F};
inline const QColor answeredFill{0xD6, 0xE8, 0xFF};
inline const QColor chosenFill{0x40, 0x9E, 0xFF};
inline const QColor blankFill{0xFF, 0xFF, 0xFF};
// The frame of the current question's cell, and the lines of the others.
inline const QColor currentFrame{0xE5, 0x39, 0x35};
inline const QColor cellLine{0xA6, 0xA6, 0xA6};
// Question text: numbers and letters of choice questions, the text of multiple choice, true/false.
inline const QColor choiceText{0x0D, 0x3B, 0x8C};
inline const QColor multipleText{0xE5, 0x39, 0x35};
inline const QColor trueFalseText{0x00, 0x00, 0x00};
// The grid's header cells (white text).
inline const QColor gridHeader{0x3A, 0x7B, 0xC8};
// Panels: background and border (width kPanelBorderUnits).
inline const QColor panelBackground{0xF5, 0xF4, 0xF0};
inline const QColor panelBorder{0xA6, 0xA6, 0xA6};
inline constexpr double kPanelBorderUnits = 1.5;
// Captions ("考试题目", "考生信息", "澄川考场") and the candidate's data.
inline const QColor caption{0x40, 0x9E, 0xFF};
inline const QColor candidateText{0x51, 0x5B, 0x6B};
inline const QColor avatarFill{0x7F, 0xA7, 0xDF};
// The question type badge before the number.
inline const QColor badgeFill{0x31, 0x82, 0xBD};
// The operation bar and its two lines.
inline const QColor operationBar{0xE8, 0xE8, 0xE8};
inline const QColor operationLine{0x41, 0x6F, 0xAE};
inline const QColor hintText{0x00, 0x00, 0x00, 222};
// The keyboard focus on the terminal's own controls.
inline const QColor focusFrame{0xFF, 0x57, 0x22};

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

inline QFont fontOf(const QWidget* w, double units, QFont::Weight weight = QFont::Normal) {
    QFont f = w->font();
    f.setPixelSize(qMax(1, qRound(scaleFontSize(units))));
    f.setWeight(weight);
    return f;
}

// Scroll areas of the terminal: transparent over the panels, with slim grey scroll bars.
inline QString scrollStyle() {
    return QStringLiteral(
               "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
               "QScrollBar:vertical { background: transparent; width: 6px; margin: 1px; }"
               "QScrollBar:horizontal { background: transparent; height: 6px; margin: 1px; }"
               "QScrollBar::handle { background: %1; border-radius: 2px; min-height: 16px; min-width: 16px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(theme::css(panelBorder));
}

// A label that shows its text literally.
inline QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A white action button with a grey border and rounded corners, bold black text. Its sizes are set by
// applyActionButton (again from the owner's applyScale).
inline TapButton* actionButton(const QString& text, const QString& objectName, std::function<void()> onClick,
                               QWidget* parent) {
    auto* label = plainLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    auto* button = new TapButton(label, std::move(onClick), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    return button;
}

inline void applyActionButton(TapButton* button, double heightUnits, double fontUnits) {
    const int radius = theme::scaled(4);
    const int line = qMax(1, theme::scaled(1));
    button->setNormalDecoration(FrameDecoration{cellLine, line, radius, Qt::white});
    button->setFocusedDecoration(FrameDecoration{focusFrame, qMax(2, theme::scaled(1.5)), radius, Qt::white});
    auto* label = static_cast<QLabel*>(button->child());
    label->setFont(fontOf(button, fontUnits, QFont::Bold));
    label->setContentsMargins(theme::scaled(6), 0, theme::scaled(6), 0);
    button->setFixedHeight(theme::scaled(heightUnits));
    button->setMinimumWidth(theme::scaled(44));
}

} // namespace exam_look
