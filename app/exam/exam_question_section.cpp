/*
 * Shows one exam question and collects the answer to it. A bordered panel builds the stem and the
 * options as a single rich-text document and rebuilds it at smaller type sizes until it fits. A
 * separate row holds the chosen letters, the answer buttons and the two navigation buttons, and
 * works out its own geometry and height. State comes in through setQuestion and setState. Taps go
 * out only as signals, so a chosen letter lights up when the owner calls setState again, not at
 * the tap. Sizes are computed from the theme's scale, so applyScale has to run again on both parts
 * after that scale changes.
 */
#include "exam/exam_question_section.h"

#include "exam/exam_candidate_panel.h"
#include "exam/exam_look_p.h"
#include "question_views/question_options.h"
#include "question_views/text_block_view.h"
#include "question_views/text_style.h"
#include "question_views/type_chip.h"
#include "widgets/translated.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

using namespace exam_look;
using exam_parts::PlainTextLine;

namespace {
constexpr double kCaptionFontUnits = 15;
constexpr double kCaptionIndentUnits = 20;
constexpr double kPanelPaddingUnits = 8;
constexpr double kStemLineHeight = 1.2;
// The badge and option sizes, like the stem's, are multiplied by the type scale being tried:
// options of 17 units are tried down to 17 × 0.72 = 12.24. The caption keeps its size.
constexpr double kBadgeFontUnits = 13;
constexpr double kOptionFontUnits = 17;
constexpr double kOptionLineHeight = 1.15;
constexpr double kOptionGapUnits = 3;
// The type sizes a question is tried at, largest first, until it fits its panel.
constexpr double kFontScales[] = {1.0, 0.9, 0.8, 0.72};

// The row's height must hold both the answer buttons and the two text lines, as each is centred in
// it: buttons of 28 units in 34 leave 3 above and 3 below.
constexpr double kRowHeightUnits = 34;
constexpr double kRowFontUnits = 9;
// The chosen letters' column: wide enough for "ABCD" (the design's width for multiple choice), for
// every question alike.
constexpr double kLeftWidthUnits = 175;
constexpr double kRowGapUnits = 6;
constexpr double kAnswerSideUnits = 28;
constexpr double kAnswerFontUnits = 12;
constexpr double kButtonGapUnits = 3;
constexpr double kNavigationGapUnits = 6;
constexpr double kActionFontUnits = 8;

// The content follows the viewport's width here, which is what makes the text wrap to the panel
// instead of keeping a width of its own.
QScrollArea* plainScroller(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    makePlainScroller(scroll);
    scroll->setWidgetResizable(true);
    return scroll;
}
} // namespace

// The letters a question can be answered with, in display order. The row uses them both to decide
// which buttons are shown and to read the right answer, so the two cannot disagree.
QStringList answerLetters(const QuestionModel& question) {
    // Type "2" gets A and B whatever options the question carries; the other types take their
    // letters from the options.
    if (question.type == QLatin1String("2"))
        return {QStringLiteral("A"), QStringLiteral("B")};
    QStringList letters;
    for (const QuestionOption& option : questionOptions(question))
        letters << option.letter;
    return letters;
}

// ---------------------------------------------------------------- ExamAnswerButton

ExamAnswerButton::ExamAnswerButton(const QString& letter, std::function<void()> onClick, QWidget* parent)
    : TapButton(nullptr, std::move(onClick), parent), _letter(letter), _plainLetter(choiceText) {
    setObjectName(QStringLiteral("answer") + letter);
    // Qt does not clear the background of an opaque widget, so paintEvent has to cover the whole
    // rectangle itself; a pixel it left out would keep stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    describe();
}

// The option's text is not painted on the button. It goes only into the accessible description, so
// a change needs describe() but no repaint.
void ExamAnswerButton::setOptionText(const QString& text) {
    if (text == _optionText)
        return;
    _optionText = text;
    describe();
}

