#include "sign_in/login_page.h"

#include "provider/user_provider.h"
#include "routes.h"
#include "services/settings_service.h"
#include "sign_in/login_form_p.h"
#include "sign_in/registration_dialog.h"
#include "sign_in/sign_in_widgets_p.h"
#include "utils/async.h"
#include "utils/registry.h"
#include "widgets/form_widgets.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

LoginForm::LoginForm(std::function<void()> onSignedIn, QWidget* parent)
    : QWidget(parent), _onSignedIn(std::move(onSignedIn)) {
    setObjectName(QStringLiteral("loginForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(0);

    auto* tile = new sign_in::IconTile(QStringLiteral(":/icons/car.svg"), 88, 64, this);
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
    _loginButton->setStyleSheet(sign_in::primaryButtonStyle());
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
    connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { runDetached(login()); });
    connect(_loginButton, &QPushButton::clicked, this, [this] { runDetached(login()); });
    connect(_registerButton, &QPushButton::clicked, this, [this] { runDetached(openRegistration()); });
    connect(_rememberBox, &QCheckBox::toggled, this, [this](bool on) { _remember = on; });

    runDetached(loadRegistrationSwitch());
    QTimer::singleShot(0, this, [this] { runDetached(loadRemembered()); });
}

LoginForm::~LoginForm() = default;

void LoginForm::message(const QString& text) {
    showSnackBar(this, text);
}

void LoginForm::setLoading(bool loading) {
    _loading = loading;
    _loginButton->setBusy(loading);
    _loginButton->setEnabled(!loading);
    _registerButton->setEnabled(!loading);
}

void LoginForm::setRemember(bool remember) {
    _remember = remember;
    _rememberBox->setChecked(remember);
}

void LoginForm::applyRegistrationEnabled() {
    _registerRow->setVisible(_registrationEnabled);
}

QCoro::Task<void> LoginForm::loadRegistrationSwitch() {
    QPointer<LoginForm> self(this);
    try {
        const bool enabled = co_await SettingsService::isRegistrationEnabled();
        if (!self)
            co_return;
        _registrationEnabled = enabled;
        applyRegistrationEnabled();
    } catch (const std::exception&) {
        // Registration stays enabled when the settings cannot be read.
    }
}

QCoro::Task<void> LoginForm::loadRemembered() {
    QPointer<LoginForm> self(this);
    UserProvider* users = Registry::find<UserProvider>();
    if (!users)
        co_return;
    const RememberedLogin remembered = co_await users->loadRememberedLogin();
    if (!self)
        co_return;
    setRemember(remembered.remember);
    if (!remembered.account.isEmpty())
        _account->setText(remembered.account);
    if (!remembered.password.isEmpty())
        _password->setText(remembered.password);
}

QCoro::Task<void> LoginForm::login() {
    if (_loading)
        co_return;
    const QString account = _account->text().trimmed();
    const QString password = _password->text();
    if (account.isEmpty() || password.isEmpty()) {
        message(QStringLiteral("请输入账号和密码"));
        co_return;
    }
    UserProvider* users = Registry::find<UserProvider>();
    if (!users)
        co_return;
    QPointer<LoginForm> self(this);
    setLoading(true);
    const bool ok = co_await users->login(account, password, _remember);
    if (!self)
        co_return;
    setLoading(false);
    if (ok) {
        if (_onSignedIn)
            _onSignedIn();
        co_return;
    }
    const QString error = users->errorMessage();
    message(error.isEmpty() ? QStringLiteral("登录失败") : error);
}

QCoro::Task<void> LoginForm::openRegistration() {
    if (_loading)
        co_return;
    if (!_registrationEnabled) {
        message(QStringLiteral("当前未开放注册"));
        co_return;
    }
    QPointer<LoginForm> self(this);
    const bool registered = co_await showRegistrationDialog(this);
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
    _form = new LoginForm(
        [self] {
            if (!self)
                return;
            if (self && Navigator::isShown(self))
                routes::replaceWithPostLogin(self);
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
