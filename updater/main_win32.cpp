// Windows entry point of update.exe (GUI subsystem, no console).
#include "platform.h"
#include "updater.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(length - 1));
    return utf8;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The temporary copy runs from the user's temp folder: libraries are loaded from the system
    // folder only, never from files that someone placed beside it.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int exitCode = 1;
    int argc = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
        std::vector<std::string> args;
        for (int i = 0; i < argc; ++i)
            args.push_back(Utf8(argv[i]));
        LocalFree(argv);
        std::unique_ptr<Platform> platform = CreatePlatform();
        exitCode = RunUpdater(args, *platform);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return exitCode;
}
