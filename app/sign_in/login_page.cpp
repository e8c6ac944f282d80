#include "sign_in/login_page.h"

#include "models/json_read.h"
#include "provider/user_provider.h"
#include "services/net.h"
#include "sign_in/post_login_page.h"
#include "utils/async.h"
#include "utils/registry.h"
#include "widgets/form_widgets.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

bool registerEnabledValue(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isUndefined() || value.isNull())
        return false;
    return json_read::textForm(value) == QLatin1String("1");
}

namespace {
// A small square tile with a blue gradient and a white icon on it.
class IconTile : public QWidget {
public:
    IconTile(const QString& iconPath, int tileSize, int iconSize, QWidget* parent = nullptr)
        : QWidget(parent), _renderer(iconPath), _iconSize(iconSize) {
        setFixedSize(tileSize, tileSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0x42, 0xA5, 0xF5));
        g.setColorAt(1, QColor(0x15, 0x65, 0xC0));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), width() * 0.25, width() * 0.25);
        p.fillPath(path, g);
        const QRectF icon((width() - _iconSize) / 2.0, (height() - _iconSize) / 2.0, _iconSize, _iconSize);
        _renderer.render(&p, icon);
    }

private:
    QSvgRenderer _renderer;
    int _iconSize;
};

UserProvider* userProvider() {
    return Registry::find<UserProvider>();
}

const char* kPrimaryButtonStyle =
    "QPushButton { background: #1E88E5; color: white; border: none; border-radius: 12px; font-size: 17px;"
    " font-weight: 600; }"
    "QPushButton:hover { background: #1976D2; } QPushButton:pressed { background: #1565C0; }"
    "QPushButton:focus { border: 2px solid #0D47A1; }";
} // namespace

// ---------------------------------------------------------------- _LoginForm

_LoginForm::_LoginForm(std::function<void()> onSignedIn, QWidget* parent)
    : QWidget(parent), _onSignedIn(std::move(onSignedIn)) {
    setObjectName(QStringLiteral("loginForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(0);

    auto* tile = new IconTile(QStringLiteral(":/icons/car.svg"), 88, 64, this);
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    auto* title = new QLabel(QStringLiteral("驾考题库系统"), this);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 28px; font-weight: bold; color: #1D1B20;"));
    layout->addWidget(title);
    layout->addSpacing(8);
    auto* welcome = new QLabel(QStringLiteral("欢迎登录"), this);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setStyleSheet(QStringLiteral("font-size: 16px; color: #757575;"));
    layout->addWidget(welcome);
    layout->addSpacing(32);

    _account = new LabeledField(QStringLiteral("账号或手机号"), QStringLiteral("请输入账号或手机号"),
                                QStringLiteral(":/icons/person.svg"), false, this);
    _account->edit()->setObjectName(QStringLiteral("accountField"));
    layout->addWidget(_account);
    layout->addSpacing(16);
    _password = new LabeledField(QStringLiteral("密码"), QStringLiteral("请输入密码"),
                                 QStringLiteral(":/icons/lock.svg"), true, this);
    _password->edit()->setObjectName(QStringLiteral("passwordField"));
    _password->addVisibilityToggle();
    layout->addWidget(_password);
    layout->addSpacing(12);

    auto* rememberRow = new QWidget(this);
    auto* rememberLayout = new QHBoxLayout(rememberRow);
    rememberLayout->setContentsMargins(0, 0, 0, 0);
    _rememberBox = new QCheckBox(QStringLiteral("记住账号密码，下次自动登录"), rememberRow);
    _rememberBox->setObjectName(QStringLiteral("rememberBox"));
    _rememberBox->setChecked(true);
    _rememberBox->setStyleSheet(QStringLiteral("font-size: 14px; color: #424242;"));
    rememberLayout->addWidget(_rememberBox);
    rememberLayout->addStretch();
    layout->addWidget(rememberRow);
    layout->addSpacing(20);

    _loginButton = new BusyButton(QStringLiteral("登录"), this);
    _loginButton->setObjectName(QStringLiteral("loginButton"));
    _loginButton->setFixedHeight(52);
    _loginButton->setStyleSheet(QString::fromLatin1(kPrimaryButtonStyle));
    layout->addWidget(_loginButton);

    _registerRow = new QWidget(this);
    auto* registerLayout = new QHBoxLayout(_registerRow);
    registerLayout->setContentsMargins(0, 12, 0, 0);
    _registerButton = new QPushButton(QStringLiteral("还没有账号？立即注册"), _registerRow);
    _registerButton->setObjectName(QStringLiteral("registerButton"));
    _registerButton->setFlat(true);
    _registerButton->setCursor(Qt::PointingHandCursor);
    _registerButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; color: #1E88E5; font-size: 14px; padding: 6px 12px; }"
        "QPushButton:disabled { color: #9E9E9E; } QPushButton:focus { text-decoration: underline; }"));
    registerLayout->addStretch();
    registerLayout->addWidget(_registerButton);
    registerLayout->addStretch();
    layout->addWidget(_registerRow);

    connect(_account->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
    connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { runDetached(_login()); });
    connect(_loginButton, &QPushButton::clicked, this, [this] { runDetached(_login()); });
    connect(_registerButton, &QPushButton::clicked, this, [this] { runDetached(_register()); });
    connect(_rememberBox, &QCheckBox::toggled, this, [this](bool on) { _remember = on; });

    runDetached(_loadRegisterSwitch());
    QTimer::singleShot(0, this, [this] { runDetached(_loadRemembered()); });
}

