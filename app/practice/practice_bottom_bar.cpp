/*
 * Builds and lays out the practice page's bottom bar and paints its tally badges. The bar holds no
 * session data: setters push counts, progress and the keyword and collect states in, and clicks
 * leave as signals. Everything that changes a tool's look or size ends in the same two steps:
 * fitTools picks the padding that the scroll area's width allows, then placeTools compares the
 * bar's width with what one line needs and moves the tools between the two lines. Both measure the
 * tools without padding, so the padding in force never sways either decision. Tools are addressed
 * by index, so the table, the Tool enum and the three parallel lists must keep one order.
 */
#include "practice/practice_bottom_bar.h"

#include "generated/intl/l10n.h"
#include "practice/practice_widgets_p.h"
#include "question_views/practice_icons.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// These sizes are in page units, not pixels; they are converted when a scale is applied, so a new
// scale needs another applyScale call.
constexpr double kSideUnits = 12;
constexpr double kGapUnits = 8;
constexpr double kNavWidthUnits = 96;
constexpr double kNavHeightUnits = 36;
constexpr double kNavFontUnits = 13;
constexpr double kBadgeHeightUnits = 22;
constexpr double kBadgeFontUnits = 12;
constexpr double kProgressFontUnits = 13;
constexpr double kToolIconUnits = 20;
constexpr double kToolFontUnits = 9;
// The most padding a tool gets on its left and right; fitTools may go down to 0.
constexpr double kToolPaddingUnits = 4;

// One row per tool. The caption is kept as a catalogue id and translated in the bar's constructor,
// because a static table may be initialised before any translator is installed. A null key means
// that the tooltip is the caption alone.
struct ToolSpec {
    PracticeIcon icon;
    const char* captionId; // catalogue id
    const char* objectName;
    const char* key; // the shortcut, shown in the tooltip ("space" is the space bar)
};
// In the order of PracticeBottomBar::Tool.
const ToolSpec kTools[] = {
    //% "题卡"
    {PracticeIcon::grid, QT_TRID_NOOP("practice_tool_card"), "answerCardTool", "K"},
    //% "收藏"
    {PracticeIcon::star, QT_TRID_NOOP("practice_tool_collect"), "collectTool", "S"},
    //% "语音技巧"
    {PracticeIcon::headphones, QT_TRID_NOOP("practice_tool_skill"), "skillTipTool", nullptr},
    //% "读题"
    {PracticeIcon::microphone, QT_TRID_NOOP("practice_tool_read"), "readAloudTool", "space"},
    //% "关键字"
    {PracticeIcon::text, QT_TRID_NOOP("practice_tool_keyword"), "keywordTool", nullptr},
    //% "设置"
    {PracticeIcon::gear, QT_TRID_NOOP("practice_tool_settings"), "settingsTool", nullptr},
};

// Must not be given null; the constructor checks the key first. Any key other than "space" is
// shown as written, so "K" stays "K".
QString keyName(const char* key) {
    //% "空格"
    return qstrcmp(key, "space") == 0 ? qtTrId("practice_key_space") : QString::fromLatin1(key);
}

QString onOff(bool on) {
    if (on)
        //% "已开启"
        return qtTrId("practice_state_on");
    //% "已关闭"
    return qtTrId("practice_state_off");
}
} // namespace

// ---------------------------------------------------------------- TallyBadge

TallyBadge::TallyBadge(bool right, QWidget* parent) : QWidget(parent), _right(right) {
    setObjectName(right ? QStringLiteral("rightTally") : QStringLiteral("wrongTally"));
    //% "答对"
    setAccessibleName(right ? qtTrId("practice_card_right")
                            //% "答错"
                            : qtTrId("practice_card_wrong"));
    // Set here as well as in setCount, which returns early when the count is unchanged: a first
    // setCount(0) would otherwise leave the description empty.
    setAccessibleDescription(QString::number(_count));
    applyScale();
}

