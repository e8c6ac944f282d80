/*
 * Shows one question: the stem with its type chip and number, a tappable row for each option, a
 * picture beside them when there is one, and a confirm button below the scrolled part.
 * setContent() stores the content, replaces the option buttons only when the options differ, works
 * out the marks and then refills the texts. applyScale() refills them too, because the fonts are
 * set in pixels. Taps leave as signals and change nothing here; a new choice shows once the owner
 * calls setContent() again.
 */
#include "question_views/question_body_view.h"

#include "generated/intl/l10n.h"
#include "question_views/key_phrase.h"
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "question_views/text_style.h"
#include "question_views/type_chip.h"
#include "question_views/zoomable_image.h"
#include "theme.h"
#include "widgets/form_widgets.h"
#include "widgets/translated.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr double kStemLineHeight = 1.4; // times the font size
constexpr double kOptionLineHeight = 1.45;
constexpr double kPaddingUnits = 10;
constexpr double kOptionGapUnits = 4;
constexpr double kOptionPaddingUnits = 6;
constexpr double kConfirmHeightUnits = 22;
constexpr double kConfirmWidthUnits = 90;

// Colour of the option's letter; textColor() gives that of its text. They differ only for a missed
// answer.
QColor letterColor(OptionMark mark) {
    switch (mark) {
    case OptionMark::chosen:
        return theme::color::optionChosen;
    case OptionMark::right:
        return theme::color::optionRight;
    case OptionMark::wrong:
    case OptionMark::missed: // the letter says the choice was wrong, the text that it is right
        return theme::color::optionWrong;
    case OptionMark::plain:
        break;
    }
    return theme::color::optionText;
}

QColor textColor(OptionMark mark) {
    return mark == OptionMark::missed ? theme::color::optionRight : letterColor(mark);
}

// Chained arg() calls fill the lowest numbers still open: the first call takes %1 to %4, the next
// two %5 and %6, the last %7 and %8. A new placeholder has to keep that order. The radius is half
// the button's height, which rounds its ends fully.
QString confirmStyle() {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %5px;"
                          " font-size: %6px; font-weight: 600; }"
                          "QPushButton:hover { background: %3; }"
                          "QPushButton:focus { border: 2px solid %4; }"
                          "QPushButton:disabled { background: %7; color: %8; }")
        .arg(theme::css(theme::color::primary), theme::css(theme::color::onPrimary),
             theme::css(theme::color::primaryHover), theme::css(theme::color::focusFrame))
        .arg(theme::scaled(kConfirmHeightUnits / 2))
        .arg(theme::fontPixels(10))
        .arg(theme::css(theme::color::divider), theme::css(theme::color::textDisabled));
}

// Empties the view and prepares its first block; callers then insert their text at the end. The
// direction is set on both the document's default option and the block, so wrapping and alignment
// follow the text rather than the window.
void startBlock(TextBlockView* view, Qt::LayoutDirection direction, double fontPixels, double lineHeight) {
    view->clear();
    QTextOption option = view->document()->defaultTextOption();
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->document()->setDefaultTextOption(option);
    QTextCursor cursor(view->document());
    QTextBlockFormat block = lineHeightBlock(fontPixels, lineHeight);
    block.setLayoutDirection(direction);
    cursor.setBlockFormat(block);
}

// `text` at the cursor in `format`, with `terms` on the key-word marker. Inserted as text, so a server
// text holding markup shows its tags as they are.
void insertMarked(QTextCursor& cursor, const QString& text, const QStringList& terms,
                  const QTextCharFormat& format) {
    for (const TextRun& run : markTerms(text, terms)) {
        // A fresh copy for each run, so the marker's background does not carry over into the
        // normal text after it.
        QTextCharFormat f = format;
        if (run.highlighted)
            f.setBackground(theme::color::keywordMarker);
        cursor.insertText(run.text, f);
    }
}

} // namespace

