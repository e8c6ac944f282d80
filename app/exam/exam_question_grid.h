#pragma once
// The question grid of the exam terminal: the block of up to 100 questions that holds the current one,
// up to 10 × 10 numbered cells under the headers "题号", "N列" and "N行" (mirrored in right-to-left). A cell
// shows its question's state (white, answered, judged right or wrong) and frames the current question in red;
// a tap shows that question. Each cell redraws alone when its question changes. Rows shrink to fit the height
// down to a readable minimum; below it the rows scroll.
#include "question_views/tap_button.h"

#include <QStaticText>
#include <QWidget>

class ExamController;
class QScrollArea;
class ExamGridRows;
class ExamGridHeader;

class ExamGridCell : public TapButton {
    Q_OBJECT
public:
    enum class State { blank, answered, right, wrong };

    ExamGridCell(const ExamController* controller, std::function<void(int)> onTap, QWidget* parent = nullptr);
    int index() const { return _index; }
    void setIndex(int index);
    State state() const;
    bool isCurrent() const;
    QColor fillColor() const;
    QColor textColor() const;
    QColor frameColor() const;
    // The font of the number (the grid sets it for all its cells).
    void setNumberFont(const QFont& font);
    QFont numberFont() const { return _numberFont; }
    // Its accessible description again: the state of its question, and whether it is the current one.
    void describe();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const ExamController* _controller;
    int _index = -1;
    QFont _numberFont;
    // The number laid out once for its font and the cell's width (a grid of 100 draws fast).
    QStaticText _number;
    QFont _numberDrawFont;
    bool _numberDirty = true;
};

class ExamQuestionGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 100;
    static constexpr int kColumns = 10;
    static constexpr double kHeaderHeightUnits = 16;
    static constexpr double kRowHeightUnits = 22;
    // Rows are never lower than this; the grid scrolls instead.
    static constexpr double kMinRowHeightUnits = 12;
    static constexpr double kRowHeaderWidthUnits = 26;

    explicit ExamQuestionGrid(ExamController* controller, QWidget* parent = nullptr);
    ~ExamQuestionGrid() override;

    // The first question of the block shown, the number of its questions, its rows and columns.
    int first() const { return _first; }
    int count() const { return _count; }
    int rows() const;
    int columns() const;
    // The cells of the block, in question order.
    QList<ExamGridCell*> cells() const;
    ExamGridCell* cellFor(int index) const;
    QString columnHeader(int column) const; // column 1 ... columns()
    QString rowHeader(int row) const;       // row 1 ... rows()
    int rowHeight() const;
    QScrollArea* scroller() const { return _scroll; }
    void applyScale();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showBlockOf(int index);
    void onQuestionChanged(int index);

    ExamController* _controller;
    int _first = -1;
    int _count = 0;
    ExamGridHeader* _header;
    QScrollArea* _scroll;
    ExamGridRows* _rows;
    QList<ExamGridCell*> _cells;
};
