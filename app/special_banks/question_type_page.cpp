/*
 * Shows one tile per question type of a subject and turns a tap on a tile into a running practice.
 * The constructor builds the page without tiles and starts a timer; showTiles then fills the grid,
 * and refreshNames and applyScale bring the new tiles to the current language and size. A tap runs
 * the coroutine handleItemTap, which waits for a pager and opens the practice page with it. _tiles
 * and the grid's cells share one order and are paired by position, so they must be replaced
 * together. _loading keeps a second load out and changes only in setLoading.
 */
#include "special_banks/question_type_page.h"

#include "generated/intl/l10n.h"
#include "provider/config_provider.h"
#include "question_views/page_title_bar.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/http_exception.h"
#include "services/question_pager.h"
#include "services/question_service.h"
#include "special_banks/type_card.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "widgets/card_grid.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/spinner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace question_types {
// A tile's position is not its id: when the exam is not "4", the tile with id 3 is left out and
// the third tile has id 4.
QList<QuestionTypeModel> tilesFor(const SubjectType& subject) {
    const QJsonValue kemu(subject.exam);
    QList<QuestionTypeModel> tiles;
    tiles << QuestionTypeModel{1, QStringLiteral("يەككە تاللاش سوئالى"), QStringLiteral("单选题"),
                               QStringLiteral("/images/danxuan.png"), kemu};
    tiles << QuestionTypeModel{2, QStringLiteral("ھۆكۈم قىلىش سوئالى"), QStringLiteral("判断题"),
                               QStringLiteral("/images/panduan.png"), kemu};
    if (subject.exam == QLatin1String("4"))
        tiles << QuestionTypeModel{3, QStringLiteral("كۆپ تاللاش سوئالى"), QStringLiteral("多选题"),
                                   QStringLiteral("/images/duoxuan.png"), kemu};
    tiles << QuestionTypeModel{4, QStringLiteral("رەسىم سوئالى"), QStringLiteral("图片题"),
                               QStringLiteral("/images/pic.png"), kemu};
    return tiles;
}

// Takes the ids that tilesFor hands out, so a tile added there needs a case here or it gets the
// default look. The numbering differs from special_bank::lookForType: here 1 is the green radio
// symbol and 2 the blue check, there it is the other way round.
TypeCardLook lookFor(int id) {
    switch (id) {
    case 1:
        return {theme::color::green500, theme::color::green400, Symbol::radioChecked};
    case 2:
        return {theme::color::blue500, theme::color::blue400, Symbol::checkCircle};
    case 3:
        return {theme::color::orange500, theme::color::orange300, Symbol::checklist};
    case 4:
        return {theme::color::purple500, theme::color::purple300, Symbol::image};
    default:
        return {theme::color::blueGrey500, theme::color::blueGrey400, Symbol::moreDots};
    }
}
} // namespace question_types

namespace {
// Design units.
constexpr double kGridPadding = 16;
constexpr double kGridSpacing = 14;
constexpr double kCardAspect = 2.4;
constexpr double kNameFontUnits = 19; // the cards' name font
// With letters 38 pixels high, for example, a card needs 13 * 38 = 494 pixels to stay three in a
// row.
constexpr int kMinCardEms = 13;       // a card narrower than this many letters goes two a row

// Without a registered ConfigProvider the answer is true, so the page still has names to show.
bool chinese() {
    const auto* config = Registry::find<ConfigProvider>();
    return !config || config->isChinese();
}

// A light vertical gradient behind the tiles.
class GradientBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
        gradient.setColorAt(0, theme::color::tint);
        gradient.setColorAt(1, theme::color::tintFaint);
        p.fillRect(rect(), gradient);
    }
};
} // namespace

