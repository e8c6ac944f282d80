/*
 * Places child widgets in rows of equal cells and reports the height those rows need. Setters
 * store a value and call relayout, which sizes cells by the same width and height rules that
 * heightForWidth uses, so the reported and drawn heights agree.
 */
#include "widgets/card_grid.h"

CardGrid::CardGrid(QWidget* parent) : QWidget(parent), _cellHeight([](int width) { return width; }) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::setColumns(int columns) {
    _columns = qMax(1, columns);
    relayout();
}

void CardGrid::setSpacing(int spacing) {
    _spacing = qMax(0, spacing);
    relayout();
}

void CardGrid::setPadding(const QMargins& padding) {
    _padding = padding;
    relayout();
}

void CardGrid::setCellHeight(std::function<int(int)> rule) {
    _cellHeight = std::move(rule);
    relayout();
}

void CardGrid::setCells(const QList<QWidget*>& cells) {
    // Widgets present in both lists survive; only those dropped from the new list are deleted.
    for (QWidget* old : _cells)
        if (!cells.contains(old))
            delete old;
    _cells = cells;
    for (QWidget* cell : _cells) {
        cell->setParent(this);
        cell->show();
    }
    relayout();
}

int CardGrid::cellWidthAt(int width) const {
    // At width 400 with no padding, 3 columns and spacing 10, inner is 380 and each cell gets 126;
    // the 2 pixels left over stay empty at the row's end.
    const int inner = width - _padding.left() - _padding.right() - (_columns - 1) * _spacing;
    return qMax(1, inner / _columns);
}

int CardGrid::cellWidth() const {
    return cellWidthAt(width());
}

int CardGrid::heightForWidth(int width) const {
    // Rounds up, so 7 cells in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = int((_cells.size() + _columns - 1) / _columns);
    const int cell = _cellHeight(cellWidthAt(width));
    return _padding.top() + _padding.bottom() + rows * cell + qMax(0, rows - 1) * _spacing;
}

QSize CardGrid::sizeHint() const {
    const int w = qMax(width(), 400);
    return {w, heightForWidth(w)};
}

QSize CardGrid::minimumSizeHint() const {
    return {_padding.left() + _padding.right() + _columns, _padding.top() + _padding.bottom()};
}

void CardGrid::relayout() {
    const int cellW = cellWidth();
    // The rule runs even when there are no cells, so it must always be callable.
    const int cellH = _cellHeight(cellW);
    for (qsizetype i = 0; i < _cells.size(); ++i) {
        const int row = int(i / _columns);
        const int column = int(i % _columns);
        int x = _padding.left() + column * (cellW + _spacing);
        if (layoutDirection() == Qt::RightToLeft)
            x = width() - x - cellW;
        _cells[i]->setGeometry(x, _padding.top() + row * (cellH + _spacing), cellW, cellH);
    }
    updateGeometry();
}

void CardGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}
