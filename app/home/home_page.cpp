#include "home/home_page.h"

#include "question_views/text_style.h"

#include "generated/intl/l10n.h"
#include "home/home_faces_p.h"
#include "home/home_widgets_p.h"
#include "home/vehicle_chooser_dialog.h"
#include "home/vehicle_icons.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/study_lists.h"
#include "utils/app_settings.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/spinner.h"
#include "widgets/translated.h"

#include "drovana_version.h"

#include <QAction>
#include <QActionGroup>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace home_ui;

namespace {

ConfigProvider* config() {
    return Registry::find<ConfigProvider>();
}
bool chinese() {
    return !config() || config()->isChinese();
}
bool darkTheme() {
    return config() && config()->isDarkMode();
}

const char kScrollBarStyle[] = "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                               "QScrollBar::handle:vertical { background: %1; "
                               "border-radius: 3px; min-height: 40px; }"
                               "QScrollBar::handle:vertical:hover { background: %2; }"
                               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; border: none; }"
                               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";

// A tap control around a painted face: no frame of its own until it has the keyboard.
TapButton* tapControl(QWidget* face, const QString& objectName, const QString& accessibleName,
                      std::function<void()> onClick, QWidget* parent) {
    auto* button = new TapButton(face, std::move(onClick), parent);
    // Tab reaches it; a click does not leave a focus frame on it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    return button;
}

void frameFor(TapButton* button, double radiusUnits) {
    const int radius = theme::scaled(radiusUnits);
    button->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, Qt::transparent});
    button->setFocusedDecoration(
        FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, Qt::transparent});
}

QRect unitsRect(double x, double y, double w, double h) {
    return {theme::scaled(x), theme::scaled(y), theme::scaled(w), theme::scaled(h)};
}

} // namespace

// Home sets its factor as it is built and again each time it shows; it keeps no factor to put back
// (it sets 1.0 when it goes) and Escape does not leave it.
HomePage::HomePage(StudyLists* lists, QWidget* parent)
    : ScaledPage(Rules::fixed(kPageScale)
                     .setAtOnce()
                     .notReappliedWhenCurrent()
                     .notRestoredOnClose()
                     .notLeftOnEscape(),
                 parent) {
    setObjectName(QStringLiteral("homePage"));
    debugPrint(QStringLiteral("【主页面】页面创建，设置倍率为 0.80"));
    _controller = new HomeController(lists, this, this);

    buildScroller();
    buildHeader();
    buildUserMenu();
    buildCanvas();
    setKeyboardOrder();
    connectState();

    // A language switch (here or on a page above) retranslates at once; right to left mirrors the places.
    retranslated(this, [this] {
        refreshTexts();
        refreshVehicle();
        applyScale();
        update();
    });
    refreshUser();
    refreshVehicle();
    refreshTabs();
    refreshTiles();
    refreshCount();
    refreshStudyLists();
}

HomePage::~HomePage() {
    debugPrint(QStringLiteral("【主页面】页面关闭，恢复倍率为 1.0"));
    setGlobalScale(1.0);
    // The controller goes first, while the page that listens to it is still whole.
    disconnect(_controller, nullptr, this, nullptr);
    delete _controller;
}

void HomePage::buildScroller() {
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("homeScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(false);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->verticalScrollBar()->setStyleSheet(
        QString::fromLatin1(kScrollBarStyle)
            .arg(theme::css(theme::color::scrollHandle),
                 theme::css(theme::withAlpha(theme::color::scrollHandle, 190))));
    _canvas = new HomeCanvas;
    _canvas->setObjectName(QStringLiteral("homeCanvas"));
    _scroll->setWidget(_canvas);
    _scroll->viewport()->installEventFilter(this);
    _canvas->installEventFilter(this);
}

