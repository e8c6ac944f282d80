#pragma once
// A grid of equal cells, a fixed number per row, each as high as a rule of its width says (a card 2.4
// times as wide as high, a picture with a caption under it). It tells its height for a width, so a
// scroll area around it scrolls exactly its rows. The grid owns its cells.
#include <QList>
#include <QMargins>
#include <QWidget>
#include <functional>

class CardGrid : public QWidget {
    Q_OBJECT
public:
    explicit CardGrid(QWidget* parent = nullptr);

    // Cells per row (at least 1).
    void setColumns(int columns);
    int columns() const { return _columns; }
    // Pixels between cells, across and down.
    void setSpacing(int spacing);
    // Pixels around the cells.
    void setPadding(const QMargins& padding);
    // The height of a cell of the given width.
    void setCellHeight(std::function<int(int width)> rule);
    // Replaces the cells (the old ones are deleted); they are laid out in order, row by row.
    void setCells(const QList<QWidget*>& cells);
    const QList<QWidget*>& cells() const { return _cells; }
    // The width every cell gets at the grid's width.
    int cellWidth() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Lays the cells out again (after the cell rule's sizes changed).
    void relayout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int cellWidthAt(int width) const;

    int _columns = 3;
    int _spacing = 0;
    QMargins _padding;
    std::function<int(int)> _cellHeight;
    QList<QWidget*> _cells;
};
