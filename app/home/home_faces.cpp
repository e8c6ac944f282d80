/*
 * Paints the visible parts of the home screen: the header band, logo, vehicle badge and button,
 * user card, and the pills for the learner's lists and due review. Setters store a text, count or
 * state and ask for a repaint; the paint handlers then work out fonts, colours and positions
 * afresh from the stored values and current size. Places are laid out from the left and passed
 * through mirrored() for right to left. The pills' preferredWidth() and paintEvent() add up the
 * same paddings, so a padding changed in one must be changed in the other.
 */
#include "home/home_faces_p.h"

#include "home/home_paint_p.h"
#include "home/home_widgets_p.h"
#include "home/vehicle_icons.h"
#include "provider/config_provider.h"
#include "question_views/practice_icons.h"
#include "utils/registry.h"
#include "widgets/svg_cache.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace home_ui {

// ---------------------------------------------------------------- header

HeaderBand::HeaderBand(QWidget* parent) : QWidget(parent) {}

void HeaderBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(dark());
    // The gradient runs from corner to corner of the current size, and the colours are read at
    // each paint, so a switch between light and dark needs nothing but a repaint.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, c.headerTop);
    g.setColorAt(1, c.headerBottom);
    p.fillRect(rect(), g);
    // Two faint rings on the right, as on the sign-in background.
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 28), qMax(1.0, u(3))));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(width() * 0.62, height() * 0.1), u(90), u(90));
    // The centre lies below the bottom edge, at 1.1 times the height, so at most the upper part of
    // this ring is seen.
    p.drawEllipse(QPointF(width() * 0.7, height() * 1.1), u(60), u(60));
}

