#include "platform/app_process.h"

#include <cstdlib>

// Supplies the names without an extension and ends the process without running atexit handlers or
// destructors.
QString AppProcess::hostExecutableName() {
    return QStringLiteral("drovana");
}
QString AppProcess::updaterFileName() {
    return QStringLiteral("update");
}

void AppProcess::exitProcess(int code) {
    std::_Exit(code);
}
