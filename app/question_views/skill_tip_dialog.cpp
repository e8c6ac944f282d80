#include "question_views/skill_tip_dialog.h"

#include "question_views/answer_notation.h"
#include "question_views/dialog_parts_p.h"
#include "question_views/key_phrase.h"
#include "question_views/view_icons.h"
#include "widgets/overlay_host.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace dialog_parts;

namespace {
constexpr double kMinWidthUnits = 347;
constexpr double kMaxWidthUnits = 600;
constexpr double kWidthShare = 0.55;
constexpr double kTextMinUnits = 107;
constexpr double kTextMaxShare = 0.37; // of the window's height
constexpr double kPaddingUnits = 14;
constexpr double kTextFontUnits = 13;
// The title row: "语音技巧" and the "重播" button.
QHBoxLayout* skillHeader(QFrame* card, std::function<void()> onReplay) {
    auto* header = new QHBoxLayout;
    //% "语音技巧"
    auto* title = plainLabel(qtTrId("practice_tool_skill"), card);
    title->setObjectName(QStringLiteral("skillTitle"));
    title->setFont(theme::font(card, 16, kSemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::text)));
    header->addWidget(title);
    header->addStretch(1);
    auto* replayContent = new QWidget;
    auto* replayRow = new QHBoxLayout(replayContent);
    replayRow->setContentsMargins(theme::scaled(4), theme::scaled(2), theme::scaled(4), theme::scaled(2));
    replayRow->setSpacing(theme::scaled(3));
    auto* replayIcon = new IconView(IconView::Kind::replay, theme::color::primary, replayContent);
    replayIcon->setSide(theme::scaled(16));
    //% "重播"
    auto* replayText = plainLabel(qtTrId("practice_replay"), replayContent);
    replayText->setFont(theme::font(card, 13, kSemiBold));
    replayText->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::primary)));
    replayRow->addWidget(replayIcon);
    replayRow->addWidget(replayText);
    auto* replay = new TapButton(
        replayContent,
        [onReplay] {
            if (onReplay)
                onReplay();
        },
        card);
    replay->setObjectName(QStringLiteral("skillReplay"));
    replay->setAccessibleName(replayText->text());
    header->addWidget(replay);
    return header;
}

// The skill text, inserted run by run so that the explanation shows as written, markup and all.
TextBlockView* skillText(const QuestionModel& question, QFrame* card) {
    auto* text = new TextBlockView;
    text->setObjectName(QStringLiteral("skillText"));
    QTextCursor cursor(text->document());
    QTextBlockFormat block = lineHeightBlock(theme::font(card, kTextFontUnits).pixelSize(), 1.5);
    // A Uyghur skill reads from the right, "技巧：" first, whatever the interface language.
    const Qt::LayoutDirection direction =
        textDirectionOf(question.explain.value_or(QString()), QGuiApplication::layoutDirection());
    block.setLayoutDirection(direction);
    cursor.setBlockFormat(block);
    QTextCharFormat normal;
    normal.setFont(theme::font(card, kTextFontUnits));
    normal.setForeground(theme::color::text);
    QTextCharFormat highlighted;
    highlighted.setFont(theme::font(card, kTextFontUnits, QFont::Bold));
    highlighted.setForeground(theme::color::danger);
    QList<TextRun> runs = skillTextRuns(question.explain.value_or(QString()));
    if (direction == Qt::RightToLeft) {
        // "技巧：" stays one unit at the start of a right-to-left line; a number after it would join it.
        for (const QString& prefix : {QStringLiteral("技巧："), QStringLiteral("技巧:")})
            if (runs.first().text.startsWith(prefix)) {
                runs.first().text.replace(0, prefix.size(), leftToRightUnit(prefix));
                break;
            }
    }
    for (const TextRun& run : std::as_const(runs))
        cursor.insertText(run.text, run.highlighted ? highlighted : normal);
    return text;
}

} // namespace

QString skillAnswerLine(const QuestionModel& question) {
    const QString mine = formatAnswerLabels(question.userAnswer, question.type);
    const QString right =
        formatAnswerLabels(splitRightAnswer(question.right.value_or(QString())), question.type);
    //% "您选的答案：%1    正确答案：%2"
    return qtTrId("practice_skill_answers").arg(mine, right);
}

QWidget* buildSkillTipDialog(const QuestionModel& question, QSize windowSize,
                             std::function<void()> onReplay) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("skillTipDialog"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QFrame#skillTipDialog { background: %1; border-radius: %2px; }")
                            .arg(theme::css(theme::color::surface))
                            .arg(theme::scaled(10)));
    const int width = qBound(theme::scaled(kMinWidthUnits), int(windowSize.width() * kWidthShare),
                             theme::scaled(kMaxWidthUnits));
    card->setFixedWidth(width);
    const int padding = theme::scaled(kPaddingUnits);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(padding, theme::scaled(8), padding, padding);
    column->setSpacing(theme::scaled(8));

    // "关闭" is made first, so it is first in the focus chain: the keyboard starts on it and Enter closes
    // the dialog at once; Tab goes on to "重播". (A focus chosen here would not survive the dialog
    // taking the card in.)
    //% "关闭"
    TapButton* close = filledButton(qtTrId("practice_close"), QStringLiteral("skillClose"), 13, {}, card);
    close->setOnClick([close] { closeDialog(close); });
    close->setFixedSize(theme::scaled(100), theme::scaled(34));

    column->addLayout(skillHeader(card, std::move(onReplay)));
    column->addWidget(hairline(card));

    TextBlockView* text = skillText(question, card);
    column->addWidget(scrollingBlock(text, width - 2 * padding, theme::scaled(kTextMinUnits),
                                     int(windowSize.height() * kTextMaxShare), card));
    column->addWidget(hairline(card));

    auto* answers = plainLabel(skillAnswerLine(question), card);
    answers->setObjectName(QStringLiteral("skillAnswers"));
    answers->setWordWrap(true);
    answers->setFont(theme::font(card, 11));
    answers->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::textHint)));
    column->addWidget(answers);

    column->addWidget(close, 0, Qt::AlignHCenter);
    card->adjustSize();
    return card;
}

QCoro::Task<void> showSkillTipDialog(QWidget* context, QuestionModel question, std::function<void()> onReplay,
                                     std::function<void()> onClose) {
    OverlayHost* host = OverlayHost::of(context);
    const QSize window = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    // A named builder: a temporary with a destructor inside a co_await expression is not safe with GCC.
    const std::function<QWidget*()> builder = [question, window, onReplay] {
        return buildSkillTipDialog(question, window, onReplay);
    };
    co_await showCustomDialog(context, builder, true, theme::color::barrier);
    if (onClose)
        onClose();
}
