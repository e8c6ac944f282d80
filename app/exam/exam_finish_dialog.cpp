#include "exam/exam_finish_dialog.h"

#include "question_views/dialog_parts_p.h"
#include "widgets/overlay_host.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

using namespace dialog_parts;

namespace {
constexpr double kWidthShare = 0.48;
constexpr double kMinWidthUnits = 420;
constexpr double kMaxWidthUnits = 560;
const QColor kFrame(0x21, 0x96, 0xF3);
const QColor kBody(0xF2, 0xF2, 0xF2);
const QColor kBodyText(0x22, 0x22, 0x22);

// The dialog's card; Escape means "continue".
class FinishCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            closeDialog(this, false);
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

TapButton* footerButton(const QString& text, const QString& objectName, std::function<void()> onClick,
                        QWidget* parent) {
    auto* label = plainLabel(text, nullptr);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(fontOf(parent, 14, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kFrame.name()));
    auto* button = new TapButton(label, std::move(onClick), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    const int radius = theme::scaled(4);
    button->setNormalDecoration(FrameDecoration{Qt::transparent, 0, radius, Qt::white});
    button->setFocusedDecoration(FrameDecoration{QColor(0xFF, 0xC1, 0x07), 3, radius, Qt::white});
    button->setFixedSize(theme::scaled(108), theme::scaled(34));
    auto* shadow = new QGraphicsDropShadowEffect(button);
    shadow->setBlurRadius(theme::scaled(6));
    shadow->setOffset(0, theme::scaled(2));
    shadow->setColor(QColor(0, 0, 0, 90));
    button->setGraphicsEffect(shadow);
    return button;
}
} // namespace

QWidget* buildExamFinishDialog(const QString& continueLabel, int rightCount, int wrongCount,
                               int unansweredCount, QSize windowSize) {
    auto* card = new FinishCard;
    card->setObjectName(QStringLiteral("examFinishDialog"));
    card->setAttribute(Qt::WA_StyledBackground);
    const int radius = theme::scaled(6);
    card->setStyleSheet(QStringLiteral("QFrame#examFinishDialog { background: %1; border-radius: %2px; }"
                                       "QWidget#examFinishBody { background: %3; }")
                            .arg(kFrame.name())
                            .arg(radius)
                            .arg(kBody.name()));
    const int width = qBound(theme::scaled(kMinWidthUnits), int(windowSize.width() * kWidthShare),
                             theme::scaled(kMaxWidthUnits));
    card->setFixedWidth(qMin(width, windowSize.width() - 2 * theme::scaled(16)));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(theme::scaled(16));
    shadow->setOffset(0, theme::scaled(4));
    shadow->setColor(QColor(0, 0, 0, 110));
    card->setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(card);
    const int frame = theme::scaled(2);
    column->setContentsMargins(frame, 0, frame, 0);
    column->setSpacing(0);

    auto* title = plainLabel(QStringLiteral("考试确认窗口"), card);
    title->setObjectName(QStringLiteral("examFinishTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(fontOf(card, 17, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    title->setFixedHeight(theme::scaled(40));
    column->addWidget(title);

    auto* body = new QWidget(card);
    body->setObjectName(QStringLiteral("examFinishBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    auto* lines = new QVBoxLayout(body);
    const int padding = theme::scaled(16);
    lines->setContentsMargins(padding, theme::scaled(12), padding, theme::scaled(12));
    lines->setSpacing(theme::scaled(4));
    const QStringList texts{
        QStringLiteral("操作提示："),
        QStringLiteral("你当前考试答对%1题，答错%2题，未答%3题。")
            .arg(rightCount)
            .arg(wrongCount)
            .arg(unansweredCount),
        QStringLiteral("1、点击【确认交卷】，将提交考试成绩，结束考试！"),
        QStringLiteral("2、点击【%1】，将关闭本窗口，继续考试！").arg(continueLabel),
    };
    for (int i = 0; i < texts.size(); ++i) {
        auto* line = plainLabel(texts[i], body);
        line->setObjectName(QStringLiteral("examFinishLine%1").arg(i + 1));
        line->setWordWrap(true);
        line->setFont(fontOf(card, 14, i == 0 ? QFont::Bold : QFont::Normal));
        line->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(kBodyText.name()));
        line->setMinimumHeight(qRound(fontOf(card, 14).pixelSize() * 1.7));
        lines->addWidget(line);
    }
    column->addWidget(body);

    auto* footer = new QWidget(card);
    footer->setFixedHeight(theme::scaled(52));
    auto* buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(theme::scaled(28));
    auto closing = std::make_shared<bool>(false);
    TapButton* confirm = nullptr;
    TapButton* resume = nullptr;
    confirm = footerButton(
        QStringLiteral("确认交卷"), QStringLiteral("examFinishConfirm"),
        [card, closing] {
            if (!std::exchange(*closing, true))
                closeDialog(card, true);
        },
        footer);
    resume = footerButton(
        continueLabel, QStringLiteral("examFinishContinue"),
        [card, closing] {
            if (!std::exchange(*closing, true))
                closeDialog(card, false);
        },
        footer);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(resume);
    buttons->addStretch(1);
    column->addWidget(footer);
    card->setFocusProxy(resume);
    card->adjustSize();
    return card;
}

QCoro::Task<bool> showExamFinishDialog(QWidget* context, QString continueLabel, int rightCount,
                                       int wrongCount, int unansweredCount) {
    OverlayHost* host = OverlayHost::of(context);
    const QSize window = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    const std::function<QWidget*()> builder = [continueLabel, rightCount, wrongCount, unansweredCount,
                                               window] {
        return buildExamFinishDialog(continueLabel, rightCount, wrongCount, unansweredCount, window);
    };
    const QVariant result = co_await showCustomDialog(context, builder, false, QColor(0, 0, 0, 138));
    co_return result.toBool();
}
