/*
 * Builds the two update dialogs as plain widgets and, for the first, runs it and returns the
 * answer. showUpgradeConfirm() measures the window, passes a builder to showCustomDialog() and
 * waits; the buttons end the dialog through closeDialog() with 1 for going ahead and 0 for
 * cancelling. The enforce flag of the update info removes the cancel button and also stops the
 * dialog from being dismissed, so the two places must stay in step. The forced-install dialog is
 * only built here, and its caller shows it and reads the result.
 */
#include "update/upgrade_confirm_dialog.h"

#include "generated/intl/l10n.h"
#include "theme.h"
#include "widgets/overlay_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// One sheet serves both dialogs, and its rules find their widgets by object name, so renaming a
// widget below silently drops its style.
QString dialogStyle() {
    using namespace theme;
    return QStringLiteral(
               "QFrame#upgradeDialog, QFrame#forceInstallDialog { background: %1; border-radius: 10px; }"
               "QLabel#dialogTitle { font-size: 18px; font-weight: 600; color: %2; }"
               "QLabel#dialogBody { font-size: 15px; color: %3; }"
               "QLabel#dialogEnforce { font-size: 14px; color: %4; }"
               "QScrollArea { background: transparent; border: none; }"
               "QPushButton#confirmCancel { font-size: 15px; color: %5; background: %6; border: none;"
               " border-radius: 8px; min-height: 40px; }"
               "QPushButton#confirmUpgrade, QPushButton#forceInstall { font-size: 15px; color: %7;"
               " background: %8; border: none; border-radius: 8px; min-height: 40px; font-weight: 600; }")
        .arg(css(color::surface), css(color::text), css(color::textBody), css(color::dangerText),
             css(color::textCaption), css(color::quietButton), css(color::onPrimary), css(color::primary));
}
} // namespace

// Only the new version is certain to appear; empty fields leave out their line. With versions
// 1.3.0 and 1.2.0, no size and some notes, the result is two version lines, a blank line and the
// notes.
QString upgradeConfirmBody(const UpgradeInfo& info) {
    QStringList lines;
    //% "发现新版本：%1"
    lines << qtTrId("update_new_version").arg(info.newVersion);
    if (!info.currentVersion.isEmpty())
        //% "当前版本：%1"
        lines << qtTrId("update_current_version").arg(info.currentVersion);
    if (!info.packageSize.isEmpty())
        //% "安装包大小：%1"
        lines << qtTrId("update_package_size").arg(info.packageSize);
    if (!info.upgradeText.isEmpty())
        lines << QString() << info.upgradeText;
    // Trimming removes line breaks at the end of the notes, which would add empty height to the
    // dialog.
    return lines.join(QLatin1Char('\n')).trimmed();
}

