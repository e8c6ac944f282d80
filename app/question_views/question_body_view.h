#pragma once
// One question as the practice screen shows it: the stem with its type chip and number, the options
// (focusable, a tap or Enter/Space reports the letter) coloured by the learner's choice and, once
// judged, by the right answer, and the question's picture beside them (a click enlarges it). The view
// holds no session state: the owner passes everything in with setContent and the view redraws. All
// texts are plain text; the key words the explanation names can be marked in the stem and options.
#include "models/question_model.h"
#include "question_views/question_options.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TapButton;
class TextBlockView;
class ZoomableImage;
class TypeChipHandler;

struct QuestionBodyContent {
    QuestionModel question = {};
    int number = 1;                   // shown before the stem
    QStringList selectedAnswers = {}; // the learner's letters, in the order chosen
    bool answerable = true;           // taps on the options are reported
    bool showResult = false;          // colour the options by the right answer
    double fontSize = 20;             // stem and option text, design units
    bool keywordsMarked = false;      // mark the explanation's key words in the stem and options
    bool confirmShown = false;        // the 确认答案 button under the options (multiple choice)
    bool confirmEnabled = false;      // ... and whether it can be pressed (a letter is chosen)
};

class QuestionBodyView : public QWidget {
    Q_OBJECT
public:
    // The picture's box and the picture in it, design units.
    static constexpr double kPictureBoxWidth = 187;
    static constexpr double kPictureBoxHeight = 140;
    static constexpr double kPictureHeight = 127;

    explicit QuestionBodyView(QWidget* parent = nullptr);
    ~QuestionBodyView() override;

    void setContent(const QuestionBodyContent& content);
    const QuestionBodyContent& content() const { return _content; }
    // Sizes and fonts in design units follow the window and the page scale.
    void applyScale();

    // What is on screen, for the owner's tests and screenshots.
    const QList<QuestionOption>& options() const { return _options; }
    const QList<OptionMark>& marks() const { return _marks; }
    TextBlockView* stem() const { return _stem; }
    TapButton* optionButton(const QString& letter) const;
    TextBlockView* optionText(const QString& letter) const;
    // The picture, or null when the question has none.
    ZoomableImage* picture() const { return _picture; }
    // The confirm button (hidden unless the content shows it).
    QPushButton* confirmButton() const { return _confirm; }

signals:
    // An option was tapped (or activated from the keyboard) while the options are answerable.
    void answerTapped(const QString& letter);
    // The confirm button was pressed (mouse, or Enter/Space while it has the keyboard).
    void confirmTapped();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildOptions();
    void fillStem();
    void fillOptions();
    void updatePicture();
    void updateConfirm();
    QFont textFont(QFont::Weight weight) const;
    // The option's accessible name (its letter and text) and description (its state once chosen or judged).
    static void describeOption(QWidget* button, const QuestionOption& option, OptionMark mark);

    QuestionBodyContent _content;
    QList<QuestionOption> _options;
    QList<OptionMark> _marks;
    QScrollArea* _scroll;
    QWidget* _column;
    QVBoxLayout* _optionRows;
    TextBlockView* _stem;
    TypeChipHandler* _chip;
    QList<TapButton*> _optionButtons;
    QPushButton* _confirm;
    QWidget* _pictureBox;
    QLayout* _pictureColumn;
    QHBoxLayout* _scrolledRow; // the text column and the picture's
    ZoomableImage* _picture = nullptr;
};