void HomePage::buildHeader() {
    _header = new HeaderBand(_canvas);
    _header->setObjectName(QStringLiteral("homeHeader"));
    _logo = new LogoView(_header);
    _logo->setObjectName(QStringLiteral("homeLogo"));
    auto* appName = plainLabel(QString(), _header);
    appName->setObjectName(QStringLiteral("appName"));
    _appName = appName;
    auto* version = plainLabel(versionText(), _header);
    version->setObjectName(QStringLiteral("versionPill"));
    version->setAlignment(Qt::AlignCenter);
    _version = version;
    _vehicleBadge = new VehicleBadge(_header);
    _vehicleBadge->setObjectName(QStringLiteral("homeVehicleIcon"));
    _vehicleFace = new VehicleButtonFace;
    _vehicleButton = tapControl(
        _vehicleFace, QStringLiteral("vehicleButton"), QString(), [this] { runDetached(chooseVehicle()); },
        _header);
    // The learner's lists.
    _wrongBookFace = new StudyListFace(StudyListFace::Mark::wrongBook);
    _wrongBookButton = tapControl(
        _wrongBookFace, QStringLiteral("wrongBookButton"), QString(), [this] { tapWrongBook(); }, _header);
    _reviewFace = new ReviewChipFace;
    _reviewButton = tapControl(
        _reviewFace, QStringLiteral("reviewButton"), QString(), [this] { tapReview(); }, _header);
    _reviewButton->hide();
    _collectionFace = new StudyListFace(StudyListFace::Mark::collection);
    _collectionButton = tapControl(
        _collectionFace, QStringLiteral("collectionButton"), QString(), [this] { tapCollection(); }, _header);
    _userFace = new UserCardFace;
    _userCard = tapControl(
        _userFace, QStringLiteral("userCard"), QString(), [this] { openUserMenu(); }, _header);
}

// The tabs, the two round buttons, the practice tiles, the about band and the busy spinner.
void HomePage::buildCanvas() {
    // Tabs.
    const Tab tabs[] = {Tab::subject1, Tab::subject4, Tab::fullScore, Tab::licenseRestore};
    const char* tabNames[] = {"tab_subject1", "tab_subject4", "tab_fullScore", "tab_licenseRestore"};
    for (int i = 0; i < 4; ++i) {
        auto* face = new TabFace;
        const Tab tab = tabs[i];
        _tabs << tapControl(
            face, QString::fromLatin1(tabNames[i]), QString(), [this, tab] { tapTab(tab); }, _canvas);
        _tabFaces << face;
    }

    // The two round buttons.
    _studyFace = new RoundFace(theme::color::blue400, theme::color::blue800);
    _studyButton = tapControl(
        _studyFace, QStringLiteral("studyButton"), QString(), [this] { tapStudyButton(); }, _canvas);
    _examFace = new RoundFace(theme::color::amber400, theme::color::orange800);
    _examButton = tapControl(
        _examFace, QStringLiteral("examButton"), QString(), [this] { tapExamButton(); }, _canvas);

    // Practice tiles.
    _entries = visiblePracticeEntries();
    for (int i = 0; i < _entries.size(); ++i) {
        auto* face = new TileFace(_entries[i].image, _entries[i].color);
        _tiles << tapControl(
            face, QStringLiteral("practiceTile_") + _entries[i].key, QString(),
            [this, i] { tapPracticeEntry(_entries[i]); }, _canvas);
        _tileFaces << face;
    }

    _about = new AboutBand(_canvas);
    _about->setObjectName(QStringLiteral("aboutBand"));

    _busySpinner = new Spinner(theme::color::onColour, 48, 5, _canvas);
    _busySpinner->setObjectName(QStringLiteral("homeBusy"));
    _busySpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    _busySpinner->hide();

    // Over the scroll area, not on the canvas: they stay at the bottom of the window as it scrolls.
    _offlinePill = new StatusPill(StatusPill::Kind::offline, this);
    _offlinePill->setObjectName(QStringLiteral("offlineBadge"));
    _offlinePill->hide();
    _downloadPill = new StatusPill(StatusPill::Kind::download, this);
    _downloadPill->setObjectName(QStringLiteral("bankDownloadProgress"));
    _downloadPill->hide();
}

