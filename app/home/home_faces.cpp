#include "home/home_faces_p.h"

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
namespace {

bool dark() {
    const auto* config = Registry::find<ConfigProvider>();
    return config && config->isDarkMode();
}

double u(double units) {
    return units * theme::scaledExact(1.0);
}

// Draws `text` in one line inside `box`, cut with an ellipsis, right to left when `rtl`.
void drawLine(QPainter& p, const QRectF& box, const QString& text, Qt::Alignment align, bool rtl) {
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, int(box.width()));
    QTextOption option(align);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    p.drawText(box, shown, option);
}

// A soft shadow under a rounded shape: a few widening rounded rectangles, faint in `color`.
void paintShadow(QPainter& p, const QRectF& box, double radius, QColor color, double spread, double drop) {
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 6;
    for (int i = steps; i >= 1; --i) {
        const double grow = spread * i / steps;
        QColor c = color;
        c.setAlphaF(color.alphaF() * 0.22 * (1.0 - double(i - 1) / steps));
        p.setBrush(c);
        p.drawRoundedRect(box.adjusted(-grow, -grow + drop, grow, grow + drop), radius + grow, radius + grow);
    }
    p.restore();
}

void paintArrowDown(QPainter& p, const QPointF& centre, double size, const QColor& color) {
    QPainterPath arrow;
    arrow.moveTo(centre + QPointF(-size / 2, -size / 4));
    arrow.lineTo(centre + QPointF(size / 2, -size / 4));
    arrow.lineTo(centre + QPointF(0, size / 3));
    arrow.closeSubpath();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(arrow);
    p.restore();
}

void paintPerson(QPainter& p, const QRectF& box, const QColor& color) {
    const double s = box.width();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(box.center().x(), box.top() + s * 0.36), s * 0.17, s * 0.17);
    QPainterPath body;
    const QRectF shoulders(box.left() + s * 0.2, box.top() + s * 0.58, s * 0.6, s * 0.5);
    body.moveTo(shoulders.left(), box.top() + s * 0.8);
    body.cubicTo(shoulders.left(), shoulders.top(), shoulders.right(), shoulders.top(), shoulders.right(),
                 box.top() + s * 0.8);
    body.closeSubpath();
    p.drawPath(body);
    p.restore();
}

} // namespace

void paintBookSymbol(QPainter& painter, const QRectF& box) {
    const double s = qMin(box.width(), box.height());
    const QPointF c = box.center();
    painter.save();
    painter.setPen(QPen(theme::color::onColour, s * 0.035, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // Two open pages meeting at the spine.
    QPainterPath left, right;
    left.moveTo(c + QPointF(0, -s * 0.14));
    left.cubicTo(c + QPointF(-s * 0.1, -s * 0.2), c + QPointF(-s * 0.22, -s * 0.2),
                 c + QPointF(-s * 0.28, -s * 0.16));
    left.lineTo(c + QPointF(-s * 0.28, s * 0.2));
    left.cubicTo(c + QPointF(-s * 0.22, s * 0.16), c + QPointF(-s * 0.1, s * 0.16), c + QPointF(0, s * 0.22));
    left.closeSubpath();
    right.moveTo(c + QPointF(0, -s * 0.14));
    right.cubicTo(c + QPointF(s * 0.1, -s * 0.2), c + QPointF(s * 0.22, -s * 0.2),
                  c + QPointF(s * 0.28, -s * 0.16));
    right.lineTo(c + QPointF(s * 0.28, s * 0.2));
    right.cubicTo(c + QPointF(s * 0.22, s * 0.16), c + QPointF(s * 0.1, s * 0.16), c + QPointF(0, s * 0.22));
    right.closeSubpath();
    painter.drawPath(left);
    painter.drawPath(right);
    painter.restore();
}

// ---------------------------------------------------------------- header

HeaderBand::HeaderBand(QWidget* parent) : QWidget(parent) {}

void HeaderBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(dark());
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, c.headerTop);
    g.setColorAt(1, c.headerBottom);
    p.fillRect(rect(), g);
    // Two faint rings on the right, as on the sign-in background.
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 28), qMax(1.0, u(3))));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(width() * 0.62, height() * 0.1), u(90), u(90));
    p.drawEllipse(QPointF(width() * 0.7, height() * 1.1), u(60), u(60));
}