_LoginForm::~_LoginForm() = default;

void _LoginForm::message(const QString& text) {
    showSnackBar(this, text);
}

void _LoginForm::_setLoading(bool loading) {
    _loading = loading;
    _loginButton->setBusy(loading);
    _loginButton->setEnabled(!loading);
    _registerButton->setEnabled(!loading);
}

void _LoginForm::_setRemember(bool remember) {
    _remember = remember;
    _rememberBox->setChecked(remember);
}

void _LoginForm::_applyRegistrationEnabled() {
    _registerRow->setVisible(_registrationEnabled);
}

QCoro::Task<void> _LoginForm::_loadRegisterSwitch() {
    QPointer<_LoginForm> self(this);
    try {
        const QJsonValue data = co_await Net::get(QStringLiteral("/api/pcsettingapi/getSettings"));
        if (!self)
            co_return;
        _registrationEnabled =
            data.isObject() ? registerEnabledValue(data.toObject().value(QStringLiteral("register_enabled")))
                            : true;
        _applyRegistrationEnabled();
    } catch (const std::exception&) {
        // Registration stays enabled when the settings cannot be read.
    }
}

QCoro::Task<void> _LoginForm::_loadRemembered() {
    QPointer<_LoginForm> self(this);
    UserProvider* users = userProvider();
    if (!users)
        co_return;
    const RememberedLogin remembered = co_await users->loadRememberedLogin();
    if (!self)
        co_return;
    _setRemember(remembered.remember);
    if (!remembered.account.isEmpty())
        _account->setText(remembered.account);
    if (!remembered.password.isEmpty())
        _password->setText(remembered.password);
}

QCoro::Task<void> _LoginForm::_login() {
    if (_loading)
        co_return;
    const QString account = _account->text().trimmed();
    const QString password = _password->text();
    if (account.isEmpty() || password.isEmpty()) {
        message(QStringLiteral("请输入账号和密码"));
        co_return;
    }
    UserProvider* users = userProvider();
    if (!users)
        co_return;
    QPointer<_LoginForm> self(this);
    _setLoading(true);
    const bool ok = co_await users->login(account, password, _remember);
    if (!self)
        co_return;
    _setLoading(false);
    if (ok) {
        if (_onSignedIn)
            _onSignedIn();
        co_return;
    }
    const QString error = users->errorMessage();
    message(error.isEmpty() ? QStringLiteral("登录失败") : error);
}

QCoro::Task<void> _LoginForm::_register() {
    if (_loading)
        co_return;
    if (!_registrationEnabled) {
        message(QStringLiteral("当前未开放注册"));
        co_return;
    }
    QPointer<_LoginForm> self(this);
    const bool registered = co_await showAccountRegisterDialog(this);
    if (registered && self && _onSignedIn)
        _onSignedIn();
}

// ---------------------------------------------------------------- LoginPage

LoginPage::LoginPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setMaximumWidth(480);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QWidget#loginCard { background: white; border-radius: 24px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 12);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    QPointer<LoginPage> self(this);
    _form = new _LoginForm(
        [self] {
            if (!self)
                return;
            if (Navigator* nav = Navigator::of(self))
                nav->replace(new PostLoginPage(), Transition::standard);
        },
        card);
    cardLayout->addWidget(_form);
    outer->addStretch();
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(card, 1);
    row->addStretch();
    outer->addLayout(row);
    outer->addStretch();
}

LoginPage::~LoginPage() = default;

void LoginPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, QColor(0x42, 0xA5, 0xF5));
    g.setColorAt(0.5, QColor(0x1E, 0x88, 0xE5));
    g.setColorAt(1, QColor(0x0D, 0x47, 0xA1));
    p.fillRect(rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    const qreal big = qMax(width(), height()) * 0.45;
    p.drawEllipse(QPointF(0, 0), big, big);
    p.drawEllipse(QPointF(width(), height()), big * 0.8, big * 0.8);
}

// ---------------------------------------------------------------- registration

