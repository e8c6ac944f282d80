/*
 * Builds a captioned text field with an optional eye button, and a push button that swaps its text
 * for a spinner. The field's echo mode is the single record of whether text is hidden; the eye
 * only flips it and shows the matching icon. Since the eye is a plain child of the line edit
 * rather than one of its actions, placeToggle positions it by hand, and runs again whenever the
 * field is resized, restyled or changes direction. Both kinds of button get their Enter handling
 * from one shared event filter.
 */
#include "widgets/form_widgets.h"

#include "theme.h"
#include "widgets/spinner.h"
#include "widgets/translated.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The eye of a password field. It draws its icon exactly where QLineEdit draws a trailing action's
// icon, and a frame in the accent colour while it has the keyboard focus.
class EyeButton : public QToolButton {
public:
    explicit EyeButton(QWidget* parent) : QToolButton(parent) {
        setObjectName(QStringLiteral("visibilityToggle"));
        // Tab alone gives it the focus; a mouse click leaves the caret in the text field.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::ArrowCursor);
        retranslated(this, [this] {
            //% "显示/隐藏密码"
            const QString name = qtTrId("login_show_password");
            setToolTip(name);
            setAccessibleName(name);
        });
    }

    // Room around the icon for the focus frame.
    static constexpr int kPadding = 5;

protected:
    // The base paintEvent is not called, so no button panel is drawn, only the icon and the focus
    // frame.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : isDown() ? QIcon::Active : QIcon::Normal;
        const QPixmap pixmap = icon().pixmap(iconSize(), devicePixelRatio(), mode, QIcon::Off);
        p.drawPixmap(QRect(QPoint(kPadding, kPadding), iconSize()), pixmap);
        if (hasFocus()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(theme::color::primary, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

// Clicks the watched button on Enter or Return.
class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Enter on the number pad carries KeypadModifier, so that one is allowed; with Ctrl, Shift
        // or Alt the key passes through untouched.
        if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled())
            return false;
        // Holding the key down clicks once: the repeats are swallowed without a click.
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};
} // namespace

