/*
 * Builds the two-pane sign browser: a column of categories beside a grid with the signs of the
 * selected one. load() fetches the categories and then all signs, so changing the category needs
 * no new request for the lists. rebuildSidebar() makes a button per category; rebuildGrid() copies
 * the matching signs into _shown and makes a cell for each. A click on a category changes
 * _selectedCategoryId and rebuilds the grid, while a click on a cell opens the detail dialog with
 * _shown and the cell's index. Scaled sizes come from applyScale(), which both rebuilds call for
 * their new widgets.
 */
#include "traffic_signs/traffic_sign_page.h"

#include "question_views/page_title_bar.h"
#include "question_views/tap_button.h"
#include "question_views/wrapped_lines.h"
#include "services/http_exception.h"
#include "services/traffic_sign_service.h"
#include "theme.h"
#include "traffic_signs/sign_detail_dialog.h"
#include "traffic_signs/sign_picture.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "widgets/card_grid.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/spinner.h"
#include "widgets/translated.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace traffic_signs {
// The cases are the category ids the server sends, so an id outside 1 to 5 still gets a mark, the
// grey question mark.
CategoryMark markFor(int categoryId) {
    switch (categoryId) {
    case 1:
        return {Symbol::warning, theme::color::orange500};
    case 2:
        return {Symbol::noEntry, theme::color::red600};
    case 3:
        return {Symbol::infoSign, theme::color::blue600};
    case 4:
        return {Symbol::direction, theme::color::green600};
    case 5:
        return {Symbol::moreDots, theme::color::purple600};
    default:
        return {Symbol::questionMark, theme::color::grey500};
    }
}

QColor selectionGreen() {
    return theme::color::green500;
}
} // namespace traffic_signs