QuestionTypePage::QuestionTypePage(SubjectType subject, QWidget* parent)
    : ScaledPage(Rules::fixed(kPageScale), parent), _subject(std::move(subject)) {
    setObjectName(QStringLiteral("questionTypePage"));
    setFocusPolicy(Qt::ClickFocus);

    _content = new GradientBackground;
    _content->setObjectName(QStringLiteral("questionTypeContent"));
    _titleBar =
        new PageTitleBar(S::current().special_practice(), S::current().page_back(), kTitleBarUnits, _content);
    connect(_titleBar, &PageTitleBar::backClicked, this, &QuestionTypePage::leave);
    setAccessibleName(_titleBar->title());

    _grid = new CardGrid;
    _grid->setObjectName(QStringLiteral("questionTypeGrid"));
    _grid->setColumns(3);
    // A cell 240 pixels wide becomes 240 / 2.4 = 100 pixels high.
    _grid->setCellHeight([](int width) { return qRound(width / kCardAspect); });
    _scroller = new QScrollArea(_content);
    _scroller->setFrameShape(QFrame::NoFrame);
    _scroller->setWidgetResizable(true);
    _scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroller->setFocusPolicy(Qt::NoFocus);
    _scroller->setWidget(_grid);
    _scroller->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which switches the grid's background filling on; left on, it would
    // hide the gradient.
    _grid->setAutoFillBackground(false);

    _spinner = new Spinner(theme::color::primary, 36, 4, _content);
    _spinner->hide();

    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_titleBar);
    column->addWidget(_scroller, 1);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);

    setDelayedContent(_content);
    // The language can change before the tiles exist; refreshNames then finds no buttons and
    // renews only the page's own texts.
    if (auto* config = Registry::find<ConfigProvider>())
        connect(config, &ConfigProvider::changed, this, &QuestionTypePage::refreshNames);

    // The tiles come a moment after the page (the timer belongs to the page: it never fires once the page
    // is gone).
    QTimer::singleShot(kTilesDelayMs, this, &QuestionTypePage::showTiles);
}

QuestionTypePage::~QuestionTypePage() = default;

QList<TapButton*> QuestionTypePage::tileButtons() const {
    QList<TapButton*> buttons;
    // The unchecked cast holds because showTiles puts nothing but TapButtons into the grid.
    for (QWidget* cell : _grid->cells())
        buttons << static_cast<TapButton*>(cell);
    return buttons;
}

// Takes a position, not a tile id, and answers null outside the range, so also for each index
// while the grid has no tiles.
TypeCard* QuestionTypePage::tileCard(int index) const {
    const QList<TapButton*> buttons = tileButtons();
    return index >= 0 && index < buttons.size() ? static_cast<TypeCard*>(buttons[index]->child()) : nullptr;
}

