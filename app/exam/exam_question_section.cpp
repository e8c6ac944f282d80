#include "exam/exam_question_section.h"

#include "exam/exam_candidate_panel.h"
#include "exam/exam_look_p.h"
#include "generated/intl/l10n.h"
#include "question_views/question_options.h"
#include "question_views/text_block_view.h"
#include "question_views/text_style.h"
#include "question_views/type_chip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

using namespace exam_look;
using exam_parts::PlainTextLine;

namespace {
constexpr double kCaptionFontUnits = 15;
constexpr double kCaptionIndentUnits = 20;
constexpr double kPanelPaddingUnits = 8;
constexpr double kStemFontUnits = 18;
constexpr double kStemLineHeight = 1.2;
constexpr double kBadgeFontUnits = 13;
constexpr double kOptionFontUnits = 17;
constexpr double kOptionLineHeight = 1.15;
constexpr double kOptionGapUnits = 3;

constexpr double kRowHeightUnits = 34;
constexpr double kRowFontUnits = 9;
constexpr double kLeftWidthUnits = 140;
constexpr double kLeftWidthMultipleUnits = 175;
constexpr double kRowGapUnits = 6;
constexpr double kAnswerSideUnits = 28;
constexpr double kAnswerFontUnits = 12;
constexpr double kButtonGapUnits = 3;
constexpr double kNavigationGapUnits = 6;
constexpr double kActionFontUnits = 8;

const QString kChosenLabel = QStringLiteral("您选择的答案：");
const QString kRightLabel = QStringLiteral("正确答案：");

QScrollArea* plainScroller(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    makePlainScroller(scroll);
    scroll->setWidgetResizable(true);
    return scroll;
}
} // namespace

QStringList answerLetters(const QuestionModel& question) {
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
    setAccessibleName(letter);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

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

QColor ExamAnswerButton::letterColor() const {
    return _state == State::plain ? _plainLetter : theme::color::examOnFill;
}

void ExamAnswerButton::setLook(State state, const QColor& plainLetterColor) {
    if (state == _state && plainLetterColor == _plainLetter)
        return;
    _state = state;
    _plainLetter = plainLetterColor;
    setAccessibleDescription(state == State::plain ? QString() : QStringLiteral("chosen"));
    update();
}

void ExamAnswerButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The row behind it, then the button.
    p.fillRect(rect(), panelBackground);
    const int line = qMax(1, theme::scaled(1));
    const QRect box = rect().adjusted(0, 0, -1, -1);
    p.fillRect(box, fillColor());
    p.setPen(QPen(cellLine, line));
    p.drawRect(QRectF(box).adjusted(line / 2.0, line / 2.0, -line / 2.0 + 1, -line / 2.0 + 1));
    if (hasFocus()) {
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
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setScrollContent(_scroll, _text);
    _chip->install(_text->document());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_scroll);
    applyScale();
}

ExamQuestionPanel::~ExamQuestionPanel() = default;

void ExamQuestionPanel::setQuestion(const std::optional<QuestionModel>& question, int number) {
    _question = question;
    _number = number;
    fill();
    _scroll->verticalScrollBar()->setValue(0);
}

QString ExamQuestionPanel::plainText() const {
    return _text->plainText();
}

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
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _text->document()->setDefaultTextOption(option);

    const QFont stemFont = theme::font(this, kStemFontUnits);
    const QFont optionFont = theme::font(this, kOptionFontUnits);
    const int gap = theme::scaled(kOptionGapUnits);
    const auto unit = [direction](const QString& text) {
        return direction == Qt::RightToLeft ? leftToRightUnit(text) : text;
    };

    QTextCursor cursor(_text->document());
    QTextBlockFormat block = lineHeightBlock(stemFont.pixelSize(), kStemLineHeight);
    block.setLayoutDirection(direction);
    block.setBottomMargin(gap);
    cursor.setBlockFormat(block);
    QTextCharFormat number;
    number.setFont(stemFont);
    number.setForeground(numberColor(q.type));
    QTextCharFormat content = number;
    content.setForeground(contentColor(q.type));
    TypeChipHandler::insert(cursor, q.getQuestionTypeStr(), stemFont,
                            theme::font(this, kBadgeFontUnits, QFont::Bold), badgeFill);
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
        const Qt::LayoutDirection optionDirection = textDirectionOf(body, direction);
        optionBlock.setLayoutDirection(optionDirection);
        cursor.insertBlock(optionBlock);
        const QString prefix = choice.letter + QStringLiteral(". ");
        cursor.insertText(optionDirection == Qt::RightToLeft ? leftToRightUnit(prefix) : prefix, letter);
        cursor.insertText(body, text);
    }
    _text->contentChanged();
}