namespace {
// Design units (page factor 3).
constexpr double kSidebarPadding = 8;
constexpr double kSelectionBar = 3;
constexpr double kMarkSide = 20;
constexpr double kEntryNameFont = 9;
constexpr double kEntryCountFont = 7;
constexpr double kGridPadding = 8;
constexpr double kGridSpacing = 6;
constexpr double kCellNameFont = 6;
// Share of a cell's width the picture takes.
constexpr double kPictureShare = 0.78;

const QColor& kSidebarBackground = theme::color::sidebar;
const QColor& kDivider = theme::color::divider;
const QColor& kSelectionBarColor = theme::color::green800;
// The smallest width of a sign's cell in the grid.
constexpr double kCellMinUnits = 60;

// Thin scroll bars with a handle in the theme, no arrows, no light track in the dark theme.
QString scrollBarStyle() {
    // arg() fills the lowest-numbered marker first, so the handle colour goes into %1 and then the
    // width of 10 into %2, although %2 stands earlier in the text.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %2px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(theme::css(theme::color::scrollHandle))
        .arg(10);
}

// One sidebar entry: the category mark, its name (two lines at most) and its count.
class CategoryEntry : public QWidget {
public:
    explicit CategoryEntry(TrafficSignType type, QWidget* parent = nullptr)
        : QWidget(parent), _type(std::move(type)) {
        // Mouse events pass through the entry to the TapButton around it, which handles the click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const TrafficSignType& type() const { return _type; }
    void setSelected(bool selected) {
        if (_selected != selected) {
            _selected = selected;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Bar, mark and texts from the leading edge: the right one right to left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Mirrors a rectangle for right-to-left layouts. In an entry 120 wide, one at x = 10 with
        // width 20 ends at 30 and moves to 120 - 30 = 90, which leaves the same 10 free at the
        // right edge.
        const auto fromLeading = [this, rtl](const QRectF& r) {
            return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
        };
        const QColor green = traffic_signs::selectionGreen();
        if (_selected) {
            p.fillRect(rect(), green);
            // The bar is never thinner than 2 pixels, so it stays visible at small scales.
            p.fillRect(fromLeading(QRectF(0, 0, qMax(2.0, theme::scaledExact(kSelectionBar)), height())),
                       kSelectionBarColor);
        }
        const traffic_signs::CategoryMark mark = traffic_signs::markFor(_type.id);
        const qreal pad = theme::scaledExact(kSidebarPadding);
        const qreal side = theme::scaledExact(kMarkSide);
        paintSymbol(
            p,
            fromLeading(QRectF(pad + theme::scaledExact(kSelectionBar), (height() - side) / 2, side, side)),
            mark.symbol, _selected ? theme::color::onColour : mark.color);
        // The side is already chosen from the layout direction here; without AlignAbsolute, Qt
        // would swap left and right once more in a right-to-left layout.
        const Qt::Alignment leading =
            Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);

        // In design units the texts start at 2 × 8 + 3 + 20 = 39: padding, bar, mark, padding.
        // Another padding stays free at the far edge, and the width is kept at 1 or more for very
        // narrow entries.
        const qreal left = pad * 2 + theme::scaledExact(kSelectionBar) + side;
        const qreal textWidth = qMax<qreal>(1, width() - left - pad);
        const QFont nameFont = theme::font(font(), kEntryNameFont, _selected ? QFont::Bold : QFont::Normal);
        const QFont countFont = theme::font(font(), kEntryCountFont, QFont::Normal);
        const QStringList lines = wrapLines(_type.name, nameFont, textWidth, 2);
        const qreal nameLine = QFontMetricsF(nameFont).height();
        const qreal countLine = QFontMetricsF(countFont).height();
        // Name lines, gap and count are centred as one block, so a one-line name sits lower than a
        // two-line one. Two lines of 14, a gap of 6 and a count of 10 make 44; in an entry 60 high
        // they start at y = 8.
        const qreal block = lines.size() * nameLine + theme::scaledExact(2) + countLine;
        qreal y = (height() - block) / 2;
        p.setPen(_selected ? theme::color::onColour : theme::color::text);
        p.setFont(nameFont);
        for (const QString& line : lines) {
            p.drawText(fromLeading(QRectF(left, y, textWidth, nameLine)), leading, line);
            y += nameLine;
        }
        y += theme::scaledExact(2);
        p.setPen(_selected ? theme::withAlpha(theme::color::onColour, 220) : theme::color::textHint);
        p.setFont(countFont);
        p.drawText(fromLeading(QRectF(left, y, textWidth, countLine)), leading,
                   //% "%1 个"
                   qtTrId("signs_count").arg(_type.count));
    }

private:
    TrafficSignType _type;
    bool _selected = false;
};

// One grid cell: the sign's picture and its name under it (two lines at most).
class SignCell : public QWidget {
public:
    explicit SignCell(const TrafficSign& sign, QWidget* parent = nullptr)
        : QWidget(parent), _name(sign.name),
          _picture(new SignPicture(SignPicture::FailureMark::trafficLight, this)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        _picture->setObjectName(QStringLiteral("signCellPicture"));
        // Without a usable address the picture settles inside this call, before anyone can connect
        // to its signal; rebuildGrid() therefore checks the state itself at the end.
        _picture->setAddress(sign.image);
    }
    SignPicture* picture() const { return _picture; }
    // The grid asks for this height before a cell is laid out, so it must agree with resizeEvent()
    // and paintEvent(): 2 units above the picture, the picture, 4 units, then the name. Room for
    // two lines is reserved even when the name needs one, which keeps the height independent of
    // the text.
    static int heightFor(int width, const QFont& base) {
        const QFont font = theme::font(base, kCellNameFont, QFont::Normal);
        return qRound(width * kPictureShare + theme::scaledExact(4) + 2 * QFontMetricsF(font).height() +
                      theme::scaledExact(2));
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The picture is a centred square: a cell 100 wide gives a side of 78 and a left edge at
        // 11.
        const int side = qRound(width() * kPictureShare);
        _picture->setGeometry((width() - side) / 2, qRound(theme::scaledExact(2)), side, side);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = theme::font(this->font(), kCellNameFont, QFont::Normal);
        const qreal line = QFontMetricsF(font).height();
        const qreal top = _picture->geometry().bottom() + theme::scaledExact(4);
        p.setPen(theme::color::text);
        p.setFont(font);
        // The 4 pixels taken off are the margin of 2 on either side of the text, and the same
        // width is used for wrapping and for drawing.
        const QStringList lines = wrapLines(_name, font, width() - 4, 2);
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(2, top + i * line, width() - 4, line), Qt::AlignHCenter | Qt::AlignVCenter,
                       lines[i]);
    }

private:
    QString _name;
    SignPicture* _picture;
};

class PlainBackground : public QWidget {
public:
    // The colour is copied here, so a widget keeps the one it was built with.
    explicit PlainBackground(QColor color, QWidget* parent = nullptr) : QWidget(parent), _color(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), _color); }

