/*
 * Paints the exam result page's visual parts with QPainter alone. paintResultIcon holds the icon
 * drawing, and both ResultIconView and StatusPill call it with their own box and colour. Painting
 * passes design units through theme::scaled each time, so a repaint picks up the current scale;
 * only the pill's font is stored, and applyScale renews it. StatusPill also measures itself from
 * its text, so its setters announce a new size to the layout. ResultCard and StatsBox paint a
 * background and hold no state of their own.
 */
#pragma once
// The painted parts of the exam result page: its icons, the status pill, the white card and the
// statistics box, with the page's sizes in design units.
#include "question_views/view_icons.h"
#include "theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace exam_result {
// Sizes in design units.
inline constexpr double kPageMarginUnits = 8;
inline constexpr double kCardPaddingUnits = 12;
inline constexpr double kPillHeightUnits = 24;
inline constexpr double kPillFontUnits = 12;
inline constexpr double kPillIconUnits = 15;
inline constexpr double kScoreFontUnits = 38;
inline constexpr double kScoreUnitFontUnits = 12;
inline constexpr double kPassMarkFontUnits = 11;
inline constexpr double kStatValueFontUnits = 16;
inline constexpr double kStatCaptionFontUnits = 10.5;
inline constexpr double kStatPaddingUnits = 6;
inline constexpr double kSummaryFontUnits = 11;
inline constexpr double kTimeUpFontUnits = 13;
inline constexpr double kButtonFontUnits = 13;
inline constexpr double kButtonIconUnits = 16;
inline constexpr double kButtonGapUnits = 8;
inline constexpr double kCardToButtonsUnits = 10;
// Gaps in the card: under the pill, above the pass mark, above the statistics, above the summary.
inline constexpr double kCardGapUnits[] = {4, 0, 8, 6};

// Passed, and the wrong-question colours of the exam terminal.
inline const QColor& passColor() {
    return theme::color::tallyRight;
}
inline const QColor& failColor() {
    return theme::color::tallyWrong;
}

// paintResultIcon's switch has no default branch, so a new value paints nothing until it gets a
// case there.
enum class ResultIcon { hourglass, check, cancel, home };

// The page's own icons on a 24-unit grid, in `color`.
inline void paintResultIcon(QPainter& p, const QRectF& box, ResultIcon icon, const QColor& color) {
    // restore() at the end undoes the transform, pen, brush and render hint set here. StatusPill
    // relies on this, as it draws its text with the same painter right after the icon.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The shorter side keeps the icon square: in a 48 by 24 box the scale is 1 and 12 pixels stay
    // free on the left and right.
    const qreal side = qMin(box.width(), box.height());
    // Points pass through these three calls from last to first: the grid's middle (12, 12) moves
    // to the origin, is scaled, then lands on the box's centre. In a 48-pixel box at the origin,
    // grid point (0, 0) becomes (-12, -12), then (-24, -24), then (0, 0).
    p.translate(box.center());
    p.scale(side / 24.0, side / 24.0);
    p.translate(-12, -12);
    // The width is in grid units and scales with the icon: 2.2 at 24 pixels, 1.1 at 12.
    QPen pen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case ResultIcon::hourglass: {
        p.drawLine(QPointF(6, 3), QPointF(18, 3));
        p.drawLine(QPointF(6, 21), QPointF(18, 21));
        QPainterPath glass;
        // Each wall is a subpath of its own, so no line joins them. At height 12 they stand at x
        // 11 and 13, closer than the pen is wide, so the neck paints closed.
        glass.moveTo(7.5, 3);
        glass.cubicTo(7.5, 8, 11, 10, 11, 12);
        glass.cubicTo(11, 14, 7.5, 16, 7.5, 21);
        glass.moveTo(16.5, 3);
        glass.cubicTo(16.5, 8, 13, 10, 13, 12);
        glass.cubicTo(13, 14, 16.5, 16, 16.5, 21);
        p.drawPath(glass);
        // The sand: a little left above, a heap below.
        p.setPen(Qt::NoPen);
        // Only the sand is filled, and without a pen, which would thicken the small triangles by
        // half its width on every side.
        p.setBrush(color);
        p.drawPolygon(QPolygonF({QPointF(9.2, 7), QPointF(14.8, 7), QPointF(12, 10.5)}));
        p.drawPolygon(QPolygonF({QPointF(8.6, 20), QPointF(15.4, 20), QPointF(12, 16.2)}));
        break;
    }
    case ResultIcon::check:
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        p.drawPolyline(QPolygonF({QPointF(7.5, 12.3), QPointF(10.7, 15.5), QPointF(16.8, 9)}));
        break;
    case ResultIcon::cancel:
        p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
        p.drawLine(QPointF(8.8, 8.8), QPointF(15.2, 15.2));
        p.drawLine(QPointF(15.2, 8.8), QPointF(8.8, 15.2));
        break;
    case ResultIcon::home: {
        QPainterPath roof;
        roof.moveTo(3, 11.5);
        roof.lineTo(12, 3.5);
        roof.lineTo(21, 11.5);
        p.drawPath(roof);
        QPainterPath house;
        // The walls begin just under the roof's slope, which is at about 9.3 where x is 5.5. The
        // path stays open at the top, so no line crosses below the roof.
        house.moveTo(5.5, 9.5);
        house.lineTo(5.5, 20.5);
        house.lineTo(18.5, 20.5);
        house.lineTo(18.5, 9.5);
        p.drawPath(house);
        // The door's height of 6.5 from 14 ends at 20.5, on the floor line.
        p.drawRect(QRectF(10, 14, 4, 6.5));
        break;
    }
    }
    p.restore();
}

