/*
 * Builds the parts that framed dialogs are put together from. card() makes the frame with an empty
 * column, and titleBar(), body() and footer() each append one widget to that column through the
 * card's layout, so the order of the calls is the order on screen. Escape and the two footer
 * buttons are the ways to close offered here. They share the dynamic property "closing" on the
 * card: the first one sets it and calls closeDialog with its answer, and a later one finds it set
 * and does nothing.
 */
#include "exam/exam_dialog_parts_p.h"

#include "question_views/text_style.h"
#include "theme.h"
#include "widgets/overlay_host.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>
#include <memory>

namespace exam_dialog {

namespace {
// References rather than copies, so each dialog takes the value the theme's colour object holds at
// the moment it is built.
const QColor& kFrame = theme::color::examDialogFrame;
const QColor& kBody = theme::color::examDialogBody;
const QColor& kBodyText = theme::color::examDialogText;
const QColor& kFocus = theme::color::examDialogFocus;
// The names ending in Units are design units and go through theme::scaled or theme::font before
// use; kBodyLineHeight is a plain factor and is not scaled.
constexpr double kSideMarginUnits = 16;
constexpr double kRadiusUnits = 6;
constexpr double kTitleHeightUnits = 40;
constexpr double kTitleFontUnits = 17;
constexpr double kBodyFontUnits = 14;
constexpr double kBodyLineHeight = 1.7;
constexpr double kBodyPaddingUnits = 16;
constexpr double kFooterHeightUnits = 52;
constexpr double kButtonWidthUnits = 108;
constexpr double kButtonHeightUnits = 34;
constexpr double kButtonGapUnits = 28;
constexpr double kButtonPaddingUnits = 12;
constexpr double kButtonFontUnits = 14;

// Escape means the harmless choice.
class Card : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // Receives the keys that the focused button leaves unhandled, since Qt passes an ignored key
    // event up to the parent. Escape returns without calling the base class even when the card is
    // already closing, so it stays accepted and does not travel on to the widgets behind.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            // A property that was never set reads as an invalid QVariant, and so as false; the
            // flag needs no initial value.
            if (!property("closing").toBool()) {
                setProperty("closing", true);
                closeDialog(this, false);
            }
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

TapButton* footerButton(const QString& text, const QString& objectName, std::function<void()> onClick,
                        QWidget* parent) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(theme::font(parent, kButtonFontUnits, QFont::Bold));
    // The accent's text tone reads on the button's white (and on its dark grey in the dark theme).
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::buttonText)));
    auto* button = new TapButton(label, std::move(onClick), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    const int radius = theme::scaled(4);
    // The two states have the same radius and fill, so gaining focus changes only the frame line.
    button->setNormalDecoration(FrameDecoration{Qt::transparent, 0, radius, theme::color::examButton});
    button->setFocusedDecoration(FrameDecoration{kFocus, 3, radius, theme::color::examButton});
    // The design's width, wider when the text needs it (longer labels in other languages).
    const int textWidth = label->sizeHint().width() + 2 * theme::scaled(kButtonPaddingUnits);
    // With a scale of 1, a text 60 wide needs 60 + 2 * 12 = 84 and the button keeps 108, while a
    // text 100 wide gives 124.
    button->setFixedSize(qMax(theme::scaled(kButtonWidthUnits), textWidth),
                         theme::scaled(kButtonHeightUnits));
    // Raised: a soft shadow below.
    auto* shadow = new QGraphicsDropShadowEffect(button);
    shadow->setBlurRadius(theme::scaled(6));
    shadow->setOffset(0, theme::scaled(2));
    shadow->setColor(theme::withAlpha(theme::color::shadow, 90));
    button->setGraphicsEffect(shadow);
    return button;
}
} // namespace

