#pragma once
// The home screen after sign-in, laid out on a design canvas 1920 units wide: the header band (logo,
// name, version, the vehicle type with its chooser, the user card with its menu), the tabs of subjects 1
// and 4 and of the two special study modes, the two round buttons with the question total, the practice
// tiles (those of the question categories only while a subject is chosen) and the about band. The header
// band also holds the learner's own lists: 我的错题 with its count (and 错题复习 with the number due today,
// when there are any) and 我的收藏 with its count. Every action goes to the HomeController the page owns
// (registered for its lifetime) or opens another page through the routes.
//
// The page draws at page scale 0.80, set when it opens and again whenever it becomes the current page;
// 1.0 is restored when it goes.
//
// Two pills float at the bottom of the window, over the content (taps pass through them): "离线" with when
// the local bank was last updated while the server cannot be reached, and the bank's download progress
// while one runs. The user menu shows what the local bank takes on disk and offers to clear it.
#include "home/home_controller.h"
#include "home/practice_entries.h"
#include "widgets/scaled_page.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QMenu;
class QAction;
class QScrollArea;
class Spinner;
class StudyLists;
class TapButton;

namespace home_ui {
class AboutBand;
class HeaderBand;
class HomeCanvas;
class LogoView;
class ReviewChipFace;
class RoundFace;
class StatusPill;
class StudyListFace;
class TabFace;
class TileFace;
class UserCardFace;
class VehicleBadge;
class VehicleButtonFace;
} // namespace home_ui

class HomePage : public ScaledPage {
    Q_OBJECT
public:
    static constexpr double kPageScale = 0.8;
    // The design canvas and the places given in its units.
    static constexpr double kCanvasWidth = 1920;
    static constexpr double kHeaderHeight = 118;
    static constexpr double kTabTop = 130;
    static constexpr double kTabRowWidth = 1720;
    static constexpr double kRoundSide = 360;
    static constexpr double kStudyTop = 230;
    static constexpr double kExamTop = 662;
    static constexpr double kGridLeft = 656;
    static constexpr double kGridWidth = 1040;
    static constexpr double kRowHeight = 360;
    static constexpr double kRowGap = 72;
    static constexpr double kAboutHeight = 220;

    // The four tabs, in their order.
    enum class Tab { subject1, subject4, fullScore, licenseRestore };

    // `lists` is the learner's lists, whose counts home shows.
    explicit HomePage(StudyLists* lists, QWidget* parent = nullptr);
    ~HomePage() override;

    HomeController* controller() const { return _controller; }

    // The ordinary entries and the learner's lists: runs the controller's start of `session`.
    void handleExamTypeTap(StudySession session);
    // What a tap on the study or the exam button does in the controller's current mode.
    void tapStudyButton();
    void tapExamButton();
    // What a tap on a practice tile does.
    void tapPracticeEntry(const PracticeEntry& entry);
    // The learner's lists: practise the wrong book, review it (its due questions first), practise the
    // collection.
    void tapWrongBook();
    void tapReview();
    void tapCollection();
    // Ignored while a start loads its questions (the tabs are disabled then).
    void tapTab(Tab tab);
    // The vehicle chooser; the choice (if any) becomes the vehicle type of the whole application. Not
    // while a start loads its questions (the vehicle button is disabled then).
    QCoro::Task<void> chooseVehicle();
    // Signs out and shows the login page alone.
    QCoro::Task<void> logout();
    // Opens the user card's menu.
    void openUserMenu();
    // Where the menu opens (global; the screen may move it inwards).
    QPoint userMenuPosition() const;
    // Asks, then empties the local bank and (online) starts downloading it again.
    QCoro::Task<void> clearBankCache();