// Builds the widgets once; the option buttons come later with the content. The stem is created
// inside _column, so _column has to be initialised before it.
QuestionBodyView::QuestionBodyView(QWidget* parent)
    : QWidget(parent), _scroll(new QScrollArea(this)), _column(new QWidget),
      _stem(new TextBlockView(_column)), _chip(new TypeChipHandler(this)), _pictureBox(new QWidget(this)) {
    setObjectName(QStringLiteral("questionBody"));

    _scroll->setObjectName(QStringLiteral("questionScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setStyleSheet(whiteScrollAreaStyle());

    _stem->setObjectName(QStringLiteral("questionStem"));
    markServerContent(_stem);
    auto* column = new QVBoxLayout(_column);
    column->addWidget(_stem);
    _optionRows = new QVBoxLayout;
    _optionRows->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_optionRows);
    // Under the scrolled text, so it is in view however long the question is.
    //% "确认答案"
    _confirm = new QPushButton(qtTrId("practice_confirm_answer"), this);
    _confirm->setObjectName(QStringLiteral("confirmAnswer"));
    _confirm->setAccessibleName(_confirm->text());
    _confirm->setCursor(Qt::PointingHandCursor);
    _confirm->hide();
    clickOnEnter(_confirm);
    connect(_confirm, &QPushButton::clicked, this, [this] {
        // Checked against the current content at the time of the click, whatever state the button
        // itself is in.
        if (_content.confirmShown && _content.confirmEnabled)
            emit confirmTapped();
    });
    // Takes up the spare height below the options, so a short question stays at the top.
    column->addStretch(1);

    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->setContentsMargins(0, 0, 0, 0);
    // With the stretch of 3 below, 80 spare pixels are split into 50 above the picture and 30
    // under it.
    pictureColumn->addStretch(5); // a little below the middle
    pictureColumn->addWidget(_pictureBox);
    pictureColumn->addStretch(3);
    // Installs itself as the layout of the box; applyScale() and updatePicture() reach it through
    // layout().
    new QHBoxLayout(_pictureBox);
    _pictureBox->hide(); // until a question has a picture: the text takes the whole width

    // The text and the picture beside it scroll together, so a scroll bar (a large font) runs down the
    // card's edge, not between them.
    auto* scrolled = new QWidget;
    _scrolledRow = new QHBoxLayout(scrolled);
    _scrolledRow->setContentsMargins(0, 0, 0, 0);
    _scrolledRow->setSpacing(0);
    // The text has stretch 6 and the picture column starts at 0. updatePicture() raises the latter
    // to 2, so the picture gets about a quarter of the width, or less where the box's maximum
    // width is smaller.
    _scrolledRow->addWidget(_column, 6);
    _scrolledRow->addLayout(pictureColumn, 0);
    _pictureColumn = pictureColumn;
    _scroll->setWidget(scrolled);

    auto* textColumn = new QVBoxLayout(this);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    // Only the scroll area stretches, so the confirm button keeps its height below it.
    textColumn->addWidget(_scroll, 1);
    textColumn->addWidget(_confirm, 0, Qt::AlignHCenter);

    // Last, because it reads the layouts and widgets created above.
    applyScale();
}

QuestionBodyView::~QuestionBodyView() = default;

void QuestionBodyView::setContent(const QuestionBodyContent& content) {
    _content = content;
    const QList<QuestionOption> options = questionOptions(_content.question);
    // Equal options keep their buttons, so a tap that only changes the selection does not replace
    // the button being tapped or take the keyboard focus from it.
    if (options != _options || _optionButtons.size() != options.size()) {
        _options = options;
        rebuildOptions();
    }
    // Must come after _options is updated, since marks and options are matched by index, and
    // before fillOptions(), which reads them. The fill that rebuildOptions() triggers still sees
    // the previous marks; the one below corrects that.
    _marks = optionMarks(_content.question, _options, _content.selectedAnswers, _content.showResult);
    fillStem();
    fillOptions();
    updatePicture();
    updateConfirm();
}

void QuestionBodyView::updateConfirm() {
    _confirm->setVisible(_content.confirmShown);
    _confirm->setEnabled(_content.confirmEnabled);
}

void QuestionBodyView::applyScale() {
    const int padding = theme::scaled(kPaddingUnits);
    _column->layout()->setContentsMargins(padding, padding, padding, padding);
    _column->layout()->setSpacing(theme::scaled(kOptionGapUnits * 2));
    _optionRows->setSpacing(theme::scaled(kOptionGapUnits));
    // Runs over the present buttons only, so rebuildOptions() calls this method again for the ones
    // it creates.
    for (TapButton* button : std::as_const(_optionButtons)) {
        const int inner = theme::scaled(kOptionPaddingUnits);
        button->layout()->setContentsMargins(inner, inner / 2, inner, inner / 2);
    }
    _pictureBox->setFixedHeight(theme::scaled(kPictureBoxHeight));
    _pictureBox->setMaximumWidth(theme::scaled(kPictureBoxWidth));
    // Padding on the right only: on the left the text column's own margin already separates the
    // two.
    _pictureBox->layout()->setContentsMargins(0, 0, padding, 0);
    if (_picture)
        _picture->applyScale();
    _confirm->setFixedSize(theme::scaled(kConfirmWidthUnits), theme::scaled(kConfirmHeightUnits));
    // The style sheet holds sizes in pixels, so it is built anew for each scale.
    _confirm->setStyleSheet(confirmStyle());
    fillStem();
    fillOptions();
}

TapButton* QuestionBodyView::optionButton(const QString& letter) const {
    // Options and buttons are parallel lists; checking both sizes keeps the index valid in either.
    // An unknown letter gives null, which optionText() passes on.
    for (qsizetype i = 0; i < _options.size() && i < _optionButtons.size(); ++i)
        if (_options[i].letter == letter)
            return _optionButtons[i];
    return nullptr;
}

TextBlockView* QuestionBodyView::optionText(const QString& letter) const {
    TapButton* button = optionButton(letter);
    // The cast holds because rebuildOptions() gives each button a TextBlockView as its child.
    return button ? static_cast<TextBlockView*>(button->child()) : nullptr;
}

void QuestionBodyView::rebuildOptions() {
    // Later, not now: the tap that led here may still be running in one of them.
    for (TapButton* button : std::as_const(_optionButtons)) {
        // Taken out of the layout and hidden at once, so the old rows leave no gap while they wait
        // to be deleted.
        _optionRows->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    _optionButtons.clear();
    for (const QuestionOption& option : std::as_const(_options)) {
        auto* text = new TextBlockView;
        // A copy for the lambda below, which outlives this loop and must not refer to an element
        // of _options.
        const QString letter = option.letter;
        auto* button = new TapButton(
            text,
            [this, letter] {
                // Read at the time of the tap, so a button that is kept across setContent() calls
                // follows the latest value.
                if (_content.answerable)
                    emit answerTapped(letter);
            },
            _column);
        button->setObjectName(QStringLiteral("option") + letter);
        markServerContent(button);
        _optionRows->addWidget(button);
        _optionButtons << button;
    }
    // New buttons have neither margins nor text yet; this sets the margins and ends by filling
    // stem and options.
    applyScale();
}

// The content's font size in pixels at the current scale. Stem, letters and option texts share it
// and differ only in weight.
QFont QuestionBodyView::textFont(QFont::Weight weight) const {
    QFont f = font();
    f.setPixelSize(theme::fontPixels(_content.fontSize));
    f.setWeight(weight);
    return f;
}

void QuestionBodyView::fillStem() {
    const QString stem = _content.question.question.value_or(QString());
    const QFont font = textFont(kSemiBold);
    // Chosen for each text on its own, so the stem and an option may run in different directions.
    const Qt::LayoutDirection direction = textDirectionOf(stem, layoutDirection());
    startBlock(_stem, direction, font.pixelSize(), kStemLineHeight);
    _chip->install(_stem->document());
    // An empty list turns marking off: markTerms() then returns the text as a single normal run.
    const QStringList terms =
        _content.keywordsMarked ? keywordTerms(_content.question.explain.value_or(QString())) : QStringList();

    QTextCursor cursor(_stem->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(theme::color::questionText);
    // The insertion order is the reading order: chip, number, stem.
    TypeChipHandler::insert(cursor, _content.question.getQuestionTypeStr(), format.font());
    // Number 12 gives "12.". The dot has no direction of its own and would follow a right-to-left
    // paragraph away from its digits, so there the whole piece is wrapped as one unit.
    const QString number = QString::number(_content.number) + QLatin1Char('.');
    cursor.insertText(direction == Qt::RightToLeft ? leftToRightUnit(number) : number, format);
    insertMarked(cursor, stem, terms, format);
    // Called once everything is inserted, so the view reacts to the finished text and not to a
    // half-filled one.
    _stem->contentChanged();
}

void QuestionBodyView::fillOptions() {
    const QStringList terms =
        _content.keywordsMarked ? keywordTerms(_content.question.explain.value_or(QString())) : QStringList();
    for (qsizetype i = 0; i < _options.size() && i < _optionButtons.size(); ++i) {
        const QuestionOption& option = _options[i];
        // During a rebuild the marks may still be those of the previous question and fewer than
        // the options; the extra options count as plain until setContent() fills again.
        const OptionMark mark = i < _marks.size() ? _marks[i] : OptionMark::plain;
        auto* text = static_cast<TextBlockView*>(_optionButtons[i]->child());
        const Qt::LayoutDirection direction = textDirectionOf(option.text, layoutDirection());
        startBlock(text, direction, textFont(QFont::Normal).pixelSize(), kOptionLineHeight);
        QTextCursor cursor(text->document());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat letter;
        letter.setFont(textFont(kSemiBold));
        letter.setForeground(letterColor(mark));
        const QString prefix = option.letter + QLatin1Char('.');
        cursor.insertText(
            (direction == Qt::RightToLeft ? leftToRightUnit(prefix) : prefix) + QLatin1Char(' '), letter);
        // Letter and text have separate formats because a missed answer shows its letter in the
        // wrong colour and its text in the right one.
        QTextCharFormat body;
        body.setFont(textFont(QFont::Normal));
        body.setForeground(textColor(mark));
        insertMarked(cursor, option.text, terms, body);
        text->contentChanged();
        describeOption(_optionButtons[i], option, mark);
        // The buttons stay enabled when answers are not accepted; the cursor shows the difference,
        // and the tap handler ignores the tap.
        _optionButtons[i]->setCursor(_content.answerable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void QuestionBodyView::updatePicture() {
    // A path of blanks counts as no picture.
    const QString path = _content.question.image.value_or(QString()).trimmed();
    // The picture column takes a share of the width only while there is a picture.
    _scrolledRow->setStretchFactor(_pictureColumn, path.isEmpty() ? 0 : 2);
    _pictureBox->setVisible(!path.isEmpty());
    if (path.isEmpty()) {
        if (_picture) {
            _picture->hide();
            _picture->deleteLater();
            // Cleared along with the delayed deletion, so the next picture gets a new widget and
            // applyScale() does not touch the old one.
            _picture = nullptr;
        }
        return;
    }
    if (_picture) {
        // The existing widget is kept and only given the new path, so moving between questions
        // with pictures does not rebuild it.
        _picture->setPath(path);
        return;
    }
    _picture = new ZoomableImage(path, kPictureBoxWidth, kPictureHeight, _pictureBox);
    _pictureBox->layout()->addWidget(_picture);
    _pictureBox->layout()->setAlignment(_picture, Qt::AlignCenter);
}

// Gives screen readers what the colours show: the name holds the letter and the text, the
// description the state.
void QuestionBodyView::describeOption(QWidget* button, const QuestionOption& option, OptionMark mark) {
    button->setAccessibleName(option.letter + QStringLiteral(". ") + option.text);
    QString state;
    switch (mark) {
    case OptionMark::chosen:
        //% "已选"
        state = qtTrId("practice_option_chosen");
        break;
    case OptionMark::right:
        //% "正确答案"
        state = qtTrId("exam_right_answer");
        break;
    case OptionMark::wrong:
        //% "选错"
        state = qtTrId("practice_option_wrong");
        break;
    case OptionMark::missed:
        //% "漏选的正确答案"
        state = qtTrId("practice_option_missed");
        break;
    case OptionMark::plain:
        break;
    }
    // Also set when empty: a button kept from an earlier call would otherwise still announce its
    // old state after going back to plain.
    button->setAccessibleDescription(state);
}

void QuestionBodyView::paintEvent(QPaintEvent*) {
    // Fills the whole widget, including the strip around the confirm button that the scroll area
    // does not cover.
    QPainter(this).fillRect(rect(), theme::color::surface);
}