// Returns a box without a parent, so whoever calls this has to take ownership. The window size is
// used only for the limits: the dialog does not follow later changes of the window.
QWidget* buildUpgradeConfirmDialog(const UpgradeInfo& info, QSize windowSize) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("upgradeDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(dialogStyle());
    // A window of 1280 by 720 gives a width of 588 and a height limit of 561. At 1000 wide, 460 is
    // raised to 480; at 2000 wide, 920 is cut to 760.
    const int width = qBound(480, int(windowSize.width() * 0.46), 760);
    box->setFixedWidth(width);
    box->setMaximumHeight(qMax(200, int(windowSize.height() * 0.78)));

    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(10);

    auto* title = new QLabel(S::current().version_upgrade(), box);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFixedHeight(52);
    title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    column->addWidget(title);

    // The version and the notes come from the server: shown as they are, never as markup.
    auto* body = new QLabel(upgradeConfirmBody(info));
    body->setObjectName(QStringLiteral("dialogBody"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }")
                              .arg(theme::css(theme::color::surface)));
    // Tall enough for the notes when they fit, scrolling when they do not.
    body->setFixedWidth(width - 40 - 12);
    // The label's width has to be fixed first, since the height of wrapped text depends on it. At
    // a dialog width of 588 the text gets 536.
    const int bodyHeight = body->heightForWidth(body->width());
    // What the height limit leaves once the title, the bottom margin and the rest are taken off:
    // 561 - 52 - 16 - 60 = 433, or 403 with the enforced line. Very low windows still get 80.
    const int maxBody = qMax(80, box->maximumHeight() - 52 - 16 - 60 - (info.enforce ? 30 : 0));
    // With a limit of 433, notes 200 high ask for 204 and show in full, while notes 900 high ask
    // for 433 and scroll.
    scroll->setMinimumHeight(qMin(bodyHeight + 4, maxBody));
    column->addWidget(scroll, 1);

    if (info.enforce) {
        //% "本次为强制更新，安装完成后即可继续使用"
        auto* enforce = new QLabel(qtTrId("update_enforced"), box);
        enforce->setObjectName(QStringLiteral("dialogEnforce"));
        enforce->setWordWrap(true);
        column->addWidget(enforce);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // An enforced update has no cancel button, which leaves upgrading as the one answer this box
    // offers.
    if (!info.enforce) {
        auto* cancel = new QPushButton(S::current().dialog_opt_cancel(), box);
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        cancel->setAccessibleName(cancel->text());
        cancel->setCursor(Qt::PointingHandCursor);
        // The button is also the context object of the connection, so the handler goes away
        // together with it.
        QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { closeDialog(cancel, 0); });
        buttons->addWidget(cancel, 1);
    }
    auto* upgrade = new QPushButton(S::current().dialog_opt_upgrade(), box);
    upgrade->setObjectName(QStringLiteral("confirmUpgrade"));
    upgrade->setAccessibleName(upgrade->text());
    upgrade->setCursor(Qt::PointingHandCursor);
    QObject::connect(upgrade, &QPushButton::clicked, upgrade, [upgrade] { closeDialog(upgrade, 1); });
    buttons->addWidget(upgrade, 1);
    column->addLayout(buttons);
    box->adjustSize();
    return box;
}

// The info is taken by value because the coroutine outlives the call: a reference could dangle
// while the dialog is open. Without an overlay host or surface a size of 1280 by 720 is assumed.
QCoro::Task<std::optional<int>> showUpgradeConfirm(QWidget* context, UpgradeInfo info) {
    OverlayHost* host = OverlayHost::of(context);
    const QSize windowSize = host && host->surface() ? host->surface()->size() : QSize(1280, 720);
    // Holds copies of the info and the size. Keep it and the barrier colour as named locals;
    // showForceDialog() in upgrade_banner.cpp tells what goes wrong with temporaries.
    const std::function<QWidget*()> builder = [info, windowSize] {
        return buildUpgradeConfirmDialog(info, windowSize);
    };
    const bool dismissible = !info.enforce;
    const QColor barrier = theme::withAlpha(theme::color::barrier, 115); // 45 %
    const QVariant result = co_await showCustomDialog(context, builder, dismissible, barrier);
    // A dialog that closed without a value is reported as empty, so callers can tell it from a 0
    // given by the cancel button.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

// Has a single button, which closes with 1, and no way to decline. The text is one short sentence,
// so a fixed width is enough and no scroll area or height limit is needed. As above, the box comes
// back without a parent.
QWidget* buildForceInstallDialog(const QString& newVersion) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("forceInstallDialog"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(dialogStyle());
    box->setFixedWidth(420);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(12);
    //% "需要安装新版本"
    auto* title = new QLabel(qtTrId("update_must_install"), box);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setFixedHeight(48);
    column->addWidget(title);
    auto* text = new QLabel(
        //% "新版本 %1 已下载完成，请安装后继续使用。"
        qtTrId("update_downloaded_install").arg(newVersion), box);
    text->setObjectName(QStringLiteral("dialogBody"));
    text->setTextFormat(Qt::PlainText); // holds the server's version text
    text->setWordWrap(true);
    column->addWidget(text);
    auto* install = new QPushButton(qtTrId("update_install"), box);
    install->setAccessibleName(install->text());
    install->setObjectName(QStringLiteral("forceInstall"));
    install->setCursor(Qt::PointingHandCursor);
    QObject::connect(install, &QPushButton::clicked, install, [install] { closeDialog(install, 1); });
    column->addWidget(install);
    box->adjustSize();
    return box;
}
