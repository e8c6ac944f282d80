#include "sign_in/login_page.h"

#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "routes.h"
#include "services/settings_service.h"
#include "sign_in/login_form_p.h"
#include "sign_in/registration_dialog.h"
#include "sign_in/sign_in_widgets_p.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/registry.h"
#include "widgets/form_widgets.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/translated.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

LoginForm::LoginForm(std::function<void()> onSignedIn, QWidget* parent)
    : QWidget(parent), _onSignedIn(std::move(onSignedIn)), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("loginForm"));
    _layout->setSpacing(0);

    _tile = new sign_in::IconTile(QStringLiteral(":/icons/car.svg"), 88, 64, this);
    _layout->addWidget(_tile, 0, Qt::AlignHCenter);
    addGap(20);
    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("loginTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _layout->addWidget(_title);
    addGap(8);
    _welcome = new QLabel(this);
    _welcome->setAlignment(Qt::AlignCenter);
    _layout->addWidget(_welcome);
    addGap(32);

    _account = new LabeledField(QString(), QString(), QStringLiteral(":/icons/person.svg"), false, this);
    _account->edit()->setObjectName(QStringLiteral("accountField"));
    _layout->addWidget(_account);
    addGap(16);
    _password = new LabeledField(QString(), QString(), QStringLiteral(":/icons/lock.svg"), true, this);
    _password->edit()->setObjectName(QStringLiteral("passwordField"));
    _password->addVisibilityToggle();
    _layout->addWidget(_password);
    addGap(12);

    auto* rememberRow = new QWidget(this);
    auto* rememberLayout = new QHBoxLayout(rememberRow);
    rememberLayout->setContentsMargins(0, 0, 0, 0);
    _rememberBox = new sign_in::ThemedCheckBox(rememberRow);
    _rememberBox->setObjectName(QStringLiteral("rememberBox"));
    _rememberBox->setChecked(true);
    rememberLayout->addWidget(_rememberBox);
    rememberLayout->addStretch();
    _layout->addWidget(rememberRow);
    addGap(20);

    _loginButton = new BusyButton(QString(), this);
    _loginButton->setObjectName(QStringLiteral("loginButton"));
    _layout->addWidget(_loginButton);

    _registerRow = new QWidget(this);
    _registerLayout = new QHBoxLayout(_registerRow);
    _registerButton = new QPushButton(_registerRow);
    _registerButton->setObjectName(QStringLiteral("registerButton"));
    _registerButton->setFlat(true);
    _registerButton->setCursor(Qt::PointingHandCursor);
    clickOnEnter(_registerButton);
    _registerLayout->addStretch();
    _registerLayout->addWidget(_registerButton);
    _registerLayout->addStretch();
    _layout->addWidget(_registerRow);

    retranslated(this, [this] { retranslate(); });
    applyScale(1.0);

    _password->edit()->installEventFilter(this);
    connect(_account->edit(), &QLineEdit::returnPressed, this, [this] { _password->edit()->setFocus(); });
    connect(_password->edit(), &QLineEdit::returnPressed, this, [this] { runDetached(login()); });
    // Whatever way the learner changes a remembered password (context menu, drop), it is dropped whole.
    connect(_password->edit(), &QLineEdit::textEdited, this, [this] {
        if (_holdsRememberedPassword) {
            clearPassword();
            releaseRememberedPassword();
        }
    });
    connect(_loginButton, &QPushButton::clicked, this, [this] { runDetached(login()); });
    connect(_registerButton, &QPushButton::clicked, this, [this] { runDetached(openRegistration()); });
    connect(_rememberBox, &QCheckBox::toggled, this, [this](bool on) { _remember = on; });

    runDetached(loadRegistrationSwitch());
    QTimer::singleShot(0, this, [this] { runDetached(loadRemembered()); });
}

LoginForm::~LoginForm() = default;

void LoginForm::retranslate() {
    //% "驾考题库系统"
    _title->setText(qtTrId("login_title"));
    //% "欢迎登录"
    _welcome->setText(qtTrId("login_welcome"));
    //% "账号或手机号"
    const QString account = qtTrId("login_account");
    //% "请输入账号或手机号"
    _account->setTexts(account, qtTrId("login_account_hint"));
    //% "密码"
    const QString password = qtTrId("login_password");
    //% "请输入密码"
    _password->setTexts(password, qtTrId("login_password_hint"));
    //% "记住账号密码，下次自动登录"
    _rememberBox->setText(qtTrId("login_remember"));
    _rememberBox->setAccessibleName(_rememberBox->text());
    //% "登录"
    _loginButton->setLabel(qtTrId("login_button"));
    //% "还没有账号？立即注册"
    _registerButton->setText(qtTrId("login_register"));
    _registerButton->setAccessibleName(_registerButton->text());
}

