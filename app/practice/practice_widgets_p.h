#pragma once
// Small pieces the practice page, its bottom bar and its two dialogs share: fonts in design units, a
// text button on the focusable tap control, and the white rounded card a dialog sits on.
#include "question_views/tap_button.h"
#include "theme.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <functional>

namespace practice_ui {

// How a text button looks: filled with the accent, or light with accent text.
enum class ButtonLook { filled, light };

// A rounded text button; Tab reaches it, a click, Enter or Space presses it. applyTextButton() sets
// its sizes (call it again from the owner's applyScale()).
inline TapButton* textButton(const QString& text, const QString& objectName, ButtonLook look,
                             std::function<void()> onClick, QWidget* parent) {
    auto* label = plainLabel(text);
    label->setAlignment(Qt::AlignCenter);
    const QColor fg = look == ButtonLook::filled ? theme::color::onPrimary : theme::color::primary;
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(fg)));
    auto* button = new TapButton(label, std::move(onClick), parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setProperty("look", int(look));
    return button;
}

inline void applyTextButton(TapButton* button, double widthUnits, double heightUnits, double fontUnits) {
    const auto look = ButtonLook(button->property("look").toInt());
    const QColor bg = look == ButtonLook::filled ? theme::color::primary : theme::color::fieldBackground;
    const int radius = theme::scaled(6);
    const QColor border = look == ButtonLook::filled ? Qt::transparent : theme::color::outline;
    button->setNormalDecoration(FrameDecoration{border, 1, radius, bg});
    button->setFocusedDecoration(
        FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, bg});
    if (widthUnits > 0)
        button->setFixedWidth(theme::scaled(widthUnits));
    button->setFixedHeight(theme::scaled(heightUnits));
    button->child()->setFont(theme::font(button, fontUnits, QFont::Bold));
}

// The white rounded card under a dialog's content. A card sized for the window it opens in follows that
// window: `fitTo` sizes it now and again whenever the window changes size while it is open.
class DialogCard : public QWidget {
public:
    explicit DialogCard(QWidget* parent = nullptr) : QWidget(parent) {}

    void fitTo(QWidget* window, std::function<void(QSize)> fit) {
        _fit = std::move(fit);
        _window = window;
        if (_window)
            _window->installEventFilter(this);
        _fit(_window ? _window->size() : QSize(1280, 720));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _window && event->type() == QEvent::Resize && _fit)
            _fit(_window->size());
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const double radius = theme::scaled(theme::size::cornerRadius);
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, theme::color::surface);
    }

private:
    std::function<void(QSize)> _fit;
    QPointer<QWidget> _window;
};

} // namespace practice_ui
