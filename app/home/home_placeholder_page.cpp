/*
 * Builds a plain page of two text lines and two buttons and keeps the lines in step with the
 * signed-in user and the chosen vehicle type. The constructor creates the widgets and connects the
 * providers' change signals to refresh(), which rewrites both lines from the providers' present
 * state. The buttons start coroutines that outlive the click, and the page can be destroyed or
 * covered while they are suspended. Each one therefore keeps a QPointer to the page and checks it
 * after waiting, before it touches a member or opens another page.
 */
#include "home/home_placeholder_page.h"

#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "routes.h"
#include "services/question_service.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/registry.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

HomePlaceholderPage::HomePlaceholderPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homePlaceholderPage"));
    // A QWidget subclass without its own paintEvent does not paint a style sheet background unless
    // this attribute is set. The object name in the selector below keeps the background from being
    // inherited by the labels and buttons.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#homePlaceholderPage { background: %1; }")
                      .arg(theme::css(theme::color::pageBackground)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(48, 48, 48, 48);
    layout->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("汀禾学车"), this);
    title->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: bold; color: %1;")
                             .arg(theme::css(theme::color::primaryPressed)));
    layout->addWidget(title);
    auto* note = new QLabel(QStringLiteral("首页正在建设中"), this);
    note->setStyleSheet(
        QStringLiteral("font-size: 15px; color: %1;").arg(theme::css(theme::color::textHint)));
    layout->addWidget(note);
    layout->addSpacing(16);
    _user = new QLabel(this);
    _user->setObjectName(QStringLiteral("homeUser"));
    _user->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(theme::css(theme::color::text)));
    layout->addWidget(_user);
    _vehicle = new QLabel(this);
    _vehicle->setObjectName(QStringLiteral("homeVehicle"));
    _vehicle->setStyleSheet(
        QStringLiteral("font-size: 18px; color: %1;").arg(theme::css(theme::color::text)));
    layout->addWidget(_vehicle);
    layout->addSpacing(24);
    _practiceButton = new QPushButton(QStringLiteral("顺序练习"), this);
    _practiceButton->setObjectName(QStringLiteral("sequentialPracticeButton"));
    _practiceButton->setCursor(Qt::PointingHandCursor);
    _practiceButton->setFixedSize(160, 44);
    // The placeholders are filled by number, not by their place in the text: %5, the disabled
    // colour, is the last argument although it comes before %4, the focus border. Keep the
    // arguments in numeric order when adding a rule.
    _practiceButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: none; border-radius: 10px; font-size: 16px; }"
            "QPushButton:hover { background: %3; } QPushButton:disabled { background: %5; }"
            "QPushButton:focus { border: 2px solid %4; }")
            .arg(theme::css(theme::color::primary), theme::css(theme::color::onPrimary),
                 theme::css(theme::color::primaryHover), theme::css(theme::color::primaryDeep),
                 theme::css(theme::color::textDisabled)));
    layout->addWidget(_practiceButton);
    auto* logoutButton = new QPushButton(QStringLiteral("退出登录"), this);
    logoutButton->setObjectName(QStringLiteral("logoutButton"));
    logoutButton->setIcon(QIcon(QStringLiteral(":/icons/logout.svg")));
    logoutButton->setCursor(Qt::PointingHandCursor);
    logoutButton->setFixedSize(160, 44);
    logoutButton->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: %2; border: none; border-radius: 10px; font-size: 16px; }"
            "QPushButton:hover { background: %3; } QPushButton:focus { border: 2px solid %4; }")
            .arg(theme::css(theme::color::danger), theme::css(theme::color::onPrimary),
                 theme::css(theme::color::dangerHover), theme::css(theme::color::dangerDeep)));
    layout->addWidget(logoutButton);
    layout->addStretch();
    // The lambdas are not coroutines themselves; they call member coroutines, whose frames hold
    // the page pointer, so nothing depends on a lambda's captures after the click.
    connect(logoutButton, &QPushButton::clicked, this, [this] { runDetached(logout()); });
    connect(_practiceButton, &QPushButton::clicked, this, [this] { runDetached(startSequentialPractice()); });
    // Either provider may be absent from the registry; its line then keeps the dash that refresh()
    // starts from. With the page as receiver, Qt drops the connections when the page is destroyed.
    if (auto* users = Registry::find<UserProvider>())
        connect(users, &UserProvider::changed, this, &HomePlaceholderPage::refresh);
    if (auto* config = Registry::find<ConfigProvider>())
        connect(config, &ConfigProvider::changed, this, &HomePlaceholderPage::refresh);
    // Fills the labels the first time, as the signals report later changes only. It must come
    // after both labels exist.
    refresh();
}