// Keyboard order: the header's controls, the tabs, the round buttons, the tiles.
void HomePage::setKeyboardOrder() {
    QList<QWidget*> chain{_vehicleButton, _wrongBookButton, _reviewButton, _collectionButton, _userCard};
    for (TapButton* t : std::as_const(_tabs))
        chain << t;
    chain << _studyButton << _examButton;
    for (TapButton* t : std::as_const(_tiles))
        chain << t;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void HomePage::connectState() {
    connect(_controller, &HomeController::rebuildRequested, this, &HomePage::refresh);
    connect(_controller, &HomeController::currentSubjectChanged, this, &HomePage::refreshTabs);
    connect(_controller, &HomeController::currentModeChanged, this, &HomePage::refreshTabs);
    connect(_controller, &HomeController::currentModeChanged, this, &HomePage::refreshTiles);
    connect(_controller, &HomeController::subjectListChanged, this, &HomePage::refreshTabs);
    connect(_controller, &HomeController::questionCountChanged, this, &HomePage::refreshCount);
    connect(_controller->sessions(), &SessionStarter::startingChanged, this, &HomePage::onStartingChanged);
    connect(_controller, &HomeController::wrongQuestionCountChanged, this, &HomePage::refreshStudyLists);
    connect(_controller, &HomeController::collectionCountChanged, this, &HomePage::refreshStudyLists);
    connect(_controller, &HomeController::dueReviewCountChanged, this, &HomePage::refreshStudyLists);
    connect(_controller, &HomeController::bankStatusChanged, this, &HomePage::refreshStatus);
    connect(_controller, &HomeController::offlineChanged, this, &HomePage::refreshStatus);
    // The bank named in the offline pill is that of the subject or vehicle type shown.
    connect(_controller, &HomeController::currentSubjectChanged, this, &HomePage::refreshStatus);
    connect(_controller, &HomeController::currentLicenseTypeChanged, this, &HomePage::refreshStatus);
    if (auto* users = Registry::find<UserProvider>())
        connect(users, &UserProvider::changed, this, &HomePage::refreshUser);
    if (auto* c = config())
        connect(c, &ConfigProvider::changed, this, [this] {
            refreshTexts();
            refreshVehicle();
            applyScale();
            update();
        });
}

// ---------------------------------------------------------------- life cycle

void HomePage::scheduleInit() {
    if (_initScheduled)
        return;
    // The controller fills in once the page has been drawn.
    _initScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (!Navigator::isShown(this))
            return;
        if (HomeController* controller = HomeController::of())
            controller->initPageInfo();
    });
}

void HomePage::onBecameCurrent() {
    debugPrint(QStringLiteral("【主页面】页面显示，当前倍率: ") + formatScaleNumber(globalScale()));
    reapplyScale();
    applyScale();
    // Answers given on the page that was left may have made questions due, or reviewed them.
    _controller->refreshDueReviewCount();
    // An exam handed in while the server could not be reached goes once the learner is back (nothing is
    // sent when none waits).
    runDetached(_controller->studyLists()->sendPendingExamLogs());
    // The page that was left may restore its own factor as it is deleted, after this: set it once more then.
    QTimer::singleShot(0, this, [this] {
        if (Navigator::isShown(this) && globalScale() != kPageScale) {
            reapplyScale();
            applyScale();
        }
    });
}

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _scroll->setGeometry(rect());
    applyScale();
}

// ---------------------------------------------------------------- layout

