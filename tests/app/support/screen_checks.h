#pragma once
// What a learner notices first on a screen, checked on the widgets of a shown window: a control outside
// the window or scrolling sideways, Chinese of our own on a Uyghur screen, a control a screen reader
// cannot name. Each function returns one line per fault (empty when the screen is sound).
#include <QString>
#include <QStringList>

class QWidget;

namespace screen_checks {

bool hasHan(const QString& text);
// "Class#objectName", or the class and where it sits when it has no name.
QString describe(const QWidget* widget);
// The texts a widget shows of its own: label, button and placeholder texts, accessible name and
// description, tool tip.
QStringList ownTexts(const QWidget* widget);

// Visible widgets outside the window, cut off by their parent, or running out of their scroll area
// sideways (content may run below a scroll area, never beside it).
QStringList placementFaults(QWidget* window);
// Visible widgets showing Chinese of ours (server content is passed over).
QStringList chineseFaults(QWidget* window);
// Visible controls a learner can focus or click without an accessible name, found by walking the
// window's accessibility tree.
QStringList unnamedControls(QWidget* window);

} // namespace screen_checks
