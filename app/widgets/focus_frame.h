#pragma once
// The focusable tap frame used by every button: a frame whose decoration follows focus, a tap runs
// onClick, and the remote-control centre and enter keys click it.
#include <QColor>
#include <QFocusEvent>
#include <QWidget>
#include <functional>
#include <optional>

struct FrameDecoration {
    QColor borderColor;
    int borderWidth = 3;
    int radius = 10;
    QColor background = Qt::transparent;
    bool operator==(const FrameDecoration&) const = default;
};

class FocusFrame : public QWidget {
    Q_OBJECT
public:
    // Remote-control key codes (the numbering of TV remotes).
    enum RemoteKey { up = 19, down = 20, left = 21, right = 22, centre = 23, enter = 66 };

    static FrameDecoration defaultFocusedDecoration(); // 3-unit deep-orange border, radius 10
    static FrameDecoration defaultNormalDecoration();  // 3-unit transparent border, radius 10

    explicit FocusFrame(QWidget* child, std::function<void()> onClick, bool focusable = true,
                        QWidget* parent = nullptr);

    void setOnFocusChange(std::function<void(FocusFrame*, bool)> callback) {
        _onFocusChange = std::move(callback);
    }
    void setFocusedDecoration(const std::optional<FrameDecoration>& d);
    void setNormalDecoration(const std::optional<FrameDecoration>& d);
    FrameDecoration currentDecoration() const { return _decoration; }
    QWidget* child() const { return _child; }
    void setOnClick(std::function<void()> onClick) { _onClick = std::move(onClick); }

    // Handles a remote-control key; true when it was handled (centre and enter click).
    bool handleRemoteKey(int code);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onFocusChanged(bool hasFocus);

    QWidget* _child;
    std::function<void()> _onClick;
    std::function<void(FocusFrame*, bool)> _onFocusChange;
    std::optional<FrameDecoration> _focusedDecoration;
    std::optional<FrameDecoration> _normalDecoration;
    FrameDecoration _decoration;
    bool _focusable;
    bool _pressed = false;
};