void ExamQuestionPanel::applyScale() {
    const int border = qMax(1, qRound(theme::scaledExact(kPanelBorderUnits)));
    const int padding = theme::scaled(kPanelPaddingUnits);
    const QFontMetrics caption(theme::font(this, kCaptionFontUnits, kSemiBold));
    layout()->setContentsMargins(border + padding, caption.height() + theme::scaled(2), border + padding / 2,
                                 border + padding / 2);
    fill();
    update();
}

void ExamQuestionPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont font = theme::font(this, kCaptionFontUnits, kSemiBold);
    const QFontMetrics metrics(font);
    const double line = qMax(1.0, theme::scaledExact(kPanelBorderUnits));
    // The border runs through the middle of the caption.
    const QRectF box = QRectF(rect()).adjusted(line / 2, metrics.height() / 2.0, -line / 2, -line / 2);
    const QString text = QStringLiteral("考试题目");
    const int indent = theme::scaled(kCaptionIndentUnits);
    const int pad = theme::scaled(4);
    const QRectF captionBox(indent, 0, metrics.horizontalAdvance(text) + 2 * pad, metrics.height());
    p.setPen(QPen(panelBorder, line));
    p.setClipRegion(QRegion(rect()).subtracted(captionBox.toAlignedRect()));
    p.drawRect(box);
    p.setClipping(false);
    p.setFont(font);
    p.setPen(caption);
    p.drawText(captionBox, Qt::AlignCenter, text);
}

// ---------------------------------------------------------------- ExamAnswerRow

ExamAnswerRow::ExamAnswerRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("examAnswerRow"));

    _left = new QWidget(this);
    _chosen = new PlainTextLine(_left);
    _chosen->setObjectName(QStringLiteral("chosenAnswer"));
    _right = new PlainTextLine(_left);
    _right->setObjectName(QStringLiteral("rightAnswer"));
    _right->setText(kRightLabel);
    auto* leftColumn = new QVBoxLayout(_left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    leftColumn->addStretch(1);
    leftColumn->addWidget(_chosen);
    leftColumn->addWidget(_right);
    leftColumn->addStretch(1);

    _scroll = plainScroller(this);
    _scroll->setObjectName(QStringLiteral("answerButtonsScroll"));
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    for (const QString& letter :
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
        auto* button = new ExamAnswerButton(
            letter, [this, letter] { emit answerTapped(letter); }, _buttons);
        _answers << button;
        buttonRow->addWidget(button);
    }
    buttonRow->addSpacing(0); // the gap before the navigation, set by applyScale
    _previous = actionButton(
        S::current().exam_btn_pre(), QStringLiteral("previousButton"), [this] { emit previousClicked(); },
        _buttons);
    _next = actionButton(
        S::current().exam_btn_next(), QStringLiteral("nextButton"), [this] { emit nextClicked(); }, _buttons);
    buttonRow->addWidget(_previous);
    buttonRow->addWidget(_next);
    buttonRow->addStretch(1);
    setScrollContent(_scroll, _buttons);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_left);
    row->addWidget(_scroll, 1);
    setState(std::nullopt, {}, false);
    applyScale();
}

ExamAnswerRow::~ExamAnswerRow() = default;

