/*
 * Shows one block of the exam's questions at a time as numbered cells between a row of column
 * headers and a column of row headers. A cell stores just a question index and reads its state
 * from the controller when it paints, so a change needs a repaint and a new description, not a
 * copy of data. When the current question moves to another block, showBlockOf gives the existing
 * cells new indexes, and applyScale and place then size them. Header and rows compute their
 * columns with the same function from the same width, which keeps them aligned. Taps go back to
 * the controller, whose signals update the grid.
 */
#include "exam/exam_question_grid.h"

#include "exam/exam_controller.h"
#include "exam/exam_look_p.h"
#include "question_views/text_style.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace exam_look;

namespace {
constexpr double kCellFontUnits = 8;
// The number grows with its cell up to this.
constexpr double kCellMaxFontUnits = 11;
constexpr double kHeaderFontUnits = 7.5;
constexpr double kThinLineUnits = 0.7;
constexpr double kCurrentFrameUnits = 2;

// At least one pixel, so the lines do not vanish at a small scale.
int thinLine() {
    return qMax(1, qRound(theme::scaledExact(kThinLineUnits)));
}

// The x positions of the row header and the column boundaries for a grid `width` wide.
QList<int> columnEdges(int width, int columns) {
    // The list has columns + 2 entries: the row header spans entries 0 to 1, and column c, counted
    // from 1, spans entries c to c + 1.
    const int header = theme::scaled(ExamQuestionGrid::kRowHeaderWidthUnits);
    QList<int> edges{0, header};
    // Leaves each column at least one pixel when the width is smaller than the row header.
    const int rest = qMax(columns, width - header);
    // Each boundary is rounded from the full width instead of adding up rounded column widths, so
    // no error piles up: 100 pixels in 3 columns end at 33, 67 and 100, and the last column meets
    // the edge exactly.
    for (int c = 1; c <= columns; ++c)
        edges << header + int(std::lround(double(rest) * c / columns));
    return edges;
}

// `text` centred in `box`, drawn smaller when it does not fit.
void drawFitted(QPainter& p, const QRect& box, const QString& text, QFont font) {
    // One pixel stays free on either side. A text 40 wide in a room of 30 takes a 20 pixel font
    // down to 15; the font is a copy, so the caller's stays as it was.
    const int room = qMax(1, box.width() - 2);
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (advance > room && font.pixelSize() > 1)
        font.setPixelSize(qMax(1, font.pixelSize() * room / advance));
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, text);
}

// A line along the trailing side of `box` (right, or left in right-to-left) and one along its bottom:
// with the lines of the cells before and above them they close every cell with one line.
void drawCellLines(QPainter& p, const QRect& box, Qt::LayoutDirection direction) {
    // QRect's right() and bottom() are the last pixels inside the box, hence the + 1: in a box
    // from 0 to 19 a line of 2 covers 18 and 19.
    const int line = thinLine();
    const int x = direction == Qt::RightToLeft ? box.left() : box.right() - line + 1;
    p.fillRect(QRect(x, box.top(), line, box.height()), cellLine);
    p.fillRect(QRect(box.left(), box.bottom() - line + 1, box.width(), line), cellLine);
}

// A header cell: white text on the header blue, its cell lines (and a line on top and on the leading
// side when asked, for the grid's outer edge).
void drawHeaderCell(QPainter& p, const QRect& box, const QString& text, const QFont& font, bool top,
                    bool leading, Qt::LayoutDirection direction) {
    // The fill comes first and the lines last, so neither the fill nor the text covers a line.
    p.fillRect(box, gridHeader);
    p.setPen(theme::color::examOnFill);
    drawFitted(p, box, text, font);
    drawCellLines(p, box, direction);
    const int line = thinLine();
    if (top)
        p.fillRect(QRect(box.left(), box.top(), box.width(), line), cellLine);
    if (leading) {
        const int x = direction == Qt::RightToLeft ? box.right() - line + 1 : box.left();
        p.fillRect(QRect(x, box.top(), line, box.height()), cellLine);
    }
}
} // namespace