LogoView::LogoView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LogoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double border = qMax(1.0, u(3));
    QPainterPath circle;
    circle.addEllipse(r.adjusted(border, border, -border, -border));
    p.save();
    p.setClipPath(circle);
    if (QSvgRenderer* svg = svg_cache::renderer(QStringLiteral(":/home/logo.svg")))
        svg->render(&p, r);
    else
        p.fillRect(r, theme::color::primaryLight);
    p.restore();
    p.setPen(QPen(theme::color::onColour, border));
    p.setBrush(Qt::NoBrush);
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

void VehicleButtonFace::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

QFont VehicleButtonFace::textFont() const {
    QFont f = homeFont(this, 28, QFont::Bold, _uyghur);
    if (!_uyghur)
        f.setFamilies({kChineseFamily});
    return f;
}

QRectF VehicleButtonFace::textBox() const {
    const QRectF r(rect());
    return r.adjusted(u(20), 0, -u(52), 0);
}

QString VehicleButtonFace::shownText() const {
    return QFontMetrics(textFont()).elidedText(_text, Qt::ElideRight, int(textBox().width()));
}

void VehicleButtonFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 110), qMax(1.0, u(1.5))));
    p.setBrush(theme::withAlpha(theme::color::onColour, 46));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(textFont());
    p.setPen(theme::color::onColour);
    drawLine(p, textBox(), _text,
             Qt::AlignVCenter | Qt::AlignAbsolute | (_uyghur ? Qt::AlignRight : Qt::AlignLeft), _uyghur);
    paintArrowDown(p, QPointF(r.right() - u(30), r.center().y()), u(18), theme::color::onColour);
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
    const double avatar = u(56);
    const QRectF disc(r.left() + u(14), r.center().y() - avatar / 2, avatar, avatar);
    p.setBrush(theme::color::green600);
    p.drawEllipse(disc);
    paintPerson(p, disc, theme::color::onColour);
    const double textLeft = disc.right() + u(14);
    const double textRight = r.right() - u(44);
    p.setFont(homeFont(this, 17));
    p.setPen(c.textMuted);
    drawLine(p, QRectF(textLeft, r.top() + u(12), textRight - textLeft, u(26)), QStringLiteral("当前用户"),
             Qt::AlignLeft | Qt::AlignVCenter, false);
    p.setFont(homeFont(this, 24, QFont::Bold));
    p.setPen(c.text);
    drawLine(p, QRectF(textLeft, r.top() + u(38), textRight - textLeft, u(34)), _name,
             Qt::AlignLeft | Qt::AlignVCenter, _name.isRightToLeft());
    paintArrowDown(p, QPointF(r.right() - u(24), r.center().y()), u(16), c.textMuted);
}

// ---------------------------------------------------------------- the learner's lists

namespace {
// The pill's inner places, left to right (mirrored by the caller in Uyghur).
constexpr double kListPad = 8;
constexpr double kListDisc = 48;
constexpr double kListGap = 12;
constexpr double kListBadgeMin = 44;
constexpr double kListBadgeHeight = 40;

QRectF mirrored(const QRectF& box, double width, bool mirror) {
    if (!mirror)
        return box;
    return QRectF(width - box.right(), box.top(), box.width(), box.height());
}
} // namespace

StudyListFace::StudyListFace(Mark mark, QWidget* parent) : QWidget(parent), _mark(mark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudyListFace::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

void StudyListFace::setCount(int count) {
    _count = count;
    update();
}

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
    const QRectF discBox = mirrored(QRectF(u(kListPad), (height() - disc) / 2, disc, disc), w, _uyghur);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::onColour);
    p.drawEllipse(discBox);
    const QColor markColor = _mark == Mark::wrongBook ? theme::color::danger : theme::color::amber700;
    paintPracticeIcon(p, discBox.adjusted(disc * 0.2, disc * 0.2, -disc * 0.2, -disc * 0.2),
                      _mark == Mark::wrongBook ? PracticeIcon::cross : PracticeIcon::starFilled, markColor);

    const QString count = countText();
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