void ExamAnswerRow::setState(const std::optional<QuestionModel>& question, const QStringList& selected,
                             bool judged) {
    QStringList sorted = selected;
    std::sort(sorted.begin(), sorted.end());
    const QString type = question ? question->type : QString();
    _chosen->setText(kChosenLabel + sorted.join(QString()));
    _chosen->setColor(numberColor(type));
    _right->setColor(numberColor(type));

    const QStringList letters = question ? answerLetters(*question) : QStringList();
    // The same reading of the right answer as the judging rule ("a " is A).
    const QSet<QString> right = question && judged ? acceptedLetters(*question, letters) : QSet<QString>();
    for (ExamAnswerButton* button : std::as_const(_answers)) {
        const bool shown = letters.contains(button->letter());
        if (button->isVisibleTo(_buttons) != shown)
            button->setVisible(shown);
        using State = ExamAnswerButton::State;
        State state = State::plain;
        if (selected.contains(button->letter()))
            state = !judged ? State::chosen : right.contains(button->letter()) ? State::right : State::wrong;
        button->setLook(state, numberColor(type));
    }
    // The buttons shown and the width the chosen letters may need decide the left column's width.
    _multiple = question && question->isMultiple();
    placeLeftColumn();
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
        if (button->isVisibleTo(_buttons))
            shown << button;
    return shown;
}

ExamAnswerButton* ExamAnswerRow::answerButton(const QString& letter) const {
    for (ExamAnswerButton* button : _answers)
        if (button->letter() == letter && button->isVisibleTo(_buttons))
            return button;
    return nullptr;
}

QList<QWidget*> ExamAnswerRow::tabOrder() const {
    QList<QWidget*> chain;
    for (ExamAnswerButton* button : _answers)
        chain << button;
    chain << _previous << _next;
    return chain;
}

void ExamAnswerRow::applyScale() {
    setFixedHeight(theme::scaled(kRowHeightUnits));
    static_cast<QHBoxLayout*>(layout())->setSpacing(theme::scaled(kRowGapUnits));
    const QFont font = theme::font(this, kRowFontUnits);
    const int line = qRound(theme::fontExact(kRowFontUnits) * 1.35);
    for (PlainTextLine* text : {_chosen, _right}) {
        text->setFont(font);
        text->setFixedHeight(line);
    }
    auto* buttonRow = static_cast<QHBoxLayout*>(_buttons->layout());
    buttonRow->setSpacing(theme::scaled(kButtonGapUnits));
    // The spacer after the four answer buttons.
    if (QSpacerItem* spacer = buttonRow->itemAt(_answers.size())->spacerItem())
        spacer->changeSize(qMax(0, theme::scaled(kNavigationGapUnits - kButtonGapUnits)), 0);
    const int side = theme::scaled(kAnswerSideUnits);
    for (ExamAnswerButton* button : std::as_const(_answers))
        button->setFixedSize(side, side);
    applyActionButton(_previous, kAnswerSideUnits, kActionFontUnits);
    applyActionButton(_next, kAnswerSideUnits, kActionFontUnits);
    buttonRow->invalidate();
    placeLeftColumn();
}

void ExamAnswerRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLeftColumn();
}

void ExamAnswerRow::placeLeftColumn() {
    // The design's width when the row has room; narrower, down to what its text needs, before the
    // buttons have to scroll.
    const int design = theme::scaled(_multiple ? kLeftWidthMultipleUnits : kLeftWidthUnits);
    const QFontMetrics metrics(_chosen->font());
    const int needed =
        metrics.horizontalAdvance(kChosenLabel + (_multiple ? QStringLiteral("ABCD") : QStringLiteral("A"))) +
        theme::scaled(2);
    const int buttons = _buttons->layout()->sizeHint().width();
    const int room = width() - theme::scaled(kRowGapUnits) - buttons;
    const int left = std::clamp(room, qMin(needed, design), design);
    if (_left->width() != left || _left->minimumWidth() != left)
        _left->setFixedWidth(left);
}
