/*
 * Lays out and paints a fixed-height bar with a back button, an optional subtitle and a title. The
 * button and subtitle sit in a horizontal row layout, while the title stays out of it and gets its
 * geometry from placeTitle. That method works from the bar's width and the back button's size
 * hint, so it runs again after a resize, a scale change, a layout request or a direction change.
 * The title and subtitle labels keep their whole text and cut a copy to the current width.
 */
#include "question_views/question_header_bar.h"

#include "generated/intl/l10n.h"
#include "question_views/tap_button.h"
#include "question_views/text_style.h"
#include "question_views/view_icons.h"
#include "theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {
// Design units: these go through theme::scaled or theme::font before they reach a widget. The
// share below is a plain fraction of the bar's actual width.
constexpr double kTitleFontUnits = 14;
constexpr double kTextFontUnits = 12;
constexpr double kBackIconUnits = 15;
constexpr double kLogoUnits = 22;
constexpr double kSideGapUnits = 8;
// The part of the bar's width at each end that belongs to the back button and the subtitle.
constexpr double kSideShare = 0.28;

} // namespace

// ---------------------------------------------------------------- ElidedLabel

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent), _color(theme::color::onPrimary) {
    // Preferred lets the row squeeze the label below its size hint, down to the width of one
    // ellipsis, while Fixed holds it to the height of one line.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
    if (text == _text)
        return;
    _text = text;
    setToolTip(text);
    // The size hint follows the text, so an enclosing layout has to ask for it again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

QString ElidedLabel::shownText() const {
    // Line breaks in a server text would draw as nothing; one line it is.
    QString line = _text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return fontMetrics().elidedText(line, Qt::ElideRight, width());
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment;
    update();
}

void ElidedLabel::setColor(const QColor& color) {
    _color = color;
    update();
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(_text) + 2, fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(_color);
    // visualAlignment moves the leading default to the right edge in a right-to-left layout; a
    // centred alignment stays as it is.
    p.setFont(font());
    // Drawn as plain text: no markup, no mnemonics.
    p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), _alignment)), shownText());
}

// ---------------------------------------------------------------- QuestionHeaderBar