_AccountRegisterDialog::_AccountRegisterDialog(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("registerDialog"));
    setFixedWidth(420 + 2 * 24);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(12);
    titleRow->addWidget(new IconTile(QStringLiteral(":/icons/person_add.svg"), 40, 24, this));
    auto* title = new QLabel(QStringLiteral("注册新账号"), this);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: #1D1B20;"));
    titleRow->addWidget(title);
    titleRow->addStretch();
    layout->addLayout(titleRow);
    layout->addSpacing(20);

    _account = new LabeledField(QStringLiteral("账号"), QStringLiteral("请输入账号（至少3位）"),
                                QStringLiteral(":/icons/person.svg"), false, this);
    _account->edit()->setObjectName(QStringLiteral("registerAccountField"));
    layout->addWidget(_account);
    layout->addSpacing(12);
    _password = new LabeledField(QStringLiteral("密码"), QStringLiteral("请输入密码（至少6位）"),
                                 QStringLiteral(":/icons/lock.svg"), true, this);
    _password->edit()->setObjectName(QStringLiteral("registerPasswordField"));
    layout->addWidget(_password);
    layout->addSpacing(12);
    _confirm = new LabeledField(QStringLiteral("确认密码"), QStringLiteral("请再次输入密码"),
                                QStringLiteral(":/icons/lock.svg"), true, this);
    _confirm->edit()->setObjectName(QStringLiteral("registerConfirmField"));
    layout->addWidget(_confirm);
    layout->addSpacing(12);

    auto* infoRow = new QHBoxLayout();
    auto* info = new QLabel(this);
    info->setPixmap(QIcon(QStringLiteral(":/icons/info.svg")).pixmap(16, 16));
    infoRow->addWidget(info);
    auto* infoText = new QLabel(QStringLiteral("账号至少3位，密码至少6位"), this);
    infoText->setStyleSheet(QStringLiteral("font-size: 13px; color: #616161;"));
    infoRow->addWidget(infoText);
    infoRow->addStretch();
    layout->addLayout(infoRow);
    layout->addSpacing(24);

    auto* actions = new QHBoxLayout();
    actions->addStretch();
    _cancel = new QPushButton(QStringLiteral("取消"), this);
    _cancel->setObjectName(QStringLiteral("registerCancel"));
    _cancel->setCursor(Qt::PointingHandCursor);
    _cancel->setMinimumHeight(40);
    _cancel->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: #1E88E5; font-size: 15px;"
                       " padding: 0 16px; } QPushButton:focus { text-decoration: underline; }"));
    actions->addWidget(_cancel);
    _submit = new BusyButton(QStringLiteral("注册并登录"), this);
    _submit->setObjectName(QStringLiteral("registerSubmit"));
    _submit->setMinimumHeight(40);
    _submit->setMinimumWidth(128);
    _submit->setStyleSheet(QString::fromLatin1(kPrimaryButtonStyle));
    actions->addWidget(_submit);
    layout->addLayout(actions);

    connect(_cancel, &QPushButton::clicked, this, [this] {
        if (!_submitting)
            closeDialog(this, false);
    });
    connect(_submit, &QPushButton::clicked, this, [this] { runDetached(registerAccount()); });
    connect(_account->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
    connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { _confirm->edit()->setFocus(); });
    connect(_confirm->edit(), &QLineEdit::returnPressed, this, [this] { runDetached(registerAccount()); });
}

void _AccountRegisterDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 28, 28);
    p.fillPath(path, Qt::white);
}

void _AccountRegisterDialog::_setSubmitting(bool submitting) {
    _submitting = submitting;
    _submit->setBusy(submitting);
    _submit->setEnabled(!submitting);
    _cancel->setEnabled(!submitting);
}

QCoro::Task<void> _AccountRegisterDialog::registerAccount() {
    if (_submitting)
        co_return;
    const QString account = _account->text().trimmed();
    const QString password = _password->text();
    if (account.size() < 3 || password.size() < 6) {
        showSnackBar(this, QStringLiteral("账号至少 3 位，密码至少 6 位"));
        co_return;
    }
    if (password != _confirm->text()) {
        showSnackBar(this, QStringLiteral("两次输入的密码不一致"));
        co_return;
    }
    UserProvider* users = userProvider();
    if (!users)
        co_return;
    QPointer<_AccountRegisterDialog> self(this);
    _setSubmitting(true);
    const bool ok = co_await users->registerAccount(account, password, _confirm->text());
    if (!self)
        co_return;
    _setSubmitting(false);
    if (ok) {
        closeDialog(this, true);
        co_return;
    }
    const QString error = users->errorMessage();
    showSnackBar(this, error.isEmpty() ? QStringLiteral("注册失败") : error);
}

QCoro::Task<bool> showAccountRegisterDialog(QWidget* context) {
    QPointer<QWidget> ctx(context);
    try {
        const QJsonValue data = co_await Net::get(QStringLiteral("/api/pcsettingapi/getSettings"));
        if (data.isObject() &&
            !registerEnabledValue(data.toObject().value(QStringLiteral("register_enabled")))) {
            if (ctx)
                showSnackBar(ctx, QStringLiteral("当前未开放注册"), 4000);
            co_return false;
        }
    } catch (const std::exception&) {
        // The dialog opens anyway; the registration itself reports what went wrong.
    }
    if (!ctx)
        co_return false;
    // Built before the co_await: GCC 12 destroys a lambda-to-std::function temporary of an awaited
    // call twice.
    std::function<QWidget*()> builder = [] { return new _AccountRegisterDialog(); };
    const QVariant result = co_await showCustomDialog(ctx, builder, true, QColor(0, 0, 0, 138));
    co_return result.toBool();
}
