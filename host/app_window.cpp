#include "app_window.h"

#include "utils/prefs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QTimer>

#ifdef Q_OS_WIN
#include "platform/win_title_bar.h"
#include <windows.h>
#endif

AppWindow::AppWindow(bool exitAfterFirstFrame) : _exitAfterFirstFrame(exitAfterFirstFrame) {
    setObjectName(QStringLiteral("mainWindow"));
}

bool AppWindow::open(const QString& title, QPoint origin, QSize size) {
    setWindowTitle(title);
    setWindowIcon(QIcon(QStringLiteral(":/app_icon.png")));
    const QByteArray saved = Prefs::store().value(QLatin1String(kGeometryKey)).toByteArray();
    // restoreGeometry keeps a window that no longer fits on the screens within them.
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        resize(size);
        move(origin);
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
