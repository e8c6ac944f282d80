/*
 * Shows one traffic sign at a time from a list in a modal card, with buttons and arrow keys to
 * step through the list. The constructor builds the widgets once; after that, showSign() refills
 * them from the current index and applyScale() sizes them from one shared unit. Stepping changes
 * the index and then calls showSign(), while a resize of the overlay surface only runs
 * applyScale(). The coroutine at the end opens the dialog and finishes when the dialog does.
 */
#include "traffic_signs/sign_detail_dialog.h"

#include "question_views/symbol_icons.h"
#include "question_views/tap_button.h"
#include "theme.h"
#include "traffic_signs/sign_picture.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"
#include "widgets/translated.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A reference into the palette in force, not a copy, so painting reads the value current at that
// moment.
const QColor& kBandGreen = theme::color::green500;

// Design units (of the 800 × 600 dialog).
constexpr double kRadius = 16;
constexpr double kHeader = 56;
constexpr double kArrowSlot = 50;
constexpr double kArrowIcon = 40;
constexpr double kCategoryFont = 22;
constexpr double kPositionFont = 16;
constexpr double kNameFont = 26;
constexpr double kCodeFont = 17;
constexpr double kDescriptionFont = 18;
constexpr double kNoteFont = 16;
constexpr double kPictureSide = 230;

// applyScale() casts the button's child() back to SymbolView without a check, so the content made
// here has to stay a SymbolView.
TapButton* symbolButton(Symbol symbol, const QColor& color, std::function<void()> onClick, QWidget* parent) {
    auto* view = new SymbolView(symbol, color);
    return new TapButton(view, std::move(onClick), parent);
}
} // namespace

// The index is clamped into the list: with 5 signs, 12 becomes 4 and -1 becomes 0. The list must
// hold at least one sign, because showSign() reads the current one straight away.
SignDetailDialog::SignDetailDialog(QList<TrafficSign> signs, int index, QWidget* surface, QWidget* parent)
    : QWidget(parent), _signs(std::move(signs)), _index(qBound(0, index, int(_signs.size()) - 1)),
      _surface(surface) {
    setObjectName(QStringLiteral("signDetailDialog"));
    buildHeader();
    buildArrows();
    QWidget* centre = buildCentre();

    auto* row = new QHBoxLayout;
    row->addWidget(_previousSlot, 0, Qt::AlignVCenter);
    row->addWidget(centre, 1);
    row->addWidget(_nextSlot, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_header);
    column->addLayout(row, 1);

    QWidget::setTabOrder(_close, _previous);
    QWidget::setTabOrder(_previous, _next);
    // Connected before showSign() sets the first address, so that a picture which settles early
    // still updates its note.
    connect(_picture, &SignPicture::settled, this, &SignDetailDialog::refreshPictureNote);
    // Without a surface there is no window to fit into, and the dialog keeps the page's scale.
    if (_surface)
        _surface->installEventFilter(this);
    applyScale();
    showSign();
}

// The green band: the sign's category and the close button.
void SignDetailDialog::buildHeader() {
    _header = new QWidget(this);
    _header->setObjectName(QStringLiteral("signDetailHeader"));
    auto* headerRow = new QHBoxLayout(_header);
    _category = colouredLabel(QString(), theme::color::onColour, _header);
    _category->setObjectName(QStringLiteral("signDetailCategory"));
    markServerContent(_category);
    _close = symbolButton(
        Symbol::close, theme::color::onColour, [this] { closeDialog(this); }, _header);
    _close->setObjectName(QStringLiteral("signDetailClose"));
    //% "关闭"
    _close->setAccessibleName(qtTrId("common_close"));
    headerRow->addWidget(_category, 1);
    headerRow->addWidget(_close, 0, Qt::AlignVCenter);
}

