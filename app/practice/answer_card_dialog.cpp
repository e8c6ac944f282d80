/*
 * Shows all questions of a practice session as a grid of numbered, coloured cells in a dialog, and
 * lets the user jump to one by mouse or keyboard. The grid paints itself and holds no answers:
 * state and colour are read from the controller at each use, and the controller's signals trigger
 * repaints. Its own state is the cell geometry, the keyboard cursor and the pressed cell. Geometry
 * must be set through setLayoutWidth before painting or hit testing means anything. A chosen cell
 * leaves the grid as a signal, which the dialog turns into a jump followed by closing.
 */
#include "practice/answer_card_dialog.h"

#include "practice/practice_controller.h"
#include "practice/practice_widgets_p.h"
#include "question_views/text_style.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Sizes in design units: they go through theme::scaled or a theme font helper before use as
// pixels, so none of them may be mixed directly with widget sizes.
constexpr double kWidthUnits = 520;
constexpr double kHeightUnits = 380;
constexpr double kPaddingUnits = 16;
constexpr double kTitleFontUnits = 16;
constexpr double kLegendFontUnits = 11;
constexpr double kLegendSquareUnits = 12;
constexpr double kCellGapUnits = 6;
constexpr double kCellFontUnits = 13;
constexpr double kCellRadiusUnits = 4;
constexpr double kCurrentFrameUnits = 2;
constexpr double kCloseWidthUnits = 96;
constexpr double kCloseHeightUnits = 32;
constexpr double kCloseFontUnits = 13;

// The scroller around the grid; until it is first shown it keeps the shown question's row in view, so
// the card opens (and scales in) already scrolled to it.
class GridScroll : public QScrollArea {
public:
    explicit GridScroll(QWidget* parent = nullptr) : QScrollArea(parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // After the first show the scroll position belongs to the user, so a later resize must not
        // pull it back to the cursor.
        if (_shown || !widget())
            return;
        // The scrolled widget is a holder with margins, so the grid is looked up among its
        // children.
        if (auto* grid = widget()->findChild<AnswerCardGrid*>())
            grid->revealCursor();
    }
    void showEvent(QShowEvent* event) override {
        QScrollArea::showEvent(event);
        _shown = true;
    }

private:
    bool _shown = false;
};

QWidget* legendEntry(const QColor& colour, const QString& text, QWidget* parent) {
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::scaled(4));
    auto* square = new QWidget(entry);
    square->setFixedSize(theme::scaled(kLegendSquareUnits), theme::scaled(kLegendSquareUnits));
    square->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;").arg(theme::css(colour)).arg(theme::scaled(2)));
    auto* label = plainLabel(text, entry);
    label->setFont(theme::font(entry, kLegendFontUnits));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::textSecondary)));
    row->addWidget(square);
    row->addWidget(label);
    return entry;
}
} // namespace

// ---------------------------------------------------------------- AnswerCardGrid

