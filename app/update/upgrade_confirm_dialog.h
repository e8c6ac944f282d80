#pragma once
// The update's dialogs: the release-notes confirmation ("版本更新") and the mandatory-install dialog
// that cannot be dismissed.
#include "services/upgrade_service.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

// 1 when the learner chose to update, 0 when cancelled, nullopt when dismissed by the barrier.
QCoro::Task<std::optional<int>> showUpgradeConfirm(QWidget* context, UpgradeInfo info);

// The confirmation's content for a window of `windowSize` (exposed for screenshots and tests).
QWidget* buildUpgradeConfirmDialog(const UpgradeInfo& info, QSize windowSize);
// The body text of the confirmation.
QString upgradeConfirmBody(const UpgradeInfo& info);

// "需要安装新版本" with the one button "安装并重启", which closes the dialog with 1.
QWidget* buildForceInstallDialog(const QString& newVersion);
