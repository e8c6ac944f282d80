#pragma once
// Pieces the login page and the registration dialog share: the gradient icon tile and the style of
// their primary buttons.
#include "theme.h"

#include <QCheckBox>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStyleOptionButton>
#include <QSvgRenderer>
#include <QWidget>

namespace sign_in {

// A small square tile with a blue gradient and a white icon on it.
class IconTile : public QWidget {
public:
    IconTile(const QString& iconPath, int tileSize, int iconSize, QWidget* parent = nullptr)
        : QWidget(parent), _renderer(iconPath) {
        setSizes(tileSize, iconSize);
    }

    void setSizes(int tileSize, int iconSize) {
        _iconSize = iconSize;
        setFixedSize(tileSize, tileSize);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        // The accent's light tones in the dark theme would leave the white icon faint: its saturated blues.
        g.setColorAt(0, theme::isDark() ? theme::color::blue500 : theme::color::primaryLight);
        g.setColorAt(1, theme::isDark() ? theme::color::blue800 : theme::color::primaryPressed);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), width() * 0.25, width() * 0.25);
        p.fillPath(path, g);
        const QRectF icon((width() - _iconSize) / 2.0, (height() - _iconSize) / 2.0, _iconSize, _iconSize);
        _renderer.render(&p, icon);
    }

private:
    QSvgRenderer _renderer;
    int _iconSize = 0;
};

// A check box drawn from the theme roles in both themes: an outlined box, filled with the accent and
// ticked when checked, a frame around it while it has the keyboard; the text beside it, mirrored right
// to left. (The platform's box is drawn from the palette's window colour and vanishes on a dark card.)
class ThemedCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this))
                               .adjusted(1.5, 1.5, -1.5, -1.5);
        const bool checked = isChecked();
        p.setPen(QPen(checked ? theme::color::primary : theme::color::outlineStrong, 1.5));
        p.setBrush(checked ? theme::color::primary : theme::color::fieldBackground);
        p.drawRoundedRect(box, 3, 3);
        if (checked) {
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.3);
            p.setPen(QPen(theme::color::onPrimary, qMax(1.5, box.width() / 7), Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        if (hasFocus()) {
            p.setPen(QPen(theme::color::primary, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-2.5, -2.5, 2.5, 2.5), 5, 5);
        }
        const QRect text = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        style()->drawItemText(&p, text, Qt::AlignVCenter | Qt::AlignLeft, option.palette, isEnabled(),
                              this->text(), QPalette::WindowText);
    }
};

// The filled accent button; `factor` scales its corner and font (1 = as designed).
inline QString primaryButtonStyle(double factor = 1.0) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: %6px; font-size: %7px;"
               " font-weight: 600; }"
               "QPushButton:hover { background: %3; } QPushButton:pressed { background: %4; }"
               "QPushButton:focus { border: 2px solid %5; }")
        .arg(theme::css(theme::color::primary), theme::css(theme::color::onPrimary),
             theme::css(theme::color::primaryHover), theme::css(theme::color::primaryPressed),
             theme::css(theme::color::primaryDeep))
        .arg(theme::scaled(12, factor))
        .arg(theme::scaled(17, factor));
}

} // namespace sign_in