AnswerCardGrid::AnswerCardGrid(PracticeController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("answerCardGrid"));
    //% "答题卡"
    setAccessibleName(qtTrId("practice_answer_card"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (controller) {
        // The keyboard cursor starts on the shown question but is separate from it: moving the
        // cursor does not change the current question.
        _cursor = controller->currentIndex();
        // One answer changes one cell, so only that cell is repainted, with a margin of one gap
        // for the focus frame drawn outside it.
        connect(controller, &PracticeController::questionChanged, this,
                [this](int index) { update(cellRect(index).adjusted(-_gap, -_gap, _gap, _gap)); });
        // The old current cell must lose its frame and the new one gain it. Repainting everything
        // avoids having to remember the old index.
        connect(controller, &PracticeController::currentIndexChanged, this, [this] { update(); });
        connect(controller, &PracticeController::questionChanged, this, &AnswerCardGrid::describeCursor);
    }
    describeCursor();
}

// Text for screen readers, empty for an index outside the session. It carries what sighted users
// get from colour and frame: index 4, answered correctly and current, gives number 5 with the
// right state, a comma and the current mark.
QString AnswerCardGrid::cellDescription(int index) const {
    if (index < 0 || index >= count())
        return {};
    QString state;
    switch (cellState(index)) {
    case CellState::right:
        //% "答对"
        state = qtTrId("practice_card_right");
        break;
    case CellState::wrong:
        //% "答错"
        state = qtTrId("practice_card_wrong");
        break;
    case CellState::unanswered:
        //% "未答"
        state = qtTrId("practice_card_unanswered");
        break;
    }
    if (_controller && index == _controller->currentIndex())
        //% "当前题"
        state += QStringLiteral(", ") + qtTrId("practice_card_current");
    //% "第 %1 题：%2"
    return qtTrId("practice_card_cell").arg(index + 1).arg(state);
}

// Must run after every cursor move, as the description belongs to the widget as a whole and not to
// a cell.
void AnswerCardGrid::describeCursor() {
    setAccessibleDescription(cellDescription(_cursor));
}

// Without a controller the count is 0, which makes the range checks in the other methods reject
// every index.
int AnswerCardGrid::count() const {
    return _controller ? int(_controller->questions()->size()) : 0;
}

AnswerCardGrid::CellState AnswerCardGrid::cellState(int index) const {
    if (!_controller || index < 0 || index >= count())
        return CellState::unanswered;
    const QuestionModel& q = _controller->questions()->at(index);
    // Tested before judging, so a question without an answer shows as unanswered and not as wrong.
    if (q.userAnswer.isEmpty())
        return CellState::unanswered;
    // The judging rule itself: a multiple choice with part of its answer chosen is wrong.
    return q.isUserAnswerRight() ? CellState::right : CellState::wrong;
}

QColor AnswerCardGrid::cellColor(int index) const {
    switch (cellState(index)) {
    case CellState::right:
        return theme::color::tallyRight;
    case CellState::wrong:
        return theme::color::tallyWrong;
    case CellState::unanswered:
        break;
    }
    return theme::color::cellUnanswered;
}

QColor AnswerCardGrid::cellTextColor(int index) const {
    return cellState(index) == CellState::unanswered ? theme::color::cellUnansweredText
                                                     : theme::color::onPrimary;
}

// Maps an index to its cell, row by row, without checking the range. With cells 40 wide and a gap
// of 6, visual column 2 starts at 2 * 46 = 92. cellAt does the reverse and must mirror columns in
// the same way.
QRect AnswerCardGrid::cellRect(int index) const {
    const int row = index / kColumns;
    int col = index % kColumns;
    if (layoutDirection() == Qt::RightToLeft) // the first question at the right, as the text reads
        col = kColumns - 1 - col;
    return {col * (_cellWidth + _gap), row * (_cellHeight + _gap), _cellWidth, _cellHeight};
}

// Derives all cell geometry from the width on offer and fixes the widget's size to match. The
// division rounds down, so the grid can end up a few pixels narrower than asked; with very small
// widths the minimum cell of 8 makes it wider. The question count is read here, so the height fits
// the session as it is at this call.
void AnswerCardGrid::setLayoutWidth(int width, int gap) {
    _gap = qMax(1, gap);
    _cellWidth = qMax(8, (width - (kColumns - 1) * _gap) / kColumns);
    _cellHeight = qMax(6, qRound(_cellWidth / kCellAspect));
    // Rounds up, so a partly filled last row gets its full height.
    const int rows = (count() + kColumns - 1) / kColumns;
    // There is no gap after the last row: 3 rows of height 30 with gap 6 give 3 * 36 - 6 = 102.
    // With no questions the result would be -6, hence the lower bound of 0.
    setFixedSize(kColumns * _cellWidth + (kColumns - 1) * _gap, qMax(0, rows * (_cellHeight + _gap) - _gap));
    update();
}

// Gives the index under a point, or -1 for a gap, an empty place in the last row or anything
// outside the grid.
int AnswerCardGrid::cellAt(QPoint pos) const {
    // Integer division rounds towards zero, so without this test x = -3 would count as column 0.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    int col = pos.x() / (_cellWidth + _gap);
    const int row = pos.y() / (_cellHeight + _gap);
    if (col >= kColumns)
        return -1;
    if (layoutDirection() == Qt::RightToLeft)
        col = kColumns - 1 - col;
    const int index = row * kColumns + col;
    // The divisions assign each gap to the cell before it; the contains test rejects those points.
    return index < count() && cellRect(index).contains(pos) ? index : -1;
}

void AnswerCardGrid::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With no controller, -1 matches no cell and no current frame is drawn.
    const int current = _controller ? _controller->currentIndex() : -1;
    const QFont normal = theme::font(this, kCellFontUnits, QFont::Normal);
    const QFont bold = theme::font(this, kCellFontUnits, QFont::Bold);
    const double radius = theme::scaled(kCellRadiusUnits);
    const double frame = theme::scaled(kCurrentFrameUnits);
    // Only the rows in the dirty region: a session of thousands paints a screenful.
    const QRect dirty = event->rect();
    const int firstRow = qMax(0, dirty.top() / (_cellHeight + _gap));
    const int lastRow = dirty.bottom() / (_cellHeight + _gap);
    const int total = count();
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const int index = row * kColumns + col;
            // Indexes only grow from here on, so the first one past the end finishes the whole
            // paint. This also bounds lastRow, which may lie below the last question.
            if (index >= total)
                return;
            const QRectF cell(cellRect(index));
            QPainterPath shape;
            shape.addRoundedRect(cell, radius, radius);
            p.fillPath(shape, cellColor(index));
            if (index == current) {
                p.setPen(QPen(theme::color::cellCurrentFrame, frame));
                p.setBrush(Qt::NoBrush);
                // A pen is centred on its path. Moving the path in by half the pen width keeps the
                // frame inside the cell: a frame of 2 is inset by 1. The corner radius shrinks by
                // the same amount to stay parallel.
                const QRectF inner = cell.adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
                p.drawRoundedRect(inner, radius - frame / 2, radius - frame / 2);
            }
            // The focus frame goes the other way, outwards into the gap, so both frames stay
            // visible when cursor and current question are the same cell. Code that repaints the
            // cursor cell therefore has to include a margin.
            if (hasFocus() && index == _cursor) {
                const double w = qMax(2.0, frame);
                p.setPen(QPen(FocusFrame::defaultFocusedDecoration().borderColor, w));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(cell.adjusted(-w / 2, -w / 2, w / 2, w / 2), radius + w / 2,
                                  radius + w / 2);
            }
            // The number comes last and the pen is set again, as the frames above may have changed
            // it.
            p.setPen(cellTextColor(index));
            p.setFont(index == current ? bold : normal);
            p.drawText(cell, Qt::AlignCenter, QString::number(index + 1));
        }
}

