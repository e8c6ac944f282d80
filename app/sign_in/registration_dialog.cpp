/*
 * Builds the registration form and runs one registration at a time, with a free function that
 * decides whether the form opens at all. Input is checked locally first, then the user provider
 * sends it while the buttons are locked. Success closes the dialog with true, which travels back
 * through the awaited dialog call to whoever opened it; failure leaves the form filled in for
 * another try. Both coroutines hold guarded pointers, since widgets may be destroyed while a
 * request is pending.
 */
#include "sign_in/registration_dialog.h"

#include "generated/intl/l10n.h"
#include "provider/user_provider.h"
#include "services/settings_service.h"
#include "sign_in/sign_in_widgets_p.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/registry.h"
#include "widgets/form_widgets.h"
#include "widgets/overlay_host.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The lengths the server accepts (the password's upper bound is ours: the server allows more).
constexpr int kAccountMin = 3;
// The hint, the info row and the error message spell out these limits in their translated texts,
// so a changed number has to be changed there too.
constexpr int kAccountMax = 32;
constexpr int kPasswordMin = 6;
constexpr int kPasswordMax = 64;
} // namespace

// Texts are looked up once, here. That is enough because showRegistrationDialog builds a new
// dialog for each opening, in the language current at that moment.
RegistrationDialog::RegistrationDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("registerDialog"));
    // The 24 px margins come on top of the 420 px for the content: 468 px in all.
    setFixedWidth(420 + 2 * 24);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    titleRow->addWidget(new sign_in::IconTile(QStringLiteral(":/icons/person_add.svg"), 40, 24, this));
    //% "注册新账号"
    auto* title = new QLabel(qtTrId("login_register_title"), this);
    title->setStyleSheet(
        QStringLiteral("font-size: 22px; font-weight: bold; color: %1;").arg(theme::css(theme::color::text)));
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addLayout(titleRow);
    layout->addSpacing(20);

    //% "账号"
    const QString accountLabel = qtTrId("login_register_account");
    //% "请输入账号（3–32位）"
    _account = new LabeledField(accountLabel, qtTrId("login_register_account_hint"),
                                QStringLiteral(":/icons/person.svg"), false, this);
    _account->edit()->setObjectName(QStringLiteral("registerAccountField"));
    _account->edit()->setMaxLength(kAccountMax);
    layout->addWidget(_account);
    layout->addSpacing(12);
    //% "请输入密码（6–64位）"
    const QString passwordHint = qtTrId("login_register_password_hint");
    _password = new LabeledField(qtTrId("login_password"), passwordHint, QStringLiteral(":/icons/lock.svg"),
                                 true, this);
    _password->edit()->setObjectName(QStringLiteral("registerPasswordField"));
    _password->edit()->setMaxLength(kPasswordMax);
    layout->addWidget(_password);
    layout->addSpacing(12);
    //% "确认密码"
    const QString confirmLabel = qtTrId("login_register_confirm");
    //% "请再次输入密码"
    _confirm = new LabeledField(confirmLabel, qtTrId("login_register_confirm_hint"),
                                QStringLiteral(":/icons/lock.svg"), true, this);
    _confirm->edit()->setObjectName(QStringLiteral("registerConfirmField"));
    // Same cap as the password field; a lower one would make the longest passwords impossible to
    // repeat.
    _confirm->edit()->setMaxLength(kPasswordMax);
    layout->addWidget(_confirm);
    layout->addSpacing(12);

    auto* infoRow = new QHBoxLayout();
    auto* info = new QLabel(this);
    info->setPixmap(QIcon(QStringLiteral(":/icons/info.svg")).pixmap(16, 16));
    infoRow->addWidget(info);
    //% "账号3–32位，密码6–64位"
    auto* infoText = new QLabel(qtTrId("login_register_limits"), this);
    infoText->setObjectName(QStringLiteral("registerLimits"));
    infoText->setStyleSheet(
        QStringLiteral("font-size: 13px; color: %1;").arg(theme::css(theme::color::textMuted)));
    infoRow->addWidget(infoText);
    infoRow->addStretch();
    layout->addLayout(infoRow);
    layout->addSpacing(24);

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    _cancel = new QPushButton(S::current().dialog_opt_cancel(), this);
    _cancel->setObjectName(QStringLiteral("registerCancel"));
    _cancel->setAccessibleName(_cancel->text());
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setMinimumHeight(40);
    _cancel->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: %1; font-size: 15px;"
                       " padding: 0 16px; } QPushButton:focus { text-decoration: underline; }")
            .arg(theme::css(theme::color::primary)));
    clickOnEnter(_cancel);
    actions->addWidget(_cancel);
    _submit = new BusyButton(QString(), this);
    //% "注册并登录"
    _submit->setLabel(qtTrId("login_register_submit"));
    _submit->setObjectName(QStringLiteral("registerSubmit"));
    _submit->setMinimumHeight(40);
    _submit->setMinimumWidth(128);
    _submit->setStyleSheet(sign_in::primaryButtonStyle());
    actions->addWidget(_submit);
    layout->addLayout(actions);

    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (!_submitting)
            closeDialog(this, false);
    });
    connect(_submit, &QPushButton::clicked, this, [this] { runDetached(registerAccount()); });
    // Enter walks from account to password to confirmation, and only the last field submits.
    connect(_account->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
    connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { _confirm->edit()->setFocus(); });
    connect(_confirm->edit(), &QLineEdit::returnPressed, this, [this] { runDetached(registerAccount()); });
}

