/*
 * Lets the learner change reading aloud, automatic advance and font size, and links a controller's
 * settings to the stored choices. The card never stores anything itself: its controls call setters
 * on the PracticeController, and the controller's change signals both redraw the controls and
 * trigger the store. That second link exists only once rememberPracticeSettings has run on the
 * same controller, which the page does before starting it. The key word switch is restored and
 * stored here too, though it has no row on the card.
 */
#include "practice/practice_settings_dialog.h"

#include "practice/practice_controller.h"
#include "practice/practice_widgets_p.h"
#include "services/learner_choices.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"
#include "widgets/toggle_switch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// These are design units, not pixels: sizes go through theme::scaled or a helper that takes units,
// so they follow the scale in force when the card is built.
constexpr double kMaxWidthUnits = 420;
constexpr double kPaddingUnits = 16;
constexpr double kTitleFontUnits = 16;
constexpr double kRowFontUnits = 13;
constexpr double kRowHeightUnits = 40;
constexpr double kSwitchWidthUnits = 40;
constexpr double kSwitchHeightUnits = 22;
constexpr double kSizeButtonHeightUnits = 30;
constexpr double kSizeFontUnits = 12;
constexpr double kCloseWidthUnits = 96;
constexpr double kCloseHeightUnits = 32;
constexpr double kCloseFontUnits = 13;

QLabel* rowLabel(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    label->setFont(theme::font(parent, kRowFontUnits));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::text)));
    return label;
}

// The label's stretch of 1 takes the spare width and pushes the switch to the right edge. The
// caller connects the returned switch afterwards, so setting its first state here does not reach
// the controller as a learner's change.
ToggleSwitch* switchRow(QVBoxLayout* column, const QString& text, const QString& objectName, bool on,
                        QWidget* card) {
    auto* row = new QHBoxLayout;
    row->addWidget(rowLabel(text, card), 1);
    auto* toggle = new ToggleSwitch(card);
    toggle->setObjectName(objectName);
    toggle->setAccessibleName(text);
    toggle->setTrackSize(QSize(theme::scaled(kSwitchWidthUnits), theme::scaled(kSwitchHeightUnits)));
    toggle->setChecked(on);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    // A layout cannot be given a fixed height, so the row sits in a plain widget that can.
    auto* holder = new QWidget(card);
    holder->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    holder->setFixedHeight(theme::scaled(kRowHeightUnits));
    column->addWidget(holder);
    return toggle;
}

// The six size buttons: the one in use is filled with the accent.
void highlightSize(const QList<TapButton*>& buttons, int size) {
    for (TapButton* button : buttons) {
        // The match is on the number kept in the button's "fontSize" property, so a size that no
        // button carries leaves them all light.
        const bool on = button->property("fontSize").toInt() == size;
        button->setProperty("look",
                            int(on ? practice_ui::ButtonLook::filled : practice_ui::ButtonLook::light));
        //% "已选中"
        button->setAccessibleDescription(on ? qtTrId("practice_selected") : QString());
        const QColor fg = on ? theme::color::onPrimary : theme::color::primary;
        button->child()->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(theme::css(fg)));
        practice_ui::applyTextButton(button, 0, kSizeButtonHeightUnits, kSizeFontUnits);
    }
}
} // namespace

