/*
 * Runs the page of a question bank whose differences, such as service, parsers, title and scale
 * rules, come in through a SpecialBankConfig. Opening the page starts loadConfig, which reads the
 * categories, selects one and starts loadStatistics; that fills the grid with a card per question
 * type. A tap on a card runs startPractice, which fetches questions and opens the practice page.
 * The coroutines record their progress in _loading, _configLoaded and _statisticsSettled, and
 * refreshBody alone turns these into what is visible. Each coroutine holds a QPointer to the page
 * and tests it after waiting, since the page may be gone by then.
 */
#include "special_banks/special_bank_page.h"

#include "models/license_restore_models.h"
#include "models/special_bank_questions.h"
#include "models/study_mode.h"
#include "provider/config_provider.h"
#include "question_views/page_title_bar.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/http_exception.h"
#include "services/special_bank_service.h"
#include "special_banks/type_card.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "widgets/card_grid.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/spinner.h"
#include "widgets/translated.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {
// Design units.
constexpr double kGridPadding = 16;
constexpr double kGridSpacing = 14;
constexpr double kCardAspect = 2.4;
constexpr double kHintFont = 16;

// The readers below deal with a null or missing value before calling this, so absence means no
// categories, while a string or an object in its place is an error that loadConfig reports.
QJsonArray categoryList(const QJsonValue& categories) {
    if (!categories.isArray())
        throw std::runtime_error("\"categories\" is not a list");
    return categories.toArray();
}

// The full-score bank's categories are records of their own, read strictly.
QList<BankCategory> readFullScoreCategories(const QJsonValue& categories) {
    QList<BankCategory> out;
    if (categories.isNull() || categories.isUndefined())
        return out;
    for (const QJsonValue& item : categoryList(categories)) {
        // An exception from one record ends the whole reading; no shortened list is returned.
        const FullScoreCarType type = FullScoreCarType::fromJson(item);
        out << BankCategory{type.id, type.name};
    }
    return out;
}

// The cancellation-recovery bank's categories are plain maps; only "id" and "name" are read.
QList<BankCategory> readCategoryMaps(const QJsonValue& categories) {
    QList<BankCategory> out;
    if (categories.isNull() || categories.isUndefined())
        return out;
    for (const QJsonValue& item : categoryList(categories)) {
        if (!item.isObject())
            throw std::runtime_error("a category is not a map");
        const QJsonObject map = item.toObject();
        BankCategory category;
        // The id is taken only when it is a whole number that fits an int, since converting a
        // double outside that range is undefined. 3.0 gives 3, while 3.5, the string "3" and
        // 2147483648 leave the id empty. The category is still listed without it.
        const QJsonValue id = map.value(QLatin1String("id"));
        if (id.isDouble() && id.toDouble() == std::floor(id.toDouble()) &&
            std::abs(id.toDouble()) < 2147483647.0)
            category.id = int(id.toDouble());
        // A missing name, or one that is not a string, becomes an empty string and not an error.
        category.name = map.value(QLatin1String("name")).toString();
        out << category;
    }
    return out;
}

class PlainBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The temporary painter lives until the end of the statement, so painting has ended before the
    // event handler returns.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), theme::color::pageBackground); }
};
} // namespace

// This and the four texts below are looked up at each call and not kept, so a translation
// installed later takes effect at the next call.
QString SpecialBankPage::configFailedPrefix() {
    //% "加载配置失败："
    return qtTrId("special_config_failed");
}

QString SpecialBankPage::questionsFailedPrefix() {
    //% "加载题目失败："
    return qtTrId("special_questions_failed");
}

QString SpecialBankPage::noCategoryText() {
    //% "请先选择车型"
    return qtTrId("special_no_category");
}

QString SpecialBankPage::noQuestionsText() {
    //% "没有可用的题目"
    return qtTrId("special_no_questions");
}

QString SpecialBankPage::emptyText() {
    //% "暂无题目"
    return qtTrId("special_empty");
}

SpecialBankConfig SpecialBankConfig::fullScore() {
    SpecialBankConfig config;
    config.title = studyModeTitle(StudyMode::fullScore);
    config.bank = QuestionBank::fullScore;
    // Only the address is kept: the page does not own the service, which has to outlive each page
    // using it.
    config.service = &SpecialBankService::fullScore();
    config.readCategories = readFullScoreCategories;
    config.readQuestions = special_bank_questions::parseFullScoreQuestions;
    // The page under it sets its own factor when it becomes current; the one found is put back on close.
    config.scale = ScaledPage::Rules::fixed(2.0).notReappliedWhenCurrent();
    return config;
}

