/*
 * Builds the card that sets the explanation of a question above the right answer and the
 * learner's, and opens it as a dialog layer. The opening coroutine reads the window size once and
 * hands a builder to the dialog layer. The builder makes the whole card from that size, so its
 * width and the explanation's height limit are fixed at that point. The close button ends the
 * dialog, which lets the awaiting caller go on.
 */
#include "question_views/wrong_question_dialog.h"

#include "question_views/answer_notation.h"
#include "question_views/dialog_parts_p.h"
#include "widgets/overlay_host.h"
#include "widgets/translated.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace dialog_parts;

namespace {
// Values in units go through theme::scaled before use, while shares are multiplied with the
// window's size in pixels, which is already scaled.
constexpr double kMinWidthUnits = 360;
constexpr double kMaxWidthUnits = 560;
constexpr double kWidthShare = 0.52;
constexpr double kTextMinUnits = 90;
constexpr double kTextMaxShare = 0.28; // of the window's height
constexpr double kPaddingUnits = 14;
constexpr double kBorderUnits = 2;
constexpr double kTextFontUnits = 13;

// One half of the answer row: the label, then the answer in large bold blue.
QWidget* answerHalf(const QString& label, const QString& answer, const QString& objectName, QWidget* parent) {
    auto* half = new QWidget(parent);
    auto* row = new QHBoxLayout(half);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::scaled(6));
    auto* caption = plainLabel(label, half);
    caption->setFont(theme::font(parent, 13));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::textSecondary)));
    auto* value = plainLabel(answer, half);
    value->setObjectName(objectName);
    value->setFont(theme::font(parent, 20, QFont::Bold));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::primary)));
    // Equal stretches on both sides keep the label and the answer together in the middle of their
    // half.
    row->addStretch(1);
    row->addWidget(caption, 0, Qt::AlignVCenter);
    row->addWidget(value, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return half;
}
} // namespace

QWidget* buildWrongQuestionDialog(const QuestionModel& question, QSize windowSize) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("wrongQuestionDialog"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The border width is used three times: for the frame, for the layout margins that keep the
    // title off it, and for the title's corners. Those corners lie inside the frame, so their
    // radius is smaller by the border: 10 with a border of 2 gives 8, and never less than 0.
    const int border = theme::scaled(kBorderUnits);
    const int radius = theme::scaled(10);
    card->setStyleSheet(
        QStringLiteral(
            "QFrame#wrongQuestionDialog { background: %1; border: %2px solid %3; border-radius: %4px; }"
            "QLabel#wrongTitle { background: %3; color: %5; border-top-left-radius: %6px;"
            " border-top-right-radius: %6px; }")
            .arg(theme::css(theme::color::surface))
            .arg(border)
            .arg(theme::css(theme::color::primary))
            .arg(radius)
            .arg(theme::css(theme::color::onPrimary))
            .arg(qMax(0, radius - border)));
    // About half the window, held between the two limits. With units equal to pixels, a window 800
    // wide gives 416, while one 1280 wide would give 665 and is cut to 560.
    const int width = qBound(theme::scaled(kMinWidthUnits), int(windowSize.width() * kWidthShare),
                             theme::scaled(kMaxWidthUnits));
    card->setFixedWidth(width);
    const int padding = theme::scaled(kPaddingUnits);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(border, border, border, padding);
    column->setSpacing(theme::scaled(10));

    //% "错题学习"
    auto* title = plainLabel(qtTrId("practice_wrong_study"), card);
    title->setObjectName(QStringLiteral("wrongTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme::font(card, 16, kSemiBold));
    title->setFixedHeight(theme::scaled(36));
    column->addWidget(title);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(padding, 0, padding, 0);
    body->setSpacing(theme::scaled(10));
    column->addLayout(body);

    auto* text = new TextBlockView;
    text->setObjectName(QStringLiteral("wrongExplanation"));
    // A missing, empty or blank explanation ends up as the same empty string, so one isEmpty test
    // decides on the placeholder below.
    const QString explain = question.explain.value_or(QString()).trimmed();
    QTextCursor cursor(text->document());
    QTextBlockFormat block = lineHeightBlock(theme::font(card, kTextFontUnits).pixelSize(), 1.5);
    block.setLayoutDirection(textDirectionOf(explain, QGuiApplication::layoutDirection()));
    // Set before the text goes in: line breaks in the explanation start new blocks, and these take
    // over the format of the current one.
    cursor.setBlockFormat(block);
    QTextCharFormat format;
    format.setFont(theme::font(card, kTextFontUnits));
    format.setForeground(theme::color::text);
    //% "暂无解析"
    cursor.insertText(explain.isEmpty() ? qtTrId("practice_no_explanation") : explain, format);
    // The placeholder is the app's own translated text, so only a real explanation is marked.
    if (!explain.isEmpty())
        markServerContent(text);
    // The text gets the card's width less border and padding on both sides, for example 560 - 2 *
    // (2 + 14) = 528.
    body->addWidget(scrollingBlock(text, width - 2 * (border + padding), theme::scaled(kTextMinUnits),
                                   int(windowSize.height() * kTextMaxShare), card));
    body->addWidget(hairline(card));

    auto* answers = new QHBoxLayout;
    answers->setSpacing(0);
    // Both answers go through the same formatter with the same question type, so that the learner
    // can compare them in one notation. A missing right answer is formatted from an empty string.
    const QString right =
        formatAnswerLabels(splitRightAnswer(question.right.value_or(QString())), question.type);
    answers->addWidget(
        //% "正确答案"
        answerHalf(qtTrId("exam_right_answer"), right, QStringLiteral("wrongRightAnswer"), card), 1);
    //% "您的答案"
    answers->addWidget(answerHalf(qtTrId("practice_your_answer"),
                                  formatAnswerLabels(question.userAnswer, question.type),
                                  QStringLiteral("wrongLearnerAnswer"), card),
                       1);
    body->addLayout(answers);

    //% "关闭"
    TapButton* close = filledButton(qtTrId("practice_close"), QStringLiteral("wrongClose"), 14, {}, card);
    // The first activation closes this dialog; another one while it scales out is ignored (and
    // closeDialog only ever closes the dialog that holds the button, never the one under it).
    auto closing = std::make_shared<bool>(false);
    // The flag is shared through a pointer because a bool captured by value could not be changed
    // in this lambda, and copies of the handler would each have their own.
    close->setOnClick([close, closing] {
        if (*closing)
            return;
        *closing = true;
        closeDialog(close);
    });
    close->setFixedSize(theme::scaled(100), theme::scaled(34));
    body->addWidget(close, 0, Qt::AlignHCenter);
    // The width is fixed above, so this settles the height from the layout before the card is
    // handed over.
    card->adjustSize();
    return card;
}

// The question is taken by value: the coroutine may still be suspended when the caller's own
// object is gone.
QCoro::Task<void> showWrongQuestionDialog(QWidget* context, QuestionModel question) {
    OverlayHost* host = OverlayHost::of(context);
    const QSize window = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    // A named builder: a temporary with a destructor inside a co_await expression is not safe with GCC.
    const std::function<QWidget*()> builder = [question, window] {
        return buildWrongQuestionDialog(question, window);
    };
    co_await showCustomDialog(context, builder, false, theme::color::barrier);
}
