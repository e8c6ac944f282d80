/*
 * Holds the look and current angle of a turning arc; its own timer advances the angle while the
 * widget is shown.
 */
#pragma once
// An indeterminate circular progress indicator.
#include "theme.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(QColor color = theme::color::primary, int diameter = 36, qreal strokeWidth = 4,
                     QWidget* parent = nullptr);
    void setDiameter(int diameter);
    void setColor(QColor color);
    QSize sizeHint() const override { return {_diameter, _diameter}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    QColor _color;
    int _diameter;
    // Pen width in pixels; setDiameter() leaves it alone, so a resized spinner keeps its line
    // thickness.
    qreal _stroke;
    int _angle = 0;
    QTimer _timer;
};
