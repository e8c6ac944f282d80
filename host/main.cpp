// drovana: prepares the process, creates the application and opens the main window.
#include "app.h"
#include "app_window.h"
#include "utils/app_settings.h"
#include "utils/async.h"
#include "utils/logger_util.h"

#ifdef Q_OS_WIN
#include "platform/win_com.h"
#include "platform/win_console.h"
#endif

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    AttachOrCreateConsole();
    ComApartment com; // single-threaded apartment for the UI thread
#endif
    DrovanaApplication qapp(argc, argv);
    // Qt hands the arguments over as Unicode text; the program name is left out.
    const QStringList args = QCoreApplication::arguments().mid(1);
    AppSettings::applyArguments(args);

    AppWindow window(args.contains(QStringLiteral("--exit-after-first-frame")));
    // The Chinese catalogue is in force from the application's start; a switch retitles the window.
    if (!window.open(qtTrId("appName"), QPoint(10, 10), QSize(1280, 720)))
        return 1;

    bool started = true;
    runDetached(appMain(&window, args, [&window, &started](bool ok) {
        started = ok;
        if (ok)
            window.showOnScreen();
        else
            QCoreApplication::exit(1);
    }));
    const int rc = QApplication::exec();
    // Also when the application ended without the window being closed (an update being installed).
    if (started && window.isVisible())
        window.rememberGeometry();
    LoggerUtil::instance().flush();
    return started ? rc : 1;
}
