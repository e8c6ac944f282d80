#include "app.h"

#include "generated/intl/l10n.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "routes.h"
#include "services/net.h"
#include "services/study_lists.h"
#include "theme.h"
#include "update/upgrade_banner.h"
#include "update/upgrade_coordinator.h"
#include "utils/async.h"
#include "utils/common_util.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/spinner.h"
#include "widgets/window_close_guard.h"

#include <QCloseEvent>
#include <QCoroTimer>
#include <QFont>
#include <QScopeGuard>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <exception>

// ---------------------------------------------------------------- DrovanaApplication

DrovanaApplication::DrovanaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("drovana"));
    setOrganizationName(QStringLiteral("drovana"));
    setApplicationDisplayName(QString());
}

bool DrovanaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportGlobalError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportGlobalError(QStringLiteral("unknown exception"));
    }
    return false;
}

// ---------------------------------------------------------------- global errors

namespace {
QtMessageHandler previousHandler = nullptr;
bool inGlobalReport = false;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previousHandler)
        previousHandler(type, context, message);
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !inGlobalReport)
        reportGlobalError(message);
}
} // namespace

void installGlobalErrorHandler() {
    setGlobalErrorSink([](const QString& errorText, const QString& stackTrace) {
        if (inGlobalReport)
            return;
        inGlobalReport = true;
        LoggerUtil::instance().error(QStringLiteral("全局错误"), errorText, errorText, stackTrace);
        // Errors are rare and the most useful entries of a run: write them out at once.
        LoggerUtil::instance().flush();
        inGlobalReport = false;
    });
    if (!previousHandler)
        previousHandler = qInstallMessageHandler(messageHandler);
}

// ---------------------------------------------------------------- AppRoot

namespace {
// Widgets styled by a style sheet take their font and palette through the sheet, and Qt passes an
// application font or palette change on to them only through a parent with a sheet of its own.
// Polishing them again, parents first, makes every screen follow a language or theme switch at once.
void restyleSheetWidgets(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) // depth first: a parent before its children
        if (w->testAttribute(Qt::WA_StyleSheet)) {
            w->style()->unpolish(w);
            w->style()->polish(w);
        }
}
} // namespace

AppRoot::AppRoot(QWidget* parent)
    : QWidget(parent), _userProvider(new UserProvider(this)), _configProvider(new ConfigProvider(this)),
      _upgradeCoordinator(new UpgradeCoordinator(this)), _navigator(new Navigator(this)),
      _upgradeBannerHost(new UpgradeBannerHost(_navigator, _upgradeCoordinator, this)),
      _overlays(new OverlayHost(this)), _studyLists(new StudyLists(this)) {
    setObjectName(QStringLiteral("appRoot"));
    Registry::put(_userProvider);
    Registry::put(_configProvider);
    Registry::put(_upgradeCoordinator);
    Navigator::setRoot(_navigator);
    OverlayHost::setRoot(_overlays);
    ScreenUtil::setRootWidget(_navigator);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The update banner (and the mandatory-install dialog) sit over every page, below dialogs.
    layout->addWidget(_upgradeBannerHost);

    connect(&Net::session(), &Session::unauthorized, this, &AppRoot::handleUnauthorized);
    connect(_configProvider, &ConfigProvider::changed, this, &AppRoot::applyConfig);
    applyConfig();
    _navigator->push(new SplashPage());
}

AppRoot::~AppRoot() {
    Registry::remove(_userProvider);
    Registry::remove(_configProvider);
    Registry::remove(_upgradeCoordinator);
}

void AppRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _overlays->raiseOverlays();
}

void AppRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Close requests of the window pass through here first (the host window stays unaware of pages).
    QWidget* win = window();
    if (win != this && win != _watchedWindow) {
        if (_watchedWindow)
            _watchedWindow->removeEventFilter(this);
        _watchedWindow = win;
        win->installEventFilter(this);
    }
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Close && holdWindowClose()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
// The wait of one window close: the timer fires when every page is done, or when the wait is over.
struct CloseWait {
    QTimer timer;
    qsizetype pending = 0;
    void finishOne() {
        if (--pending == 0)
            timer.start(0);
    }
};

QCoro::Task<void> finishPageWork(QCoro::Task<void> work, std::shared_ptr<CloseWait> wait) {
    const auto done = qScopeGuard([wait] { wait->finishOne(); });
    co_await std::move(work);
}
} // namespace

bool AppRoot::holdWindowClose() {
    if (_closeApproved)
        return false;
    if (_closePending)
        return true; // asked again while the pages finish: the first request stands
    QList<QPointer<QWidget>> guarded;
    const QList<QWidget*> pages = _navigator->pages();
    for (auto it = pages.crbegin(); it != pages.crend(); ++it)
        if (dynamic_cast<WindowCloseGuard*>(*it))
            guarded << *it;
    // Pages still open save on the way out; a page already left may still be saving in the background.
    if (guarded.isEmpty() && (!_studyLists || _studyLists->savesUnderWay() == 0))
        return false;
    _closePending = true;
    _overlays->showToast(kSavingText, kCloseWaitMs);
    runDetached(closeWhenPagesDone(guarded));
    return true;
}

QCoro::Task<void> AppRoot::closeWhenPagesDone(QList<QPointer<QWidget>> pages) {
    QPointer<AppRoot> self(this);
    auto wait = std::make_shared<CloseWait>();
    wait->timer.setSingleShot(true);
    wait->timer.start(kCloseWaitMs);
    wait->pending = pages.size() + 1;
    if (_studyLists)
        runDetached(finishPageWork(_studyLists->waitForSaves(), wait));
    else
        wait->finishOne();
    for (const QPointer<QWidget>& page : pages) {
        if (auto* guard = dynamic_cast<WindowCloseGuard*>(page.data()))
            runDetached(finishPageWork(guard->prepareWindowClose(), wait));
        else
            wait->finishOne();
    }
    if (wait->timer.isActive())
        co_await qCoro(&wait->timer).waitForTimeout();
    if (!self)
        co_return;
    _closeApproved = true;
    if (_watchedWindow)
        _watchedWindow->close();
}