QuestionHeaderBar::QuestionHeaderBar(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("questionHeaderBar"));
    setAttribute(Qt::WA_StyledBackground, false);

    // Created without a parent and handed to the TapButton below. applyScale reaches this row
    // again through _back->child(), so the content must keep a layout.
    auto* backContent = new QWidget;
    auto* backRow = new QHBoxLayout(backContent);
    backRow->setSpacing(0);
    _backIcon = new IconView(IconView::Kind::back, theme::color::onPrimary, backContent);
    _backText = new QLabel(S::current().page_back(), backContent);
    _backText->setTextFormat(Qt::PlainText);
    _backText->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(theme::css(theme::color::onPrimary)));
    backRow->addWidget(_backIcon, 0, Qt::AlignVCenter);
    backRow->addWidget(_backText, 0, Qt::AlignVCenter);
    _back = new TapButton(
        backContent, [this] { emit backClicked(); }, this);
    _back->setObjectName(QStringLiteral("headerBack"));
    _back->setAccessibleName(S::current().page_back());

    // The brand stays part of the row but is never shown.
    _brand = new QWidget(this);
    auto* brandRow = new QHBoxLayout(_brand);
    brandRow->setContentsMargins(0, 0, 0, 0);
    _brandLogo = new QLabel(_brand);
    _brandName = new QLabel(S::current().appName(), _brand);
    _brandName->setTextFormat(Qt::PlainText);
    brandRow->addWidget(_brandLogo);
    brandRow->addWidget(_brandName);
    // A hidden widget takes neither width nor spacing in the row, so the subtitle follows the back
    // button directly.
    _brand->hide();

    _subtitle = new ElidedLabel(this);
    _subtitle->setObjectName(QStringLiteral("headerSubtitle"));
    _title = new ElidedLabel(this);
    _title->setObjectName(QStringLiteral("headerTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->addWidget(_back, 0, Qt::AlignVCenter);
    row->addWidget(_brand, 0, Qt::AlignVCenter);
    row->addWidget(_subtitle, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // These calls come last because setTitle and applyScale run placeTitle, which needs the back
    // button, the subtitle and the row layout to exist.
    setTitle(title);
    setSubtitle(subtitle);
    applyScale();
}

QuestionHeaderBar::~QuestionHeaderBar() = default;

void QuestionHeaderBar::setTitle(const QString& title) {
    _title->setText(title);
    placeTitle();
}

void QuestionHeaderBar::setSubtitle(const QString& subtitle) {
    _subtitle->setText(subtitle);
    _subtitle->setVisible(!subtitle.isEmpty());
}

QString QuestionHeaderBar::title() const {
    return _title->text();
}

QString QuestionHeaderBar::subtitle() const {
    return _subtitle->text();
}

void QuestionHeaderBar::applyScale() {
    const int height = theme::scaled(kHeightUnits);
    setFixedHeight(height);
    // The cast relies on the constructor having installed a QHBoxLayout on the bar.
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(theme::scaled(4), 0, theme::scaled(kSideGapUnits), 0);
    row->setSpacing(theme::scaled(kSideGapUnits));

    _backIcon->setSide(theme::scaled(kBackIconUnits));
    _backText->setFont(theme::font(this, kTextFontUnits, QFont::Normal));
    _back->child()->layout()->setContentsMargins(theme::scaled(4), 0, theme::scaled(6), 0);
    _back->child()->layout()->setSpacing(theme::scaled(2));
    _back->setFixedHeight(height - 2 * theme::scaled(3));
    const int radius = theme::scaled(4);
    // The two decorations differ in their first colour alone, so taking the focus leaves the
    // numbers and the last colour unchanged.
    _back->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, theme::color::primaryPressed});
    _back->setFocusedDecoration(FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius,
                                                theme::color::primaryPressed});

    const int logo = theme::scaled(kLogoUnits);
    _brandLogo->setPixmap(QPixmap(QStringLiteral(":/app_icon.png"))
                              .scaled(logo, logo, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    _brandName->setFont(theme::font(this, kTextFontUnits, kSemiBold));
    _subtitle->setFont(theme::font(this, kTextFontUnits, QFont::Normal));
    _title->setFont(theme::font(this, kTitleFontUnits, QFont::Bold));
    placeTitle();
}

void QuestionHeaderBar::placeTitle() {
    // Centred over the whole bar; the back button and the subtitle keep a share of each side for
    // themselves, so the two never overlap.
    const int gap = theme::scaled(kSideGapUnits);
    // With a scale of 1, a bar 800 wide and a back button 50 wide, side is the larger of 66 and
    // 224, so 224. The subtitle may then take 224 - 50 - 24 = 150. After the left margin of 4, the
    // button and the spacing of 8 it ends at 212, which leaves 12 before the title starts at 224.
    const int side = qMax(_back->sizeHint().width() + 2 * gap, int(this->width() * kSideShare));
    const int subtitleRoom = qMax(0, side - _back->sizeHint().width() - 3 * gap);
    // Setting a maximum width makes Qt post another LayoutRequest, which event() answers by
    // calling this method again. The comparison ends that cycle, since the second pass finds the
    // width unchanged.
    if (_subtitle->maximumWidth() != subtitleRoom) {
        _subtitle->setMaximumWidth(subtitleRoom);
        // The row was laid out for this size already; lay it out again with the new room at once.
        layout()->invalidate();
        layout()->activate();
    }
    // On a very narrow bar the two sides can need more than the whole width; the title then
    // shrinks to zero instead of getting a negative width.
    const int width = qMax(0, this->width() - 2 * side);
    _title->setGeometry((this->width() - width) / 2, 0, width, height());
    _title->raise();
}

bool QuestionHeaderBar::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The back button's size is known for sure once its new fonts have been laid out.
    if (event->type() == QEvent::LayoutRequest)
        placeTitle();
    return handled;
}

void QuestionHeaderBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTitle();
}

// The row layout mirrors itself. The title keeps equal room on both sides, so the same calculation
// serves both directions.
void QuestionHeaderBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        placeTitle();
}

void QuestionHeaderBar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), theme::color::primary);
}