// Builds the name and the description for assistive tools from the letter, the option text and the
// state. Whatever changes one of these, or the language, has to call it again, as nothing here
// updates by itself.
void ExamAnswerButton::describe() {
    //% "答案 %1"
    setAccessibleName(qtTrId("exam_answer_button").arg(_letter));
    QString state;
    switch (_state) {
    case State::plain:
        //% "未选"
        state = qtTrId("exam_answer_state_plain");
        break;
    case State::chosen:
        //% "已选"
        state = qtTrId("exam_answer_state_chosen");
        break;
    case State::right:
        //% "已选，正确"
        state = qtTrId("exam_answer_state_right");
        break;
    case State::wrong:
        //% "已选，错误"
        state = qtTrId("exam_answer_state_wrong");
        break;
    }
    // With an option text the description reads like "B. text — state"; without one it is the
    // state alone, so no empty "B. " is read out.
    setAccessibleDescription(_optionText.isEmpty() ? state
                                                   : _letter + QStringLiteral(". ") + _optionText +
                                                         QStringLiteral(" — ") + state);
}

void ExamAnswerButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        describe();
    TapButton::changeEvent(event);
}

// The plain state leaves the switch and takes the blank fill, which is also the fallback for a
// value outside the enum.
QColor ExamAnswerButton::fillColor() const {
    switch (_state) {
    case State::chosen:
        return chosenFill;
    case State::right:
        return rightFill;
    case State::wrong:
        return wrongFill;
    case State::plain:
        break;
    }
    return blankFill;
}

// The colour passed to setLook counts only while the button is plain; on a coloured fill the
// letter takes the theme's colour for that purpose.
QColor ExamAnswerButton::letterColor() const {
    return _state == State::plain ? _plainLetter : theme::color::examOnFill;
}

// Sets state and colour together, so the button repaints and describes itself once, and not at all
// when neither has changed. The row calls this for its four buttons on every update.
void ExamAnswerButton::setLook(State state, const QColor& plainLetterColor) {
    if (state == _state && plainLetterColor == _plainLetter)
        return;
    _state = state;
    _plainLetter = plainLetterColor;
    describe();
    update();
}

void ExamAnswerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The row behind it, then the button.
    p.fillRect(rect(), panelBackground);
    const int line = qMax(1, theme::scaled(1));
    // One pixel short at the right and bottom; the frame below adds it back. With a 28-pixel
    // button and a 1-pixel line, the pen's path runs from 0.5 to 27.5, so the stroke covers
    // exactly 0 to 28 and nothing is clipped at the edge.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    p.fillRect(box, fillColor());
    p.setPen(QPen(cellLine, line));
    p.drawRect(QRectF(box).adjusted(line / 2.0, line / 2.0, -line / 2.0 + 1, -line / 2.0 + 1));
    if (hasFocus()) {
        // The focus frame is drawn after the cell's frame and at least 2 pixels wide, so it covers
        // that frame and stays visible at small scales. It is inset by half its width to keep the
        // stroke inside the widget.
        const int focus = qMax(2, theme::scaled(1.5));
        p.setPen(QPen(focusFrame, focus));
        p.drawRect(QRectF(rect()).adjusted(focus / 2.0, focus / 2.0, -focus / 2.0, -focus / 2.0));
    }
    p.setPen(letterColor());
    p.setFont(theme::font(this, kAnswerFontUnits, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, _letter);
}

// ---------------------------------------------------------------- ExamQuestionPanel

ExamQuestionPanel::ExamQuestionPanel(QWidget* parent)
    : QWidget(parent), _scroll(plainScroller(this)), _text(new TextBlockView),
      _chip(new TypeChipHandler(this)) {
    setObjectName(QStringLiteral("examQuestionPanel"));
    _text->setObjectName(QStringLiteral("examQuestionText"));
    _scroll->setObjectName(QStringLiteral("examQuestionScroll"));
    // The question and its options come from the question bank.
    markServerContent(_text);
    // The scroller sizes the text by its height for the width it has (not by its unwrapped size).
    QSizePolicy policy = _text->sizePolicy();
    policy.setHeightForWidth(true);
    _text->setSizePolicy(policy);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScrollContent(_scroll, _text);
    _chip->install(_text->document());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_scroll);
    applyScale();
}

ExamQuestionPanel::~ExamQuestionPanel() = default;

// An empty question clears the panel. The scroll position is reset after the text has been fitted,
// so that a new question starts at its top even if the last one was scrolled down.
void ExamQuestionPanel::setQuestion(const std::optional<QuestionModel>& question, int number) {
    _question = question;
    _number = number;
    fitText();
    _scroll->verticalScrollBar()->setValue(0);
}

QString ExamQuestionPanel::plainText() const {
    return _text->plainText();
}

