#include "app_window.h"

#include "utils/prefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#ifdef Q_OS_WIN
#include "platform/win_title_bar.h"
#include <windows.h>
#endif

AppWindow::AppWindow(bool exitAfterFirstFrame) : _exitAfterFirstFrame(exitAfterFirstFrame) {
    setObjectName(QStringLiteral("mainWindow"));
}

QRect AppWindow::firstGeometry(QPoint origin, QSize size, const QRect& available) {
    if (available.isEmpty())
        return {origin, size};
    // Room for the frame and title bar the window manager adds around the window.
    const QSize frame(16, 48);
    const QSize room = (available.size() - frame).expandedTo(QSize(1, 1));
    const QSize fitted = size.boundedTo(room);
    // The origin as asked where the window fits there, else moved back onto the free area.
    const int x = qBound(available.left(), origin.x(), available.left() + room.width() - fitted.width());
    const int y = qBound(available.top(), origin.y(), available.top() + room.height() - fitted.height());
    return {QPoint(x, y), fitted};
}

bool AppWindow::open(const QString& title, QPoint origin, QSize size) {
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/app_icon.png")));
    const QByteArray saved = Prefs::store().value(QLatin1String(kGeometryKey)).toByteArray();
    // restoreGeometry keeps a window that no longer fits on the screens within them.
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        // Never larger than the screen's free area: on a small screen the window opens smaller.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect at = firstGeometry(origin, size, screen ? screen->availableGeometry() : QRect());
        resize(at.size());
        move(at.topLeft());
    }
    winId(); // create the native window now, still hidden
#ifdef Q_OS_WIN
    ApplyTitleBarTheme(reinterpret_cast<HWND>(winId()));
#endif
    return windowHandle() != nullptr;
}

void AppWindow::showOnScreen() {
    QTimer::singleShot(0, this, [this] { show(); });
}

void AppWindow::rememberGeometry() {
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    Prefs::store().setValue(QLatin1String(kGeometryKey), saveGeometry());
    Prefs::store().sync();
}

void AppWindow::closeEvent(QCloseEvent* event) {
    rememberGeometry();
    QWidget::closeEvent(event);
}

bool AppWindow::event(QEvent* event) {
    // The title is the application's name in the language in force.
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(qtTrId("appName"));
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !_painted) {
        _painted = true;
        if (_exitAfterFirstFrame)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return handled;
}

#ifdef Q_OS_WIN
bool AppWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    auto* msg = static_cast<MSG*>(message);
    if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED)
        ApplyTitleBarTheme(msg->hwnd);
    return QWidget::nativeEvent(eventType, message, result);
}
#endif
