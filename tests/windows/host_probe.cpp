// The GUI-subsystem half of the host platform tests: prepares its process with the host's Windows
// pieces, as drovana does at start-up, and reports what it got. What to do comes through the
// environment so that the command line holds only the arguments under test.
//   DROVANA_PROBE=args     writes CommandLineArgumentsUtf8(), each followed by a NUL byte, to the file
//                          named by DROVANA_PROBE_OUTPUT
//   DROVANA_PROBE=console  calls AttachOrCreateConsole; the exit code adds kProbeHasConsole,
//                          kProbeStreamsReopened and kProbeStdoutIsConsole
#include "host_probe.h"
#include "platform/win_args.h"
#include "platform/win_console.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <io.h>
#include <string>

namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[4096] = {};
    DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length < 4096 ? std::wstring(value, length) : std::wstring();
}

int WriteArguments() {
    std::wstring output = Environment(L"DROVANA_PROBE_OUTPUT");
    if (output.empty())
        return kProbeUsage;
    std::ofstream out(output.c_str(), std::ios::binary | std::ios::trunc);
    for (const std::string& arg : CommandLineArgumentsUtf8())
        out << arg << '\0';
    return out.good() ? 0 : kProbeUsage;
}

int PrepareConsole() {
    bool reopened = false;
    AttachOrCreateConsole([&reopened] { reopened = true; });
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    bool hasConsole = console != INVALID_HANDLE_VALUE;
    if (hasConsole)
        CloseHandle(console);
    HANDLE out = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    bool stdoutIsConsole = out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_CHAR;
    return (hasConsole ? kProbeHasConsole : 0) | (reopened ? kProbeStreamsReopened : 0) |
           (stdoutIsConsole ? kProbeStdoutIsConsole : 0);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring mode = Environment(L"DROVANA_PROBE");
    if (mode == L"args")
        return WriteArguments();
    if (mode == L"console")
        return PrepareConsole();
    return kProbeUsage;
}
