/*
 * Turns the learner's taps on home into session starts, routes and changes of the application's
 * settings, and reads back what the widgets show. Tapping an entry first records its control with
 * noteTap(); a load then runs detached through the controller's sessions, where a special study
 * mode picks its own start and the other entries go through handleExamTypeTap(). The three
 * coroutines (vehicle chooser, log-out, clearing the bank) each hold a flag against a second run
 * and check a QPointer after waiting, since the page can be destroyed while they are suspended.
 * The getters at the end ask the widgets and not the controller, so they tell what is drawn.
 */
#include "home/home_page.h"

#include "generated/intl/l10n.h"
#include "home/clear_bank_dialog.h"
#include "home/home_faces_p.h"
#include "home/home_widgets_p.h"
#include "home/vehicle_chooser_dialog.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/local_bank.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>

// What the learner's taps on home do (the entries, the tabs, the vehicle chooser, the user menu), and what
// home shows, as the tests read it.

using namespace home_ui;

namespace {
// Looked up afresh on each use and kept nowhere; callers test the result for null and then do
// nothing.
ConfigProvider* config() {
    return Registry::find<ConfigProvider>();
}
} // namespace

// The user card's menu: language, dark theme, log-out.
void HomePage::buildUserMenu() {
    _menu = new QMenu(this);
    _menu->setObjectName(QStringLiteral("userMenu"));
    _languageLabel = _menu->addAction(QIcon(QStringLiteral(":/home/menu_language.svg")), QString());
    // Disabled because it is only a caption for the two languages below it; its icon and text stay
    // readable.
    _languageLabel->setEnabled(false);
    // An action group is exclusive by default, so ticking one language unticks the other. Choosing
    // the ticked one again still emits triggered, which is why both handlers below compare with
    // the language in force first.
    auto* languages = new QActionGroup(_menu);
    _chineseAction = _menu->addAction(QStringLiteral("中文"));
    _chineseAction->setObjectName(QStringLiteral("menuChinese"));
    _uyghurAction = _menu->addAction(QStringLiteral("ئۇيغۇرچە"));
    _uyghurAction->setObjectName(QStringLiteral("menuUyghur"));
    for (QAction* a : {_chineseAction, _uyghurAction}) {
        a->setCheckable(true);
        languages->addAction(a);
    }
    _menu->addSeparator();
    _progressAction = _menu->addAction(QString());
    _progressAction->setObjectName(QStringLiteral("menuProgress"));
    connect(_progressAction, &QAction::triggered, this, [this] {
        // The progress of the subject on screen, or of the special bank chosen (its own exams).
        const ConfigProvider* c = config();
        // The progress page needs a vehicle type, so without one the menu item does nothing.
        if (!c || !c->currentLicenseType())
            return;
        SubjectType subject = _controller->currentSubject().value_or(getSubjectTypeList().value(0));
        if (const std::optional<StudyMode> mode = _controller->currentMode();
            mode && !_controller->currentSubject())
            subject = SubjectType::specialBank(questionBankOf(*mode), studyModeTitle(*mode));
        routes::openProgress(this, subject, *c->currentLicenseType());
    });
    _darkAction = _menu->addAction(QString());
    _darkAction->setObjectName(QStringLiteral("menuDarkMode"));
    _darkAction->setCheckable(true);
    _menu->addSeparator();
    // The local bank: what it takes on disk (a line to read, not to choose) and clearing it.
    _bankSizeAction = _menu->addAction(QString());
    _bankSizeAction->setObjectName(QStringLiteral("menuBankSize"));
    _bankSizeAction->setEnabled(false);
    _clearBankAction = _menu->addAction(QString());
    _clearBankAction->setObjectName(QStringLiteral("menuClearBank"));
    connect(_clearBankAction, &QAction::triggered, this, [this] { runDetached(clearBankCache()); });
    _menu->addSeparator();
    _logoutAction = _menu->addAction(QIcon(QStringLiteral(":/home/menu_logout.svg")), QString());
    _logoutAction->setObjectName(QStringLiteral("menuLogout"));
    _logoutAction->setData(QStringLiteral("logout"));
    connect(_chineseAction, &QAction::triggered, this, [] {
        if (auto* c = config(); c && !c->isChinese())
            c->updateLan(QStringLiteral("CN"));
    });
    connect(_uyghurAction, &QAction::triggered, this, [] {
        if (auto* c = config(); c && c->isChinese())
            c->updateLan(QStringLiteral("UG"));
    });
    connect(_darkAction, &QAction::triggered, this, [] {
        if (auto* c = config())
            c->toggleTheme();
    });
    connect(_logoutAction, &QAction::triggered, this, [this] { runDetached(logout()); });
    // Must come after every action exists: it writes to all of them, and those created above with
    // an empty text get their first text here. It also asks the controller about the download, so
    // the controller has to be there before the menu is built.
    retranslateUserMenu();
}