// The card is returned without a parent, so the caller must take it over. A null controller is
// accepted: the switches start off and no controller signals are connected.
QWidget* buildPracticeSettings(PracticeController* controller, QWidget* window) {
    auto* card = new practice_ui::DialogCard;
    card->setObjectName(QStringLiteral("practiceSettings"));
    // The width is nine tenths of the window, capped at the scaled maximum. With a cap of 840
    // pixels, a window 1000 wide gives 840 and one 600 wide gives 540. The lower bound of 1 keeps
    // the width positive for an empty window size.
    card->fitTo(window, [card](QSize windowSize) {
        card->setFixedWidth(qMin(theme::scaled(kMaxWidthUnits), qMax(1, windowSize.width() * 9 / 10)));
    });
    const int pad = theme::scaled(kPaddingUnits);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(theme::scaled(6));

    //% "设置"
    auto* title = plainLabel(qtTrId("practice_tool_settings"), card);
    title->setObjectName(QStringLiteral("settingsTitle"));
    title->setFont(theme::font(card, kTitleFontUnits, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::color::text)));
    column->addWidget(title);

    // The controller belongs to the page, not to the card, and may be deleted while the card still
    // exists. The callbacks hold this guarded pointer, which then turns null, and they do nothing.
    QPointer<PracticeController> guard(controller);
    const bool audio = controller && controller->audioEnabled();
    const bool autoNext = controller && controller->autoNext();
    //% "开启语音朗读"
    auto* audioSwitch = switchRow(column, qtTrId("cfg_audio"), QStringLiteral("audioSwitch"), audio, card);
    //% "自动跳转下一题"
    auto* autoNextSwitch =
        switchRow(column, qtTrId("cfg_auto_next"), QStringLiteral("autoNextSwitch"), autoNext, card);

    //% "字体大小"
    auto* sizeLabel = rowLabel(qtTrId("cfg_font_size"), card);
    sizeLabel->setFixedHeight(theme::scaled(kRowHeightUnits * 0.75));
    column->addWidget(sizeLabel);
    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(theme::scaled(6));
    QList<TapButton*> sizeButtons;
    for (int size : PracticeController::kFontSizes) {
        auto* button = practice_ui::textButton(
            QString::number(size), QStringLiteral("fontSize%1").arg(size), practice_ui::ButtonLook::light,
            [guard, size] {
                if (guard)
                    guard->setFontSize(size);
            },
            card);
        // highlightSize reads this back, so it must be set before the call after the loop.
        button->setProperty("fontSize", size);
        //% "字体大小 %1"
        button->setAccessibleName(qtTrId("practice_font_size_value").arg(size));
        sizes->addWidget(button, 1);
        sizeButtons << button;
    }
    highlightSize(sizeButtons, controller ? controller->fontSize() : 0);
    column->addLayout(sizes);
    column->addSpacing(theme::scaled(10));

    auto* close = practice_ui::textButton(
        //% "关闭"
        qtTrId("practice_close"), QStringLiteral("settingsClose"), practice_ui::ButtonLook::filled,
        [card] { closeDialog(card); }, card);
    practice_ui::applyTextButton(close, kCloseWidthUnits, kCloseHeightUnits, kCloseFontUnits);
    column->addWidget(close, 0, Qt::AlignHCenter);

    // Switching the sound off also stops a recording that is already playing, not just later ones.
    QObject::connect(audioSwitch, &ToggleSwitch::toggled, card, [guard](bool on) {
        if (!guard)
            return;
        guard->setAudioEnabled(on);
        if (!on)
            guard->stopAudioPlay();
    });
    QObject::connect(autoNextSwitch, &ToggleSwitch::toggled, card, [guard](bool on) {
        if (guard)
            guard->setAutoNext(on);
    });
    // The way back: a change made elsewhere while the dialog is open also moves the switches.
    // After a learner's own tap, setChecked receives the value the switch already has.
    if (controller) {
        QObject::connect(controller, &PracticeController::audioEnabledChanged, audioSwitch,
                         &ToggleSwitch::setChecked);
        QObject::connect(controller, &PracticeController::autoNextChanged, autoNextSwitch,
                         &ToggleSwitch::setChecked);
        // The tapped button is not highlighted by its own callback, only through this signal. The
        // lambda keeps a copy of the button list, and the card as context ends the connection when
        // the card is destroyed.
        QObject::connect(controller, &PracticeController::fontSizeChanged, card,
                         [sizeButtons](int size) { highlightSize(sizeButtons, size); });
    }
    return card;
}

// The controller must not be null, and one call per controller is enough: a second would connect
// every store again.
void rememberPracticeSettings(PracticeController* controller) {
    const learner_choices::PracticeSettings settings = learner_choices::practiceSettings();
    // All four values are applied before the signals are connected. Connected earlier, the first
    // setter could trigger a store that mixes the restored font size with the controller's
    // defaults for the other three.
    controller->setFontSize(settings.fontSize);
    controller->setAutoNext(settings.autoNext);
    controller->setKeywordEnabled(settings.keywordEnabled);
    controller->setAudioEnabled(settings.audioEnabled);
    // Whichever setting changed, all four are read from the controller and written together, so
    // the signal's argument is not needed.
    const auto store = [controller] {
        learner_choices::storePracticeSettings({controller->fontSize(), controller->autoNext(),
                                                controller->keywordEnabled(), controller->audioEnabled()});
    };
    // The controller is sender and context at once, so the raw pointer captured in the lambda is
    // not used after the connections end with it.
    QObject::connect(controller, &PracticeController::fontSizeChanged, controller, store);
    QObject::connect(controller, &PracticeController::autoNextChanged, controller, store);
    QObject::connect(controller, &PracticeController::keywordEnabledChanged, controller, store);
    QObject::connect(controller, &PracticeController::audioEnabledChanged, controller, store);
}

// Without an overlay host the window is null and is passed on as such to the builder.
QCoro::Task<void> showPracticeSettings(QWidget* context, PracticeController* controller) {
    OverlayHost* host = OverlayHost::of(context);
    QPointer<QWidget> window = host ? host->surface() : nullptr;
    QPointer<PracticeController> guard(controller);
    // A named builder: a temporary with a destructor inside a co_await expression is not safe with GCC.
    const std::function<QWidget*()> builder = [guard, window] {
        return buildPracticeSettings(guard.data(), window);
    };
    co_await showCustomDialog(context, builder, true, theme::color::barrier);
}
