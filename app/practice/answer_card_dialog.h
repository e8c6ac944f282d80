#pragma once
// "答题卡": every question of the session as a numbered cell, eight to a row — green when the chosen
// answer is right, red when it is not (a multiple choice with only part of its answer chosen too), grey
// when nothing is chosen — with the shown question framed in blue. A tap on a cell (or Enter on the
// keyboard cursor) shows that question and closes the card. The cells are painted by one widget, built
// when the card opens, so a session of thousands of questions opens it at once.
#include <QCoroTask>
#include <QPointer>
#include <QSize>
#include <QWidget>

class PracticeController;

class AnswerCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    // Cells are this many times as wide as they are high.
    static constexpr double kCellAspect = 1.2;

    enum class CellState { unanswered, right, wrong };

    explicit AnswerCardGrid(PracticeController* controller, QWidget* parent = nullptr);

    int count() const;
    CellState cellState(int index) const;
    QColor cellColor(int index) const;
    QColor cellTextColor(int index) const;
    // Where cell `index` is drawn, in this widget's coordinates.
    QRect cellRect(int index) const;
    // Lays the grid out `width` pixels wide (cells and gaps follow); the height follows the rows.
    void setLayoutWidth(int width, int gap);
    // The cell the keyboard is on (the shown question when the card opens).
    int cursor() const { return _cursor; }
    // Scrolls the scroller around the grid (if any) so that the cursor's cell is in view.
    void revealCursor();
    // What a screen reader says of cell `index`: its number and state ("第 3 题：答对, 当前题").
    QString cellDescription(int index) const;

signals:
    void cellTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int cellAt(QPoint pos) const;
    void moveCursor(int index);
    // The accessible description follows the cursor's cell.
    void describeCursor();

    QPointer<PracticeController> _controller;
    int _cellWidth = 40;
    int _cellHeight = 33;
    int _gap = 6;
    int _cursor = 0;
    int _pressed = -1;
};

// Opens the answer card over the window of `context`; completes when it has closed.
QCoro::Task<void> showAnswerCard(QWidget* context, PracticeController* controller);

// The card's content, sized for `window` and following its size (exposed for tests and screenshots).
QWidget* buildAnswerCard(PracticeController* controller, QWidget* window);