    // What the learner sees, for tests.
    TapButton* vehicleButton() const { return _vehicleButton; }
    QString vehicleButtonText() const;
    bool vehicleButtonIsRightToLeft() const;
    // The picture of the vehicle icon beside the button; empty while there is no vehicle type.
    QString vehicleIconPicture() const;
    TapButton* userCard() const { return _userCard; }
    QString userDisplayName() const;
    QMenu* userMenu() const { return _menu; }
    TapButton* tabButton(Tab tab) const { return _tabs[int(tab)]; }
    bool isTabSelected(Tab tab) const;
    QString tabText(Tab tab) const;
    TapButton* studyButton() const { return _studyButton; }
    TapButton* examButton() const { return _examButton; }
    QString roundButtonCount() const;
    TapButton* wrongBookButton() const { return _wrongBookButton; }
    TapButton* reviewButton() const { return _reviewButton; }
    TapButton* collectionButton() const { return _collectionButton; }
    // The counts the three show (the review button shows only while some are due).
    QString wrongBookCount() const;
    QString reviewCount() const;
    QString collectionCount() const;
    const QList<PracticeEntry>& visibleEntries() const { return _entries; }
    const QList<TapButton*>& tiles() const { return _tiles; }
    QString tileName(int index) const;
    QString aboutNameLine() const;
    QString aboutAddressLine() const;
    int aboutBandTop() const;
    QScrollArea* scrollArea() const { return _scroll; }
    bool isBusy() const;
    // The offline pill and the download pill: shown, and their texts.
    QWidget* offlineBadge() const;
    QWidget* downloadProgress() const;
    bool showsOfflineBadge() const;
    bool showsDownloadProgress() const;
    QString offlineBadgeText() const;
    QString downloadProgressText() const;
    // The disk use of the local bank as the user menu shows it ("12.3 MB").
    static QString bankSizeText();

    // Places and sizes every part for the current window and page scale.
    void applyScale() override;

    // The display name of the user card: nickname, else user name (each trimmed), else "游客".
    static QString displayName();
    // "版本号：" and the major.minor of the version.
    static QString versionText();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page is built in these steps, in this order.
    void buildScroller();
    void buildHeader();
    void buildUserMenu();
    void buildCanvas();
    void setKeyboardOrder();
    void connectState();
    // applyScale's parts.
    void placeHeader(int viewW);
    double placeCanvas(int shift);

    void scheduleInit();
    void onBecameCurrent() override;
    void refresh();
    void refreshTabs();
    // Shows the category tiles only where they apply: not in a special study mode.
    void refreshTiles();
    void refreshCount();
    void refreshStudyLists();
    // Places 我的错题, 错题复习 and 我的收藏 between the vehicle button and the user card.
    void placeStudyLists(int leftBound, int rightBound, int headerHeight);
    void refreshUser();
    void refreshVehicle();
    // The offline and download pills: texts, which show, and where.
    void refreshStatus();
    void placeStatus();
    void refreshTexts();
    void mirrorPlaces(int viewW);
    // The user menu's items in the language in force.
    void retranslateUserMenu();
    void onStartingChanged(bool starting);
    // Remembers which control started a load, for the spinner over it.
    void noteTap(QWidget* control);

    HomeController* _controller;
    QScrollArea* _scroll;
    home_ui::HomeCanvas* _canvas;
    home_ui::HeaderBand* _header;
    home_ui::LogoView* _logo;
    QWidget* _appName;
    QWidget* _version;
    home_ui::VehicleBadge* _vehicleBadge;
    TapButton* _vehicleButton;
    home_ui::VehicleButtonFace* _vehicleFace;
    TapButton* _userCard;
    home_ui::UserCardFace* _userFace;
    QMenu* _menu;
    QAction* _chineseAction;
    QAction* _uyghurAction;
    QAction* _darkAction;
    QAction* _languageLabel = nullptr;
    QAction* _progressAction = nullptr;
    QAction* _logoutAction = nullptr;
    QAction* _bankSizeAction = nullptr;
    QAction* _clearBankAction = nullptr;
    QList<TapButton*> _tabs;
    QList<home_ui::TabFace*> _tabFaces;
    TapButton* _studyButton;
    home_ui::RoundFace* _studyFace;
    TapButton* _examButton;
    home_ui::RoundFace* _examFace;
    TapButton* _wrongBookButton;
    home_ui::StudyListFace* _wrongBookFace;
    TapButton* _reviewButton;
    home_ui::ReviewChipFace* _reviewFace;
    TapButton* _collectionButton;
    home_ui::StudyListFace* _collectionFace;
    QList<PracticeEntry> _entries;
    QList<TapButton*> _tiles;
    QList<home_ui::TileFace*> _tileFaces;
    home_ui::AboutBand* _about;
    Spinner* _busySpinner;
    home_ui::StatusPill* _offlinePill;
    home_ui::StatusPill* _downloadPill;
    QPointer<QWidget> _tapped;
    QString _loggedVehicleIcon;
    bool _initScheduled = false;
    bool _choosing = false;
    bool _loggingOut = false;
    bool _clearing = false;
};