// Besides its own service and question parser, this bank uses the lenient category reader and
// leaves out notReappliedWhenCurrent.
SpecialBankConfig SpecialBankConfig::licenseRestore() {
    SpecialBankConfig config;
    config.title = studyModeTitle(StudyMode::licenseRestore);
    config.bank = QuestionBank::licenseRestore;
    config.service = &SpecialBankService::licenseRestore();
    config.readCategories = readCategoryMaps;
    config.readQuestions = special_bank_questions::parseLicenseRestoreQuestions;
    config.scale = ScaledPage::Rules::fixed(2.0);
    return config;
}

namespace special_bank {
// With the ids 4 and 7, a wanted 7 gives 7, while a wanted 9 or none gives 4. The result can be
// empty even for a filled list, namely when the first category has no id, so callers must still
// test it.
std::optional<int> chooseCategory(const QList<BankCategory>& categories, std::optional<int> wanted) {
    if (categories.isEmpty())
        return std::nullopt;
    if (wanted)
        for (const BankCategory& category : categories)
            if (category.id == wanted)
                return wanted;
    return categories.first().id;
}

// Keyed by the type number in the bank's statistics, which need not be one of the two known here;
// hence the neutral default.
TypeCardLook lookForType(int type) {
    switch (type) {
    case 1:
        return {theme::color::blue500, theme::color::blue400, Symbol::checkCircle};
    case 2:
        return {theme::color::green500, theme::color::green400, Symbol::radioChecked};
    default:
        return {theme::color::blueGrey500, theme::color::blueGrey400, Symbol::moreDots};
    }
}
} // namespace special_bank

// The base class is initialised before the members, so config.scale is read before config is moved
// into _config.
SpecialBankPage::SpecialBankPage(SpecialBankConfig config, std::optional<int> categoryId, QWidget* parent)
    : ScaledPage(config.scale, parent), _config(std::move(config)), _categoryId(categoryId) {
    setObjectName(QStringLiteral("specialBankPage"));
    setFocusPolicy(Qt::ClickFocus);

    _content = new PlainBackground;
    //% "返回"
    _titleBar = new PageTitleBar(_config.title, qtTrId("page_back"), kTitleBarUnits, _content);
    setAccessibleName(_config.title);
    connect(_titleBar, &PageTitleBar::backClicked, this, &SpecialBankPage::leave);
    if (auto* pill = _titleBar->findChild<QWidget*>(QStringLiteral("titleBarPill")))
        markServerContent(pill); // the category's name, as the bank sends it

    _grid = new CardGrid;
    _grid->setObjectName(QStringLiteral("bankTypeGrid"));
    // Stays at three: applyScale on this page changes padding and spacing but not the number of
    // columns.
    _grid->setColumns(3);
    // A cell 300 pixels wide becomes 300 / 2.4 = 125 pixels high.
    _grid->setCellHeight([](int width) { return qRound(width / kCardAspect); });
    _grid->setAutoFillBackground(false);
    _scroller = new QScrollArea(_content);
    _scroller->setFrameShape(QFrame::NoFrame);
    _scroller->setWidgetResizable(true);
    _scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroller->setFocusPolicy(Qt::NoFocus);
    _scroller->setWidget(_grid);
    _scroller->viewport()->setAutoFillBackground(false);

    _spinner = new Spinner(theme::color::primary, 36, 4, _content);
    _spinner->hide();
    _emptyHint = new QLabel(emptyText(), _content);
    _emptyHint->setObjectName(QStringLiteral("bankEmptyHint"));
    _emptyHint->setTextFormat(Qt::PlainText);
    _emptyHint->setAlignment(Qt::AlignCenter);
    QPalette palette = _emptyHint->palette();
    palette.setColor(QPalette::WindowText, theme::color::textHint);
    _emptyHint->setPalette(palette);
    _emptyHint->hide();

    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_titleBar);
    column->addWidget(_scroller, 1);
    // A hidden widget takes no room in the layout, so the spinner and the scroll area can take
    // turns in the space under the title bar.
    column->addWidget(_spinner, 1, Qt::AlignCenter);
    column->addWidget(_emptyHint, 1, Qt::AlignCenter);

    setDelayedContent(_content);

    // Sets the first visibility of the widgets. _configLoaded is still false, so the empty hint
    // stays hidden.
    refreshBody();
    // Has to come last, because the coroutine starts running at once and its setLoading call uses
    // the widgets built above. The stateChanged signals sent during construction reach no one who
    // connects afterwards.
    runDetached(loadConfig());
}

SpecialBankPage::~SpecialBankPage() = default;

