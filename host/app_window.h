#pragma once
// The main window: titled with the application's name in the language in force (again on every switch),
// opened where the learner left it last time (size, position and maximised state, kept in the
// preferences), 1280 x 720 logical pixels at (10, 10) the first time, or less on a screen with less room;
// shown once the application's first frame is ready. With --exit-after-first-frame it quits right
// after that frame.
#include <QWidget>

class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(bool exitAfterFirstFrame = false);
    // Creates the native window, still hidden, at the remembered geometry or else at `origin` and
    // `size`.
    bool open(const QString& title, QPoint origin, QSize size);
    // Shows the window in the next turn of the event loop, when the content has been laid out.
    void showOnScreen();
    // Keeps the window's geometry for the next start (also done when the window is closed).
    void rememberGeometry();
    // Where the first start puts a window asked for at `origin` with `size` on a screen whose free area
    // is `available`: as asked where it fits, else shrunk (frame included) and moved onto the free area.
    static QRect firstGeometry(QPoint origin, QSize size, const QRect& available);

    // The preference that holds the geometry.
    static constexpr const char* kGeometryKey = "window/geometry";

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    bool _exitAfterFirstFrame;
    bool _painted = false;
};