void LoginForm::addGap(double units) {
    auto* gap = new QSpacerItem(0, theme::scaled(units, 1.0), QSizePolicy::Minimum, QSizePolicy::Fixed);
    _layout->addSpacerItem(gap);
    _gaps.append({gap, units});
}

void LoginForm::applyScale(double factor) {
    if (factor == _factor)
        return;
    _factor = factor;
    const int margin = theme::scaled(40, factor);
    _layout->setContentsMargins(margin, margin, margin, margin);
    for (const auto& [gap, units] : _gaps)
        gap->changeSize(0, theme::scaled(units, factor), QSizePolicy::Minimum, QSizePolicy::Fixed);
    _tile->setSizes(theme::scaled(88, factor), theme::scaled(64, factor));
    _title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold; color: %2;")
                              .arg(theme::scaled(28, factor))
                              .arg(theme::css(theme::color::text)));
    _welcome->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;")
                                .arg(theme::scaled(16, factor))
                                .arg(theme::css(theme::color::textHint)));
    _account->applyScale(factor);
    _password->applyScale(factor);
    _rememberBox->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;")
                                    .arg(theme::scaled(14, factor))
                                    .arg(theme::css(theme::color::textSecondary)));
    _loginButton->setFixedHeight(theme::scaled(theme::size::buttonHeight, factor));
    _loginButton->setStyleSheet(sign_in::primaryButtonStyle(factor));
    _registerLayout->setContentsMargins(0, theme::scaled(12, factor), 0, 0);
    _registerButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { border: none; color: %1; font-size: %3px; padding: %4px %5px; }"
            "QPushButton:disabled { color: %2; } QPushButton:focus { text-decoration: underline; }")
            .arg(theme::css(theme::color::primary), theme::css(theme::color::textDisabled))
            .arg(theme::scaled(14, factor))
            .arg(theme::scaled(6, factor))
            .arg(theme::scaled(12, factor)));
    _layout->invalidate();
}

void LoginForm::focusFirstField() {
    LabeledField* first = _account->text().isEmpty() ? _account : _password;
    first->edit()->setFocus(Qt::OtherFocusReason);
}

void LoginForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Keys typed as soon as the page appears go into the form, not nowhere. Asked for once the
    // showing is over: the navigator gives the focus to the page it has just shown.
    QTimer::singleShot(0, this, [this] {
        QWidget* focused = window()->focusWidget();
        if (isVisible() && (!focused || !isAncestorOf(focused)))
            focusFirstField();
    });
}