QList<TapButton*> SpecialBankPage::cardButtons() const {
    QList<TapButton*> buttons;
    // The cast relies on rebuildCards, which puts only TapButtons into the grid.
    for (QWidget* cell : _grid->cells())
        buttons << static_cast<TapButton*>(cell);
    return buttons;
}

TypeCard* SpecialBankPage::card(int index) const {
    const QList<TapButton*> buttons = cardButtons();
    return index >= 0 && index < buttons.size() ? static_cast<TypeCard*>(buttons[index]->child()) : nullptr;
}

// Asks relative to the page, so the answer is right even while the page itself is not on screen.
bool SpecialBankPage::isEmptyHintShown() const {
    return _emptyHint->isVisibleTo(this);
}

QString SpecialBankPage::selectedCategoryName() const {
    // The test for a selection matters: two empty optionals compare equal, so without it a
    // category lacking an id would count as selected when nothing is.
    for (const BankCategory& category : _categories)
        if (_selectedCategoryId && category.id == _selectedCategoryId)
            return category.name;
    return {};
}

void SpecialBankPage::setLoading(bool loading) {
    _loading = loading;
    refreshBody();
}

void SpecialBankPage::refreshBody() {
    _titleBar->setPillText(selectedCategoryName());
    _spinner->setVisible(_loading);
    _scroller->setVisible(!_loading);
    // The hint needs a final answer, not just an empty grid. A failed or empty configuration
    // leaves no categories, and a first category without an id leaves no selection; both count as
    // nothing to show. With a selection the hint waits for _statisticsSettled, so it does not
    // flash up while the statistics are still loading.
    const bool nothing = _grid->cells().isEmpty() && _configLoaded &&
                         (_categories.isEmpty() || !_selectedCategoryId || _statisticsSettled);
    _emptyHint->setVisible(!_loading && nothing);
    // Sent on each refresh, also when no value has changed, so a listener should read the state
    // again and not count signals.
    emit stateChanged();
}

