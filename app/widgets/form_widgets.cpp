#include "widgets/form_widgets.h"

#include "widgets/spinner.h"

#include <QAction>
#include <QLabel>
#include <QVBoxLayout>

LabeledField::LabeledField(const QString& label, const QString& hint, const QString& iconPath, bool obscured,
                           QWidget* parent)
    : QWidget(parent), _edit(new QLineEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    caption->setBuddy(_edit);
    layout->addWidget(caption);
    _edit->setPlaceholderText(hint);
    _edit->setMinimumHeight(48);
    _edit->addAction(QIcon(iconPath), QLineEdit::LeadingPosition);
    if (obscured)
        setObscured(true);
    layout->addWidget(_edit);
    setStyleSheet(QStringLiteral(
        "QLabel#fieldLabel { color: #555555; font-size: 13px; }"
        "QLineEdit { border: 1px solid #CFD8DC; border-radius: 12px; padding: 0 10px; font-size: 15px;"
        " background: #F7F9FC; color: #1D1B20; }"
        "QLineEdit:focus { border: 2px solid #1E88E5; background: white; }"));
}

void LabeledField::setObscured(bool obscured) {
    _edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (_toggle)
        _toggle->setIcon(
            QIcon(obscured ? QStringLiteral(":/icons/eye.svg") : QStringLiteral(":/icons/eye_off.svg")));
}

void LabeledField::addVisibilityToggle() {
    _toggle = _edit->addAction(QIcon(QStringLiteral(":/icons/eye.svg")), QLineEdit::TrailingPosition);
    _toggle->setObjectName(QStringLiteral("visibilityToggle"));
    _toggle->setToolTip(QStringLiteral("显示/隐藏密码"));
    connect(_toggle, &QAction::triggered, this, [this] { setObscured(!isObscured()); });
    setObscured(isObscured());
}

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), _text(text), _spinner(new Spinner(Qt::white, 20, 2.5, this)) {
    _spinner->hide();
    setCursor(Qt::PointingHandCursor);
}

void BusyButton::setBusy(bool busy) {
    _busy = busy;
    setText(busy ? QString() : _text);
    _spinner->setVisible(busy);
    resizeEvent(nullptr);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    if (event)
        QPushButton::resizeEvent(event);
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
}
