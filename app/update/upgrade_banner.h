#pragma once
// The update's presence on screen: UpgradeBanner shows the coordinator's phase (progress, retry,
// install, or the package manager's command) as a small dark panel, and UpgradeBannerHost lays it
// over the whole page area, starts the coordinator after its first frame and opens the
// mandatory-install dialog once per run.
#include <QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class UpgradeCoordinator;

class UpgradeBanner : public QFrame {
    Q_OBJECT
public:
    explicit UpgradeBanner(UpgradeCoordinator* coordinator, QWidget* parent = nullptr);
    ~UpgradeBanner() override;

    // The status line of the current phase ("" in phases without one).
    QString statusText() const;
    // Only the small round button is shown.
    bool showsCollapsedButton() const;

signals:
    // The banner's size may have changed; the host places it again.
    void layoutChanged();

private:
    // The banner is built in these steps.
    void buildPanel();
    void buildExpandButton();
    void connectButtons();
    void refresh();
    QCoro::Task<void> confirmAndInstall();

    QPointer<UpgradeCoordinator> _coordinator;
    QWidget* _panel;
    QLabel* _icon;
    QLabel* _status;
    QToolButton* _collapse;
    QProgressBar* _progress;
    QPushButton* _retry;
    QPushButton* _later;
    QPushButton* _install;
    QToolButton* _expand;
};

class UpgradeBannerHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMargin = 16;

    UpgradeBannerHost(QWidget* child, UpgradeCoordinator* coordinator, QWidget* parent = nullptr);
    ~UpgradeBannerHost() override;

    QWidget* child() const { return _child; }
    UpgradeBanner* banner() const { return _banner; }

    // Whether the host starts the coordinator after its first frame. Programs whose standard folders
    // are in test mode leave it off unless they ask for it, so screen tests see only their own requests.
    static void setAutoStartInTests(bool enabled);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBanner();
    void afterFrame();
    void maybeForceDialog();
    QCoro::Task<void> showForceDialog();

    QWidget* _child;
    QPointer<UpgradeCoordinator> _coordinator;
    UpgradeBanner* _banner;
    bool _firstFrameSeen = false;
    bool _forcePending = false;
};

// System-update icon (a screen with a downward arrow) drawn in `color`.
QPixmap systemUpdateIcon(const QColor& color, int size);