void SpecialBankPage::rebuildCards() {
    QList<QWidget*> cells;
    QWidget* previous = _titleBar->backButton();
    // Without statistics, or with an empty list of types, the grid is emptied and refreshBody
    // decides about the hint.
    if (_statistics)
        for (const QuestionTypeCount& typeCount : _statistics->types) {
            auto* card = new TypeCard(typeCount.name, special_bank::lookForType(typeCount.type), false);
            //% "%1 题"
            card->setDetail(qtTrId("special_question_count").arg(typeCount.count));
            // The count record is copied into the lambda, so the card does not refer into
            // _statistics, which a later load replaces.
            auto* button = new TapButton(card, [this, typeCount] { runDetached(startPractice(typeCount)); });
            button->setObjectName(QStringLiteral("bankTypeCard%1").arg(typeCount.type));
            button->setAccessibleName(typeCount.name);
            button->setAccessibleDescription(card->detail());
            markServerContent(button); // the type's name is the bank's
            cells << button;
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
    _grid->setCells(cells);
    // New buttons get their decorations only in applyScale, so it has to run after each change of
    // cells.
    applyScale();
}

// ---------------------------------------------------------------- loading

QCoro::Task<void> SpecialBankPage::loadConfig() {
    QPointer<SpecialBankPage> self(this);
    setLoading(true);
    // Runs on each way out, including errors. _configLoaded is set before setLoading(false)
    // because that call refreshes the page, and refreshBody reads the flag to decide about the
    // hint.
    auto done = qScopeGuard([self] {
        if (self) {
            self->_configLoaded = true;
            self->setLoading(false);
        }
    });
    try {
        QCoro::Task<QJsonValue> request = _config.service->getConfig();
        const QJsonValue data = co_await std::move(request);
        // No member may be touched before this test: the page may have closed while the answer was
        // on its way.
        if (!self)
            co_return;
        if (!data.isObject())
            throw std::runtime_error("the configuration answer is not a map");
        _categories = _config.readCategories(data.toObject().value(QLatin1String("categories")));
        if (!_categories.isEmpty()) {
            // Set before loadStatistics is called, which reads the selection at its start and
            // returns at once when there is none.
            _selectedCategoryId = special_bank::chooseCategory(_categories, _categoryId);
            // Not awaited, so the loading state ends without waiting for the statistics. The cards
            // appear later, with no spinner in between.
            runDetached(loadStatistics());
        }
    } catch (...) {
        // Also reached when the parser rejects the answer. The log gets the error in any case, the
        // snack bar only while the page is shown.
        const QString text = errorTextOf(std::current_exception());
        debugPrint(configFailedPrefix() + text);
        if (self && Navigator::isShown(self))
            showSnackBar(self, configFailedPrefix() + text);
    }
}

QCoro::Task<void> SpecialBankPage::loadStatistics() {
    // No refresh is needed on this way out, because the guard in loadConfig brings the page up to
    // date when it ends.
    if (!_selectedCategoryId)
        co_return;
    QPointer<SpecialBankPage> self(this);
    try {
        QCoro::Task<QJsonValue> request = _config.service->getStatistics(*_selectedCategoryId);
        const QJsonValue data = co_await std::move(request);
        if (!self)
            co_return;
        // An answer that cannot be read throws before the assignment, so _statistics keeps its
        // earlier value.
        _statistics = BankStatistics::fromJson(data);
        _statisticsSettled = true;
        rebuildCards();
    } catch (...) {
        // Unlike the other loads this one fails without a snack bar. Marking the statistics as
        // settled lets refreshBody show the empty hint when the grid has no cards.
        debugPrint(QStringLiteral("加载统计信息失败: ") + errorTextOf(std::current_exception()));
        if (self)
            _statisticsSettled = true;
    }
    // Reached after success and failure alike, since both change what refreshBody works from.
    if (self)
        refreshBody();
}

QCoro::Task<void> SpecialBankPage::startPractice(QuestionTypeCount typeCount) {
    if (_loading)
        co_return; // a second tap while the questions load would open a second practice
    if (!_selectedCategoryId) {
        showSnackBar(this, noCategoryText());
        co_return;
    }
    QPointer<SpecialBankPage> self(this);
    // Copied before the wait, so the request and the fallback vehicle below are sure to use the
    // same id.
    const int category = *_selectedCategoryId;
    // Hides the grid as well as showing the spinner, so the cards are out of reach while the
    // questions load.
    setLoading(true);
    auto done = qScopeGuard([self] {
        if (self)
            self->setLoading(false);
    });
    try {
        QCoro::Task<QJsonValue> request =
            _config.service->getTestQuestions(category, special_bank::kPracticeCount, 1, typeCount.type);
        const QJsonValue data = co_await std::move(request);
        // An answer that arrives after the learner has left is dropped, so no practice opens over
        // another page.
        if (!self || !Navigator::isShown(self))
            co_return;
        // An answer that cannot be read throws and ends in the failure notice below; a readable
        // one without questions gets its own message.
        auto questions = std::make_shared<QuestionList>(_config.readQuestions(data));
        if (questions->isEmpty()) {
            showSnackBar(this, noQuestionsText());
            co_return;
        }
        // The practice needs a vehicle even when no licence type is set. In that case the category
        // stands in: a selected id 7 gives a vehicle with id 7 and that category's name.
        VehicleType vehicle;
        const auto* config = Registry::find<ConfigProvider>();
        if (config && config->currentLicenseType()) {
            vehicle = *config->currentLicenseType();
        } else {
            vehicle.id = category;
            vehicle.name = selectedCategoryName();
        }
        const SubjectType subject = SubjectType::specialBank(_config.bank, _config.title);
        // The null pointer stands where the question-type page passes its pager: here the list
        // already holds all questions of the answer, and no further pages follow.
        runDetached(routes::openPractice(this, StudySession::untitled, subject, vehicle, questions, false,
                                         PracticeOptions{_config.title, nullptr}));
    } catch (...) {
        const QString text = errorTextOf(std::current_exception());
        debugPrint(questionsFailedPrefix() + text);
        if (self && Navigator::isShown(self))
            showSnackBar(self, questionsFailedPrefix() + text);
    }
}

// ---------------------------------------------------------------- look and keys

void SpecialBankPage::applyScale() {
    // rebuildCards can call this before the page is ready; nothing is sized then.
    if (!isReady())
        return;
    _titleBar->applyScale();
    const int pad = theme::scaled(kGridPadding);
    _grid->setPadding(QMargins(pad, pad, pad, pad));
    _grid->setSpacing(theme::scaled(kGridSpacing));
    const int radius = theme::scaled(14);
    // Covers the buttons now in the grid. Both decorations share width and radius values, so focus
    // changes only the border colour.
    for (TapButton* button : cardButtons()) {
        button->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, Qt::transparent});
        button->setFocusedDecoration(
            FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, Qt::transparent});
        button->child()->update();
    }
    _spinner->setDiameter(theme::scaled(28));
    QFont hint = _emptyHint->font();
    // The label keeps a fixed pixel size once set, so it has to be computed again whenever the
    // scale changes.
    hint.setPixelSize(theme::fontPixels(kHintFont));
    _emptyHint->setFont(hint);
    // Follows the new padding and spacing, so that the cells are placed by them.
    _grid->relayout();
    update();
}
