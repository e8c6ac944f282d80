#pragma once
// Pieces the login page and the registration dialog share: the gradient icon tile and the style of
// their primary buttons.
#include "theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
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
        g.setColorAt(0, theme::color::primaryLight);
        g.setColorAt(1, theme::color::primaryPressed);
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