// The row of column headers: "题号", then "1列" ... over the columns of the rows below.
class ExamGridHeader : public QWidget {
public:
    ExamGridHeader(const ExamQuestionGrid* grid, QWidget* parent) : QWidget(parent), _grid(grid) {
        // Qt does not erase the background of an opaque widget, so paintEvent must fill the whole
        // area itself, even when there are no columns.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // The width the columns share (the rows' width, narrower when they scroll).
    void setColumnsWidth(int width) {
        if (width != _columnsWidth) {
            _columnsWidth = width;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), panelBackground);
        const int columns = _grid->columns();
        if (columns < 1)
            return;
        const QFont font = theme::font(this, kHeaderFontUnits, kSemiBold);
        // Until the rows have reported a width, the header uses its own.
        const int columnsWidth = _columnsWidth > 0 ? _columnsWidth : width();
        const QList<int> edges = columnEdges(columnsWidth, columns);
        // Mirrored in right-to-left over the rows' width (the scroll bar's room stays on the trailing side).
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // With a width of 300 and columns of 290, right-to-left starts the area at 10. Mirroring
        // inside that area puts a 40 pixel row header at 260 to 299 and leaves 0 to 9 for the
        // scroll bar.
        const QRect area(rtl ? width() - columnsWidth : 0, 0, columnsWidth, height());
        const auto box = [&](int x, int w) {
            return QStyle::visualRect(layoutDirection(), area, QRect(area.left() + x, 0, w, height()));
        };
        //% "题号"
        drawHeaderCell(p, box(edges[0], edges[1] - edges[0]), qtTrId("exam_grid_number"), font, true, true,
                       layoutDirection());
        for (int c = 1; c <= columns; ++c)
            drawHeaderCell(p, box(edges[c], edges[c + 1] - edges[c]), _grid->columnHeader(c), font, true,
                           false, layoutDirection());
    }

private:
    const ExamQuestionGrid* _grid;
    int _columnsWidth = 0;
};

// The numbered rows: the "N行" headers drawn here, the cells placed over the columns.
class ExamGridRows : public QWidget {
public:
    ExamGridRows(const ExamQuestionGrid* grid, QWidget* parent) : QWidget(parent), _grid(grid) {}

    int rowHeight() const { return _rowHeight; }
    // Called with the new width after each resize, once the cells are in place.
    std::function<void(int)> onWidthChanged;

