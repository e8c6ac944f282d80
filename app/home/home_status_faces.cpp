/*
 * Paints a rounded status pill with a dot and one line of text, mirrored for Uyghur, and tells its
 * owner the size it needs. The setters only store state and ask for a repaint, so after a text
 * change the owner has to query preferredWidth() again. Measuring and painting share textFont()
 * and the same design-unit constants; changing one side alone would cut the text or leave a gap.
 */
#include "home/home_faces_p.h"
#include "home/home_paint_p.h"

// The status pills of home: offline, and the local bank's download.

namespace home_ui {

namespace {
constexpr double kPillHeight = 48;
constexpr double kPillPad = 20;
constexpr double kDot = 14;
constexpr double kDotGap = 12;
} // namespace

StatusPill::StatusPill(Kind kind, QWidget* parent) : QWidget(parent), _kind(kind) {
    // Clicks pass through to whatever lies beneath the pill.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusPill::setText(const QString& text, bool uyghur) {
    _text = text;
    _uyghur = uyghur;
    update();
}

void StatusPill::setProgress(double share) {
    _progress = qBound(0.0, share, 1.0);
    update();
}

QFont StatusPill::textFont() const {
    QFont f = homeFont(this, 22, QFont::DemiBold, _uyghur);
    // homeFont() sets families only for Uyghur; otherwise the widget's inherited family would
    // remain.
    if (!_uyghur)
        f.setFamilies({kChineseFamily});
    return f;
}

int StatusPill::preferredWidth() const {
    // The fixed parts are 20 + 14 + 12 + 20 = 66 units. The 2 extra pixels absorb rounding: at
    // scale 1 a 100-pixel text gives a width of 168 and a text box of 102, so nothing is elided.
    return qCeil(u(kPillPad) + u(kDot) + u(kDotGap) + QFontMetrics(textFont()).horizontalAdvance(_text) +
                 u(kPillPad) + 2);
}

int StatusPill::preferredHeight() {
    return qCeil(u(kPillHeight));
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors(dark());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    QPainterPath pill;
    pill.addRoundedRect(r, radius, radius);
    p.fillPath(pill, c.card);
    const bool offline = _kind == Kind::offline;
    const QColor accent = offline ? theme::color::orange800 : theme::color::primary;
    if (!offline && _progress > 0) {
        // The share done fills the pill from its leading edge.
        const double doneW = r.width() * _progress;
        const QRectF done = _uyghur ? QRectF(r.right() - doneW, r.top(), doneW, r.height())
                                    : QRectF(r.left(), r.top(), doneW, r.height());
        // The whole pill is filled again under a clip, which keeps the rounded ends. With a width
        // of 200 and a share of 0.25, only the first 50 pixels from the leading edge are tinted.
        p.save();
        p.setClipRect(done);
        p.fillPath(pill, theme::color::tint);
        p.restore();
    }
    p.setPen(QPen(theme::withAlpha(accent, 140), qMax(1.0, u(2))));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pill);

    const double w = width();
    const double dotX = _uyghur ? w - u(kPillPad) - u(kDot) : u(kPillPad);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRectF(dotX, (height() - u(kDot)) / 2, u(kDot), u(kDot)));

    p.setFont(textFont());
    p.setPen(offline ? c.text : theme::color::primary);
    const double textLeft = u(kPillPad) + u(kDot) + u(kDotGap);
    const QRectF textBox = _uyghur ? QRectF(u(kPillPad), 0, w - textLeft - u(kPillPad), height())
                                   : QRectF(textLeft, 0, w - textLeft - u(kPillPad), height());
    // AlignAbsolute stops Qt from swapping left and right for right-to-left text, since the side
    // is already chosen here.
    drawLine(p, textBox, _text,
             Qt::AlignVCenter | Qt::AlignAbsolute | (_uyghur ? Qt::AlignRight : Qt::AlignLeft), _uyghur);
}

} // namespace home_ui