QFont ReviewChipFace::textFont() const {
    QFont f = homeFont(this, 24, QFont::Bold, _uyghur);
    if (!_uyghur)
        f.setFamilies({kChineseFamily});
    return f;
}

int ReviewChipFace::preferredWidth() const {
    const QFontMetrics fm(textFont());
    const double badgeW = qMax(u(36), fm.horizontalAdvance(countText()) + u(18));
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
    const double badgeW = qMax(u(36), QFontMetrics(font).horizontalAdvance(count) + u(18));
    const double badgeH = u(36);
    const QRectF badge =
        mirrored(QRectF(w - u(12) - badgeW, (height() - badgeH) / 2, badgeW, badgeH), w, _uyghur);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::onColour);
    p.drawRoundedRect(badge, badgeH / 2, badgeH / 2);
    p.setPen(theme::color::orange900);
    drawLine(p, badge, count, Qt::AlignCenter, false);
    const QRectF textBox = mirrored(QRectF(u(20), 0, w - u(20) - badgeW - u(22), height()), w, _uyghur);
    p.setPen(theme::color::onColour);
    drawLine(p, textBox, _text,
             Qt::AlignVCenter | Qt::AlignAbsolute | (_uyghur ? Qt::AlignRight : Qt::AlignLeft), _uyghur);
}

// ---------------------------------------------------------------- tabs and buttons

TabFace::TabFace(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TabFace::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

void TabFace::setSelected(bool selected) {
    if (_selected == selected)
        return;
    _selected = selected;
    update();
}

void TabFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(dark());
    p.setFont(homeFont(this, 32, _selected ? QFont::Bold : QFont::Medium, _uyghur));
    p.setPen(_selected ? c.tabSelected : c.text);
    const QRectF r(rect());
    drawLine(p, r.adjusted(u(8), 0, -u(8), -u(10)), _text, Qt::AlignCenter, _uyghur);
    if (_selected) {
        const QRectF bar(r.center().x() - u(36), r.bottom() - u(14), u(72), u(6));
        p.setPen(Qt::NoPen);
        p.setBrush(c.tabSelected);
        p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    }
}

RoundFace::RoundFace(QColor light, QColor deep, QWidget* parent)
    : QWidget(parent), _light(light), _deep(deep) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundFace::setTexts(const QString& caption, const QString& action, bool uyghur) {
    _caption = caption;
    _action = action;
    _uyghur = uyghur;
    update();
}

void RoundFace::setCount(int count) {
    _count = count;
    update();
}

void RoundFace::setDimmed(bool dimmed) {
    if (_dimmed == dimmed)
        return;
    _dimmed = dimmed;
    update();
}

void RoundFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (_dimmed)
        p.setOpacity(0.55);
    const double side = qMin(width(), height()) - u(24);
    const QRectF disc((width() - side) / 2, (height() - side) / 2 - u(4), side, side);
    paintShadow(p, disc, side / 2, _deep, u(12), u(8));
    QLinearGradient g(disc.topLeft(), disc.bottomRight());
    g.setColorAt(0, _light);
    g.setColorAt(1, _deep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(disc);
    // A light inner ring.
    p.setPen(QPen(theme::withAlpha(theme::color::onColour, 70), qMax(1.0, u(3))));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(u(16), u(16), -u(16), -u(16)));

    p.setPen(theme::color::onColour);
    p.setFont(homeFont(this, 32, QFont::Medium, _uyghur));
    drawLine(p, QRectF(disc.left() + u(30), disc.top() + u(58), disc.width() - u(60), u(46)), _caption,
             Qt::AlignCenter, _uyghur);
    p.setFont(homeFont(this, 96, QFont::Bold));
    drawLine(p, QRectF(disc.left(), disc.top() + u(106), disc.width(), u(118)), QString::number(_count),
             Qt::AlignCenter, false);
    const QFont pillFont = homeFont(this, 28, QFont::Bold, _uyghur);
    const double pillW =
        qMin(disc.width() - u(80), QFontMetrics(pillFont).horizontalAdvance(_action) + u(64));
    const QRectF pill(disc.center().x() - pillW / 2, disc.top() + u(238), pillW, u(58));
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color::onColour);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setFont(pillFont);
    p.setPen(_deep);
    drawLine(p, pill.adjusted(u(12), 0, -u(12), 0), _action, Qt::AlignCenter, _uyghur);
}

