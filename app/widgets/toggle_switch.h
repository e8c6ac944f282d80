#pragma once
// An on/off switch: a rounded track with a round knob, the accent colour when on. A click, Space or
// Enter flips it; Tab reaches it. Sizes are pixels, set by the owner (setTrackSize).
#include <QWidget>

class ToggleSwitch : public QWidget {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    bool isChecked() const { return _checked; }
    // Shows `checked` without emitting toggled().
    void setChecked(bool checked);
    void setTrackSize(QSize size);
    QSize sizeHint() const override { return _track; }

signals:
    // The learner flipped the switch.
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void flip();

    bool _checked = false;
    bool _pressed = false;
    QSize _track{44, 24};
};