// The previous and next buttons beside the sign.
void SignDetailDialog::buildArrows() {
    // Right to left the previous sign is at the right: its arrow points right.
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    _previousSlot = new QWidget(this);
    // In a right-to-left layout Qt mirrors the row and swaps the two slots by itself. Only the
    // symbol has to be exchanged here; the action stays showPrevious().
    _previous = symbolButton(
        rtl ? Symbol::next : Symbol::previous, kBandGreen, [this] { showPrevious(); }, _previousSlot);
    _previous->setObjectName(QStringLiteral("signDetailPrevious"));
    //% "上一个"
    _previous->setAccessibleName(qtTrId("signs_previous"));
    _nextSlot = new QWidget(this);
    _next = symbolButton(
        rtl ? Symbol::previous : Symbol::next, kBandGreen, [this] { showNext(); }, _nextSlot);
    _next->setObjectName(QStringLiteral("signDetailNext"));
    //% "下一个"
    _next->setAccessibleName(qtTrId("signs_next"));
    for (QWidget* slot : {_previousSlot, _nextSlot}) {
        auto* l = new QVBoxLayout(slot);
        l->setContentsMargins(0, 0, 0, 0);
    }
    _previousSlot->layout()->addWidget(_previous);
    _nextSlot->layout()->addWidget(_next);
}

// The sign: its place in the list, the picture, its name, code and description.
QWidget* SignDetailDialog::buildCentre() {
    auto* centre = new QWidget(this);
    auto* centreColumn = new QVBoxLayout(centre);
    _position = colouredLabel(QString(), theme::color::textHint, centre);
    _position->setObjectName(QStringLiteral("signDetailPosition"));
    _position->setAlignment(Qt::AlignCenter);
    _picture = new SignPicture(SignPicture::FailureMark::brokenPicture, centre);
    _picture->setObjectName(QStringLiteral("signDetailPicture"));
    _pictureNote = colouredLabel(QString(), theme::color::textHint, centre);
    _pictureNote->setObjectName(QStringLiteral("signDetailPictureNote"));
    _pictureNote->setAlignment(Qt::AlignCenter);
    _name = colouredLabel(QString(), theme::color::text, centre);
    _name->setObjectName(QStringLiteral("signDetailName"));
    markServerContent(_name);
    _name->setAlignment(Qt::AlignCenter);
    _name->setWordWrap(true);
    _code = colouredLabel(QString(), theme::color::textHint, centre);
    _code->setObjectName(QStringLiteral("signDetailCode"));
    _code->setAlignment(Qt::AlignCenter);
    // Created without a parent because setWidget() below hands the label to the scroll area, which
    // then owns it.
    _description = colouredLabel(QString(), theme::color::textSecondary, nullptr);
    _description->setObjectName(QStringLiteral("signDetailDescription"));
    markServerContent(_description);
    _description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    _description->setWordWrap(true);
    _descriptionScroller = new QScrollArea(centre);
    _descriptionScroller->setFrameShape(QFrame::NoFrame);
    // The label follows the viewport's width, so the text wraps there and only its height can
    // overflow and scroll.
    _descriptionScroller->setWidgetResizable(true);
    _descriptionScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area out of the focus chain, so it does not take the arrow keys that step
    // through the signs.
    _descriptionScroller->setFocusPolicy(Qt::NoFocus);
    _descriptionScroller->setWidget(_description);
    _descriptionScroller->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which switches the label's background filling on. With both
    // fills off, the card painted by paintEvent() shows through.
    _description->setAutoFillBackground(false);
    centreColumn->addWidget(_position);
    centreColumn->addWidget(_picture, 0, Qt::AlignHCenter);
    centreColumn->addWidget(_pictureNote);
    centreColumn->addWidget(_name);
    centreColumn->addWidget(_code);
    // The description takes whatever height the other rows leave, so a long text scrolls instead
    // of pushing against the fixed dialog size.
    centreColumn->addWidget(_descriptionScroller, 1);
    return centre;
}

SignDetailDialog::~SignDetailDialog() {
    if (_surface)
        _surface->removeEventFilter(this);
}

// Uses the dialog's own unit rather than the page scale, so everything measured through it shrinks
// together when the window is small.
int SignDetailDialog::px(double units) const {
    return theme::scaled(units, _unit);
}

