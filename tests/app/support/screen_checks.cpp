/*
 * Inspects the widgets of a window and turns what it finds into lines of text. placementFaults()
 * and chineseFaults() go through the widget tree, the latter testing the result of ownTexts() with
 * hasHan(), while unnamedControls() follows the accessibility tree. describe() names the widget in
 * their reports. Positions and visibility are read as they are at that moment, so the window must
 * be shown and laid out before the checks run.
 */
#include "screen_checks.h"

#include "widgets/translated.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>

namespace screen_checks {

namespace {

// Strips the markup of rich text, so that only what the reader sees is tested and quoted.
QString plain(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The viewport of the scroll area `widget` scrolls in, if any.
const QWidget* scrollViewportOf(const QWidget* widget, const QWidget* window) {
    // Climbs from the parent and returns the nearest ancestor that is the viewport of its own
    // parent. Children of a scroll area outside its viewport do not count as scrolled by it.
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget()))
            if (area->viewport() == w)
                return w;
    return nullptr;
}

// Catches controls that can be clicked but do not take the focus, which the focusable state alone
// would miss.
bool isControlRole(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

QString where(const QRect& at) {
    return QStringLiteral(" at (%1,%2 %3x%4)").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
}

} // namespace

bool hasHan(const QString& text) {
    // Matches characters of the Han script only. Chinese punctuation such as “，” does not count.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// Climbs until it meets a widget with an object name or one without a parent, giving for example
// "QLabel in QWidget in QFrame#card".
QString describe(const QWidget* widget) {
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    else if (const QWidget* parent = widget->parentWidget())
        name += QStringLiteral(" in ") + describe(parent);
    return name;
}

// Texts that are not set are included as empty strings. For a line edit only the placeholder is
// taken, not what was typed.
QStringList ownTexts(const QWidget* widget) {
    QStringList texts;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        texts << plain(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        texts << button->text();
    if (auto* field = qobject_cast<const QLineEdit*>(widget))
        texts << field->placeholderText();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        texts << box->currentText();
    texts << widget->accessibleName() << widget->accessibleDescription() << widget->toolTip();
    return texts;
}

QStringList placementFaults(QWidget* window) {
    QStringList faults;
    // One pixel of overhang is tolerated on each side.
    const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Child widgets that are windows of their own, such as dialogs, are placed independently
        // of this window.
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0 || w->isWindow() ||
            qobject_cast<QScrollBar*>(w))
            continue;
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        // Scrolled content may lie above or below the visible part, so only its horizontal extent
        // counts. In a viewport 300 wide, a widget at 0 may be 301 wide, and 302 is reported. The
        // checks further down are skipped for it.
        if (const QWidget* viewport = scrollViewportOf(w, window)) {
            const int left = w->mapTo(viewport, QPoint(0, 0)).x();
            if (left < -1 || left + w->width() > viewport->width() + 1)
                faults << describe(w) + where(at) + QStringLiteral(" runs out of its scroll area sideways");
            continue;
        }
        // A widget outside the window is reported for that alone; being cut off by its parent is
        // tested only when it lies inside. geometry() is in the parent's coordinates, hence the
        // comparison with the parent's own rect.
        if (!inside.contains(at))
            faults << describe(w) + where(at) + QStringLiteral(" lies outside the window");
        else if (QWidget* parent = w->parentWidget();
                 parent && !parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            faults << describe(w) + where(at) + QStringLiteral(" is cut off by ") + describe(parent);
        // Labels with word wrap are left out because they can break their text over more lines.
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty() &&
                                                    label->width() + 1 < label->minimumSizeHint().width())
            faults << describe(w) + where(at) + QStringLiteral(" is too narrow for its text ") +
                          label->text();
    }
    return faults;
}

QStringList chineseFaults(QWidget* window) {
    QStringList faults;
    if (hasHan(window->windowTitle()))
        faults << QStringLiteral("window title ") + window->windowTitle();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || isServerContent(w))
            continue;
        for (const QString& text : ownTexts(w))
            if (hasHan(text)) {
                faults << QStringLiteral("%1 shows Chinese: %2").arg(describe(w), text);
                // One line per widget is enough, even if its tool tip repeats the text.
                break;
            }
    }
    return faults;
}

QStringList unnamedControls(QWidget* window) {
    QStringList faults;
    QList<QAccessibleInterface*> pending{QAccessible::queryAccessibleInterface(window)};
    while (!pending.isEmpty()) {
        QAccessibleInterface* node = pending.takeLast();
        if (!node || !node->isValid())
            continue;
        const QAccessible::State state = node->state();
        // Skipping the node here also skips everything below it, since children are queued only at
        // the end of the loop.
        if (state.invisible || state.offscreen)
            continue;
        // Null for nodes that are not widgets. They are not reported, as describe() needs a
        // widget, but their children are still visited.
        auto* widget = qobject_cast<QWidget*>(node->object());
        if (widget && !widget->isVisible())
            continue;
        if ((state.focusable || isControlRole(node->role())) && widget &&
            node->text(QAccessible::Name).trimmed().isEmpty())
            faults << describe(widget) + QStringLiteral(" has no accessible name");
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    return faults;
}

} // namespace screen_checks