// Rebuilds the whole document from the stored question at the current type scale. fitText calls it
// once for each size it tries, so it must depend only on the members and start from an empty
// document.
void ExamQuestionPanel::fill() {
    _text->clear();
    _chip->install(_text->document());
    if (!_question) {
        _text->contentChanged();
        return;
    }
    const QuestionModel& q = *_question;
    const QString stem = q.question.value_or(QString());
    const Qt::LayoutDirection direction = textDirectionOf(stem, Qt::LeftToRight);
    QTextOption option = _text->document()->defaultTextOption();
    option.setTextDirection(direction);
    // A word wider than the panel is broken inside. The horizontal scroll bar is switched off, so
    // an unbroken long word would otherwise run out of sight.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _text->document()->setDefaultTextOption(option);

    const QFont stemFont = theme::font(this, kStemFontUnits * _fontScale);
    const QFont optionFont = theme::font(this, kOptionFontUnits * _fontScale);
    const int gap = theme::scaled(kOptionGapUnits);
    // In a right-to-left paragraph the dot of "12. " would be set on the left of the digits;
    // wrapping number and dot as one left-to-right unit keeps them in order.
    const auto unit = [direction](const QString& text) {
        return direction == Qt::RightToLeft ? leftToRightUnit(text) : text;
    };

    QTextCursor cursor(_text->document());
    QTextBlockFormat block = lineHeightBlock(stemFont.pixelSize(), kStemLineHeight);
    block.setLayoutDirection(direction);
    block.setBottomMargin(gap);
    // An empty document already has one block, so the stem formats that one. Only the options
    // insert blocks; inserting one here would leave a blank line at the top.
    cursor.setBlockFormat(block);
    QTextCharFormat number;
    number.setFont(stemFont);
    number.setForeground(numberColor(q.type));
    QTextCharFormat content = number;
    content.setForeground(contentColor(q.type));
    TypeChipHandler::insert(cursor, q.getQuestionTypeStr(), stemFont,
                            theme::font(this, kBadgeFontUnits * _fontScale, QFont::Bold), badgeFill);
    cursor.insertText(unit(QString::number(_number) + QStringLiteral(". ")), number);
    cursor.insertText(stem, content);

    QTextBlockFormat optionBlock = lineHeightBlock(optionFont.pixelSize(), kOptionLineHeight);
    optionBlock.setBottomMargin(gap);
    QTextCharFormat letter;
    letter.setFont(optionFont);
    letter.setForeground(numberColor(q.type));
    QTextCharFormat text = letter;
    text.setForeground(contentColor(q.type));
    // A true/false question without options of its own reads A. 正确 and B. 错误, like the special banks'.
    for (const QuestionOption& choice : questionOptions(q)) {
        const QString& body = choice.text;
        // Each option gets a direction from its own text, with the stem's handed over as well, so
        // one question can mix blocks of both directions. The prefix is wrapped by the option's
        // direction, not the stem's.
        const Qt::LayoutDirection optionDirection = textDirectionOf(body, direction);
        optionBlock.setLayoutDirection(optionDirection);
        cursor.insertBlock(optionBlock);
        const QString prefix = choice.letter + QStringLiteral(". ");
        cursor.insertText(optionDirection == Qt::RightToLeft ? leftToRightUnit(prefix) : prefix, letter);
        cursor.insertText(body, text);
    }
    _text->contentChanged();
}

// The top margin leaves room for the caption, which paintEvent draws in the same font; change the
// font in both places or the text will run into the caption. The text is fitted last because the
// margins decide how much room it has.
void ExamQuestionPanel::applyScale() {
    const int border = qMax(1, qRound(theme::scaledExact(kPanelBorderUnits)));
    const int padding = theme::scaled(kPanelPaddingUnits);
    const QFontMetrics caption(theme::font(this, kCaptionFontUnits, kSemiBold));
    layout()->setContentsMargins(border + padding, caption.height() + theme::scaled(2), border + padding / 2,
                                 border + padding / 2);
    fitText();
    update();
}