    // Works out the row height, then gives each cell of the block its rectangle and font. It has
    // to run after a change of block, scale or size, because the cells are in no layout.
    void place() {
        const int rows = _grid->rows();
        const int columns = _grid->columns();
        const int min = theme::scaled(ExamQuestionGrid::kMinRowHeightUnits);
        const int max = theme::scaled(ExamQuestionGrid::kRowHeightUnits);
        // The rows share the height evenly within the limits: 240 pixels for 10 rows give 24 each
        // if that lies between min and max. Without rows the maximum is taken, which also avoids
        // dividing by zero.
        _rowHeight = rows > 0 ? std::clamp(height() / rows, min, max) : max;
        if (columns < 1)
            return;
        const QList<int> edges = columnEdges(width(), columns);
        const QList<ExamGridCell*> cells = _grid->cells();
        // The number as large as its cell allows, within the readable range.
        const int cellWidth = edges[2] - edges[1];
        // The tighter side decides: a cell 36 wide and 24 high allows 15 by width and 13 by
        // height, so 13 is taken and then clamped. The first column stands for all, as their
        // widths differ by a pixel at most.
        const int fontPixels =
            std::clamp(qMin(qRound(cellWidth / 2.4), qRound(_rowHeight * 0.55)),
                       theme::fontPixels(kCellFontUnits), theme::fontPixels(kCellMaxFontUnits));
        QFont numberFont = theme::font(this, kCellFontUnits);
        numberFont.setPixelSize(fontPixels);
        for (int i = 0; i < cells.size(); ++i) {
            // Cells fill row by row: with ten columns, cell 23 lands in row 2, column 3, both
            // counted from 0. The + 1 on the edges below skips the row header.
            const int row = i / ExamQuestionGrid::kColumns;
            const int column = i % ExamQuestionGrid::kColumns;
            const QRect box(edges[column + 1], row * _rowHeight, edges[column + 2] - edges[column + 1],
                            _rowHeight);
            cells[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
            cells[i]->setNumberFont(numberFont);
        }
        // The row headers are painted from _rowHeight, which can change while the widget's own
        // size does not.
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        place();
        if (onWidthChanged)
            onWidthChanged(width());
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const int columns = _grid->columns();
        if (columns < 1)
            return;
        const QFont font = theme::font(this, kHeaderFontUnits, kSemiBold);
        const QList<int> edges = columnEdges(width(), columns);
        // Rows count from 1 to match the header text, so the top edge uses r - 1. The height is
        // the one place() gave the cells, which keeps headers and cells level.
        for (int r = 1; r <= _grid->rows(); ++r) {
            const QRect box =
                QStyle::visualRect(layoutDirection(), rect(),
                                   QRect(edges[0], (r - 1) * _rowHeight, edges[1] - edges[0], _rowHeight));
            // Rows outside the exposed area are skipped, for instance while scrolling.
            if (box.intersects(event->rect()))
                drawHeaderCell(p, box, _grid->rowHeader(r), font, false, true, layoutDirection());
        }
    }

private:
    const ExamQuestionGrid* _grid;
    int _rowHeight = 0;
};

// ---------------------------------------------------------------- ExamGridCell

ExamGridCell::ExamGridCell(const ExamController* controller, std::function<void(int)> onTap, QWidget* parent)
    : TapButton(nullptr, nullptr, parent), _controller(controller) {
    // The index is read at the moment of the tap, not captured, because a cell is reused for other
    // questions. A negative index marks a spare cell and does nothing.
    setOnClick([this, onTap = std::move(onTap)] {
        if (_index >= 0)
            onTap(_index);
    });
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click does not take the keyboard focus; only Tab reaches a cell.
    setFocusPolicy(Qt::TabFocus);
}

void ExamGridCell::setIndex(int index) {
    if (index == _index)
        return;
    _index = index;
    // The prepared number belongs to the old index; the next paint lays it out again.
    _numberDirty = true;
    // Names and numbers count from 1, so index 4 becomes "gridCell5"; a spare cell at -1 becomes
    // "gridCell0" and has no accessible name.
    setObjectName(QStringLiteral("gridCell%1").arg(index + 1));
    //% "第 %1 题"
    setAccessibleName(index < 0 ? QString() : qtTrId("exam_grid_cell").arg(index + 1));
    describe();
    update();
}

// Puts the state into words for assistive technology. Painting does not refresh this text, so
// whoever changes a question's state or the current question has to call it.
void ExamGridCell::describe() {
    QString text;
    switch (state()) {
    case State::blank:
        //% "未答"
        text = qtTrId("exam_cell_blank");
        break;
    case State::answered:
        //% "已答"
        text = qtTrId("exam_cell_answered");
        break;
    case State::right:
        //% "答对"
        text = qtTrId("exam_cell_right");
        break;
    case State::wrong:
        //% "答错"
        text = qtTrId("exam_cell_wrong");
        break;
    }
    if (isCurrent())
        //% "%1，当前题"
        text = qtTrId("exam_cell_current").arg(text);
    // showBlockOf describes the whole block at each step; cells whose text is unchanged are left
    // alone.
    if (text != accessibleDescription())
        setAccessibleDescription(text);
}

ExamGridCell::State ExamGridCell::state() const {
    // Covers spare cells and keeps the list access below within its bounds.
    if (_index < 0 || _index >= _controller->questionCount())
        return State::blank;
    const QuestionModel& question = _controller->questions().at(_index);
    // Submission is checked first, so a submitted question without an answer is judged right or
    // wrong and not shown as blank.
    if (question.isSubmitted)
        return question.isUserAnswerRight() ? State::right : State::wrong;
    return question.userAnswer.isEmpty() ? State::blank : State::answered;
}

bool ExamGridCell::isCurrent() const {
    // The first test keeps a spare cell at -1 from matching a controller that has no current
    // question.
    return _index >= 0 && _index == _controller->currentIndex();
}

QColor ExamGridCell::fillColor() const {
    switch (state()) {
    case State::right:
        return rightFill;
    case State::wrong:
        return wrongFill;
    case State::answered:
        return answeredFill;
    case State::blank:
        break;
    }
    return blankFill;
}

QColor ExamGridCell::textColor() const {
    const State s = state();
    if (s == State::right || s == State::wrong)
        return theme::color::examOnFill;
    // Before submission the number's colour depends on the question's type; an index outside the
    // list counts as an empty type.
    const QString type = _index >= 0 && _index < _controller->questionCount()
                             ? _controller->questions().at(_index).type
                             : QString();
    return numberColor(type);
}

QColor ExamGridCell::frameColor() const {
    return isCurrent() ? currentFrame : cellLine;
}

void ExamGridCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fillColor());
    drawCellLines(p, rect(), layoutDirection());
    if (isCurrent()) {
        // A pen is centred on its path, so the rectangle is drawn in by half the pen's width: a
        // frame of 4 moves in by 2 and covers just the outer 4 pixels.
        const int frame = qMax(2, theme::scaled(kCurrentFrameUnits));
        p.setPen(QPen(currentFrame, frame, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(QRectF(rect()).adjusted(frame / 2.0, frame / 2.0, -frame / 2.0, -frame / 2.0));
    }
    if (hasFocus()) {
        const int frame = qMax(2, theme::scaled(kCurrentFrameUnits));
        // On the current question the focus frame moves inside the current frame, so both stay
        // visible.
        const int inset = isCurrent() ? frame : 0;
        p.setPen(QPen(focusFrame, frame, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(inset + frame / 2.0, inset + frame / 2.0, -inset - frame / 2.0,
                                           -inset - frame / 2.0));
    }
    // Laying out the number is kept for changes of index, font or size; other repaints reuse it.
    // The shrinking works on a copy, so a cell that grows wider later starts from the full font
    // again.
    if (_numberDirty) {
        _numberDirty = false;
        const QString text = QString::number(_index + 1);
        _numberDrawFont = _numberFont;
        const int room = qMax(1, width() - 2);
        const int advance = QFontMetrics(_numberDrawFont).horizontalAdvance(text);
        if (advance > room && _numberDrawFont.pixelSize() > 1)
            _numberDrawFont.setPixelSize(qMax(1, _numberDrawFont.pixelSize() * room / advance));
        _number.setText(text);
        _number.setTextFormat(Qt::PlainText);
        _number.prepare(QTransform(), _numberDrawFont);
    }
    p.setPen(textColor());
    // This must be the font the text was prepared with, or QStaticText would lay it out again. The
    // colour comes from the pen, so a change of state needs no new layout.
    p.setFont(_numberDrawFont);
    const QSizeF size = _number.size();
    p.drawStaticText(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), _number);
}

void ExamGridCell::resizeEvent(QResizeEvent* event) {
    TapButton::resizeEvent(event);
    // The room for the number depends on the cell's width.
    _numberDirty = true;
}

void ExamGridCell::setNumberFont(const QFont& font) {
    // place() hands the font to each cell at every resize, mostly unchanged, and this spares a new
    // layout and repaint.
    if (font == _numberFont)
        return;
    _numberFont = font;
    _numberDirty = true;
    update();
}

// ---------------------------------------------------------------- ExamQuestionGrid

ExamQuestionGrid::ExamQuestionGrid(ExamController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("examQuestionGrid"));
    _header = new ExamGridHeader(this, this);
    _header->setObjectName(QStringLiteral("gridHeader"));
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("gridScroll"));
    makePlainScroller(_scroll);
    // Lets the scroll area stretch the rows to its viewport, within the height limits that
    // applyScale sets.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _rows = new ExamGridRows(this, nullptr);
    _rows->setObjectName(QStringLiteral("gridRows"));
    // A vertical scroll bar makes the rows narrower than the header; passing their width on keeps
    // the headers over their columns.
    _rows->onWidthChanged = [this](int width) { _header->setColumnsWidth(width); };
    setScrollContent(_scroll, _rows);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_scroll, 1);

    connect(controller, &ExamController::currentIndexChanged, this, &ExamQuestionGrid::showBlockOf);
    connect(controller, &ExamController::questionChanged, this, &ExamQuestionGrid::onQuestionChanged);
    showBlockOf(controller->currentIndex());
    // showBlockOf returns early when the block is already the one shown, so the sizes are set here
    // in either case.
    applyScale();
}

