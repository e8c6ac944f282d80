#pragma once
// The focusable tap control of the question views and dialogs: a FocusFrame that the desktop keyboard
// also clicks, with Enter, Return or Space while it has the focus.
#include "widgets/focus_frame.h"

class TapButton : public FocusFrame {
    Q_OBJECT
public:
    TapButton(QWidget* child, std::function<void()> onClick, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
