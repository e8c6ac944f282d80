#pragma once
// Start-up and the app root: the long-lived state holders, the page stack with the splash screen as
// its first page, overlays, theme and locale, and the return to the login page when the server says
// the user is no longer signed in.
#include "widgets/scaled_page.h"

#include <QApplication>
#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class ConfigProvider;
class Navigator;
class OverlayHost;
class StudyLists;
class UpgradeBannerHost;
class UpgradeCoordinator;
class UserProvider;

// The QApplication of drovana: an exception that escapes an event handler is reported to the global
// error handler instead of ending the program.
class DrovanaApplication : public QApplication {
    Q_OBJECT
public:
    DrovanaApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The app root: owns the long-lived state holders, the page stack inside the update banner host and
// the overlays, applies theme and language, and returns to the login page when the session expires.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(QWidget* parent = nullptr);
    ~AppRoot() override;

    UserProvider* userProvider() const { return _userProvider; }
    ConfigProvider* configProvider() const { return _configProvider; }
    Navigator* navigator() const { return _navigator; }
    OverlayHost* overlays() const { return _overlays; }
    // The learner's wrong book and collection, handed to the pages that use them (routes).
    StudyLists* studyLists() const { return _studyLists; }
    // The update coordinator; its banner host wraps the page stack.
    UpgradeCoordinator* upgradeCoordinator() const { return _upgradeCoordinator; }
    UpgradeBannerHost* upgradeBannerHost() const { return _upgradeBannerHost; }

    // The unauthorized handler: log out (without waiting) and show the login page alone.
    void handleUnauthorized();

    // How long a window close waits for the pages that still save (see WindowCloseGuard).
    static constexpr int kCloseWaitMs = 5000;
    // The text shown while a window close waits for them.
    static inline const QString kSavingText = QStringLiteral("正在保存…");
    // A window close is waiting for pages to finish.
    bool isClosePending() const { return _closePending; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyConfig();
    // A close request of the window: let it through, or hold it while pages finish their work.
    bool holdWindowClose();
    QCoro::Task<void> closeWhenPagesDone(QList<QPointer<QWidget>> pages);

    UserProvider* _userProvider;
    ConfigProvider* _configProvider;
    UpgradeCoordinator* _upgradeCoordinator;
    Navigator* _navigator;
    UpgradeBannerHost* _upgradeBannerHost;
    OverlayHost* _overlays;
    // Made last, so that it is deleted after the pages that still use it.
    StudyLists* _studyLists;
    QString _appliedLan;
    int _appliedDark = -1;
    QPointer<QWidget> _watchedWindow;
    bool _closePending = false;
    bool _closeApproved = false;
};

// Installs the global error handler: errors escaping event handlers or detached tasks and Qt's
// critical messages are logged with the tag "全局错误" and printed to the console.
void installGlobalErrorHandler();

// The start-up sequence: logger, error handler, then the app root inside `window`. `done` is called
// with false when the application could not start.
QCoro::Task<void> appMain(QWidget* window, QStringList args, std::function<void(bool)> done);

// The splash screen: restores the language one second after it starts, then opens the gate.
class SplashPage : public ScaledPage {
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);
    ~SplashPage() override;
    static constexpr int kDelayMs = 1000;

private:
    QCoro::Task<void> initialize();
    // Sizes in design units follow the window.
    void applyScale() override;
    QWidget* _spinner;
};

// Restores the session and shows the post-login page or the login page in its place.
class AuthGate : public QWidget {
    Q_OBJECT
public:
    explicit AuthGate(QWidget* parent = nullptr);
    ~AuthGate() override;
    QWidget* content() const { return _content; }

signals:
    void decided(bool loggedIn);

private:
    QCoro::Task<void> initializeApp();
    void showContent(QWidget* page);
    QWidget* _content = nullptr;
};