HomePlaceholderPage::~HomePlaceholderPage() = default;

// Recomputes both lines from scratch, so it can run after any change and in any order of signals.
void HomePlaceholderPage::refresh() {
    QString name = QStringLiteral("—");
    if (auto* users = Registry::find<UserProvider>(); users && users->userInfo()) {
        const auto& info = *users->userInfo();
        // The nickname wins, then the username, then the dash. The username is added in brackets
        // only when both exist and differ: nickname "Li" with username "li01" gives "Li（li01）",
        // while equal names show once.
        name = info.nickname.value_or(info.username.value_or(name));
        if (info.username && info.nickname && *info.username != *info.nickname)
            name += QStringLiteral("（") + *info.username + QStringLiteral("）");
    }
    _user->setText(QStringLiteral("当前用户：") + name);
    QString vehicle = QStringLiteral("—");
    if (auto* config = Registry::find<ConfigProvider>(); config && config->currentLicenseType()) {
        const auto& type = *config->currentLicenseType();
        // The conditional picks an optional, and value_or is applied to the result. Outside
        // Chinese a missing Uyghur name falls back to the Chinese one, and the dash appears only
        // when the picked name is missing too.
        vehicle = (config->isCurrentLanZH()  ? type.name
                   : type.ugName.has_value() ? type.ugName
                                             : type.name)
                      .value_or(vehicle);
        if (type.typeText && !type.typeText->isEmpty())
            vehicle += QStringLiteral("  ") + *type.typeText;
    }
    _vehicle->setText(QStringLiteral("当前车型：") + vehicle);
}

// Waits for the provider's logout before the login page replaces this one. Without a user provider
// it goes straight to the login page.
QCoro::Task<void> HomePlaceholderPage::logout() {
    QPointer<HomePlaceholderPage> self(this);
    if (auto* users = Registry::find<UserProvider>())
        co_await users->logout();
    // The null test must come first: the page may have been destroyed during the wait. If it is
    // alive but no longer shown, another page has taken over and must not be replaced.
    if (!self || !Navigator::isShown(self))
        co_return;
    routes::showLoginAlone(this);
}

QCoro::Task<void> HomePlaceholderPage::startSequentialPractice() {
    // The flag also covers calls that don't come from the button, which disabling the button alone
    // would not stop.
    if (_loadingPractice)
        co_return;
    QPointer<HomePlaceholderPage> self(this);
    _loadingPractice = true;
    _practiceButton->setEnabled(false);
    const SubjectType subject = getSubjectTypeList().first(); // 科目一
    const auto* config = Registry::find<ConfigProvider>();
    // Copied before the wait, so the questions loaded and the page opened use the same vehicle
    // type even if the learner changes it meanwhile. With no provider or no chosen type the
    // default type is used.
    const ConfigItemModel vehicle = config && config->currentLicenseType() ? *config->currentLicenseType()
                                                                           : ConfigItemModel::defaultType();
    QuestionList questions;
    bool loaded = true;
    try {
        questions = co_await loadQuestionListBySubjectAndLicense(subject, vehicle);
    } catch (const std::exception&) {
        // Only noted here, so that the checks and the button's reset below run the same way after
        // success and failure.
        loaded = false;
    }
    if (!self)
        co_return;
    // Reset before the visibility check: a page that is covered now but shown again later would
    // otherwise keep a dead button.
    _loadingPractice = false;
    _practiceButton->setEnabled(true);
    if (!Navigator::isShown(self))
        co_return;
    if (!loaded) {
        showSnackBar(this, QStringLiteral("题目加载失败，请稍后再试"));
        co_return;
    }
    if (questions.isEmpty()) {
        showToast(this, QStringLiteral("暂无题目"));
        co_return;
    }
    // The list is moved, not copied, into shared ownership for the practice page; `questions` must
    // not be read afterwards.
    const auto shared = std::make_shared<QuestionList>(std::move(questions));
    co_await routes::openPractice(this, 2, subject, vehicle, shared);
}
