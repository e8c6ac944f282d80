#pragma once
// Texts that follow the language. `retranslated` runs a piece of code that sets texts (with qtTrId) now
// and again every time the language changes while the widget lives, so a page or dialog that is open
// during a switch reads the new language at once.
//
// Texts that come from the server (question stems, options, explanations, names) are marked as such, so
// checks of a page's own texts (no Chinese on a Uyghur page) pass over them.
#include <QWidget>
#include <functional>

void retranslated(QWidget* widget, std::function<void()> apply);

void markServerContent(QWidget* widget);
// Whether `widget` or one of its ancestors is marked.
bool isServerContent(const QWidget* widget);