void HomePage::applyScale() {
    // Covered by another page, the sizes wait until home is current again (another page's factor is in
    // force).
    if (globalScale() != kPageScale)
        return;
    _scroll->setGeometry(rect());
    const int viewW = _scroll->viewport()->width();
    const int viewH = _scroll->viewport()->height();
    // The canvas centred in the window; in a window narrower than the canvas its empty margins go first
    // (the tab row is the widest thing on it and stays whole).
    const int shift = (viewW - theme::scaled(kCanvasWidth)) / 2;
    placeHeader(viewW);
    const double contentBottom = placeCanvas(shift);
    if (layoutDirection() == Qt::RightToLeft)
        mirrorPlaces(viewW);

    // The about band at the bottom of the content, or of the window when the content is shorter.
    const int aboutH = theme::scaled(kAboutHeight);
    const int aboutTop = qMax(theme::scaled(contentBottom), viewH - aboutH);
    _about->setGeometry(0, aboutTop, viewW, aboutH);
    _canvas->resize(viewW, aboutTop + aboutH);

    placeStatus();
    if (_busySpinner->isVisible() && _tapped) {
        const int d = theme::scaled(72);
        _busySpinner->setDiameter(d);
        _busySpinner->setGeometry(QRect(_tapped->geometry().center() - QPoint(d / 2, d / 2), QSize(d, d)));
    }
}

// The header band, placed from the window's edges.
void HomePage::placeHeader(int viewW) {
    const bool zh = chinese();
    const int headerH = theme::scaled(kHeaderHeight);
    _header->setGeometry(0, 0, viewW, headerH);
    _logo->setGeometry(unitsRect(36, 23, 72, 72));
    _appName->setFont(homeFont(this, 40, QFont::Bold, !zh));
    _appName->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::onColour)));
    _appName->adjustSize();
    _appName->move(theme::scaled(128), theme::scaled(12));
    _version->setFont(homeFont(this, 18));
    _version->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: %3px;"
                       "padding: 0 %4px;")
            .arg(theme::css(theme::color::onColour), theme::css(theme::color::overlayOnPrimaryStrong))
            .arg(theme::scaled(14))
            .arg(theme::scaled(14)));
    _version->adjustSize();
    _version->setFixedHeight(theme::scaled(28));
    _version->move(theme::scaled(128), theme::scaled(72));
    int x = qMax(_appName->geometry().right(), _version->geometry().right()) + theme::scaled(40);
    if (_vehicleBadge->isVisibleTo(_header)) {
        _vehicleBadge->setGeometry(x, (headerH - theme::scaled(64)) / 2, theme::scaled(64),
                                   theme::scaled(64));
        x += theme::scaled(64 + 16);
    }
    const double buttonW = zh ? 220 : 400;
    _vehicleButton->setGeometry(x, (headerH - theme::scaled(64)) / 2, theme::scaled(buttonW),
                                theme::scaled(64));
    frameFor(_vehicleButton, 32);
    const int cardW = theme::scaled(320);
    _userCard->setGeometry(viewW - theme::scaled(36) - cardW, theme::scaled(15), cardW, theme::scaled(88));
    frameFor(_userCard, 18);
    placeStudyLists(_vehicleButton->geometry().right() + theme::scaled(32),
                    _userCard->geometry().left() - theme::scaled(32), headerH);
}

// Tabs, round buttons and tiles: on the canvas, centred in wide windows. Returns the content's bottom in
// design units.
double HomePage::placeCanvas(int shift) {
    const double tabLeft = (kCanvasWidth - kTabRowWidth) / 2;
    const double tabW = kTabRowWidth / 4;
    for (int i = 0; i < _tabs.size(); ++i) {
        _tabs[i]->setGeometry(unitsRect(tabLeft + i * tabW, kTabTop, tabW, 84).translated(shift, 0));
        frameFor(_tabs[i], 14);
    }
    _canvas->setTabStrip(unitsRect(tabLeft, kTabTop, kTabRowWidth, 84).translated(shift, 0));

    const double roundLeft = 224;
    _studyButton->setGeometry(unitsRect(roundLeft, kStudyTop, kRoundSide, kRoundSide).translated(shift, 0));
    _examButton->setGeometry(unitsRect(roundLeft, kExamTop, kRoundSide, kRoundSide).translated(shift, 0));
    frameFor(_studyButton, kRoundSide / 2);
    frameFor(_examButton, kRoundSide / 2);

    // The tiles shown close up: a mode without the category tiles has no gaps where they were.
    const double cellW = kGridWidth / 4;
    int rows = 0;
    int cell = 0;
    for (TapButton* tile : std::as_const(_tiles)) {
        if (tile->isHidden())
            continue;
        const int row = cell / 4;
        const int column = cell % 4;
        ++cell;
        rows = row + 1;
        const double top = kStudyTop + row * (kRowHeight + kRowGap);
        tile->setGeometry(
            unitsRect(kGridLeft + column * cellW + 8, top, cellW - 16, kRowHeight).translated(shift, 0));
        frameFor(tile, 26);
    }
    const double gridBottom = kStudyTop + rows * kRowHeight + qMax(0, rows - 1) * kRowGap;
    return qMax(kExamTop + kRoundSide, gridBottom) + 72;
}