// Fills only the rounded shape; the corners outside it are left unpainted, so what lies behind
// shows there.
void RegistrationDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 28, 28);
    p.fillPath(path, theme::color::surface);
}

// Keeps the flag and both buttons in step. The flag is needed besides the disabled buttons,
// because Enter in the confirmation field does not go through them.
void RegistrationDialog::setSubmitting(bool submitting) {
    _submitting = submitting;
    _submit->setBusy(submitting);
    _submit->setEnabled(!submitting);
    _cancel->setEnabled(!submitting);
}

QCoro::Task<void> RegistrationDialog::registerAccount() {
    // Without this, a second Enter during a pending request would send the registration again.
    if (_submitting)
        co_return;
    // Spaces around the account are dropped before counting, so " ab " has length 2 and is
    // refused. The password is taken as typed, its spaces included.
    const QString account = _account->text().trimmed();
    const QString password = _password->text();
    // Counted in characters, as the server counts them.
    const auto accountLength = account.toUcs4().size();
    const auto passwordLength = password.toUcs4().size();
    // Both bounds are inclusive: 3 characters pass for the account and 6 for the password. An
    // emoji outside the basic plane fills two QChars but counts once here, so an account of two
    // such emoji has a QString size of 4 and is still too short.
    if (accountLength < kAccountMin || accountLength > kAccountMax || passwordLength < kPasswordMin ||
        passwordLength > kPasswordMax) {
        //% "账号需为 3–32 位，密码需为 6–64 位"
        showSnackBar(this, qtTrId("login_register_lengths"));
        co_return;
    }
    if (password != _confirm->text()) {
        //% "两次输入的密码不一致"
        showSnackBar(this, qtTrId("login_passwords_differ"));
        co_return;
    }
    // Looked up before the busy state is set, so leaving here does not leave the buttons locked.
    UserProvider* users = Registry::find<UserProvider>();
    if (!users)
        co_return;
    // The dialog may be destroyed during the request; after the co_await no member may be touched
    // until this pointer has been checked.
    QPointer<RegistrationDialog> self(this);
    setSubmitting(true);
    const bool ok = co_await users->registerAccount(account, password, _confirm->text());
    if (!self)
        co_return;
    // Unlocks on either outcome, so after a refusal the learner can correct the fields and submit
    // again.
    setSubmitting(false);
    if (ok) {
        closeDialog(this, true);
        co_return;
    }
    // The provider's own message wins; the general text stands in only when that is empty.
    const QString error = users->errorMessage();
    //% "注册失败"
    showSnackBar(this, error.isEmpty() ? qtTrId("login_register_failed") : error);
}

// Only a clear "no" from the server keeps the dialog from opening; a failed query does not. The
// result is false when registration is closed, when the context widget is gone or when the dialog
// ends without success.
QCoro::Task<bool> showRegistrationDialog(QWidget* context) {
    QPointer<QWidget> ctx(context);
    try {
        if (!co_await SettingsService::isRegistrationEnabled()) {
            if (ctx) {
                //% "当前未开放注册"
                const QString closed = qtTrId("login_registration_closed");
                showSnackBar(ctx, closed, 4000);
            }
            co_return false;
        }
    } catch (const std::exception&) {
        // The dialog opens anyway; the registration itself reports what went wrong.
    }
    // Checked again because the context may have been destroyed while the server was being asked,
    // whether that query succeeded or threw.
    if (!ctx)
        co_return false;
    // Built before the co_await: GCC 12 destroys a lambda-to-std::function temporary of an awaited
    // call twice.
    std::function<QWidget*()> builder = [] { return new RegistrationDialog(); };
    const QVariant result = co_await showCustomDialog(ctx, builder, true, theme::color::barrier);
    // An invalid QVariant converts to false, so a dialog that ends without a value counts as not
    // registered.
    co_return result.toBool();
}