QColor TallyBadge::color() const {
    return _right ? theme::color::tallyRight : theme::color::tallyWrong;
}

void TallyBadge::setCount(int count) {
    if (count == _count)
        return;
    _count = count;
    setAccessibleDescription(QString::number(_count));
    // The hint depends on the digits, so going from 9 to 10 needs a new layout as well as a
    // repaint.
    updateGeometry();
    update();
}

void TallyBadge::applyScale() {
    // The font comes before updateGeometry because sizeHint measures the count with it.
    setFont(theme::font(this, kBadgeFontUnits, QFont::Bold));
    setFixedHeight(theme::scaled(kBadgeHeightUnits));
    updateGeometry();
}

// Padding, mark, gap, text, padding: if a unit is one pixel and the count is 14 wide, 6 + 12 + 3 +
// 14 + 6 = 41. The same 6, 12 and 3 are repeated in paintEvent, so change them in both places.
QSize TallyBadge::sizeHint() const {
    const int h = theme::scaled(kBadgeHeightUnits);
    const int pad = theme::scaled(6);
    const int mark = theme::scaled(12);
    const int text = fontMetrics().horizontalAdvance(QString::number(_count));
    return {pad + mark + theme::scaled(3) + text + pad, h};
}

void TallyBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // As a QRectF, right() is the true edge; QRect::right() would be one pixel less. A radius of
    // half the height makes the ends semicircles.
    const QRectF r(rect());
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, color());
    const int pad = theme::scaled(6);
    const int mark = theme::scaled(12);
    // The mark leads, the count follows: from the right in a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF markBox(rtl ? r.right() - pad - mark : r.left() + pad, r.center().y() - mark / 2.0, mark,
                         mark);
    paintPracticeIcon(p, markBox, _right ? PracticeIcon::check : PracticeIcon::cross,
                      theme::color::onPrimary);
    p.setPen(theme::color::onPrimary);
    p.setFont(font());
    const double gap = theme::scaled(3);
    const QRectF textBox =
        rtl ? QRectF(r.left() + pad, r.top(), markBox.left() - gap - r.left() - pad, r.height())
            : QRectF(markBox.right() + gap, r.top(), r.right() - pad - markBox.right(), r.height());
    // The side is already chosen from the layout direction; AlignAbsolute stops Qt from mirroring
    // it a second time in a right-to-left layout.
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               QString::number(_count));
}

// ---------------------------------------------------------------- PracticeBottomBar