// Besides the texts this renews two things that change without a change of language: the disk
// size, and whether clearing is allowed. Both are as fresh as the last call.
void HomePage::retranslateUserMenu() {
    //% "语言"
    _languageLabel->setText(qtTrId("home_menu_language"));
    // Each language keeps its own name, so a learner finds theirs whatever the language in force.
    _chineseAction->setText(QStringLiteral("中文"));
    _uyghurAction->setText(QStringLiteral("ئۇيغۇرچە"));
    _progressAction->setText(qtTrId("progress_title"));
    //% "深色模式"
    _darkAction->setText(qtTrId("home_menu_dark_mode"));
    //% "退出登录"
    _logoutAction->setText(qtTrId("home_menu_logout"));
    //% "题库缓存 %1"
    _bankSizeAction->setText(qtTrId("home_menu_bank_size").arg(bankSizeText()));
    _clearBankAction->setText(qtTrId("home_clear_bank"));
    // Not while the bank shown is downloading: the download would go on writing into the emptied file.
    _clearBankAction->setEnabled(!_controller->bankDownloadPercent().has_value());
    _menu->setLayoutDirection(QGuiApplication::layoutDirection());
}

// Finds the controller through HomeController::of() and not through the page's own pointer; when
// there is none the tap is dropped.
void HomePage::handleExamTypeTap(StudySession session) {
    if (HomeController* controller = HomeController::of())
        runDetached(controller->sessions()->startExam(session));
}

// An empty optional equals no mode, so with no mode chosen, or one other than the two named here,
// the last branch runs and starts the ordinary sequential session. The control is noted before the
// start because the load may begin at once and its spinner needs to know where to go.
void HomePage::tapStudyButton() {
    noteTap(_studyButton);
    const std::optional<StudyMode> mode = _controller->currentMode();
    if (mode == StudyMode::fullScore)
        runDetached(_controller->sessions()->startFullScorePractice());
    else if (mode == StudyMode::licenseRestore)
        runDetached(_controller->sessions()->startLicenseRestorePractice());
    else
        handleExamTypeTap(StudySession::sequential);
}

void HomePage::tapExamButton() {
    noteTap(_examButton);
    const std::optional<StudyMode> mode = _controller->currentMode();
    if (mode == StudyMode::fullScore)
        runDetached(_controller->sessions()->startFullScoreMock());
    else if (mode == StudyMode::licenseRestore)
        runDetached(_controller->sessions()->startLicenseRestoreMock());
    else
        handleExamTypeTap(StudySession::mockExam);
}

void HomePage::tapPracticeEntry(const PracticeEntry& entry) {
    // _entries and _tiles run in parallel, so the index of the entry with the same key is also
    // that of its tile. An entry that is not on screen notes nothing, but its action still runs.
    for (int i = 0; i < _entries.size(); ++i)
        if (_entries[i].key == entry.key)
            noteTap(_tiles[i]);
    const std::optional<StudyMode> mode = _controller->currentMode();
    switch (entry.action) {
    case PracticeEntry::Action::selected:
        if (mode == StudyMode::fullScore)
            runDetached(_controller->sessions()->startFullScoreSelected());
        else if (mode == StudyMode::licenseRestore)
            runDetached(_controller->sessions()->startLicenseRestoreSelected());
        else
            handleExamTypeTap(StudySession::selected);
        break;
    case PracticeEntry::Action::category:
        // In any mode: without a subject the controller answers "请先选择科目".
        runDetached(_controller->sessions()->startCategoryPractice(entry.category.value_or(0)));
        break;
    case PracticeEntry::Action::threeAbility:
        routes::openStudyMode(this, StudyMode::threeAbility);
        break;
    case PracticeEntry::Action::special:
        // A chosen subject wins over the mode. The mode may be dereferenced in the second branch
        // because it has just compared equal to a real value.
        if (const std::optional<SubjectType>& subject = _controller->currentSubject())
            routes::openQuestionTypes(this, *subject);
        else if (mode == StudyMode::fullScore || mode == StudyMode::licenseRestore)
            routes::openStudyMode(this, *mode);
        else
            //% "请先选择科目"
            showToast(this, qtTrId("home_choose_subject_first"));
        break;
    case PracticeEntry::Action::signSkills:
        routes::openTrafficSigns(this);
        break;
    }
}