// Right to left, everything placed from the left edge is placed from the right one: the logo and name at
// the right, the user card at the left, the first tab and tile at the right.
void HomePage::mirrorPlaces(int viewW) {
    QList<QWidget*> placed{_logo,          _appName,         _version,      _vehicleBadge,
                           _vehicleButton, _wrongBookButton, _reviewButton, _collectionButton,
                           _userCard,      _studyButton,     _examButton};
    for (TapButton* t : std::as_const(_tabs))
        placed << t;
    for (TapButton* t : std::as_const(_tiles))
        if (!t->isHidden())
            placed << t;
    for (QWidget* w : std::as_const(placed)) {
        const QRect r = w->geometry();
        w->move(viewW - r.right() - 1, r.top());
    }
    const QRect strip = _canvas->tabStrip();
    _canvas->setTabStrip(QRect(viewW - strip.right() - 1, strip.top(), strip.width(), strip.height()));
}

bool HomePage::eventFilter(QObject* watched, QEvent* event) {
    // The vertical scroll bar coming or going changes the room across.
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        applyScale();
    if (watched == _canvas && event->type() == QEvent::Paint)
        scheduleInit();
    return ScaledPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------- shown state

void HomePage::refresh() {
    refreshTexts();
    refreshVehicle();
    refreshTabs();
    refreshCount();
    applyScale();
}

void HomePage::refreshTexts() {
    const S& s = S::current();
    const bool zh = chinese();
    auto* appName = static_cast<QLabel*>(_appName);
    appName->setText(s.appName());
    appName->setLayoutDirection(zh ? Qt::LeftToRight : Qt::RightToLeft);
    _studyFace->setTexts(s.info_loop_practice(), s.go_study(), !zh);
    _examFace->setTexts(s.info_simulated_exam(), s.go_exam(), !zh);
    const QList<PracticeEntry> table = practiceEntryTable(); // names in the current language
    for (int i = 0; i < _entries.size(); ++i) {
        for (const PracticeEntry& e : table)
            if (e.key == _entries[i].key)
                _entries[i].name = e.name;
        _tileFaces[i]->setName(_entries[i].name, !zh);
        _tiles[i]->setAccessibleName(_entries[i].name);
    }
    //% "公司名称：%1"
    _about->setLines(qtTrId("home_company_name").arg(AppSettings::companyName()),
                     //% "公司地址：%1"
                     qtTrId("home_company_address").arg(AppSettings::companyAddress()));
    static_cast<QLabel*>(_version)->setText(versionText());
    //% "当前用户：%1"
    _userCard->setAccessibleName(qtTrId("home_user_card").arg(displayName()));
    //% "语言、深色模式、学习记录、退出登录"
    _userCard->setAccessibleDescription(qtTrId("home_user_card_description"));
    retranslateUserMenu();
    if (auto* c = config()) {
        _chineseAction->setChecked(c->isChinese());
        _uyghurAction->setChecked(!c->isChinese());
        _darkAction->setChecked(c->isDarkMode());
    }
    const Colors colors = home_ui::colors(darkTheme());
    _menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 6px 0; }"
                       "QMenu::item { padding: 8px 36px 8px 12px; }"
                       "QMenu::item:selected { background: %4; }"
                       "QMenu::item:disabled { color: %5; }"
                       "QMenu::separator { height: 1px; background: %3; margin: 4px 10px; }")
            .arg(theme::css(colors.card), theme::css(colors.text), theme::css(colors.cardBorder),
                 theme::css(theme::palette(darkTheme()).menuHighlight), theme::css(colors.textMuted)));
    refreshTabs();
    refreshUser();
    refreshStudyLists();
    refreshStatus();
}