void AnswerCardGrid::mousePressEvent(QMouseEvent* event) {
    // -1 when the press misses the cells, so the release that follows cannot count as a tap.
    _pressed = cellAt(event->position().toPoint());
    event->accept();
}

void AnswerCardGrid::mouseReleaseEvent(QMouseEvent* event) {
    const int index = cellAt(event->position().toPoint());
    // A tap needs press and release on the same cell; sliding to another cell cancels it. The test
    // for index >= 0 is needed because two misses would also compare equal as -1.
    const bool same = index >= 0 && index == _pressed;
    _pressed = -1;
    event->accept();
    // Emitted last, after the pressed cell is reset: the connected handler closes the dialog, and
    // no member is used after that.
    if (same)
        emit cellTapped(index);
}

// Moves the keyboard cursor, clamping to the first or last question, so callers may pass targets
// out of range. From index 0 a step to -1 is clamped to 0 and ends as no move. A real move
// repaints both cells, renews the description and scrolls.
void AnswerCardGrid::moveCursor(int index) {
    const int total = count();
    if (total == 0)
        return;
    index = qBound(0, index, total - 1);
    if (index == _cursor)
        return;
    // Taken before the cursor changes, as the cell being left must be repainted to erase its focus
    // frame.
    const QRect before = cellRect(_cursor);
    _cursor = index;
    const int pad = _gap + theme::scaled(kCurrentFrameUnits);
    update(before.adjusted(-pad, -pad, pad, pad));
    update(cellRect(_cursor).adjusted(-pad, -pad, pad, pad));
    describeCursor();
    revealCursor();
}

