#pragma once
// The middle column of the exam terminal: the question panel ("考试题目" on its border; the type badge,
// number and question, then the options) and below it the answer row (the chosen letters, the answer
// buttons, "上一题" and "下一题"). Choosing an answer redraws the answer row only.
#include "models/question_model.h"
#include "question_views/tap_button.h"

#include <QWidget>
#include <optional>

class QScrollArea;
class TextBlockView;
class TypeChipHandler;
namespace exam_parts {
class PlainTextLine;
}

// The letters a question can be answered with: A and B for true/false, else those of the options with
// a text.
QStringList answerLetters(const QuestionModel& question);

// One answer button, 28 × 28: white when not chosen; blue when chosen and not judged; green or red when
// chosen and judged, by whether the judging rule takes the letter as part of the right answer.
class ExamAnswerButton : public TapButton {
    Q_OBJECT
public:
    enum class State { plain, chosen, right, wrong };

    ExamAnswerButton(const QString& letter, std::function<void()> onClick, QWidget* parent = nullptr);
    QString letter() const { return _letter; }
    State state() const { return _state; }
    QColor fillColor() const;
    QColor letterColor() const;
    void setLook(State state, const QColor& plainLetterColor);
    // The option's text, read out with the letter and the state (empty for a true/false question).
    void setOptionText(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void describe();

    QString _letter;
    QString _optionText;
    State _state = State::plain;
    QColor _plainLetter;
};

// The question panel: a bordered box with its caption set on the top border, the question inside,
// scrolling vertically.
class ExamQuestionPanel : public QWidget {
    Q_OBJECT
public:
    // The question's type size in design units (its options a little smaller), before fitting.
    static constexpr double kStemFontUnits = 18;

    explicit ExamQuestionPanel(QWidget* parent = nullptr);
    ~ExamQuestionPanel() override;

    // Shows `question` as number `number` (none: the panel is empty).
    void setQuestion(const std::optional<QuestionModel>& question, int number);
    QString plainText() const;
    TextBlockView* textView() const { return _text; }
    QScrollArea* scroller() const { return _scroll; }
    void applyScale();

    // The share of the design's type size the question is drawn at (smaller when it would scroll).
    double fontScale() const { return _fontScale; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill();
    void fitText();

    double _fontScale = 1.0;
    std::optional<QuestionModel> _question;
    int _number = 0;
    QScrollArea* _scroll;
    TextBlockView* _text;
    TypeChipHandler* _chip;
};

// The answer row: the chosen letters and "正确答案：" in a column, the answer buttons, "上一题" and
// "下一题" side by side when the row is wide enough; in a narrow row "上一题" and "下一题" go on a second
// line, at the row's far end, so no control is ever out of reach. The row mirrors in right-to-left.
class ExamAnswerRow : public QWidget {
    Q_OBJECT
public:
    explicit ExamAnswerRow(QWidget* parent = nullptr);
    ~ExamAnswerRow() override;

    // The buttons of `question` (A and B for true/false; else A–D with a non-blank option text), coloured
    // for the `selected` letters, judged or not.
    void setState(const std::optional<QuestionModel>& question, const QStringList& selected, bool judged);

    QString chosenText() const;
    QString rightText() const;
    // The answer buttons shown, in order.
    QList<ExamAnswerButton*> answerButtons() const;
    ExamAnswerButton* answerButton(const QString& letter) const;
    TapButton* previousButton() const { return _previous; }
    TapButton* nextButton() const { return _next; }
    // "上一题" and "下一题" are on a line of their own (the row is too narrow for one line).
    bool isTwoLines() const { return _twoLines; }
    // The controls Tab visits, in order.
    QList<QWidget*> tabOrder() const;
    void applyScale();
    // The row's height for `width` (one line or two).
    int heightFor(int width) const;
    void retranslate();

signals:
    void answerTapped(const QString& letter);
    void previousClicked();
    void nextClicked();

protected:
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void placeParts();
    int textsNeeded() const;
    int navigationWidth() const;
    int answersWidth() const;

    bool _twoLines = false;
    QString _chosenLetters;
    exam_parts::PlainTextLine* _chosen;
    exam_parts::PlainTextLine* _right;
    QList<ExamAnswerButton*> _answers;
    TapButton* _previous;
    TapButton* _next;
};