TileFace::TileFace(const QString& picture, QColor color, QWidget* parent)
    : QWidget(parent), _picture(picture), _color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _fallback = !svg_cache::renderer(picture);
}

void TileFace::setName(const QString& name, bool uyghur) {
    _name = name;
    _uyghur = uyghur;
    update();
}

void TileFace::setDimmed(bool dimmed) {
    if (_dimmed == dimmed)
        return;
    _dimmed = dimmed;
    update();
}

void TileFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const Colors c = colors(dark());
    if (_dimmed)
        p.setOpacity(0.55);
    const QRectF card = QRectF(rect()).adjusted(u(4), u(4), -u(4), -u(4));
    p.setPen(QPen(c.cardBorder, qMax(1.0, u(1))));
    p.setBrush(c.card);
    p.drawRoundedRect(card, u(24), u(24));

    const double side = u(150);
    const QRectF image(card.center().x() - side / 2, card.top() + u(46), side, side);
    const double radius = u(30);
    QColor shadow = _color;
    shadow.setAlphaF(0.9f);
    paintShadow(p, image, radius, shadow, u(14), u(10));
    QPainterPath clip;
    clip.addRoundedRect(image, radius, radius);
    p.save();
    p.setClipPath(clip);
    if (QSvgRenderer* svg = svg_cache::renderer(_picture)) {
        svg->render(&p, image);
    } else {
        p.fillRect(image, _color);
        paintBookSymbol(p, image);
    }
    p.restore();

    p.setFont(homeFont(this, 30, QFont::Bold, _uyghur));
    p.setPen(c.text);
    drawLine(p, QRectF(card.left() + u(12), image.bottom() + u(38), card.width() - u(24), u(46)), _name,
             Qt::AlignCenter, _uyghur);
}

// ---------------------------------------------------------------- about band and canvas

AboutBand::AboutBand(QWidget* parent) : QWidget(parent) {}

void AboutBand::setLines(const QString& name, const QString& address) {
    _name = name;
    _address = address;
    update();
}

void AboutBand::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), colors(dark()).aboutBand);
    if (dark()) // the band would melt into the dark page without an edge
        p.fillRect(QRect(0, 0, width(), qMax(1, qRound(u(2)))), colors(true).cardBorder);
    const double side = u(80);
    const double half = width() / 2.0 - side - u(20);
    p.setPen(theme::color::onColour);
    p.setFont(homeFont(this, 24));
    const QRectF left(side, 0, half, height());
    const QRectF right(width() - side - half, 0, half, height());
    drawLine(p, left, _name, Qt::AlignLeft | Qt::AlignVCenter, false);
    drawLine(p, right, _address, Qt::AlignRight | Qt::AlignVCenter, false);
}

HomeCanvas::HomeCanvas(QWidget* parent) : QWidget(parent) {}

void HomeCanvas::setTabStrip(const QRect& strip) {
    _tabStrip = strip;
    update();
}

void HomeCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(dark());
    p.fillRect(rect(), c.page);
    if (_tabStrip.isValid()) {
        paintShadow(p, _tabStrip, u(18), theme::withAlpha(theme::color::shadow, 40), u(8), u(3));
        p.setPen(Qt::NoPen);
        p.setBrush(c.card);
        p.drawRoundedRect(QRectF(_tabStrip), u(18), u(18));
    }
}

} // namespace home_ui
