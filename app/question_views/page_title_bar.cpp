/*
 * Lays out and paints a gradient bar with a back button, a centred title and an optional pill.
 * Only the back button sits in the row layout; place() positions the title and the pill by hand,
 * so whatever changes a text, a font, the bar's size or its direction has to lead there.
 * applyScale() derives the sizes from the one height and ends in place(). The pill's background is
 * drawn by the bar's own paintEvent from the pill's geometry, not by the label.
 */
#include "question_views/page_title_bar.h"

#include "question_views/question_header_bar.h"
#include "question_views/symbol_icons.h"
#include "question_views/tap_button.h"
#include "theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace {
// Shares of the bar's height.
constexpr double kTitleFont = 0.42;
constexpr double kTextFont = 0.34;
constexpr double kIconSide = 0.42;
constexpr double kSideGap = 0.3;
constexpr double kPillHeight = 0.62;

} // namespace

PageTitleBar::PageTitleBar(const QString& title, const QString& backText, double heightUnits, QWidget* parent)
    : QWidget(parent), _heightUnits(heightUnits) {
    setObjectName(QStringLiteral("pageTitleBar"));
    auto* backContent = new QWidget;
    auto* backRow = new QHBoxLayout(backContent);
    _backIcon = new SymbolView(Symbol::backArrow, theme::color::onPrimary, backContent);
    _backText = new QLabel(backText, backContent);
    _backText->setTextFormat(Qt::PlainText);
    _backText->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::onPrimary)));
    backRow->addWidget(_backIcon, 0, Qt::AlignVCenter);
    backRow->addWidget(_backText, 0, Qt::AlignVCenter);
    _back = new TapButton(
        backContent, [this] { emit backClicked(); }, this);
    _back->setObjectName(QStringLiteral("titleBarBack"));
    _back->setAccessibleName(backText);

    _title = new ElidedLabel(this);
    _title->setObjectName(QStringLiteral("titleBarTitle"));
    _title->setAlignment(Qt::AlignCenter);
    // place() raises the title above its siblings, so it must let mouse events through to whatever
    // lies below it.
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);
    _title->setText(title);

    _pill = new ElidedLabel(this);
    _pill->setObjectName(QStringLiteral("titleBarPill"));
    _pill->setAlignment(Qt::AlignCenter);
    _pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    _pill->hide();

    // This layout must exist before applyScale() runs, which casts layout() to QHBoxLayout and
    // sets its margins.
    auto* row = new QHBoxLayout(this);
    row->addWidget(_back, 0, Qt::AlignVCenter);
    row->addStretch(1);
    applyScale();
}

PageTitleBar::~PageTitleBar() = default;

void PageTitleBar::setTitle(const QString& title) {
    _title->setText(title);
    place();
}

QString PageTitleBar::title() const {
    return _title->text();
}

QString PageTitleBar::backText() const {
    return _backText->text();
}

void PageTitleBar::setBackText(const QString& text) {
    _backText->setText(text);
    _back->setAccessibleName(text);
}

void PageTitleBar::setPillText(const QString& text) {
    _pill->setText(text);
    _pill->setVisible(!text.isEmpty());
    // Showing, hiding or resizing the pill also changes the room left for the title, so both are
    // placed again.
    place();
}

QString PageTitleBar::pillText() const {
    return _pill->text();
}

bool PageTitleBar::isPillShown() const {
    // isVisibleTo() tells whether the pill would show along with the bar, so the answer is right
    // even before the bar itself is on screen; isVisible() would be false then.
    return _pill->isVisibleTo(this);
}

void PageTitleBar::applyScale() {
    const double h = _heightUnits;
    const int height = theme::scaled(h);
    setFixedHeight(height);
    auto* row = static_cast<QHBoxLayout*>(layout());
    const int gap = theme::scaled(h * kSideGap);
    row->setContentsMargins(gap / 2, 0, gap, 0);
    _backIcon->setSide(theme::scaled(h * kIconSide));
    _backText->setFont(theme::font(this, h * kTextFont, QFont::Normal));
    _back->child()->layout()->setContentsMargins(gap / 3, 0, gap / 2, 0);
    _back->child()->layout()->setSpacing(qMax(1, gap / 5));
    // Leaves 8% of the bar's height free above and below the button, and keeps at least one pixel
    // when the bar is tiny.
    _back->setFixedHeight(qMax(1, height - 2 * theme::scaled(h * 0.08)));
    const int radius = theme::scaled(h * 0.15);
    // Both decorations use the same 3 and the same radius, so gaining focus changes only colours.
    _back->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, Qt::transparent});
    _back->setFocusedDecoration(FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius,
                                                theme::color::primaryPressed});
    _title->setFont(theme::font(this, h * kTitleFont, QFont::Bold));
    _pill->setFont(theme::font(this, h * kTextFont * 0.9, QFont::Medium));
    _pill->setColor(theme::color::onPrimary);
    // Comes last because the new fonts and margins change the size hints that place() measures.
    place();
}

void PageTitleBar::place() {
    // The title is centred over the whole bar; the back button and the pill keep their ends of it.
    const int gap = theme::scaled(_heightUnits * kSideGap);
    const int pillHeight = theme::scaled(_heightUnits * kPillHeight);
    // The text plus a gap on each side, but at most a quarter of the bar: in a bar 800 wide, a
    // hint of 100 with gap 10 gives 120, under the limit of 200. A hidden pill counts as 0.
    const int pillWidth =
        _pill->isVisibleTo(this) ? qMin(_pill->sizeHint().width() + 2 * gap, qMax(0, width() / 4)) : 0;
    if (pillWidth > 0) {
        // At the trailing end: the right, or the left in a right-to-left layout (the back button has the
        // other end).
        const int x = layoutDirection() == Qt::RightToLeft ? gap : width() - gap - pillWidth;
        _pill->setGeometry(x, (height() - pillHeight) / 2, pillWidth, pillHeight);
        _pill->raise();
    }
    // The wider end is reserved on both sides, which keeps the title centred on the bar. With a
    // back button of 90, gap 10 and a pill of 120, side is max(100, 140) = 140, so a bar of 800
    // leaves 520 for the title.
    const int side = qMax(_back->sizeHint().width() + gap, pillWidth + 2 * gap);
    const int titleWidth = qMax(0, width() - 2 * side);
    _title->setGeometry((width() - titleWidth) / 2, 0, titleWidth, height());
    _title->raise();
    // The bar paints the pill's background itself, so it must repaint when the pill moves.
    update();
}

bool PageTitleBar::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The row layout does not know the title and the pill, so a new layout pass or a flipped
    // direction has to move them here.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::LayoutDirectionChange)
        place();
    return handled;
}

void PageTitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PageTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, theme::color::primary);
    gradient.setColorAt(1, theme::color::primaryLight);
    p.fillRect(rect(), gradient);
    if (_pill->isVisibleTo(this)) {
        // The pill: translucent white behind the category name.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::withAlpha(theme::color::onPrimary, 64));
        const QRectF box = QRectF(_pill->geometry());
        // A radius of half the height makes the ends full half circles.
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
}