void HomePage::refreshTabs() {
    const bool zh = chinese();
    const std::optional<SubjectType>& subject = _controller->currentSubject();
    const std::optional<StudyMode>& mode = _controller->currentMode();
    const S& s = S::current();
    // Subject tabs take the controller's names (they follow the language), else the message table's.
    auto subjectName = [&](const QString& exam, const QString& fallback) {
        for (const SubjectType& st : _controller->subjectList())
            if (st.exam == exam)
                return st.name;
        return fallback;
    };
    const QString texts[] = {subjectName(QStringLiteral("1"), s.subject1()),
                             subjectName(QStringLiteral("4"), s.subject4()),
                             studyModeTitle(StudyMode::fullScore), studyModeTitle(StudyMode::licenseRestore)};
    const bool selected[] = {subject && subject->exam == QLatin1String("1"),
                             subject && subject->exam == QLatin1String("4"), mode == StudyMode::fullScore,
                             mode == StudyMode::licenseRestore};
    for (int i = 0; i < 4; ++i) {
        _tabFaces[i]->setText(texts[i], !zh);
        _tabFaces[i]->setSelected(selected[i]);
        _tabs[i]->setAccessibleName(texts[i]);
    }
}

void HomePage::refreshTiles() {
    // The question categories belong to a subject: a special study mode has none of its own, so their
    // tiles go while one is chosen.
    const bool categories = !_controller->currentMode();
    bool changed = false;
    for (int i = 0; i < _entries.size(); ++i) {
        if (_entries[i].action != PracticeEntry::Action::category || _tiles[i]->isHidden() == !categories)
            continue;
        // The keyboard leaves a tile before it goes.
        if (!categories && _tiles[i]->hasFocus())
            tabButton(Tab::subject1)->setFocus(Qt::OtherFocusReason);
        _tiles[i]->setVisible(categories);
        changed = true;
    }
    if (changed)
        applyScale();
}

void HomePage::refreshCount() {
    _studyFace->setCount(_controller->questionCount());
    _examFace->setCount(_controller->questionCount());
    _studyButton->setAccessibleName(S::current().go_study() + QLatin1Char(' ') + roundButtonCount());
    _examButton->setAccessibleName(S::current().go_exam() + QLatin1Char(' ') + roundButtonCount());
}

void HomePage::refreshStudyLists() {
    const S& s = S::current();
    const bool zh = chinese();
    const int wrong = _controller->wrongQuestionCount();
    const int due = _controller->dueReviewCount();
    const int collection = _controller->collectionCount();
    _wrongBookFace->setText(s.info_wrong_question(), !zh);
    _wrongBookFace->setCount(wrong);
    _wrongBookButton->setAccessibleName(s.info_wrong_question() + QLatin1Char(' ') + QString::number(wrong));
    _reviewFace->setText(s.text(QStringLiteral("home_review_button")), !zh);
    _reviewFace->setCount(due);
    _reviewButton->setAccessibleName(s.text(QStringLiteral("wrong_review")) + QLatin1Char(' ') +
                                     s.text(QStringLiteral("home_review_due")) + QLatin1Char(' ') +
                                     QString::number(due));
    _collectionFace->setText(s.info_collection(), !zh);
    _collectionFace->setCount(collection);
    _collectionButton->setAccessibleName(s.info_collection() + QLatin1Char(' ') +
                                         QString::number(collection));
    const bool showReview = due > 0;
    if (_reviewButton->isVisibleTo(_header) != showReview) {
        // The keyboard leaves the button before it goes.
        if (!showReview && _reviewButton->hasFocus())
            _wrongBookButton->setFocus(Qt::OtherFocusReason);
        _reviewButton->setVisible(showReview);
    }
    applyScale();
}