void HomePage::tapWrongBook() {
    noteTap(_wrongBookButton);
    handleExamTypeTap(StudySession::wrongBook);
}

void HomePage::tapReview() {
    noteTap(_reviewButton);
    handleExamTypeTap(StudySession::review);
}

void HomePage::tapCollection() {
    noteTap(_collectionButton);
    handleExamTypeTap(StudySession::collection);
}

void HomePage::tapTab(Tab tab) {
    // A start under way keeps the subject or mode it started with.
    if (isBusy())
        return;
    switch (tab) {
    case Tab::subject1:
    case Tab::subject4: {
        // The subject is found by its exam number in the controller's list, not by its position:
        // tab subject4 looks for "4" and takes the first match. If the list has no such subject,
        // the current choice stays as it was.
        const QString exam = tab == Tab::subject1 ? QStringLiteral("1") : QStringLiteral("4");
        for (const SubjectType& s : _controller->subjectList())
            if (s.exam == exam) {
                _controller->updateCurrentSubject(s);
                return;
            }
        break;
    }
    case Tab::fullScore:
        _controller->updateCurrentMode(StudyMode::fullScore);
        break;
    case Tab::licenseRestore:
        _controller->updateCurrentMode(StudyMode::licenseRestore);
        break;
    }
}

QCoro::Task<void> HomePage::chooseVehicle() {
    // While a start loads, its page would open under the chooser and the choice would be lost.
    if (_choosing || isBusy())
        co_return;
    QPointer<HomePage> self(this);
    _choosing = true;
    // Clears the flag on every way out, including the early returns below. It goes through the
    // QPointer because the coroutine may end after the page has been destroyed.
    const auto done = qScopeGuard([self] {
        if (self)
            self->_choosing = false;
    });
    debugPrint(QStringLiteral("【驾驶证卡片】点击车辆类型按钮"));
    // The chooser is drawn at home's scale, whatever a page left behind.
    reapplyScale();
    const std::optional<VehicleType> choice = co_await showVehicleChooser(this);
    if (!self)
        co_return;
    debugPrint(QStringLiteral("【驾驶证卡片】选择结果: ") +
               (choice ? choice->name.value_or(QStringLiteral("null")) : QStringLiteral("null")));
    // A cancelled chooser changes nothing, and neither does a choice that arrives when home is no
    // longer shown.
    if (!choice || !Navigator::isShown(self))
        co_return;
    // The choice has two holders: the provider keeps it for the whole application, the controller
    // for home. Both need the same value, or home would differ from the other pages.
    if (auto* c = config())
        c->updateCurrentLicenseType(*choice);
    _controller->updateLicenseType(*choice);
}

void HomePage::openUserMenu() {
    refreshTexts();
    QFont font = homeFont(this, 24);
    _menu->setFont(font);
    for (QAction* a : _menu->actions())
        a->setFont(font);
    // Has to follow the loop, which would otherwise overwrite the Uyghur font with the common one.
    _uyghurAction->setFont(homeFont(this, 24, QFont::Normal, true));
    // The menu is at least as wide as the card. Width and fonts are set before the position is
    // asked for, because userMenuPosition() works from the menu's size hint and both change it.
    _menu->setMinimumWidth(_userCard->width());
    _menu->popup(userMenuPosition());
}