ExamQuestionGrid::~ExamQuestionGrid() = default;

int ExamQuestionGrid::rows() const {
    // Rounds up, so with ten columns 23 questions take 3 rows.
    return _count < 1 ? 0 : std::clamp((_count + kColumns - 1) / kColumns, 1, kColumns);
}

int ExamQuestionGrid::columns() const {
    // A block with fewer questions than kColumns gets one column for each, and these share the
    // full width.
    return std::min(_count, kColumns);
}

QList<ExamGridCell*> ExamQuestionGrid::cells() const {
    // _cells can hold spare cells from a fuller block; only the first _count are in use.
    return _cells.mid(0, _count);
}

ExamGridCell* ExamQuestionGrid::cellFor(int index) const {
    // With a block starting at 100 and holding 30 questions, index 120 is cell 20, while 99 and
    // 130 give null.
    const int at = index - _first;
    return at >= 0 && at < _count ? _cells[at] : nullptr;
}

QString ExamQuestionGrid::columnHeader(int column) const {
    //% "%1列"
    return qtTrId("exam_grid_column").arg(column);
}

QString ExamQuestionGrid::rowHeader(int row) const {
    //% "%1行"
    return qtTrId("exam_grid_row").arg(row);
}

int ExamQuestionGrid::rowHeight() const {
    return _rows->rowHeight();
}