void HomePage::placeStudyLists(int leftBound, int rightBound, int headerHeight) {
    const int h = theme::scaled(64);
    const int y = (headerHeight - h) / 2;
    const int gap = theme::scaled(16);
    const bool review = _reviewButton->isVisibleTo(_header);
    // The faces sit inside the controls' focus frames (3 pixels each side, see frameFor).
    const int frames = 2 * 3;
    int wrongW = _wrongBookFace->preferredWidth() + frames;
    int collectionW = _collectionFace->preferredWidth() + frames;
    const int reviewW = review ? _reviewFace->preferredWidth() + frames : 0;
    const int needed = wrongW + collectionW + (review ? reviewW + theme::scaled(10) : 0) + gap;
    const int excess = needed - (rightBound - leftBound);
    if (excess > 0) {
        // A narrow window: the names give way (cut with an ellipsis), the marks and counts stay.
        const int least = theme::scaled(150);
        const int cutWrong = qMin(qMax(0, wrongW - least), (excess + 1) / 2);
        const int cutCollection = qMin(qMax(0, collectionW - least), excess - cutWrong);
        wrongW -= cutWrong;
        collectionW -= cutCollection;
    }
    int x = rightBound - collectionW;
    _collectionButton->setGeometry(x, y, collectionW, h);
    x -= gap;
    if (review) {
        x -= reviewW;
        _reviewButton->setGeometry(x, y, reviewW, h);
        x -= theme::scaled(10);
    }
    x -= wrongW;
    _wrongBookButton->setGeometry(x, y, wrongW, h);
    for (TapButton* b : {_wrongBookButton, _reviewButton, _collectionButton})
        frameFor(b, 32);
}

void HomePage::refreshUser() {
    _userFace->setName(displayName());
    _userCard->setAccessibleName(qtTrId("home_user_card").arg(displayName()));
}

void HomePage::refreshVehicle() {
    const std::optional<VehicleType> vehicle =
        config() ? config()->currentLicenseType() : std::optional<VehicleType>();
    const bool zh = chinese();
    QString text;
    if (vehicle)
        text = (zh ? vehicle->name : vehicle->ugName).value_or(QString());
    if (text.isEmpty())
        text = qtTrId("category_car");
    _vehicleFace->setText(text, !zh);
    //% "选择车型：%1"
    _vehicleButton->setAccessibleName(qtTrId("home_choose_vehicle").arg(text));
    _vehicleBadge->setVisible(vehicle.has_value());
    if (vehicle) {
        const QString path = vehicle_icons::forHome(vehicle);
        const bool drawn = _vehicleBadge->setPicture(path);
        const QString line = QStringLiteral("【车辆图标】车辆名称: ") +
                             vehicle->name.value_or(QString()).toLower() + QStringLiteral(", 图标路径: ") +
                             path;
        if (line != _loggedVehicleIcon) { // once per vehicle, not on every redraw
            _loggedVehicleIcon = line;
            debugPrint(line);
            if (!drawn)
                debugPrint(QStringLiteral("【车辆图标】加载失败: ") + path);
        }
    }
}

void HomePage::onStartingChanged(bool starting) {
    // What a start runs with (the vehicle type, the subject or mode) stays as it is until its page opens:
    // the vehicle button and the tabs take no tap meanwhile, so no chooser opens under the coming page.
    _vehicleButton->setEnabled(!starting);
    for (TapButton* tab : std::as_const(_tabs))
        tab->setEnabled(!starting);
    _studyFace->setDimmed(starting);
    _examFace->setDimmed(starting);
    _wrongBookFace->setDimmed(starting);
    _reviewFace->setDimmed(starting);
    _collectionFace->setDimmed(starting);
    for (TileFace* face : std::as_const(_tileFaces))
        face->setDimmed(starting);
    if (starting && _tapped) {
        _busySpinner->show();
        _busySpinner->raise();
        applyScale();
    } else {
        _busySpinner->hide();
    }
}