void ExamQuestionPanel::fitText() {
    // The question and all its options in view whenever the panel can hold them at a slightly smaller
    // type; only a question too long even for that scrolls.
    const int room = _scroll->contentsRect().height();
    // Taken from the scroller's own rectangle, not its viewport, so a scroll bar that is showing
    // at the moment does not reduce the width measured.
    const int width = _scroll->contentsRect().width();
    bool fits = false;
    for (double scale : kFontScales) {
        _fontScale = scale;
        fill();
        // A pixel to spare: the scroller rounds the text's height once more.
        fits = room > 0 && width > 0 && _text->heightForWidth(width) < room;
        // Without a size yet, one pass is enough: the text is filled at full size and the resize
        // that follows fits it. If no scale fits, the loop ends with the smallest one in place and
        // the scroll bar allowed.
        if (fits || room <= 0 || width <= 0)
            break;
    }
    // Measured at the full width: a scroll bar left from a longer question must not narrow it again.
    _scroll->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void ExamQuestionPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Queued, so the document is rebuilt from the event loop after this resize has been handled
    // and not in the middle of it. Events that leave the size unchanged cost no refit.
    if (event->oldSize().height() != height() || event->oldSize().width() != width())
        QMetaObject::invokeMethod(this, &ExamQuestionPanel::fitText, Qt::QueuedConnection);
}

void ExamQuestionPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = theme::font(this, kCaptionFontUnits, kSemiBold);
    const QFontMetrics metrics(font);
    const double line = qMax(1.0, theme::scaledExact(kPanelBorderUnits));
    // The border runs through the middle of the caption.
    const QRectF box = QRectF(rect()).adjusted(line / 2, metrics.height() / 2.0, -line / 2, -line / 2);
    //% "考试题目"
    const QString text = qtTrId("exam_question_caption");
    const int indent = theme::scaled(kCaptionIndentUnits);
    const int pad = theme::scaled(4);
    // On the border at the leading side.
    const QRect captionBox =
        QStyle::visualRect(layoutDirection(), rect(),
                           QRect(indent, 0, metrics.horizontalAdvance(text) + 2 * pad, metrics.height()));
    p.setPen(QPen(panelBorder, line));
    // The caption's box is cut out of the clip so that the border stops on both sides of the text;
    // clipping is switched off again before the caption is drawn there.
    p.setClipRegion(QRegion(rect()).subtracted(captionBox));
    p.drawRect(box);
    p.setClipping(false);
    p.setFont(font);
    p.setPen(caption);
    p.drawText(captionBox, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------- ExamAnswerRow

ExamAnswerRow::ExamAnswerRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("examAnswerRow"));

    _chosen = new PlainTextLine(this);
    _chosen->setObjectName(QStringLiteral("chosenAnswer"));
    _right = new PlainTextLine(this);
    _right->setObjectName(QStringLiteral("rightAnswer"));
    for (PlainTextLine* line : {_chosen, _right})
        line->setShrinkToFit(true);
    // Four buttons are created once and then only shown or hidden. Their order in the list is the
    // order on screen and in the tab chain.
    for (const QString& letter :
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
        // The letter is captured by value because the list being looped over is gone when the
        // button is tapped.
        auto* button = new ExamAnswerButton(
            letter, [this, letter] { emit answerTapped(letter); }, this);
        _answers << button;
    }
    _previous = actionButton(
        QString(), QStringLiteral("previousButton"), [this] { emit previousClicked(); }, this);
    _next = actionButton(
        QString(), QStringLiteral("nextButton"), [this] { emit nextClicked(); }, this);
    // All children must exist by now, since each of these three calls ends in placeParts, which
    // reads them. applyScale comes last, so the final placement uses the real fonts and button
    // sizes.
    retranslate();
    setState(std::nullopt, {}, false);
    applyScale();
}

ExamAnswerRow::~ExamAnswerRow() = default;

// The chosen letters are kept apart from the label, so a language change can rebuild the line
// without the question. The parts are placed again because the new texts have other widths.
void ExamAnswerRow::retranslate() {
    //% "您选择的答案："
    _chosen->setText(qtTrId("exam_your_choice") + _chosenLetters);
    //% "正确答案："
    _right->setText(qtTrId("exam_right_answer_label"));
    //% "上一题"
    setActionButtonText(_previous, qtTrId("exam_btn_pre"));
    //% "下一题"
    setActionButtonText(_next, qtTrId("exam_btn_next"));
    //% "回到上一道题"
    _previous->setAccessibleDescription(qtTrId("exam_previous_description"));
    //% "判定本题并进入下一道题"
    _next->setAccessibleDescription(qtTrId("exam_next_description"));
    placeParts();
}

void ExamAnswerRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Brings the whole row in line with a question, the letters selected and whether it has been
// judged. Without a question it hides every answer button. The letters are sorted first, so a
// selection of C, then A reads "AC".
void ExamAnswerRow::setState(const std::optional<QuestionModel>& question, const QStringList& selected,
                             bool judged) {
    QStringList sorted = selected;
    std::sort(sorted.begin(), sorted.end());
    const QString type = question ? question->type : QString();
    _chosenLetters = sorted.join(QString());
    _chosen->setText(qtTrId("exam_your_choice") + _chosenLetters);
    _chosen->setColor(numberColor(type));
    _right->setColor(numberColor(type));

    const QStringList letters = question ? answerLetters(*question) : QStringList();
    const QList<QuestionOption> options = question ? questionOptions(*question) : QList<QuestionOption>();
    // The same reading of the right answer as the judging rule ("a " is A).
    const QSet<QString> right = question && judged ? acceptedLetters(*question, letters) : QSet<QString>();
    for (ExamAnswerButton* button : std::as_const(_answers)) {
        const bool shown = letters.contains(button->letter());
        // isVisibleTo asks for the button's own flag relative to the row. isVisible would be false
        // for every button while the row itself is off screen, and the comparison would go wrong.
        if (button->isVisibleTo(this) != shown)
            button->setVisible(shown);
        using State = ExamAnswerButton::State;
        State state = State::plain;
        // Each selected letter is judged by itself. With A and C selected and A and B accepted, A
        // shows right, C shows wrong, and B stays plain because it was not selected.
        if (selected.contains(button->letter()))
            state = !judged ? State::chosen : right.contains(button->letter()) ? State::right : State::wrong;
        button->setLook(state, numberColor(type));
        QString optionText;
        for (const QuestionOption& option : options)
            if (option.letter == button->letter())
                optionText = option.text;
        button->setOptionText(optionText);
    }
    placeParts();
}

QString ExamAnswerRow::chosenText() const {
    return _chosen->text();
}

QString ExamAnswerRow::rightText() const {
    return _right->text();
}

QList<ExamAnswerButton*> ExamAnswerRow::answerButtons() const {
    QList<ExamAnswerButton*> shown;
    for (ExamAnswerButton* button : _answers)
        if (button->isVisibleTo(this))
            shown << button;
    return shown;
}

ExamAnswerButton* ExamAnswerRow::answerButton(const QString& letter) const {
    for (ExamAnswerButton* button : _answers)
        if (button->letter() == letter && button->isVisibleTo(this))
            return button;
    return nullptr;
}

// Hidden buttons are part of the chain too. Qt skips them when tabbing, so the order need not be
// set again when the next question has fewer letters.
QList<QWidget*> ExamAnswerRow::tabOrder() const {
    QList<QWidget*> chain;
    for (ExamAnswerButton* button : _answers)
        chain << button;
    chain << _previous << _next;
    return chain;
}

// Fonts and sizes must be set before placeParts, which measures the texts with the label's font
// and centres the two lines by its height.
void ExamAnswerRow::applyScale() {
    const QFont font = theme::font(this, kRowFontUnits);
    const int line = qRound(theme::fontExact(kRowFontUnits) * 1.35);
    for (PlainTextLine* text : {_chosen, _right}) {
        text->setFont(font);
        text->setFixedHeight(line);
    }
    const int side = theme::scaled(kAnswerSideUnits);
    for (ExamAnswerButton* button : std::as_const(_answers))
        button->setFixedSize(side, side);
    applyActionButton(_previous, kAnswerSideUnits, kActionFontUnits);
    applyActionButton(_next, kAnswerSideUnits, kActionFontUnits);
    placeParts();
}

void ExamAnswerRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeParts();
}

// Measures with "ABCD" in place of the letters actually chosen, so ticking another answer cannot
// tip the row from one line into two.
int ExamAnswerRow::textsNeeded() const {
    // For the longest answer any question may have: the row keeps its shape from question to question.
    const QFontMetrics metrics(_chosen->font());
    const QString letters = QStringLiteral("ABCD");
    return qMax(metrics.horizontalAdvance(qtTrId("exam_your_choice") + letters),
                metrics.horizontalAdvance(_right->text())) +
           theme::scaled(2);
}

// At scale 1 this is 4 × 28 + 3 × 3 = 121.
int ExamAnswerRow::answersWidth() const {
    // Room for all four letters, whichever the question has.
    const int count = int(_answers.size());
    return count * theme::scaled(kAnswerSideUnits) + qMax(0, count - 1) * theme::scaled(kButtonGapUnits);
}

int ExamAnswerRow::navigationWidth() const {
    return actionButtonWidth(_previous) + theme::scaled(kButtonGapUnits) + actionButtonWidth(_next);
}