void ExamQuestionGrid::showBlockOf(int index) {
    const int total = _controller->questionCount();
    // Integer division finds the start of the block: with blocks of 100, index 130 gives 100.
    // Without a current question the first block is shown.
    const int first = index < 0 ? 0 : (index / kBlockSize) * kBlockSize;
    if (first == _first) {
        // The cells of the old and new current question redraw on their own; their descriptions follow.
        for (ExamGridCell* cell : cells())
            cell->describe();
        return;
    }
    _first = first;
    // The last block may be short: 130 questions with a start of 100 leave 30. The outer max gives
    // an empty block when the start lies past the end.
    _count = std::max(0, std::min(first + kBlockSize, total) - first);
    // Cells are created when a block first needs them and then kept; as children of _rows they are
    // destroyed with it.
    while (_cells.size() < _count) {
        auto* cell = new ExamGridCell(
            _controller, [this](int i) { _controller->handleTapTargetIndex(i); }, _rows);
        _cells << cell;
    }
    for (int i = 0; i < _cells.size(); ++i) {
        ExamGridCell* cell = _cells[i];
        if (i < _count) {
            // The index is set before the cell is shown, so it does not appear with its previous
            // number.
            cell->setIndex(first + i);
            cell->show();
        } else {
            cell->hide();
            // At -1 a spare cell ignores taps and takes no state from a question.
            cell->setIndex(-1);
        }
    }
    // A new count can change the rows and columns, so the height limits and cell positions are
    // worked out again.
    applyScale();
    _header->update();
    _rows->update();
}

void ExamQuestionGrid::onQuestionChanged(int index) {
    // A question outside the shown block has no cell; its state is read when its block comes up.
    if (ExamGridCell* cell = cellFor(index)) {
        cell->describe();
        cell->update();
    }
}

void ExamQuestionGrid::applyScale() {
    _header->setFixedHeight(theme::scaled(kHeaderHeightUnits));
    // At least the readable minimum for every row (the scroll area scrolls below it); more room is
    // shared out by the rows themselves up to their design height.
    _rows->setMinimumHeight(rows() * theme::scaled(kMinRowHeightUnits));
    // Counting at least one row keeps the maximum above zero for an empty exam.
    _rows->setMaximumHeight(qMax(1, rows()) * theme::scaled(kRowHeightUnits));
    // Called directly because no resize event comes when the limits leave the size as it was,
    // although the scale or block may have changed.
    _rows->place();
    _header->update();
}

void ExamQuestionGrid::paintEvent(QPaintEvent*) {
    // The exam body's colour shows through between and below the cells.
}