void AnswerCardGrid::revealCursor() {
    // Walks up to the nearest scroll area, since the holder and the viewport lie in between.
    // Outside a scroll area nothing happens.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            if (!scroll->widget())
                return;
            const QPoint centre = mapTo(scroll->widget(), cellRect(_cursor).center());
            // The centre is given with a vertical margin of half a cell plus a gap, which brings
            // the full height of the cell and its focus frame into view.
            scroll->ensureVisible(centre.x(), centre.y(), 0, _cellHeight / 2 + _gap);
            return;
        }
}

void AnswerCardGrid::keyPressEvent(QKeyEvent* event) {
    const int rowsPerPage =
        qMax(1, (parentWidget() ? parentWidget()->height() : height()) / (_cellHeight + _gap));
    switch (event->key()) {
    case Qt::Key_Left: // towards the previous question in the reading direction
        // Right to left, the next question lies to the left, so the step changes sign. moveCursor
        // stops it at either end.
        moveCursor(layoutDirection() == Qt::RightToLeft ? _cursor + 1 : _cursor - 1);
        break;
    case Qt::Key_Right:
        moveCursor(layoutDirection() == Qt::RightToLeft ? _cursor - 1 : _cursor + 1);
        break;
    case Qt::Key_Up: // no row above (or below): the cursor stays
        // Tested here because moveCursor would clamp a negative target to index 0, which moves the
        // cursor sideways in the first row.
        if (_cursor - kColumns >= 0)
            moveCursor(_cursor - kColumns);
        break;
    case Qt::Key_Down:
        // A target past the end would likewise be clamped to the last question, in some other
        // column.
        if (_cursor + kColumns < count())
            moveCursor(_cursor + kColumns);
        break;
    case Qt::Key_PageUp:
        moveCursor(_cursor - rowsPerPage * kColumns);
        break;
    case Qt::Key_PageDown:
        moveCursor(_cursor + rowsPerPage * kColumns);
        break;
    case Qt::Key_Home:
        moveCursor(0);
        break;
    case Qt::Key_End:
        moveCursor(count() - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        // With no questions the cursor can still be 0, which is not a valid index to report.
        if (_cursor >= 0 && _cursor < count())
            emit cellTapped(_cursor);
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returns before accept, so a key the grid has no use for can travel on to the parent
        // widgets.
        return;
    }
    event->accept();
}

void AnswerCardGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus decides whether paintEvent draws the frame, so gaining or losing it repaints the
    // cursor cell and its surroundings.
    update(cellRect(_cursor).adjusted(-_gap, -_gap, _gap, _gap));
}

void AnswerCardGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update(cellRect(_cursor).adjusted(-_gap, -_gap, _gap, _gap));
}

// ---------------------------------------------------------------- the card