QFrame* card(const QString& objectName, CardWidth width, QSize windowSize) {
    auto* frame = new Card;
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    // Both rules select by object name, so they do not spill over to the labels and buttons
    // inside. The second one matches the name body() gives its area, the card's name plus "Body";
    // the two must change together.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }"
                                        "QWidget#%1Body { background: %4; }")
                             .arg(objectName, kFrame.name())
                             .arg(theme::scaled(kRadiusUnits))
                             .arg(kBody.name()));
    // The window's share is bounded first. qBound needs the minimum not to exceed the maximum, so
    // a CardWidth has to keep minUnits <= maxUnits.
    const int wanted = qBound(theme::scaled(width.minUnits), int(windowSize.width() * width.share),
                              theme::scaled(width.maxUnits));
    // The side margins win over the minimum width: with a scale of 1, a minimum of 420 in a window
    // 400 wide ends as 400 - 32 = 368. The outer qMax keeps the width positive when the window is
    // narrower than its margins.
    frame->setFixedWidth(qMax(1, qMin(wanted, windowSize.width() - 2 * theme::scaled(kSideMarginUnits))));
    auto* shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(theme::scaled(16));
    shadow->setOffset(0, theme::scaled(4));
    shadow->setColor(theme::withAlpha(theme::color::shadow, 110));
    frame->setGraphicsEffect(shadow);
    // This layout has to exist before the card is returned, because the other parts reach it
    // through card->layout() without a check.
    auto* column = new QVBoxLayout(frame);
    // The frame: the card's blue shows around the body on both sides.
    const int side = theme::scaled(2);
    column->setContentsMargins(side, 0, side, 0);
    column->setSpacing(0);
    return frame;
}

QWidget* titleBar(const QString& text, const QString& objectName, QWidget* card) {
    auto* title = new QLabel(text, card);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(objectName);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme::font(card, kTitleFontUnits, QFont::Bold));
    // Transparent, so the card's own frame colour serves as the bar's background.
    title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::examOnFill)));
    title->setFixedHeight(theme::scaled(kTitleHeightUnits));
    card->layout()->addWidget(title);
    return title;
}

QWidget* body(const QStringList& lines, bool firstBold, const QString& objectPrefix, QWidget* card,
              Qt::Alignment alignment) {
    auto* area = new QWidget(card);
    // The style rule in card() finds the area by this name; with another name it would lose its
    // fill.
    area->setObjectName(card->objectName() + QStringLiteral("Body"));
    area->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(area);
    const int padding = theme::scaled(kBodyPaddingUnits);
    column->setContentsMargins(padding, theme::scaled(10), padding, theme::scaled(10));
    column->setSpacing(0);
    for (int i = 0; i < lines.size(); ++i) {
        auto* view = new TextBlockView(area);
        view->setObjectName(objectPrefix + QString::number(i + 1));
        const QFont font =
            theme::font(card, kBodyFontUnits, i == 0 && firstBold ? QFont::Bold : QFont::Normal);
        QTextCursor cursor(view->document());
        // The line height is worked out from the pixel size, so theme::font must give a font sized
        // in pixels: QFont::pixelSize() returns -1 for one sized in points.
        QTextBlockFormat block = lineHeightBlock(font.pixelSize(), kBodyLineHeight);
        // Left in a left-to-right language, right in a right-to-left one.
        block.setAlignment(alignment);
        block.setLayoutDirection(QGuiApplication::layoutDirection());
        // Set while the document still holds its single empty block, so the text inserted below
        // takes on this line height and alignment.
        cursor.setBlockFormat(block);
        QTextCharFormat format;
        format.setFont(font);
        format.setForeground(kBodyText);
        cursor.insertText(lines[i], format);
        view->contentChanged();
        column->addWidget(view);
    }
    card->layout()->addWidget(area);
    return area;
}

QWidget* footer(const QString& confirmText, const QString& confirmName, const QString& otherText,
                const QString& otherName, QWidget* card) {
    auto* bar = new QWidget(card);
    bar->setFixedHeight(theme::scaled(kFooterHeightUnits));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::scaled(kButtonGapUnits));
    // One press closes the dialog; a second one while it scales out is ignored.
    const auto press = [card](bool result) {
        return [card, result] {
            if (!card->property("closing").toBool()) {
                card->setProperty("closing", true);
                closeDialog(card, result);
            }
        };
    };
    // The keyboard starts on the harmless choice, made first so that it comes first in the focus chain:
    // an Enter meant for the exam never hands it in. Tab goes on to the other button.
    TapButton* other = footerButton(otherText, otherName, press(false), bar);
    TapButton* confirm = footerButton(confirmText, confirmName, press(true), bar);
    row->addStretch(1);
    // The row's order differs from the focus order on purpose: confirm comes first in the row
    // although it was created second. The equal stretches on both ends keep the pair centred.
    row->addWidget(confirm);
    row->addWidget(other);
    row->addStretch(1);
    card->layout()->addWidget(bar);
    return bar;
}

} // namespace exam_dialog