LogoView::LogoView(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widget underneath, which has to handle the clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LogoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double border = qMax(1.0, u(3));
    QPainterPath circle;
    // The picture is clipped one full border width inside the edge, which leaves that band free
    // for the ring drawn afterwards.
    circle.addEllipse(r.adjusted(border, border, -border, -border));
    p.save();
    p.setClipPath(circle);
    if (QSvgRenderer* svg = svg_cache::renderer(QStringLiteral(":/home/logo.svg")))
        svg->render(&p, r);
    else
        p.fillRect(r, theme::color::primaryLight);
    // Drops the clip. The ring lies outside the clip circle and would not appear while it was in
    // force.
    p.restore();
    p.setPen(QPen(theme::color::onColour, border));
    p.setBrush(Qt::NoBrush);
    // A pen paints half its width on either side of the path. With a border of 3 the path runs 1.5
    // inside the edge and the ring covers 0 to 3, meeting the picture where its clip begins.
    p.drawEllipse(r.adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

VehicleBadge::VehicleBadge(QWidget* parent)
    : QWidget(parent), _icon(new VehicleIconView(theme::color::onColour, this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool VehicleBadge::setPicture(const QString& path) {
    return _icon->setPicture(path);
}

QString VehicleBadge::picture() const {
    return _icon->picture();
}

bool VehicleBadge::showsFallback() const {
    return _icon->showsFallback();
}

// The icon is a centred square three quarters of the badge's width: a badge of 100 by 100 gives a
// side of 75 placed at 12, 12.
void VehicleBadge::resizeEvent(QResizeEvent*) {
    const int side = qRound(width() * 0.75);
    _icon->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
}

void VehicleBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // White disc behind a picture; a faint one behind the white fall-back symbol.
    p.setBrush(_icon->showsFallback() ? theme::withAlpha(theme::color::onColour, 50)
                                      : theme::color::iconDisc);
    p.drawEllipse(QRectF(rect()));
}

VehicleButtonFace::VehicleButtonFace(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

namespace {
// `box`, placed from the left, as placed from the right when `mirror`.
QRectF mirrored(const QRectF& box, double width, bool mirror) {
    if (!mirror)
        return box;
    // The right edge's distance from the left becomes the new distance from the right. In a width
    // of 200, a box from 10 to 50 moves to 150 to 190; the vertical place and the size stay.
    return QRectF(width - box.right(), box.top(), box.width(), box.height());
}
} // namespace

// update() merely schedules a repaint, so several changes in a row are painted once.
void VehicleButtonFace::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

// Painting and the measuring in shownText() both take the font from here, so the text is measured
// in the font it is drawn in.
QFont VehicleButtonFace::textFont() const {
    QFont f = homeFont(this, 28, QFont::Bold, _uyghur);
    if (!_uyghur)
        f.setFamilies({kChineseFamily});
    return f;
}

QRectF VehicleButtonFace::textBox() const {
    // The wider margin of u(52) holds the arrow, whose centre paintEvent() puts u(30) from that
    // end.
    const QRectF r(rect());
    // The arrow is at the trailing end: the left one right to left.
    return mirrored(r.adjusted(u(20), 0, -u(52), 0), width(), isRightToLeft());
}

QString VehicleButtonFace::shownText() const {
    // The box width is cut down to whole pixels, so the shortened text is never measured against
    // more room than there is.
    return QFontMetrics(textFont()).elidedText(_text, Qt::ElideRight, int(textBox().width()));
}

void VehicleButtonFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) // while a session starts
        p.setOpacity(0.55);
    // Half a pixel inwards, so that an outline one pixel wide falls on whole pixels and is not cut
    // off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 110), qMax(1.0, u(1.5))));
    p.setBrush(theme::withAlpha(theme::color::onColour, 46));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(textFont());
    p.setPen(theme::color::onColour);
    // The side follows the language of the text, while the box follows the layout direction.
    // AlignAbsolute keeps Qt from swapping left and right again in a right-to-left layout.
    drawLine(p, textBox(), _text,
             Qt::AlignVCenter | Qt::AlignAbsolute | (_uyghur ? Qt::AlignRight : Qt::AlignLeft), _uyghur);
    const double arrowX = isRightToLeft() ? r.left() + u(30) : r.right() - u(30);
    paintArrowDown(p, QPointF(arrowX, r.center().y()), u(18), theme::color::onColour);
}

UserCardFace::UserCardFace(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void UserCardFace::setName(const QString& name) {
    _name = name;
    update();
}

void UserCardFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(dark());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c.card);
    p.drawRoundedRect(r, u(16), u(16));
    // Avatar, texts, arrow from the leading end: mirrored right to left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double w = width();
    const double avatar = u(56);
    // The avatar and the arrow are centred on the card's height, but the two text rows are
    // measured from its top, so a change of card height moves them against each other.
    const QRectF disc =
        mirrored(QRectF(r.left() + u(14), r.center().y() - avatar / 2, avatar, avatar), w, rtl);
    p.setBrush(theme::color::green600);
    p.drawEllipse(disc);
    paintPerson(p, disc, theme::color::onColour);
    // The texts start u(14 + 56 + 14) = u(84) from the leading edge and stop u(44) before the
    // trailing one, which leaves room for the arrow centred at u(24).
    const double textLeft = r.left() + u(14) + avatar + u(14);
    const double textRight = r.right() - u(44);
    const Qt::Alignment leading =
        Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    p.setFont(homeFont(this, 17, QFont::Normal, rtl));
    p.setPen(c.textMuted);
    //% "当前用户"
    drawLine(p, mirrored(QRectF(textLeft, r.top() + u(12), textRight - textLeft, u(26)), w, rtl),
             qtTrId("home_current_user"), leading, rtl);
    p.setFont(homeFont(this, 24, QFont::Bold));
    p.setPen(c.text);
    // The row starts at u(38), where the caption's row (u(12) plus u(26)) ends. The name stands on
    // the layout's leading side, but its reading direction is taken from the name itself, which
    // need not be in the interface language.
    drawLine(p, mirrored(QRectF(textLeft, r.top() + u(38), textRight - textLeft, u(34)), w, rtl), _name,
             leading, _name.isRightToLeft());
    const double arrowX = rtl ? r.left() + u(24) : r.right() - u(24);
    paintArrowDown(p, QPointF(arrowX, r.center().y()), u(16), c.textMuted);
}

// ---------------------------------------------------------------- the learner's lists

namespace {
// The pill's inner places, left to right (mirrored by the caller in Uyghur).
constexpr double kListPad = 8;
// With the pad before it and the gap after it, the disc puts the start of the text at 8 + 48 + 12
// = 68, before scaling by u().
constexpr double kListDisc = 48;
constexpr double kListGap = 12;
// Wider than the badge is high, so even a single digit sits in a pill and not in a circle.
constexpr double kListBadgeMin = 44;
constexpr double kListBadgeHeight = 40;
} // namespace

StudyListFace::StudyListFace(Mark mark, QWidget* parent) : QWidget(parent), _mark(mark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Repaints but does not resize: a longer text changes preferredWidth(), and the owner has to apply
// the new width.
void StudyListFace::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

void StudyListFace::setCount(int count) {
    _count = count;
    update();
}

// Dimming changes the opacity and leaves the widget's enabled state alone.
void StudyListFace::setDimmed(bool dimmed) {
    if (_dimmed == dimmed)
        return;
    _dimmed = dimmed;
    update();
}

QFont StudyListFace::textFont() const {
    QFont f = homeFont(this, 26, QFont::Bold, _uyghur);
    if (!_uyghur)
        f.setFamilies({kChineseFamily});
    return f;
}

QFont StudyListFace::countFont() const {
    return homeFont(this, 24, QFont::Bold);
}

// In units of u(), with the smallest badge: 68 + text + 12 + 44 + 12 + 6 = 142 + text.
// paintEvent() takes off 68, the badge and 24, so the text gets its own width plus the spare 6.
// The result is rounded up so that no fraction of a pixel is lost.
int StudyListFace::preferredWidth() const {
    const double textW = QFontMetrics(textFont()).horizontalAdvance(_text);
    const double badgeW =
        qMax(u(kListBadgeMin), QFontMetrics(countFont()).horizontalAdvance(countText()) + u(24));
    // A little room to spare: a name that fits only to the pixel would be cut.
    return qCeil(u(kListPad + kListDisc + kListGap) + textW + u(kListGap) + badgeW + u(kListPad + 4) + u(6));
}

void StudyListFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_dimmed)
        p.setOpacity(0.55);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 110), qMax(1.0, u(1.5))));
    p.setBrush(theme::withAlpha(theme::color::onColour, 46));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const double w = width();
    const double disc = u(kListDisc);
    // The whole pill is mirrored by the language given to setText(), not by the widget's layout
    // direction.
    const QRectF discBox = mirrored(QRectF(u(kListPad), (height() - disc) / 2, disc, disc), w, _uyghur);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::onColour);
    p.drawEllipse(discBox);
    const QColor markColor = _mark == Mark::wrongBook ? theme::color::danger : theme::color::amber700;
    // The mark is inset by a fifth of the disc on each side: a disc of 48 leaves it 28.8.
    paintPracticeIcon(p, discBox.adjusted(disc * 0.2, disc * 0.2, -disc * 0.2, -disc * 0.2),
                      _mark == Mark::wrongBook ? PracticeIcon::cross : PracticeIcon::starFilled, markColor);

    const QString count = countText();
    // The same formula as in preferredWidth(). The badge grows with the count, and the text box
    // below gives up that room.
    const double badgeW = qMax(u(kListBadgeMin), QFontMetrics(countFont()).horizontalAdvance(count) + u(24));
    const double badgeH = u(kListBadgeHeight);
    const QRectF badge =
        mirrored(QRectF(w - u(kListPad + 4) - badgeW, (height() - badgeH) / 2, badgeW, badgeH), w, _uyghur);
    p.setBrush(theme::color::onColour);
    p.drawRoundedRect(badge, badgeH / 2, badgeH / 2);
    p.setPen(theme::color::primary);
    p.setFont(countFont());
    drawLine(p, badge, count, Qt::AlignCenter, false);

    const double textLeft = u(kListPad + kListDisc + kListGap);
    const QRectF textBox = mirrored(
        QRectF(textLeft, 0, w - textLeft - badgeW - u(kListPad + 4 + kListGap), height()), w, _uyghur);
    p.setPen(theme::color::onColour);
    p.setFont(textFont());
    drawLine(p, textBox, _text,
             Qt::AlignVCenter | Qt::AlignAbsolute | (_uyghur ? Qt::AlignRight : Qt::AlignLeft), _uyghur);
}