PracticeBottomBar::PracticeBottomBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("practiceBottomBar"));
    const S& s = S::current();
    _previous = practice_ui::textButton(
        s.exam_btn_pre(), QStringLiteral("previousButton"), practice_ui::ButtonLook::light,
        [this] { emit previousClicked(); }, this);
    // The arrows mirror with the layout direction: "previous" points right when reading runs from
    // right to left.
    _previous->setToolTip(s.exam_btn_pre() + QStringLiteral(" (") +
                          (layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←")) +
                          QLatin1Char(')'));
    _next = practice_ui::textButton(
        s.exam_btn_next(), QStringLiteral("nextButton"), practice_ui::ButtonLook::filled,
        [this] { emit nextClicked(); }, this);
    _next->setToolTip(s.exam_btn_next() + QStringLiteral(" (") +
                      (layoutDirection() == Qt::RightToLeft ? QStringLiteral("←") : QStringLiteral("→")) +
                      QLatin1Char(')'));
    _rightBadge = new TallyBadge(true, this);
    _wrongBadge = new TallyBadge(false, this);
    _progress = plainLabel(QString(), this);
    _progress->setObjectName(QStringLiteral("progressLabel"));
    //% "进度"
    _progress->setAccessibleName(qtTrId("practice_progress"));
    _progress->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::textSecondary)));

    // Created without a parent; the scroll area takes ownership in setWidget below.
    _toolRow = new QWidget;
    _toolRow->setObjectName(QStringLiteral("practiceTools"));
    auto* toolLayout = new QHBoxLayout(_toolRow);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->addStretch(1); // the tools keep to the trailing end
    for (const ToolSpec& spec : kTools) {
        // The list's size before the append is this tool's index, so the table row and the enum
        // value have to match. The value is captured by copy, as the loop variable is gone by the
        // time of a click.
        const Tool tool = Tool(_tools.size());
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setSpacing(0);
        auto* icon = new PracticeIconView(spec.icon, theme::color::textSecondary, content);
        auto* caption = plainLabel(qtTrId(spec.captionId), content);
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addWidget(caption, 0, Qt::AlignHCenter);
        auto* button = new TapButton(
            content, [this, tool] { emit toolClicked(tool); }, _toolRow);
        button->setObjectName(QString::fromLatin1(spec.objectName));
        button->setAccessibleName(caption->text());
        button->setToolTip(spec.key
                               ? caption->text() + QStringLiteral(" (") + keyName(spec.key) + QLatin1Char(')')
                               : caption->text());
        toolLayout->addWidget(button);
        _tools << button;
        _toolIcons << icon;
        _toolCaptions << caption;
    }

    _toolScroll = new QScrollArea(this);
    _toolScroll->setObjectName(QStringLiteral("practiceToolScroll"));
    _toolScroll->setFrameShape(QFrame::NoFrame);
    // The area itself takes no keyboard focus, so it is not an extra stop among the buttons.
    _toolScroll->setFocusPolicy(Qt::NoFocus);
    _toolScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _toolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the row grow to the area's width, which gives the leading stretch room to push the
    // tools to the trailing end. When the area is narrower than the row's minimum, the row keeps
    // that minimum and scrolls.
    _toolScroll->setWidgetResizable(true);
    _toolScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _toolScroll->setWidget(_toolRow);
    // The area's width can change without the bar being resized, for instance when a neighbour on
    // the line grows, so its own resizes are watched.
    _toolScroll->installEventFilter(this);
    _toolScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    _toolLine = new QHBoxLayout;
    _mainLine = new QHBoxLayout;
    lines->addLayout(_toolLine);
    lines->addLayout(_mainLine, 1);
    _mainLine->addWidget(_previous);
    _mainLine->addWidget(_next);
    _mainLine->addWidget(_rightBadge);
    _mainLine->addWidget(_wrongBadge);
    _mainLine->addWidget(_progress);
    // The tools start as the last item of the main line, matching _stacked == false; placeTools
    // moves them only when that flag changes.
    _mainLine->addWidget(_toolScroll, 1);
    // Needs the tool lists, the scroll area and both lines, since it ends in fitTools and
    // placeTools; keep it after they are all built.
    colourKeywordTool();
    applyScale();
}

PracticeBottomBar::~PracticeBottomBar() = default;

void PracticeBottomBar::setTally(int right, int wrong) {
    _rightBadge->setCount(right);
    _wrongBadge->setCount(wrong);
}

void PracticeBottomBar::setProgress(int number, int total) {
    // For question 3 of 20 the label shows "3/20", while the accessible description spells it out
    // as a sentence.
    _progress->setText(QString::number(number) + QLatin1Char('/') + QString::number(total));
    //% "第 %1 题，共 %2 题"
    _progress->setAccessibleDescription(qtTrId("practice_progress_value").arg(number).arg(total));
}

QString PracticeBottomBar::progressText() const {
    return _progress->text();
}

void PracticeBottomBar::setKeywordOn(bool on) {
    _keywordOn = on;
    colourKeywordTool();
}

void PracticeBottomBar::setCollected(bool collected) {
    _collected = collected;
    colourKeywordTool();
}