void AppRoot::handleUnauthorized() {
    runDetached(_userProvider->logout());
    routes::showLoginAlone(_navigator);
}

void AppRoot::applyConfig() {
    bool restyle = false;
    const bool dark = _configProvider->isDarkMode();
    if (_appliedDark != int(dark)) {
        restyle = _appliedDark >= 0;
        _appliedDark = int(dark);
        theme::setDark(dark);
        QApplication::setPalette(dark ? theme::darkPalette() : theme::lightPalette());
    }
    const QString lan = _configProvider->currentLan();
    if (_appliedLan != lan) {
        _appliedLan = lan;
        // The screens set right-to-left on their own Uyghur texts; the root keeps its direction.
        const AppLocale locale = AppLocale::forLanguageCode(lan);
        AppLocalizationDelegate delegate;
        if (delegate.isSupported(locale))
            delegate.load(locale);
        // Latin letters and digits follow the language's own family (see interfaceFont).
        QApplication::setFont(interfaceFont(lan));
        restyle = true;
    }
    if (restyle)
        restyleSheetWidgets(this);
}

// ---------------------------------------------------------------- start-up

QCoro::Task<void> appMain(QWidget* window, QStringList args, std::function<void(bool)> done) {
    QPointer<QWidget> win(window);
    try {
        co_await LoggerUtil::instance().init();
        LoggerUtil::instance().info(QStringLiteral("应用启动"), QStringLiteral("应用开始初始化"));
        installGlobalErrorHandler();
        LoggerUtil::instance().info(QStringLiteral("应用启动"), QStringLiteral("启动应用"));
        installFontSubstitutions(); // the app root sets the application font for the language
        Q_UNUSED(args);
        if (!win)
            throw std::runtime_error("the window is gone");
        auto* root = new AppRoot(win);
        if (!win->layout()) {
            auto* layout = new QVBoxLayout(win);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        win->layout()->addWidget(root);
        done(true);
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("应用启动失败: ") + QString::fromUtf8(e.what()));
        done(false);
    }
}

// ---------------------------------------------------------------- SplashPage

// The splash keeps the page factor it found and sizes its spinner on every resize.
SplashPage::SplashPage(QWidget* parent)
    : ScaledPage(Rules::keepFound().notReappliedWhenCurrent().notRestoredOnClose().notLeftOnEscape(),
                 parent) {
    setObjectName(QStringLiteral("splashPage"));
    auto* layout = new QVBoxLayout(this);
    auto* spinner = new Spinner(theme::color::primary, theme::scaled(30), 4, this);
    _spinner = spinner;
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch();
    runDetached(initialize());
}

SplashPage::~SplashPage() = default;

void SplashPage::applyScale() {
    static_cast<Spinner*>(_spinner)->setDiameter(theme::scaled(30));
}

QCoro::Task<void> SplashPage::initialize() {
    QPointer<SplashPage> self(this);
    QTimer delay;
    delay.setSingleShot(true);
    delay.start(kDelayMs);
    co_await qCoro(delay).waitForTimeout();
    if (!self)
        co_return;
    try {
        debugPrint(QStringLiteral("🟢 读取缓存语言"));
        const QString code = storedLanguage();
        if (!self)
            co_return;
        if (auto* config = Registry::find<ConfigProvider>())
            config->updateLan(code); // also loads the language's message table
        else
            S::load(AppLocale::forLanguageCode(code));
        debugPrint(QStringLiteral("🟢 当前使用的语言是：") + code);
        debugPrint(QStringLiteral("🟢 语言表已加载"));
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("❌ SplashPage 初始化错误: ") + QString::fromUtf8(e.what()));
        debugPrint(QStringLiteral("❌ 错误堆栈: (no stack)"));
    }
    if (self && Navigator::isShown(self))
        pushAndReplacePage(self, new AuthGate());
}

// ---------------------------------------------------------------- AuthGate

AuthGate::AuthGate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("authGate"));
    auto* layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addStretch();
    waitingLayout->addWidget(new Spinner(theme::color::primary, int(theme::size::spinner), 4, waiting), 0,
                             Qt::AlignCenter);
    waitingLayout->addStretch();
    layout->addWidget(waiting);
    runDetached(initializeApp());
}

AuthGate::~AuthGate() = default;

void AuthGate::showContent(QWidget* page) {
    auto* stack = static_cast<QStackedLayout*>(layout());
    _content = page;
    stack->addWidget(page);
    stack->setCurrentWidget(page);
}

QCoro::Task<void> AuthGate::initializeApp() {
    QPointer<AuthGate> self(this);
    bool loggedIn = false;
    try {
        auto* config = Registry::find<ConfigProvider>();
        auto* users = Registry::find<UserProvider>();
        if (!config || !users)
            throw std::runtime_error("state holders missing");
        config->updateLan(storedLanguage());
        config->restoreTheme();
        loggedIn = co_await users->restore();
    } catch (const std::exception&) {
        loggedIn = false;
    }
    // The gate may have been replaced meanwhile (a 401 shows the login page alone).
    if (!self || !Navigator::isShown(self))
        co_return;
    showContent(loggedIn ? routes::newPostLoginPage() : routes::newLoginPage());
    emit decided(loggedIn);
}
