// Links the Windows pieces of the host together with its version resource and manifest, so the
// cross-build proves they compile and link. It prepares the process exactly as drovana does.
#include "platform/win_args.h"
#include "platform/win_com.h"
#include "platform/win_console.h"
#include "platform/win_title_bar.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    AttachOrCreateConsole();
    ComApartment com;
    const auto args = CommandLineArgumentsUtf8();
    HWND console = ::GetConsoleWindow();
    if (console != nullptr)
        ApplyTitleBarTheme(console);
    return com.initialised() && args.size() < 1000 ? 0 : 1;
}
