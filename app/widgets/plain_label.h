#pragma once
// A label that shows its text literally, whatever the text holds (bank texts may contain '<').
#include <QColor>
#include <QLabel>
#include <QPalette>

inline QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The same in `color`.
inline QLabel* colouredLabel(const QString& text, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
