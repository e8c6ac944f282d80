#pragma once
// The main window: titled "drovana", 1280 x 720 logical pixels at (10, 10), shown once the
// application's first frame is ready. With --exit-after-first-frame it quits right after that frame.
#include <QWidget>

class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(bool exitAfterFirstFrame = false);
    bool open(const QString& title, QPoint origin, QSize size);
    // Shows the window in the next turn of the event loop, when the content has been laid out.
    void showOnScreen();

protected:
    bool event(QEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    bool _exitAfterFirstFrame;
    bool _painted = false;
};
