/*
 * Puts a yes-or-no question over a window and turns the answer into an awaited bool.
 * confirmClearBank hands showCustomDialog a builder that makes the dialog, then waits. Each button
 * calls closeDialog with its own answer, true for clearing and false for cancelling, and that
 * value comes back as a QVariant. Nothing is deleted here: acting on true is left to the caller.
 */
#include "home/clear_bank_dialog.h"

#include "home/home_widgets_p.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "utils/registry.h"
#include "widgets/overlay_host.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace home_ui;

namespace {

// Without a registered ConfigProvider the theme counts as light, so the dialog needs no provider
// to be built or painted.
bool darkTheme() {
    const auto* config = Registry::find<ConfigProvider>();
    return config && config->isDarkMode();
}

// A button of the dialog: its text on a rounded ground.
TapButton* dialogButton(const QString& text, const QString& objectName, QColor ground, QColor ink,
                        std::function<void()> onClick, QWidget* parent) {
    auto* label = plainLabel(text);
    label->setAlignment(Qt::AlignCenter);
    // Set before the fixed size is worked out below, because the label's size hint depends on the
    // font. With units taken one to one, a text 150 wide gives max(180, 150 + 56) = 206, while one
    // 100 wide keeps the minimum of 180.
    label->setFont(homeFont(parent, 24, QFont::Bold, QGuiApplication::layoutDirection() == Qt::RightToLeft));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(ink)));
    auto* button = new TapButton(label, std::move(onClick), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    const int radius = theme::scaled(12);
    button->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, ground});
    // Differs from the normal decoration in the border colour alone, so focus shows a ring without
    // changing the button's shape or ground.
    button->setFocusedDecoration(
        FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, ground});
    // Wide enough for its text in either language.
    button->setFixedSize(qMax(theme::scaled(180), label->sizeHint().width() + theme::scaled(56)),
                         theme::scaled(60));
    return button;
}

} // namespace

ClearBankDialog::ClearBankDialog(const QString& sizeText, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clearBankDialog"));
    // Set explicitly so that the application's direction counts, not one inherited from a parent;
    // the next line reads it back to choose the fonts.
    setLayoutDirection(QGuiApplication::layoutDirection());
    const bool uyghur = layoutDirection() == Qt::RightToLeft;
    const Colors c = colors(darkTheme());
    // Only the width is fixed. The body wraps within 620 - 2 * 36 = 548 units, and the height is
    // left to the layout.
    setFixedWidth(theme::scaled(620));
    auto* layout = new QVBoxLayout(this);
    const int pad = theme::scaled(36);
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(theme::scaled(20));

    //% "清除题库缓存"
    _title = plainLabel(qtTrId("home_clear_bank"), this);
    _title->setObjectName(QStringLiteral("clearBankTitle"));
    _title->setFont(homeFont(this, 32, QFont::Bold, uyghur));
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(c.text)));
    layout->addWidget(_title);

    //% "本机保存的题库占用 %1。清除后，离线学习前需要联网重新下载题库；错题、收藏和学习记录不受影响。"
    _body = plainLabel(qtTrId("home_clear_bank_question").arg(sizeText), this);
    _body->setObjectName(QStringLiteral("clearBankText"));
    _body->setWordWrap(true);
    _body->setFont(homeFont(this, 24, QFont::Normal, uyghur));
    _body->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(c.textMuted)));
    layout->addWidget(_body);

    auto* buttons = new QWidget(this);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, theme::scaled(8), 0, 0);
    row->setSpacing(theme::scaled(20));
    // The stretch comes first and pushes both buttons to the trailing edge: right in a
    // left-to-right layout, left in a mirrored one.
    row->addStretch();
    _cancel = dialogButton(
        //% "取消"
        qtTrId("dialog_opt_cancel"), QStringLiteral("clearBankCancel"), theme::color::quietButton,
        theme::color::textSecondary, [this] { closeDialog(this, false); }, buttons);
    //% "清除"
    _confirm = dialogButton(
        qtTrId("home_clear_bank_confirm"), QStringLiteral("clearBankConfirm"), theme::color::danger,
        theme::color::onColour, [this] { closeDialog(this, true); }, buttons);
    row->addWidget(_cancel);
    row->addWidget(_confirm);
    layout->addWidget(buttons);
    // The safe answer has the keyboard first.
    setFocusProxy(_cancel);
}

void ClearBankDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double radius = theme::scaled(20);
    path.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(path, colors(darkTheme()).card);
}

QCoro::Task<bool> confirmClearBank(QWidget* context, QString sizeText) {
    // Named: a temporary with a destructor inside a co_await expression is not safe with GCC.
    const std::function<QWidget*()> builder = [sizeText] { return new ClearBankDialog(sizeText); };
    const QColor barrier = theme::color::barrier;
    const QVariant result = co_await showCustomDialog(context, builder, true, barrier);
    // An answer that carries no value is an invalid QVariant, which toBool() reads as false, so
    // only an explicit true confirms.
    co_return result.toBool();
}