private:
    QColor _color;
};
} // namespace

TrafficSignPage::TrafficSignPage(QWidget* parent)
    : ScaledPage(Rules::fixed(kPageScale).notRestoredOnClose(), parent) {
    setObjectName(QStringLiteral("trafficSignPage"));
    setFocusPolicy(Qt::ClickFocus);

    _content = new PlainBackground(theme::color::surface);
    _titleBar = new PageTitleBar(QString(), QString(), kTitleBarUnits, _content);
    connect(_titleBar, &PageTitleBar::backClicked, this, &TrafficSignPage::leave);
    retranslated(_titleBar, [this] {
        //% "交通图标技巧"
        _titleBar->setTitle(qtTrId("signs_title"));
        // Reads back the title set just above, so the two calls must stay in this order.
        setAccessibleName(_titleBar->title());
        _titleBar->setBackText(qtTrId("page_back"));
    });

    _body = new QWidget(_content);
    _sidebar = new PlainBackground(kSidebarBackground);
    _sidebar->setObjectName(QStringLiteral("signSidebar"));
    _sidebarColumn = new QVBoxLayout(_sidebar);
    _sidebarColumn->setContentsMargins(0, 0, 0, 0);
    _sidebarColumn->setSpacing(0);
    // The stretch stays last and takes the spare height. rebuildSidebar() inserts its buttons by
    // index in front of it, which keeps them together at the top.
    _sidebarColumn->addStretch(1);
    _sidebarScroller = new QScrollArea(_body);
    _sidebarScroller->setFrameShape(QFrame::NoFrame);
    _sidebarScroller->setWidgetResizable(true);
    _sidebarScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _sidebarScroller->setFocusPolicy(Qt::NoFocus);
    _sidebarScroller->setWidget(_sidebar);

    _grid = new CardGrid;
    _grid->setObjectName(QStringLiteral("signGrid"));
    _grid->setColumns(kColumns);
    // The height is worked out when the grid asks, from the cell width and the page's font at that
    // moment.
    _grid->setCellHeight([this](int width) { return SignCell::heightFor(width, font()); });
    _gridScroller = new QScrollArea(_body);
    _gridScroller->setFrameShape(QFrame::NoFrame);
    _gridScroller->setWidgetResizable(true);
    _gridScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _gridScroller->setFocusPolicy(Qt::NoFocus);
    _gridScroller->setWidget(_grid);
    _gridScroller->viewport()->setAutoFillBackground(false);
    _gridScroller->setAutoFillBackground(false);

    auto* bodyRow = new QHBoxLayout(_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    bodyRow->addWidget(_sidebarScroller);
    auto* divider = new PlainBackground(kDivider, _body);
    divider->setFixedWidth(1);
    bodyRow->addWidget(divider);
    bodyRow->addWidget(_gridScroller, 1);

    _spinner = new Spinner(theme::color::primary, 36, 4, _content);
    _spinner->hide();

    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_titleBar);
    column->addWidget(_body, 1);
    // Body and spinner both stretch by 1, but setLoading() shows one and hides the other, so the
    // visible one gets all the room under the title bar.
    column->addWidget(_spinner, 1, Qt::AlignCenter);

    setDelayedContent(_content);

    // Must come last: the coroutine runs at once up to its first wait, and setLoading() already
    // uses the spinner and the body.
    runDetached(load());
}

TrafficSignPage::~TrafficSignPage() = default;

QList<TapButton*> TrafficSignPage::sidebarButtons() const {
    return _entries;
}

// The cast relies on rebuildGrid() handing nothing but TapButtons to the grid; gridPictures()
// relies in the same way on their child being a SignCell.
QList<TapButton*> TrafficSignPage::gridButtons() const {
    QList<TapButton*> buttons;
    for (QWidget* cell : _grid->cells())
        buttons << static_cast<TapButton*>(cell);
    return buttons;
}