// Gives the height for any width without touching the widgets. At scale 1 that is 34 for one line,
// or 34 + 28 + 3 = 65 when the navigation buttons need a line of their own.
int ExamAnswerRow::heightFor(int width) const {
    const int line = theme::scaled(kRowHeightUnits);
    const int oneLine = textsNeeded() + theme::scaled(kRowGapUnits) + answersWidth() +
                        theme::scaled(kNavigationGapUnits) + navigationWidth();
    return width >= oneLine ? line : line + theme::scaled(kAnswerSideUnits) + theme::scaled(kButtonGapUnits);
}

void ExamAnswerRow::placeParts() {
    // Placed by hand (mirrored in right-to-left): the row changes between one line and two with its
    // width, and nothing in it ever scrolls. Its shape does not change from question to question, so
    // "上一题" and "下一题" stay where the learner's pointer is: the letters a question has end where
    // the four letters would.
    const int w = width();
    // Setting the height can send a resize event, which calls this method again. The check ends
    // that: the nested call finds the wanted height in place and goes straight on to placing.
    if (const int wanted = heightFor(w); height() != wanted || minimumHeight() != wanted)
        setFixedHeight(wanted); // the section lays itself out again
    const int lineHeight = theme::scaled(kRowHeightUnits);
    const int side = theme::scaled(kAnswerSideUnits);
    const int gap = theme::scaled(kButtonGapUnits);
    const int rowGap = theme::scaled(kRowGapUnits);
    const int navigation = navigationWidth();
    const int answers = answersWidth();
    const int needed = textsNeeded();
    // The same sum as in heightFor. The two must change together, or the row would have the height
    // of one shape and the placement of the other.
    _twoLines = w < needed + rowGap + answers + theme::scaled(kNavigationGapUnits) + navigation;
    const auto place = [this](QWidget* widget, QRect box) {
        widget->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
    };

    // The texts: the design's width when the row has room, narrower (drawn smaller) when it has not.
    const int design = theme::scaled(kLeftWidthUnits);
    const int after = answers + (_twoLines ? 0 : theme::scaled(kNavigationGapUnits) + navigation);
    // The texts get what the buttons leave, up to the design's 175. On two lines at scale 1, a
    // width of 250 leaves 250 - 6 - 121 = 123, while 400 would leave 273 and is held at 175. On
    // one line they keep at least the width they need; on two they may shrink to nothing.
    const int left = std::clamp(w - rowGap - after, _twoLines ? 0 : qMin(needed, design), design);
    const int textLine = _chosen->height();
    const int textTop = (lineHeight - 2 * textLine) / 2;
    place(_chosen, QRect(0, textTop, qMin(left, w), textLine));
    place(_right, QRect(0, textTop + textLine, qMin(left, w), textLine));

    const QList<ExamAnswerButton*> shown = answerButtons();
    // Starts further along by one button and gap for each hidden letter. At scale 1, a question
    // with only A and B starts 2 × 31 = 62 later, so B ends where D would.
    int x = qMin(left, w) + rowGap + int(_answers.size() - shown.size()) * (side + gap);
    const int buttonTop = (lineHeight - side) / 2;
    for (ExamAnswerButton* button : shown) {
        place(button, QRect(x, buttonTop, side, side));
        x += side + gap;
    }
    int previousWidth = actionButtonWidth(_previous);
    int nextWidth = actionButtonWidth(_next);
    int navigationTop = buttonTop;
    if (_twoLines) {
        // Their own line, at the row's far end; sharing the width when even that is too narrow.
        navigationTop = lineHeight + gap;
        if (previousWidth + gap + nextWidth > w) {
            // Both buttons get half of the width without the gap: with 120 available and a gap of
            // 3, each is 58 wide. The lower limit of 1 keeps the width positive in a row that is
            // still tiny.
            previousWidth = qMax(1, (w - gap) / 2);
            nextWidth = previousWidth;
        }
        x = qMax(0, w - previousWidth - gap - nextWidth);
    } else {
        // After the loop x already includes the gap behind the last button, so that gap is taken
        // off before the wider navigation gap is added.
        x += theme::scaled(kNavigationGapUnits) - gap;
    }
    place(_previous, QRect(x, navigationTop, previousWidth, _previous->height()));
    place(_next, QRect(x + previousWidth + gap, navigationTop, nextWidth, _next->height()));
}