QWidget* buildAnswerCard(PracticeController* controller, QWidget* window) {
    // Created without a parent and returned to the caller. The widgets below become its children,
    // directly or through layouts and the scroll area, and go with it.
    auto* card = new practice_ui::DialogCard;
    card->setObjectName(QStringLiteral("answerCard"));
    const int pad = theme::scaled(kPaddingUnits);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme::scaled(10));

    auto* title = plainLabel(qtTrId("practice_answer_card"), card);
    title->setObjectName(QStringLiteral("answerCardTitle"));
    title->setFont(theme::font(card, kTitleFontUnits, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::text)));
    column->addWidget(title);

    auto* legend = new QHBoxLayout;
    legend->setSpacing(theme::scaled(14));
    legend->addWidget(legendEntry(theme::color::tallyRight, qtTrId("practice_card_right"), card));
    legend->addWidget(legendEntry(theme::color::tallyWrong, qtTrId("practice_card_wrong"), card));
    legend->addWidget(legendEntry(theme::color::cellUnanswered, qtTrId("practice_card_unanswered"), card));
    legend->addStretch(1);
    column->addLayout(legend);

    auto* scroll = new GridScroll(card);
    scroll->setObjectName(QStringLiteral("answerCardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The grid handles the arrow and page keys itself, so the scroller must not take the focus
    // from it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The size callback below gives the holder its size; a resizable scroller would stretch it to
    // the viewport.
    scroll->setWidgetResizable(false);
    scroll->setStyleSheet(whiteScrollAreaStyle());
    auto* grid = new AnswerCardGrid(controller);
    // Room for the focus frame around the outer cells and for the scroll bar.
    const int frame = qMax(2, theme::scaled(kCurrentFrameUnits));
    // The bar's width is set aside even when no bar shows, so its appearance does not cover the
    // last column.
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    grid->setContentsMargins(0, 0, 0, 0);
    auto* gridHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(gridHolder);
    holderLayout->setContentsMargins(frame, frame, frame, frame);
    holderLayout->addWidget(grid);
    scroll->setWidget(gridHolder);
    // Sizes the card to at most 90 percent of the window, then the grid to what is left. Without
    // scaling, a window 500 wide gives a card of 450; less 2 * 16 padding, a bar of, say, 14 and 2
    // * 2 frame, the grid is offered 400. The holder comes last because it reads the grid's new
    // size, and the grid may differ from the width offered.
    card->fitTo(window, [card, grid, gridHolder, pad, frame, bar](QSize windowSize) {
        const int width = qMin(theme::scaled(kWidthUnits), qMax(1, windowSize.width() * 9 / 10));
        const int height = qMin(theme::scaled(kHeightUnits), qMax(1, windowSize.height() * 9 / 10));
        card->setFixedSize(width, height);
        grid->setLayoutWidth(width - 2 * pad - bar - 2 * frame, theme::scaled(kCellGapUnits));
        gridHolder->setFixedSize(grid->width() + 2 * frame, grid->height() + 2 * frame);
    });
    column->addWidget(scroll, 1);

    QPointer<QWidget> cardGuard(card);
    QPointer<PracticeController> guard(controller);
    // If the controller is already gone, the tap just closes the card. Using the card as context
    // ends the connection when the card is destroyed, so the raw pointer in the lambda stays
    // valid.
    QObject::connect(grid, &AnswerCardGrid::cellTapped, card, [card, guard](int index) {
        if (guard)
            guard->handleTapTargetIndex(index);
        closeDialog(card);
    });

    auto* close = practice_ui::textButton(
        //% "关闭"
        qtTrId("practice_close"), QStringLiteral("answerCardClose"), practice_ui::ButtonLook::filled,
        [card] { closeDialog(card); }, card);
    practice_ui::applyTextButton(close, kCloseWidthUnits, kCloseHeightUnits, kCloseFontUnits);
    column->addWidget(close, 0, Qt::AlignHCenter);
    grid->setFocus(); // the keyboard starts on the shown question
    return card;
}

QCoro::Task<void> showAnswerCard(QWidget* context, PracticeController* controller) {
    OverlayHost* host = OverlayHost::of(context);
    // Both objects are held through QPointer, so if one is destroyed before the builder runs, the
    // builder passes null and not a dangling pointer. A context without an overlay host also gives
    // a null window.
    QPointer<QWidget> window = host ? host->surface() : nullptr;
    QPointer<PracticeController> guard(controller);
    // A named builder: a temporary with a destructor inside a co_await expression is not safe with GCC.
    const std::function<QWidget*()> builder = [guard, window] {
        return buildAnswerCard(guard.data(), window);
    };
    co_await showCustomDialog(context, builder, true, theme::color::barrier);
}
