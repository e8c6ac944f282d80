#include "platform/app_process.h"

#include <windows.h>

// Supplies the .exe names and ends the process through ExitProcess, which still notifies loaded
// DLLs.
QString AppProcess::hostExecutableName() {
    return QStringLiteral("drovana.exe");
}
QString AppProcess::updaterFileName() {
    return QStringLiteral("update.exe");
}

void AppProcess::exitProcess(int code) {
    ::ExitProcess(static_cast<UINT>(code));
}
