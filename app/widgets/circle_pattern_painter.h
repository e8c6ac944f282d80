#pragma once
// The decorative circles drawn behind the study-mode page's header.
#include <QSizeF>

class QPainter;

class CirclePatternPainter {
public:
    // Four white circle outlines (stroke 2) on a w × h area; callers set the opacity (10 %).
    static void paint(QPainter& painter, const QSizeF& size);
};