// Can be run again at any time after the widgets and layouts exist, since each size is worked out
// anew from the design units and never from the previous pixels.
void SignDetailDialog::applyScale() {
    // The page's pixels per unit, unless the whole dialog would not fit 90 % of the window.
    const double page = theme::scaledExact(1);
    _unit = page;
    // A surface that has no size yet is skipped, as it would give a unit of 0. For a page unit of
    // 1 and an 800 × 600 window, both ratios are 0.9, so the dialog becomes 720 × 540 pixels.
    if (_surface && _surface->width() > 0 && _surface->height() > 0)
        _unit = qMin(page, qMin(_surface->width() * kWindowShare / kWidthUnits,
                                _surface->height() * kWindowShare / kHeightUnits));
    // The floor keeps a tiny window from collapsing the dialog: at 0.05 it is still 40 × 30
    // pixels.
    _unit = qMax(0.05, _unit);
    setFixedSize(px(kWidthUnits), px(kHeightUnits));

    // Text is sized with px() and not with theme::fontPixels(), so it keeps its proportion to the
    // dialog when the unit is reduced to fit.
    auto font = [this](double units, QFont::Weight weight) {
        QFont f = this->font();
        f.setPixelSize(qMax(1, px(units)));
        f.setWeight(weight);
        return f;
    };
    _header->setFixedHeight(px(kHeader));
    _header->layout()->setContentsMargins(px(24), 0, px(10), 0);
    _category->setFont(font(kCategoryFont, QFont::Bold));
    const int closeSide = px(40);
    _close->setFixedSize(closeSide, closeSide);
    static_cast<SymbolView*>(_close->child())->setSide(closeSide - 6);
    const int radius = px(8);
    // The normal and focused frames differ only in their border colour, so gaining focus does not
    // alter the frame's measurements.
    for (TapButton* b : {_close, _previous, _next}) {
        b->setNormalDecoration(FrameDecoration{Qt::transparent, 3, radius, Qt::transparent});
        b->setFocusedDecoration(
            FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, Qt::transparent});
    }
    // The slots keep their width even while their button is hidden at either end of the list, so
    // the sign does not shift sideways.
    for (QWidget* slot : {_previousSlot, _nextSlot})
        slot->setFixedWidth(px(kArrowSlot));
    for (TapButton* b : {_previous, _next}) {
        b->setFixedSize(px(kArrowSlot), px(kArrowSlot * 1.6));
        static_cast<SymbolView*>(b->child())->setSide(px(kArrowIcon));
    }
    if (auto* row = findChild<QHBoxLayout*>(QString(), Qt::FindDirectChildrenOnly))
        row->setContentsMargins(px(8), 0, px(8), 0);
    // Relies on the order set in the constructor: item 0 of the column is the header and item 1
    // the row with the arrows. Inserting anything before the row breaks this cast.
    static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout()->setContentsMargins(px(8), px(12), px(8),
                                                                                 px(16));
    _position->setFont(font(kPositionFont, QFont::Normal));
    _picture->setFixedSize(px(kPictureSide), px(kPictureSide));
    _pictureNote->setFont(font(kNoteFont, QFont::Normal));
    _name->setFont(font(kNameFont, QFont::Bold));
    _code->setFont(font(kCodeFont, QFont::Normal));
    _description->setFont(font(kDescriptionFont, QFont::Normal));
    _description->setContentsMargins(px(12), 0, px(12), 0);
    // The picture's parent is the centre widget, so this reaches the centre column, for which no
    // member is kept.
    _picture->parentWidget()->layout()->setSpacing(px(8));
    update();
}

// Expects _index to be in range already; the constructor and both step methods see to that.
void SignDetailDialog::showSign() {
    const TrafficSign& sign = currentSign();
    _category->setText(sign.iconTypeText);
    _position->setText(positionText());
    _name->setText(sign.name);
    //% "编码: %1"
    _code->setText(sign.code.isEmpty() ? QString() : qtTrId("signs_code").arg(sign.code));
    // Hiding the empty label, rather than leaving it blank, also removes its row from the column.
    _code->setVisible(!sign.code.isEmpty());
    _description->setText(sign.description);
    _previous->setVisible(_index > 0);
    _next->setVisible(_index < _signs.size() - 1);
    _picture->setAddress(sign.image);
    // Run at once and not only on settled, so the note of the sign shown before does not linger
    // while the new picture loads.
    refreshPictureNote();
}