ReviewChipFace::ReviewChipFace(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ReviewChipFace::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

void ReviewChipFace::setCount(int count) {
    _count = count;
    update();
}

void ReviewChipFace::setDimmed(bool dimmed) {
    if (_dimmed == dimmed)
        return;
    _dimmed = dimmed;
    update();
}

// Used for the count as well as the text, so preferredWidth() measures both with it.
QFont ReviewChipFace::textFont() const {
    QFont f = homeFont(this, 24, QFont::Bold, _uyghur);
    if (!_uyghur)
        f.setFamilies({kChineseFamily});
    return f;
}

int ReviewChipFace::preferredWidth() const {
    const QFontMetrics fm(textFont());
    const double badgeW = qMax(u(36), fm.horizontalAdvance(countText()) + u(18));
    // With the smallest badge this is 20 + text + 10 + 36 + 12 + 6 = 84 + text, in units of u().
    return qCeil(u(20) + fm.horizontalAdvance(_text) + u(10) + badgeW + u(12) + u(6));
}

void ReviewChipFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_dimmed)
        p.setOpacity(0.55);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, theme::color::amber600);
    g.setColorAt(1, theme::color::orange700);
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 150), qMax(1.0, u(1.5))));
    p.setBrush(g);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const double w = width();
    const QFont font = textFont();
    p.setFont(font);
    const QString count = countText();
    // The minimum width equals the badge's height, so a short count sits in a full circle and a
    // longer one stretches it into a pill.
    const double badgeW = qMax(u(36), QFontMetrics(font).horizontalAdvance(count) + u(18));
    const double badgeH = u(36);
    const QRectF badge =
        mirrored(QRectF(w - u(12) - badgeW, (height() - badgeH) / 2, badgeW, badgeH), w, _uyghur);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::onColour);
    p.drawRoundedRect(badge, badgeH / 2, badgeH / 2);
    p.setPen(theme::color::orange900);
    drawLine(p, badge, count, Qt::AlignCenter, false);
    // The u(22) is the margin of u(12) outside the badge plus the gap of u(10) before it. At the
    // preferred width the text keeps u(6) to spare.
    const QRectF textBox = mirrored(QRectF(u(20), 0, w - u(20) - badgeW - u(22), height()), w, _uyghur);
    p.setPen(theme::color::onColour);
    drawLine(p, textBox, _text,
             Qt::AlignVCenter | Qt::AlignAbsolute | (_uyghur ? Qt::AlignRight : Qt::AlignLeft), _uyghur);
}

} // namespace home_ui