LabeledField::LabeledField(const QString& label, const QString& hint, const QString& iconPath, bool obscured,
                           QWidget* parent)
    : QWidget(parent), _layout(new QVBoxLayout(this)), _caption(new QLabel(label, this)),
      _edit(new QLineEdit(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _caption->setObjectName(QStringLiteral("fieldLabel"));
    _caption->setBuddy(_edit);
    _layout->addWidget(_caption);
    _edit->setPlaceholderText(hint);
    _edit->setAccessibleName(label);
    // The leading icon says what the field is; a screen reader names it as the field.
    _edit->addAction(QIcon(iconPath), QLineEdit::LeadingPosition);
    // Adding the action made QLineEdit create a tool button for it. The eye does not exist yet, so
    // this loop cannot rename it.
    for (QToolButton* icon : _edit->findChildren<QToolButton*>()) {
        icon->setObjectName(QStringLiteral("fieldIcon"));
        icon->setAccessibleName(label);
    }
    if (obscured)
        setObscured(true);
    _layout->addWidget(_edit);
    applyScale(1.0);
}

void LabeledField::setTexts(const QString& label, const QString& hint) {
    _caption->setText(label);
    _edit->setPlaceholderText(hint);
    _edit->setAccessibleName(label);
    if (auto* icon = _edit->findChild<QToolButton*>(QStringLiteral("fieldIcon")))
        icon->setAccessibleName(label);
}

// The single arg calls fill %1 to %6 in turn and the last call fills %7 to %10, so a new
// placeholder must keep the numbers and the calls in step. The eye is placed last because its icon
// size is read from the field's style.
void LabeledField::applyScale(double factor) {
    _layout->setSpacing(theme::scaled(6, factor));
    _edit->setMinimumHeight(theme::scaled(48, factor));
    // 8226 is "•", the mask the design asks for (the platform's default is "●").
    setStyleSheet(QStringLiteral("QLabel#fieldLabel { color: %1; font-size: %2px; }"
                                 "QLineEdit { border: 1px solid %3; border-radius: %4px; padding: 0 %5px;"
                                 " font-size: %6px; background: %7; color: %8;"
                                 " lineedit-password-character: 8226; }"
                                 "QLineEdit:focus { border: 2px solid %9; background: %10; }")
                      .arg(theme::css(theme::color::textCaption))
                      .arg(theme::scaled(13, factor))
                      .arg(theme::css(theme::color::outline))
                      .arg(theme::scaled(12, factor))
                      .arg(theme::scaled(10, factor))
                      .arg(theme::scaled(15, factor))
                      .arg(theme::css(theme::color::fieldBackground), theme::css(theme::color::text),
                           theme::css(theme::color::primary), theme::css(theme::color::surface)));
    placeToggle();
}

void LabeledField::setObscured(bool obscured) {
    _edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (_toggle)
        _toggle->setIcon(
            QIcon(obscured ? QStringLiteral(":/icons/eye.svg") : QStringLiteral(":/icons/eye_off.svg")));
}

// A second call does nothing. Passing the current state to setObscured leaves the echo mode as it
// is and only gives the new button its icon. The explicit show is needed because a child added to
// a visible parent stays hidden.
void LabeledField::addVisibilityToggle() {
    if (_toggle)
        return;
    _toggle = new EyeButton(_edit);
    connect(_toggle, &QToolButton::clicked, this, [this] { setObscured(!isObscured()); });
    clickOnEnter(_toggle);
    _edit->installEventFilter(this);
    setObscured(isObscured());
    placeToggle();
    _toggle->show();
}

void LabeledField::placeToggle() {
    if (!_toggle)
        return;
    // QLineEdit places a trailing action in a box of icon + 6 by icon + 2, a quarter icon from the
    // right edge, with the icon 3 px in and 1 px down; the eye keeps that spot and reserves the same
    // room for the text.
    const int icon = _edit->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, _edit);
    const int margin = icon / 4;
    const int boxWidth = icon + 6;
    // Right to left, the trailing end is the left one.
    const bool rtl = _edit->layoutDirection() == Qt::RightToLeft;
    // With a 16 px icon in a 300 × 48 field, margin is 4 and boxWidth 22, so boxLeft is 274 and
    // the icon lands at (277, 16). The button starts 5 px further up and left, at (272, 11), and
    // is 26 px square; the text gives up 26 px.
    const int boxLeft = rtl ? margin : _edit->width() - boxWidth - margin;
    const QPoint iconAt(boxLeft + 3, (_edit->height() - (icon + 2)) / 2 + 1);
    const int pad = EyeButton::kPadding;
    _toggle->setIconSize(QSize(icon, icon));
    _toggle->setGeometry(QRect(iconAt - QPoint(pad, pad), QSize(icon + 2 * pad, icon + 2 * pad)));
    if (rtl)
        _edit->setTextMargins(boxWidth + margin, 0, 0, 0);
    else
        _edit->setTextMargins(0, 0, boxWidth + margin, 0);
}

bool LabeledField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeToggle();
    // The event is only observed, so the line edit still handles it afterwards.
    return QWidget::eventFilter(watched, event);
}

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), _text(text), _spinner(new Spinner(theme::color::onPrimary, 20, 2.5, this)) {
    _spinner->hide();
    setCursor(Qt::PointingHandCursor);
    clickOnEnter(this);
}

// _text keeps the label while the visible text is empty, so ending the busy state restores it,
// including a label set in the meantime. The direct resizeEvent call with null only centres the
// spinner again.
void BusyButton::setBusy(bool busy) {
    _busy = busy;
    setText(busy ? QString() : _text);
    _spinner->setVisible(busy);
    resizeEvent(nullptr);
}

void BusyButton::setLabel(const QString& text) {
    _text = text;
    setAccessibleName(text);
    if (!_busy)
        setText(text);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    // Null comes from setBusy, when there is no real event to hand to the base class.
    if (event)
        QPushButton::resizeEvent(event);
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
}

void clickOnEnter(QAbstractButton* button) {
    // The button is the filter's parent, so the filter is deleted along with it.
    button->installEventFilter(new EnterClicks(button));
}