// One of the page's icons as a widget (inside buttons).
class ResultIconView : public QWidget {
public:
    ResultIconView(ResultIcon icon, QColor color, QWidget* parent = nullptr)
        : QWidget(parent), _icon(icon), _color(color) {
        // Presses fall through to the widget underneath, so a click on the icon still reaches the
        // button around it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Takes final pixels, not design units; the caller does the scaling.
    void setSide(int pixels) { setFixedSize(pixels, pixels); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintResultIcon(p, QRectF(rect()), _icon, _color);
    }

private:
    ResultIcon _icon;
    QColor _color;
};

// The rounded status pill: an icon and a short text in white on the status colour.
class StatusPill : public QWidget {
public:
    explicit StatusPill(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("statusPill"));
        // Fixed both ways, so a layout gives the pill exactly its sizeHint and the pill neither
        // stretches nor shrinks around its text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setStatus(ResultIcon icon, const QString& text, const QColor& color) {
        _icon = icon;
        _text = text;
        _color = color;
        setAccessibleName(text);
        // A new text changes the width sizeHint returns, so the layout must ask again; update()
        // covers the case where only the icon or colour changed and the size did not.
        updateGeometry();
        update();
    }
    QString text() const { return _text; }
    QColor color() const { return _color; }
    void applyScale() {
        // The font comes before updateGeometry because sizeHint measures the text with it. Call
        // this again after a change of scale.
        setFont(theme::font(this, kPillFontUnits, QFont::Bold));
        updateGeometry();
    }
    QSize sizeHint() const override {
        const int pad = theme::scaled(12);
        const int icon = theme::scaled(kPillIconUnits);
        const int gap = theme::scaled(6);
        // At one pixel per unit, a text 40 pixels wide gives 12 + 15 + 6 + 40 + 12 = 85 by 24.
        return {pad + icon + gap + fontMetrics().horizontalAdvance(_text) + pad,
                theme::scaled(kPillHeightUnits)};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        QPainterPath path;
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, _color);
        // These three must match the ones in sizeHint, or the text box no longer has the width
        // that was measured for the text.
        const int pad = theme::scaled(12);
        const int icon = theme::scaled(kPillIconUnits);
        const int gap = theme::scaled(6);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // In an 85-pixel pill the icon starts at 12, or at 85 - 12 - 15 = 58 when the layout runs
        // right to left.
        const qreal iconLeft = rtl ? r.right() - pad - icon : r.left() + pad;
        paintResultIcon(p, QRectF(iconLeft, r.center().y() - icon / 2.0, icon, icon), _icon,
                        theme::color::onPrimary);
        // Both branches leave the same width. In the 85-pixel pill that is 40, starting at 33 left
        // to right and at 12 right to left.
        const QRectF textBox =
            rtl ? QRectF(r.left() + pad, r.top(), r.width() - 2 * pad - icon - gap, r.height())
                : QRectF(iconLeft + icon + gap, r.top(), r.right() - pad - iconLeft - icon - gap, r.height());
        p.setPen(theme::color::onPrimary);
        p.setFont(font());
        QTextOption option(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        option.setTextDirection(layoutDirection());
        // The box is just as wide as the text, so the default word wrap could push a last word
        // onto a second line.
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(textBox, _text, option);
    }

private:
    ResultIcon _icon = ResultIcon::hourglass;
    QString _text;
    QColor _color;
};

// The white rounded card with a soft edge.
class ResultCard : public QWidget {
public:
    explicit ResultCard(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("resultCard"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = theme::scaled(theme::size::cornerRadius);
        // A one-pixel pen is centred on its path, so the half-pixel inset puts the edge on whole
        // pixels: 100 pixels wide, the path runs from 0.5 to 99.5 and the line stays sharp and
        // inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, theme::color::surface);
        p.setPen(QPen(theme::color::outline, 1));
        p.drawPath(path);
    }
};

// The light box of the three statistics, with hairlines between the cells.
class StatsBox : public QWidget {
public:
    explicit StatsBox(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("statsBox"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = theme::scaled(8);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        p.fillPath(path, theme::color::fieldBackground);
        p.setPen(QPen(theme::color::outline, 1));
        p.drawPath(path);
        const double inset = theme::scaled(9);
        for (int i = 1; i < 3; ++i) {
            // Lines stand at the thirds, so they fall between cells only if the three columns are
            // equally wide. Rounding and then adding 0.5 centres each on a pixel: a 300-pixel box
            // gets them at 100.5 and 200.5.
            const double x = std::round(r.left() + r.width() * i / 3.0) + 0.5;
            p.drawLine(QPointF(x, r.top() + inset), QPointF(x, r.bottom() - inset));
        }
    }
};

} // namespace exam_result