void HomePage::noteTap(QWidget* control) {
    _tapped = control;
}

bool HomePage::isBusy() const {
    return _controller->sessions()->isStarting();
}

QString HomePage::displayName() {
    const auto* users = Registry::find<UserProvider>();
    if (users && users->userInfo()) {
        const QString nickname = users->userInfo()->nickname.value_or(QString()).trimmed();
        if (!nickname.isEmpty())
            return nickname;
        const QString username = users->userInfo()->username.value_or(QString()).trimmed();
        if (!username.isEmpty())
            return username;
    }
    //% "游客"
    return qtTrId("home_guest");
}

QString HomePage::versionText() {
    //% "版本号：%1"
    return qtTrId("home_version")
        .arg(QStringLiteral("%1.%2").arg(DROVANA_VERSION_MAJOR).arg(DROVANA_VERSION_MINOR));
}

// ---------------------------------------------------------------- offline and the local bank

void HomePage::refreshStatus() {
    const bool zh = chinese();
    // Until home knows its vehicle type it cannot tell which bank it would study from.
    const bool offline = _controller->isOffline() && _controller->bankScope().isValid();
    if (offline) {
        const QDateTime updated = _controller->bankUpdatedAt();
        QString text;
        if (updated.isValid()) {
            // Month and day, with the year only when it is not this one.
            const QString format = updated.date().year() == QDate::currentDate().year()
                                       ? QStringLiteral("MM-dd HH:mm")
                                       : QStringLiteral("yyyy-MM-dd HH:mm");
            // In Uyghur one left-to-right unit: the date and the time would otherwise swap places.
            const QString when = updated.toLocalTime().toString(format);
            //% "离线 · 题库更新于 %1"
            text = qtTrId("home_offline_bank_updated").arg(zh ? when : leftToRightUnit(when));
        } else {
            //% "离线 · 尚未下载题库"
            text = qtTrId("home_offline_no_bank");
        }
        _offlinePill->setText(text, !zh);
        _offlinePill->setAccessibleName(text);
    }
    const std::optional<int> percent = _controller->bankDownloadPercent();
    if (percent) {
        //% "正在下载题库 %1%"
        const QString text = qtTrId("home_bank_downloading").arg(*percent);
        _downloadPill->setText(text, !zh);
        _downloadPill->setProgress(*percent / 100.0);
        _downloadPill->setAccessibleName(text);
    }
    _offlinePill->setVisible(offline);
    _downloadPill->setVisible(percent.has_value());
    placeStatus();
}

void HomePage::placeStatus() {
    if (globalScale() != kPageScale)
        return;
    // The bottom corner where the content starts (left, right in Uyghur), inside the scroll area's view.
    const QRect view(_scroll->viewport()->mapTo(this, QPoint(0, 0)), _scroll->viewport()->size());
    const int margin = theme::scaled(24);
    const int gap = theme::scaled(16);
    const int h = StatusPill::preferredHeight();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 0;
    for (StatusPill* pill : {_offlinePill, _downloadPill}) {
        if (pill->isHidden())
            continue;
        const int w = qMin(pill->preferredWidth(), view.width() - 2 * margin - x);
        const int left = rtl ? view.right() + 1 - margin - x - w : view.left() + margin + x;
        pill->setGeometry(left, view.bottom() + 1 - margin - h, qMax(0, w), h);
        pill->raise();
        x += w + gap;
    }
}

QWidget* HomePage::offlineBadge() const {
    return _offlinePill;
}

QWidget* HomePage::downloadProgress() const {
    return _downloadPill;
}

bool HomePage::showsOfflineBadge() const {
    return _offlinePill->isVisibleTo(this);
}

bool HomePage::showsDownloadProgress() const {
    return _downloadPill->isVisibleTo(this);
}

QString HomePage::offlineBadgeText() const {
    return showsOfflineBadge() ? _offlinePill->text() : QString();
}

QString HomePage::downloadProgressText() const {
    return showsDownloadProgress() ? _downloadPill->text() : QString();
}