QList<SignPicture*> TrafficSignPage::gridPictures() const {
    QList<SignPicture*> pictures;
    for (TapButton* button : gridButtons())
        pictures << static_cast<SignCell*>(button->child())->picture();
    return pictures;
}

// Also true for an empty grid, so a category without signs counts as settled.
bool TrafficSignPage::arePicturesSettled() const {
    for (SignPicture* picture : gridPictures())
        if (!picture->isSettled())
            return false;
    return true;
}

void TrafficSignPage::setLoading(bool loading) {
    _loading = loading;
    _spinner->setVisible(loading);
    _body->setVisible(!loading);
    emit stateChanged();
}

// The page can be destroyed during either wait, so a guarded pointer is tested after each one
// before a member is touched. The two requests run one after the other, categories first.
QCoro::Task<void> TrafficSignPage::load() {
    QPointer<TrafficSignPage> self(this);
    setLoading(true);
    // Runs on every way out, early returns and exceptions included, so the spinner cannot stay on;
    // it does nothing once the page is gone.
    auto done = qScopeGuard([self] {
        if (self)
            self->setLoading(false);
    });
    try {
        QCoro::Task<QJsonValue> typesRequest = TrafficSignService::getIconTypes();
        const QJsonValue typesData = co_await std::move(typesRequest);
        if (!self)
            co_return;
        QCoro::Task<QJsonValue> signsRequest = TrafficSignService::getAllIcons();
        const QJsonValue signsData = co_await std::move(signsRequest);
        if (!self || !Navigator::isShown(self))
            co_return;
        // Reading starts only when both answers are in, so a failed second request leaves
        // _categories and _signs as they were. The selection is set before the rebuilds because
        // both depend on it.
        _categories = readTrafficSignTypes(typesData);
        if (!_categories.isEmpty())
            _selectedCategoryId = _categories.first().id;
        // The sidebar goes before the grid, since rebuildGrid() looks up the last of the new
        // entries.
        rebuildSidebar();
        _signs = readTrafficSigns(signsData);
        rebuildGrid();
    } catch (...) {
        const QString text = errorTextOf(std::current_exception());
        debugPrint(kLoadFailedPrefix + text);
        if (self && Navigator::isShown(self)) {
            // Whatever was read stays on screen; the page goes on working.
            rebuildSidebar();
            rebuildGrid();
            //% "加载数据失败: %1"
            const QString failed = qtTrId("signs_load_failed").arg(text);
            // An unreachable server gets the general text for that case; other errors show the
            // page's own message with the error text in it.
            showSnackBar(self,
                         isServerUnreachable(std::current_exception()) ? serverUnreachableText() : failed);
        }
    }
}