// Refreshes the collect star as well as the keyword tool, and so serves both setters. It can be
// called repeatedly, as it derives everything from _keywordOn and _collected.
void PracticeBottomBar::colourKeywordTool() {
    const int i = int(Tool::keyword);
    const QColor colour = _keywordOn ? theme::color::primary : theme::color::textSecondary;
    _toolIcons[i]->setColor(colour);
    _toolCaptions[i]->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(colour)));
    // This also greys the star's caption for a moment; the star's own colour is set further down,
    // so that part has to stay after the loop.
    for (qsizetype t = 0; t < _toolCaptions.size(); ++t)
        if (t != i)
            _toolCaptions[t]->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                                .arg(theme::css(theme::color::textSecondary)));
    _tools[i]->setAccessibleDescription(onOff(_keywordOn));

    const int star = int(Tool::collect);
    const QColor starColour = _collected ? theme::color::collected : theme::color::textSecondary;
    _toolIcons[star]->setIcon(_collected ? PracticeIcon::starFilled : PracticeIcon::star);
    _toolIcons[star]->setColor(starColour);
    //% "已收藏"
    const QString starCaption =
        _collected ? qtTrId("practice_tool_collected") : qtTrId("practice_tool_collect");
    // The text changes before fitTools runs, because the tools' width is read from the captions'
    // size hints.
    _toolCaptions[star]->setText(starCaption);
    _toolCaptions[star]->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(starColour)));
    _tools[star]->setAccessibleName(starCaption);
    _tools[star]->setAccessibleDescription(onOff(_collected));
    fitTools(); // "已收藏" is wider than "收藏"
    placeTools();
}

// The order matters: spacings, fonts and icon sizes first, then fitTools, which measures them,
// then the area's minimum height from the finished row, and last placeTools, which uses that
// height for the stacked bar.
void PracticeBottomBar::applyScale() {
    const int side = theme::scaled(kSideUnits);
    for (QHBoxLayout* line : {_mainLine, _toolLine}) {
        line->setContentsMargins(side, 0, side, 0);
        line->setSpacing(theme::scaled(kGapUnits));
    }
    practice_ui::applyTextButton(_previous, kNavWidthUnits, kNavHeightUnits, kNavFontUnits);
    practice_ui::applyTextButton(_next, kNavWidthUnits, kNavHeightUnits, kNavFontUnits);
    _rightBadge->applyScale();
    _wrongBadge->applyScale();
    _progress->setFont(theme::font(this, kProgressFontUnits, QFont::Bold));
    _toolRow->layout()->setSpacing(theme::scaled(2));
    for (qsizetype i = 0; i < _tools.size(); ++i) {
        _tools[i]->child()->layout()->setSpacing(theme::scaled(2));
        _toolIcons[i]->setSide(theme::scaled(kToolIconUnits));
        _toolCaptions[i]->setFont(theme::font(this, kToolFontUnits));
    }
    _toolScroll->horizontalScrollBar()->setFixedHeight(qMax(4, theme::scaled(3)));
    fitTools();
    _toolScroll->setMinimumHeight(_toolRow->sizeHint().height());
    placeTools();
}

// Each tool is as wide as the wider of its icon and caption. With icons of 20, captions of 18, 18,
// 36, 18, 27 and 18, gaps of 2 and no button margins, that is 20 + 20 + 36 + 20 + 27 + 20 + 5 × 2
// = 153.
int PracticeBottomBar::bareToolsWidth() const {
    const auto* row = static_cast<QHBoxLayout*>(_toolRow->layout());
    int bare = row->spacing() * int(_tools.size() - 1);
    for (qsizetype i = 0; i < _tools.size(); ++i) {
        // These are the button's own margins; the variable padding lives in the layout of its
        // child and is left out.
        const QMargins frame = _tools[i]->layout() ? _tools[i]->layout()->contentsMargins() : QMargins();
        const int icon = std::max(_toolIcons[i]->sizeHint().width(), _toolIcons[i]->minimumWidth());
        bare += std::max(icon, _toolCaptions[i]->sizeHint().width()) + frame.left() + frame.right();
    }
    return bare;
}