QPoint HomePage::userMenuPosition() const {
    // Under the user card, their outer edges lined up: the right ones, the left ones right to left (the card
    // is at the left edge then, and the menu opens into the window).
    if (layoutDirection() == Qt::RightToLeft)
        return _userCard->mapToGlobal(QPoint(0, _userCard->height()));
    // With a card 300 wide and a menu 340 wide, x is 300 - 340 = -40: the menu starts 40 left of
    // the card and both end at its right edge.
    return _userCard->mapToGlobal(
        QPoint(_userCard->width() - _menu->sizeHint().width(), _userCard->height()));
}

QCoro::Task<void> HomePage::logout() {
    if (_loggingOut)
        co_return;
    _loggingOut = true;
    QPointer<HomePage> self(this);
    // Without a user provider there is nothing to wait for, and the login page is shown directly.
    if (auto* users = Registry::find<UserProvider>())
        co_await users->logout();
    if (!self)
        co_return;
    // Reset before the check below, so that a page which stays alive but is not shown can log out
    // again later.
    _loggingOut = false;
    if (!Navigator::isShown(self))
        co_return;
    routes::showLoginAlone(this);
}

// Counts 1024 * 1024 bytes as one MB, with one decimal: 1572864 bytes give "1.5 MB". The result
// also carries two invisible direction marks, eight characters in that example, which matters when
// comparing it with plain text.
QString HomePage::bankSizeText() {
    const double megabytes = double(LocalBank::current().diskBytes()) / (1024.0 * 1024.0);
    // Latin digits in both languages, as the other numbers on home; kept left to right as one piece inside
    // Uyghur text (else the unit would stand before the number).
    return QChar(0x202A) + QLocale::c().toString(megabytes, 'f', 1) + QStringLiteral(" MB") + QChar(0x202C);
}

QCoro::Task<void> HomePage::clearBankCache() {
    if (_clearing)
        co_return;
    QPointer<HomePage> self(this);
    _clearing = true;
    const auto done = qScopeGuard([self] {
        if (self)
            self->_clearing = false;
    });
    const bool confirmed = co_await confirmClearBank(this, bankSizeText());
    // The page is tested before the answer is used; if it has gone, even a confirmed clearing is
    // dropped, since the controller is reached through the page.
    if (!self || !confirmed)
        co_return;
    _controller->clearBank();
    //% "题库缓存已清除"
    _controller->toast(qtTrId("home_bank_cleared"));
}

// ---------------------------------------------------------------- what is shown

QString HomePage::vehicleButtonText() const {
    return _vehicleFace->text();
}

bool HomePage::vehicleButtonIsRightToLeft() const {
    return _vehicleFace->isRightToLeft();
}

QString HomePage::userDisplayName() const {
    return _userFace->name();
}

bool HomePage::isTabSelected(Tab tab) const {
    // The tab's enum value is the index, so the faces must stand in the order of Tab: subject1 is
    // 0, licenseRestore is 3.
    return _tabFaces[int(tab)]->isSelected();
}

QString HomePage::tabText(Tab tab) const {
    return _tabFaces[int(tab)]->text();
}

QString HomePage::roundButtonCount() const {
    // Read from the study button's face alone.
    return _studyFace->countText();
}

QString HomePage::wrongBookCount() const {
    return _wrongBookFace->countText();
}

QString HomePage::reviewCount() const {
    // isVisibleTo() asks whether the button would show if the header did, so the answer holds even
    // while the window itself is not on screen. A hidden button gives an empty text, not an old
    // count.
    return _reviewButton->isVisibleTo(_header) ? _reviewFace->countText() : QString();
}

QString HomePage::collectionCount() const {
    return _collectionFace->countText();
}

QString HomePage::tileName(int index) const {
    // An index outside the tiles gives an empty name, so a caller may probe past the end.
    return index >= 0 && index < _tileFaces.size() ? _tileFaces[index]->name() : QString();
}

QString HomePage::aboutNameLine() const {
    return _about->nameLine();
}

QString HomePage::vehicleIconPicture() const {
    return _vehicleBadge->isVisibleTo(_header) ? _vehicleBadge->picture() : QString();
}

int HomePage::aboutBandTop() const {
    // In pixels relative to the band's parent widget, not in design units or window coordinates.
    return _about->y();
}

QString HomePage::aboutAddressLine() const {
    return _about->addressLine();
}
