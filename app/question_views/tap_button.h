#pragma once
// The focusable tap control of the question views and dialogs: a TVWidget that the desktop keyboard
// also clicks, with Enter, Return or Space while it has the focus.
#include "widgets/tv_widget.h"

class TapButton : public TVWidget {
    Q_OBJECT
public:
    TapButton(QWidget* child, std::function<void()> onClick, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