bool LoginForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _password->edit() && event->type() == QEvent::KeyPress && _holdsRememberedPassword) {
        // A remembered password is replaced, never edited: the first key that would change it starts
        // an empty field, so no part of it can be revealed afterwards.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool changesText = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                                 key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                                 (!key->text().isEmpty() && key->text().at(0).isPrint());
        if (changesText) {
            clearPassword();
            releaseRememberedPassword();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginForm::clearPassword() {
    // setText, not clear(): clear() can be undone, and once the eye shows the field, Ctrl+Z would
    // bring the remembered password back in clear text.
    _password->edit()->setText(QString());
}

void LoginForm::holdRememberedPassword(const QString& password) {
    _password->setObscured(true);
    _password->setText(password);
    _holdsRememberedPassword = true;
    _password->visibilityToggle()->setEnabled(false);
}

void LoginForm::releaseRememberedPassword() {
    _holdsRememberedPassword = false;
    _password->visibilityToggle()->setEnabled(true);
}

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
    if (_registerRow->isVisibleTo(this) == _registrationEnabled)
        return;
    _registerRow->setVisible(_registrationEnabled);
    emit contentChanged();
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
    if (!remembered.password.isEmpty())
        holdRememberedPassword(remembered.password);
    if (remembered.account.isEmpty())
        co_return;
    _account->setText(remembered.account);
    // The caret moves on to the password now that the account is filled in, unless the learner has
    // already gone elsewhere.
    QWidget* focused = window()->focusWidget();
    if (isVisible() && (!focused || focused == _account->edit() || !isAncestorOf(focused)))
        focusFirstField();
}

QCoro::Task<void> LoginForm::login() {
    if (_loading)
        co_return;
    const QString account = _account->text().trimmed();
    const QString password = _password->text();
    if (account.isEmpty() || password.isEmpty()) {
        //% "请输入账号和密码"
        message(qtTrId("login_fill_in"));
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
    //% "登录失败"
    message(error.isEmpty() ? qtTrId("login_failed") : error);
}

QCoro::Task<void> LoginForm::openRegistration() {
    if (_loading)
        co_return;
    if (!_registrationEnabled) {
        //% "当前未开放注册"
        message(qtTrId("login_registration_closed"));
        co_return;
    }
    QPointer<LoginForm> self(this);
    const bool registered = co_await showRegistrationDialog(this);
    if (registered && self && _onSignedIn)
        _onSignedIn();
}

// ---------------------------------------------------------------- LoginPage

namespace {
// Space between the page's edges and the card, and between the language switch and the card.
constexpr int kPageMargin = 24;
constexpr int kCornerMargin = 16;
constexpr int kCornerGap = 8;
constexpr double kCardWidth = 480;
constexpr double kCardRadius = 24;
// Below half its size the card stops shrinking and the page scrolls instead.
constexpr double kSmallestFactor = 0.5;

QString languageSwitchStyle() {
    return QStringLiteral(
               "QWidget#languageSwitch { background: %1; border-radius: 17px; }"
               "QPushButton { border: 2px solid transparent; border-radius: 13px; background: transparent;"
               " color: %2; font-size: 13px; padding: 3px 12px; }"
               "QPushButton:hover { background: %1; }"
               "QPushButton:checked { background: %2; color: %3; }"
               "QPushButton:focus { border-color: %2; } QPushButton:checked:focus { border-color: %4; }")
        .arg(theme::css(theme::color::overlayOnPrimaryStrong), theme::css(theme::color::onColour),
             theme::css(theme::color::headerBottom), theme::css(theme::color::headerTop));
}
} // namespace

// The card fits itself with a factor of its own (scaleFactor()); the page factor in force is left alone.
LoginPage::LoginPage(QWidget* parent)
    : ScaledPage(Rules::keepFound().notReappliedWhenCurrent().notRestoredOnClose().notLeftOnEscape(),
                 parent) {
    setObjectName(QStringLiteral("loginPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The card lies on a transparent scroll area: when the window is too small even for the shrunk
    // card, the page scrolls instead of squeezing the card's rows into each other.
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("loginScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setWidgetResizable(true);
    auto* content = new QWidget();
    _contentLayout = new QVBoxLayout(content);
    _contentLayout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    _card = new QWidget(content);
    _card->setObjectName(QStringLiteral("loginCard"));
    _card->setAttribute(Qt::WA_StyledBackground);
    _shadow = new QGraphicsDropShadowEffect(_card);
    _shadow->setColor(theme::color::cardShadow);
    _card->setGraphicsEffect(_shadow);
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    QPointer<LoginPage> self(this);
    _form = new LoginForm(
        [self] {
            if (self && Navigator::isShown(self))
                routes::replaceWithPostLogin(self);
        },
        _card);
    cardLayout->addWidget(_form);
    _contentLayout->addStretch();
    auto* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(_card, 1);
    row->addStretch();
    _contentLayout->addLayout(row);
    _contentLayout->addStretch();
    _scroll->setWidget(content);
    // QScrollArea fills its viewport and content with the palette; the page's gradient shows instead.
    _scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    outer->addWidget(_scroll);
    connect(_form, &LoginForm::contentChanged, this, &LoginPage::remeasure);

    buildLanguageSwitch();
    if (auto* config = Registry::find<ConfigProvider>())
        connect(config, &ConfigProvider::changed, this, &LoginPage::showLanguage);
    showLanguage();
    _languageSwitch->raise();
    applyScale();
}

LoginPage::~LoginPage() = default;

// The interface language, each named in its own language, in the top corner.
void LoginPage::buildLanguageSwitch() {
    _languageSwitch = new QWidget(this);
    _languageSwitch->setObjectName(QStringLiteral("languageSwitch"));
    _languageSwitch->setAttribute(Qt::WA_StyledBackground);
    _languageSwitch->setStyleSheet(languageSwitchStyle());
    auto* switchLayout = new QHBoxLayout(_languageSwitch);
    switchLayout->setContentsMargins(2, 2, 2, 2);
    switchLayout->setSpacing(2);
    // Two plain buttons, the current language's checked. (Not a QButtonGroup: Tab would stop at one
    // button of a group only.)
    struct Language {
        QString code, objectName, name;
    };
    const Language languages[] = {
        {QStringLiteral("CN"), QStringLiteral("languageChinese"), QStringLiteral("中文")},
        {QStringLiteral("UG"), QStringLiteral("languageUyghur"), QStringLiteral("ئۇيغۇرچە")}};
    for (const Language& language : languages) {
        auto* button = new QPushButton(language.name, _languageSwitch);
        button->setObjectName(language.objectName);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // Reached with Tab; a click leaves the caret in the form.
        button->setFocusPolicy(Qt::TabFocus);
        button->setProperty("languageCode", language.code);
        // Each language keeps its own name in every language, so a learner finds theirs.
        markServerContent(button);
        clickOnEnter(button);
        _languageButtons.append(button);
        switchLayout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, code = language.code] {
            if (auto* config = Registry::find<ConfigProvider>())
                if (config->currentLan() != code)
                    config->updateLan(code);
            showLanguage(); // a click on the current language leaves it checked
        });
    }
}

void LoginPage::showLanguage() {
    const auto* config = Registry::find<ConfigProvider>();
    const QString current = config ? config->currentLan() : QStringLiteral("CN");
    for (QPushButton* button : std::as_const(_languageButtons)) {
        button->setChecked(button->property("languageCode").toString() == current);
        //% "界面语言：%1"
        button->setAccessibleName(qtTrId("login_language_switch").arg(button->text()));
    }
    // Another language brings another font, so other row heights.
    if (!_shownLanguage.isEmpty() && _shownLanguage != current)
        scheduleRemeasure();
    _shownLanguage = current;
}

double LoginPage::scaleFactor() const {
    return _form->scaleFactor();
}

double LoginPage::fitFactor(int availableHeight) const {
    if (_naturalHeight <= 0)
        return 1.0;
    return std::clamp(double(availableHeight) / _naturalHeight, kSmallestFactor, 1.0);
}

void LoginPage::applyScale() {
    _languageSwitch->adjustSize();
    // In the top corner on the trailing side: the right one, or the left one right to left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    _languageSwitch->move(rtl ? kCornerMargin : width() - _languageSwitch->width() - kCornerMargin,
                          kCornerMargin);
    // Sizes come from the style sheets: measure only once they are in force.
    ensurePolished();
    if (_naturalHeight < 0) {
        _form->applyScale(1.0);
        _naturalHeight = _form->sizeHint().height();
    }
    int top = kPageMargin;
    double factor = fitFactor(height() - 2 * kPageMargin);
    // The card keeps clear of the language switch: where it would reach under it, it starts below.
    const QRect corner = _languageSwitch->geometry();
    const int cardWidth = std::min(theme::scaled(kCardWidth, factor), width() - 2 * kPageMargin);
    const int cardTop = std::max(kPageMargin, (height() - int(_naturalHeight * factor)) / 2);
    const bool underCorner = rtl ? (width() - cardWidth) / 2 < corner.right() + kCornerGap
                                 : (width() + cardWidth) / 2 > corner.left() - kCornerGap;
    if (cardTop < corner.bottom() + kCornerGap && underCorner) {
        top = corner.bottom() + kCornerGap;
        factor = fitFactor(height() - top - kPageMargin);
    }
    _contentLayout->setContentsMargins(kPageMargin, top, kPageMargin, kPageMargin);
    _form->applyScale(factor);
    // Rows that do not shrink with the factor (the check box, icon sizes) may still leave the card a
    // little too tall: shrink once more by what is left over.
    const int available = height() - top - kPageMargin;
    const int measured = _form->sizeHint().height();
    if (measured > available && factor > kSmallestFactor) {
        factor = std::max(kSmallestFactor, factor * available / measured);
        _form->applyScale(factor);
    }
    _card->setMaximumWidth(theme::scaled(kCardWidth, factor));
    _card->setStyleSheet(QStringLiteral("QWidget#loginCard { background: %1; border-radius: %2px; }")
                             .arg(theme::css(theme::color::surface))
                             .arg(theme::scaled(kCardRadius, factor)));
    _shadow->setBlurRadius(theme::scaled(40, factor));
    _shadow->setOffset(0, theme::scaled(12, factor));
}

void LoginPage::remeasure() {
    _naturalHeight = -1;
    applyScale();
}

void LoginPage::scheduleRemeasure() {
    // The children receive a new font after the page: measure once they all have it.
    if (_remeasurePending)
        return;
    _remeasurePending = true;
    QTimer::singleShot(0, this, [this] {
        _remeasurePending = false;
        remeasure();
    });
}

void LoginPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyScale();
}

void LoginPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        scheduleRemeasure();
    else if (event->type() == QEvent::LayoutDirectionChange)
        applyScale();
    else if (event->type() == QEvent::LanguageChange)
        showLanguage();
}

void LoginPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    if (theme::isDark()) {
        // The accent's dark tones, so the dark card stands on a dark ground.
        g.setColorAt(0, theme::color::headerTop);
        g.setColorAt(1, theme::color::headerBottom);
    } else {
        g.setColorAt(0, theme::color::primaryLight);
        g.setColorAt(0.5, theme::color::primary);
        g.setColorAt(1, theme::color::primaryDeep);
    }
    p.fillRect(rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::overlayOnPrimary);
    const qreal big = qMax(width(), height()) * 0.45;
    p.drawEllipse(QPointF(0, 0), big, big);
    p.drawEllipse(QPointF(width(), height()), big * 0.8, big * 0.8);
}