// Deletes the old buttons and makes new ones from _categories. A change of selection does not come
// this way: selectCategory() only refreshes the marks, so the button whose click is being handled
// is not deleted under it.
void TrafficSignPage::rebuildSidebar() {
    for (TapButton* entry : _entries)
        delete entry;
    _entries.clear();
    int at = 0;
    QWidget* previous = _titleBar->backButton();
    for (const TrafficSignType& type : _categories) {
        // The callback captures this copy of the id and not the loop's reference, so it stays
        // valid if _categories is replaced later.
        const int id = type.id;
        auto* button = new TapButton(
            new CategoryEntry(type), [this, id] { selectCategory(id); }, _sidebar);
        button->setObjectName(QStringLiteral("signCategory%1").arg(id));
        button->setAccessibleName(type.name);
        markServerContent(button); // the category's name as the server sends it
        _sidebarColumn->insertWidget(at++, button);
        _entries << button;
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    refreshSidebarSelection();
    applyScale();
}

void TrafficSignPage::refreshSidebarSelection() {
    for (TapButton* button : _entries) {
        auto* entry = static_cast<CategoryEntry*>(button->child());
        // The optional is tested before it is read; with no selection, no entry is marked.
        entry->setSelected(_selectedCategoryId && entry->type().id == *_selectedCategoryId);
    }
}

void TrafficSignPage::selectCategory(int id) {
    // A click on the selected category changes nothing, so its pictures are not loaded again and
    // the scroll position stays.
    if (_selectedCategoryId == id)
        return;
    // Set first, because both calls below read it.
    _selectedCategoryId = id;
    refreshSidebarSelection();
    rebuildGrid();
}

// Fills _shown with the signs of the selected category in server order, then makes one cell per
// sign. With sign types 1, 2, 1 and category 1 selected, _shown holds the first and third sign,
// under the indexes 0 and 1. Without a selection the grid is empty.
void TrafficSignPage::rebuildGrid() {
    _shown.clear();
    if (_selectedCategoryId)
        for (const TrafficSign& sign : _signs)
            if (sign.iconType == *_selectedCategoryId)
                _shown << sign;
    QList<QWidget*> cells;
    QWidget* previous = _entries.isEmpty() ? _titleBar->backButton() : _entries.last();
    for (int i = 0; i < _shown.size(); ++i) {
        auto* cell = new SignCell(_shown[i]);
        connect(cell->picture(), &SignPicture::settled, this, &TrafficSignPage::onPictureSettled);
        // The index points into _shown and not into _signs, so the cells and _shown must be
        // rebuilt together.
        auto* button = new TapButton(cell, [this, i] { openDetail(i); });
        button->setObjectName(QStringLiteral("signCell%1").arg(i));
        button->setAccessibleName(_shown[i].name);
        markServerContent(button);
        cells << button;
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    _grid->setCells(cells);
    // Brings a new category into view from its top, wherever the previous one was scrolled to.
    _gridScroller->ensureVisible(0, 0);
    applyScale();
    emit stateChanged();
    // Covers an empty grid and cells that settled while being built; no later signal would report
    // those.
    if (arePicturesSettled())
        emit picturesSettled();
}

// Runs for each picture that settles, but passes the news on only when none is still loading.
void TrafficSignPage::onPictureSettled() {
    if (arePicturesSettled())
        emit picturesSettled();
}

// The dialog needs a list that is not empty and an index within it, which the range check ensures.
// It takes the list by value, so a later rebuild of the grid does not change what it pages
// through.
void TrafficSignPage::openDetail(int index) {
    if (index < 0 || index >= _shown.size() || !Navigator::isShown(this))
        return;
    runDetached(showSignDetailDialog(this, _shown, index));
}

// Sets the sizes that depend on the scale, and can be repeated at will since it sets values
// outright. Before the page is ready it does nothing, so rebuilds in that time leave the new
// widgets unscaled until a later call.
void TrafficSignPage::applyScale() {
    if (!isReady())
        return;
    _titleBar->applyScale();
    _sidebarScroller->setFixedWidth(theme::scaled(kSidebarUnits));
    for (TapButton* entry : _entries) {
        entry->setFixedHeight(theme::scaled(kEntryUnits));
        entry->setNormalDecoration(FrameDecoration{Qt::transparent, 3, 0, Qt::transparent});
        // Differs from the normal decoration only in its first colour, so focus recolours the
        // frame and leaves the other values alone.
        entry->setFocusedDecoration(
            FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, 0, Qt::transparent});
        entry->child()->update();
    }
    const int pad = theme::scaled(kGridPadding);
    _grid->setPadding(QMargins(pad, pad, pad, pad));
    // Narrow windows get fewer, larger cells rather than eight small ones.
    const int gridWidth = width() - theme::scaled(kSidebarUnits);
    // With a smallest cell of 180 pixels, a grid 1000 wide gets 1000 / 180 = 5 columns, and one
    // 400 wide gets 2, raised to 3. The inner qMax prevents a division by zero at tiny scales.
    _grid->setColumns(qBound(3, gridWidth / qMax(1, theme::scaled(kCellMinUnits)), kColumns));
    const QString bars = scrollBarStyle();
    _sidebarScroller->verticalScrollBar()->setStyleSheet(bars);
    _gridScroller->verticalScrollBar()->setStyleSheet(bars);
    _grid->setSpacing(theme::scaled(kGridSpacing));
    const int radius = theme::scaled(4);
    for (TapButton* cell : gridButtons()) {
        cell->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, Qt::transparent});
        cell->setFocusedDecoration(
            FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, Qt::transparent});
    }
    // Comes after padding, columns and spacing are set, so the cells are placed with the new
    // values.
    _grid->relayout();
    _spinner->setDiameter(theme::scaled(16));
    update();
}