void PracticeBottomBar::placeTools() {
    // What the one line needs: the navigation, the tally, the progress and the tools without padding.
    const int gap = _mainLine->spacing();
    // Five widgets, each with one gap after it, plus both side margins and the bare tools. With
    // sides of 12, tools of 153, buttons of 96, badges and progress of 40 and gaps of 8: 24 + 153
    // + 2 × 104 + 3 × 48 = 529, so a bar of 528 stacks and one of 529 does not.
    int needed = 2 * theme::scaled(kSideUnits) + bareToolsWidth();
    for (QWidget* w : std::initializer_list<QWidget*>{_previous, _next, _rightBadge, _wrongBadge, _progress})
        needed += std::max(w->sizeHint().width(), w->minimumWidth()) + gap;
    // A bar with no width yet counts as one line.
    const bool stacked = width() > 0 && width() < needed;
    if (stacked != _stacked) {
        _stacked = stacked;
        if (stacked) {
            _mainLine->removeWidget(_toolScroll);
            // The stretch takes the place of the tools and keeps the remaining widgets at the
            // leading end.
            _mainLine->addStretch(1);
            _toolLine->addWidget(_toolScroll, 1);
        } else {
            _toolLine->removeWidget(_toolScroll);
            // The stretch has to be the last item here, so append nothing to the main line while
            // stacked. takeAt hands over ownership, hence the delete.
            delete _mainLine->takeAt(_mainLine->count() - 1); // the stretch
            _mainLine->addWidget(_toolScroll, 1);
        }
    }
    const int line = theme::scaled(kHeightUnits);
    // With a line of 58 and tools 40 high, the stacked bar is 58 + 40 + 4 = 102.
    setFixedHeight(_stacked ? line + _toolScroll->minimumHeight() + theme::scaled(4) : line);
    _toolLine->setContentsMargins(_mainLine->contentsMargins().left(), _stacked ? theme::scaled(4) : 0,
                                  _mainLine->contentsMargins().right(), 0);
}

void PracticeBottomBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // placeTools may change the height and so cause another resize; the choice depends on the
    // width alone, so the second pass settles at once.
    placeTools();
}

// Shares the spare width among the two sides of each tool. With 153 bare and 189 available, 36 /
// 12 gives 3 a side; from 201 up it stays at a full padding of 4, and below 165 it is 0.
void PracticeBottomBar::fitTools() {
    const int full = theme::scaled(kToolPaddingUnits);
    // The row's width without padding, from what the tools show (not from layouts that may not have
    // caught up with a new caption or scale yet).
    const int bare = bareToolsWidth();
    const int sides = 2 * int(_tools.size());
    const int available = _toolScroll->width();
    const int pad = std::clamp((available - bare) / sides, 0, full);
    // _toolPadding starts at -1, which the clamp cannot return, so the first call always writes
    // the margins.
    if (pad == _toolPadding)
        return;
    _toolPadding = pad;
    for (TapButton* tool : std::as_const(_tools))
        tool->child()->layout()->setContentsMargins(pad, full / 2, pad, full / 2);
}

bool PracticeBottomBar::toolsScroll() const {
    // The range is 0 while the row fits; it is set by the scroll area's layout, so ask only after
    // the bar has been laid out.
    return _toolScroll->horizontalScrollBar()->maximum() > 0;
}

bool PracticeBottomBar::eventFilter(QObject* watched, QEvent* event) {
    // The area already has its new width when this event arrives. The event is passed on, not
    // consumed, so the area still lays itself out.
    if (watched == _toolScroll && event->type() == QEvent::Resize)
        fitTools();
    return QWidget::eventFilter(watched, event);
}

// The order is the same whether the tools are stacked or not, even though they then stand above
// the navigation buttons.
QList<QWidget*> PracticeBottomBar::tabOrder() const {
    QList<QWidget*> order{_previous, _next};
    for (TapButton* tool : _tools)
        order << tool;
    return order;
}

void PracticeBottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::color::surface);
    // Drawn after the fill, which would otherwise cover this one-pixel top line.
    p.fillRect(QRect(0, 0, width(), 1), theme::color::outline);
}