// In any state other than empty or failed the note is blank and hidden, which gives its height
// back to the description.
void SignDetailDialog::refreshPictureNote() {
    QString note;
    if (_picture->state() == SignPicture::State::empty)
        note = kNoPictureText;
    else if (_picture->state() == SignPicture::State::failed)
        note = kPictureFailedText;
    _pictureNote->setText(note);
    _pictureNote->setVisible(!note.isEmpty());
}

// The check is needed although the button is hidden at the first sign, because the arrow key calls
// this method directly.
void SignDetailDialog::showPrevious() {
    if (_index <= 0)
        return;
    --_index;
    showSign();
}

void SignDetailDialog::showNext() {
    // With 3 signs the last index is 2, and 2 >= 2 stops here; there is no wrapping round to the
    // first sign.
    if (_index >= _signs.size() - 1)
        return;
    ++_index;
    showSign();
}

QString SignDetailDialog::categoryText() const {
    return _category->text();
}

QString SignDetailDialog::positionText() const {
    // The index counts from 0 and the text from 1: index 2 of 12 signs reads "3 / 12".
    return QString::number(_index + 1) + QStringLiteral(" / ") + QString::number(_signs.size());
}

QString SignDetailDialog::nameText() const {
    return _name->text();
}

QString SignDetailDialog::codeText() const {
    return _code->text();
}

bool SignDetailDialog::isCodeShown() const {
    // isVisibleTo() answers for the label itself even while the dialog is not on screen, where
    // isVisible() would be false.
    return _code->isVisibleTo(this);
}

QString SignDetailDialog::descriptionText() const {
    return _description->text();
}

QString SignDetailDialog::pictureNoteText() const {
    return _pictureNote->text();
}

bool SignDetailDialog::eventFilter(QObject* watched, QEvent* event) {
    // The window changed size: fit it again (before the overlay places the dialog).
    if (watched == _surface && event->type() == QEvent::Resize)
        applyScale();
    // The resize is only observed; passing it on lets the surface handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void SignDetailDialog::keyPressEvent(QKeyEvent* event) {
    // Qt may report arrow keys with KeypadModifier, so that one is let through; combinations with
    // Shift, Ctrl or Alt go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // The arrow key towards the previous sign's button: the right one right to left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        if (event->key() == (rtl ? Qt::Key_Right : Qt::Key_Left)) {
            showPrevious();
            // Accepted even when there is no further sign, so the key does not travel on to a
            // parent widget.
            event->accept();
            return;
        }
        if (event->key() == (rtl ? Qt::Key_Left : Qt::Key_Right)) {
            showNext();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void SignDetailDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = px(kRadius);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(card, theme::color::surface);
    // The clip gives the square green band the card's rounded top corners. It is set after the
    // surface fill, and the band must be painted last to lie over it.
    p.setClipPath(card);
    p.fillRect(QRect(0, 0, width(), _header->height()), kBandGreen);
}

QCoro::Task<void> showSignDetailDialog(QWidget* context, QList<TrafficSign> signs, int index) {
    // The dialog cannot show an empty list, so the caller's await simply ends without opening
    // anything.
    if (signs.isEmpty())
        co_return;
    OverlayHost* host = OverlayHost::of(context);
    QWidget* surface = host ? host->surface() : nullptr;
    // The closure owns the list and passes a copy to the dialog, so nothing refers back to the
    // caller's list. As a local of the coroutine, the builder also lives on through the await
    // below.
    const std::function<QWidget*()> builder = [signs = std::move(signs), index, surface]() -> QWidget* {
        return new SignDetailDialog(signs, index, surface);
    };
    QCoro::Task<QVariant> dialog = showCustomDialog(context, builder);
    // The dialog's result is dropped; callers learn only that it has finished.
    co_await std::move(dialog);
}