void QuestionTypePage::showTiles() {
    _tiles = question_types::tilesFor(_subject);
    QList<QWidget*> cells;
    QWidget* previous = _titleBar->backButton();
    for (const QuestionTypeModel& tile : _tiles) {
        auto* card = new TypeCard(tile.zhName, question_types::lookFor(tile.id), true);
        // The lambda holds its own copy of the tile, so a tap does not depend on _tiles staying
        // unchanged.
        auto* button = new TapButton(card, [this, tile] { runDetached(handleItemTap(tile)); });
        button->setObjectName(QStringLiteral("questionTypeTile%1").arg(tile.id));
        cells << button;
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // The cells go in first because refreshNames and applyScale both read the buttons back from
    // the grid.
    _grid->setCells(cells);
    refreshNames();
    applyScale();
}

void QuestionTypePage::refreshNames() {
    const bool zh = chinese();
    const QList<TapButton*> buttons = tileButtons();
    // Bounded by both lists, so a grid and a _tiles of different lengths cannot lead to a read
    // past the end.
    for (qsizetype i = 0; i < buttons.size() && i < _tiles.size(); ++i) {
        auto* card = static_cast<TypeCard*>(buttons[i]->child());
        card->setName(zh ? _tiles[i].zhName : _tiles[i].ugName);
        card->setNameRightToLeft(!zh);
        // Read back from the card, so assistive tools get the name in the language that is on
        // display.
        buttons[i]->setAccessibleName(card->name());
    }
    _titleBar->setTitle(S::current().special_practice());
    setAccessibleName(S::current().special_practice());
    _titleBar->setBackText(S::current().page_back());
}

void QuestionTypePage::setLoading(bool loading) {
    _loading = loading;
    // Dimming is only a look: the buttons still take taps, and the _loading test in handleItemTap
    // is what turns them away.
    for (TapButton* button : tileButtons())
        static_cast<TypeCard*>(button->child())->setDimmed(loading);
    _spinner->setVisible(loading);
}

QCoro::Task<void> QuestionTypePage::handleItemTap(QuestionTypeModel questionType) {
    debugPrint(QStringLiteral("点击了 => ") + questionType.zhName);
    // One load at a time: a second tap while the first loads would open two practice pages.
    if (_loading)
        co_return;
    const auto* config = Registry::find<ConfigProvider>();
    if (!config || !config->currentLicenseType())
        co_return;
    // Copied before the wait, so the load and the practice use the same vehicle even if the
    // setting changes meanwhile.
    const VehicleType vehicle = *config->currentLicenseType();
    // The page can be destroyed while the coroutine waits. After the co_await, self has to be
    // tested before any member is used.
    QPointer<QuestionTypePage> self(this);
    setLoading(true);
    // Ends the loading state on each way out from here on: failure, no questions, page gone or
    // practice opened. It captures self instead of this because it may run after the page is
    // destroyed.
    auto done = qScopeGuard([self] {
        if (self)
            self->setLoading(false);
    });
    std::shared_ptr<QuestionPager> pager;
    try {
        // The type's questions in bank order, page by page, taken up again where the learner left them.
        QCoro::Task<std::shared_ptr<QuestionPager>> loading = QuestionPager::open(QuestionPageSource{
            _subject, vehicle, question_service::questionTypeMode(questionType), std::nullopt});
        pager = co_await std::move(loading);
    } catch (...) {
        debugPrint(QStringLiteral("专项练习加载失败: ") + errorTextOf(std::current_exception()));
        if (self && Navigator::isShown(self))
            showToast(self, loadFailureText(std::current_exception()), kLoadFailedNoticeMs);
        co_return;
    }
    // Leaving the page during the load, or a type without questions, ends here without a notice.
    if (!self || !Navigator::isShown(self) || pager->total() == 0)
        co_return;
    // Chosen after the wait, so a language change during the load shows in the practice title.
    const QString title = chinese() ? questionType.zhName : questionType.ugName;
    runDetached(routes::openPractice(this, StudySession::questionType, _subject, vehicle, pager->questions(),
                                     false, PracticeOptions{title, pager}));
}

void QuestionTypePage::applyScale() {
    if (!isReady())
        return; // sized when the page factor is in place
    _titleBar->applyScale();
    const int pad = theme::scaled(kGridPadding);
    _grid->setPadding(QMargins(pad, pad, pad, pad));
    _grid->setSpacing(theme::scaled(kGridSpacing));
    // Three cards a row where a card has room for its name, two in a narrow window (fonts keep a size
    // that can be read, so a narrow window has fewer letters to a card).
    const int em = qMax(1, theme::font(this, kNameFontUnits, QFont::Bold).pixelSize());
    // Two outer paddings and the two gaps between three cards come off first. With a padding of
    // 32, a gap of 28 and a width of 1620 this gives (1620 - 64 - 56) / 3 = 500, which passes a
    // threshold of 494; a width of 1590 gives 490 and so two columns.
    const int threeWide = (width() - 2 * pad - 2 * theme::scaled(kGridSpacing)) / 3;
    _grid->setColumns(threeWide >= kMinCardEms * em ? 3 : 2);
    const int radius = theme::scaled(14);
    for (TapButton* button : tileButtons()) {
        // Both decorations have the same numbers and differ only in the border colour, so gaining
        // focus does not shift the card.
        button->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, Qt::transparent});
        button->setFocusedDecoration(
            FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, Qt::transparent});
        button->child()->update();
    }
    _spinner->setDiameter(theme::scaled(28));
    _content->layout()->setContentsMargins(0, 0, 0, 0);
    // Comes after padding, spacing and column count are set, so that the cells are placed by the
    // new values.
    _grid->relayout();
    update();
}
