// Windows side of the updater (no Qt): CreateProcessW for detached and hidden starts, the process
// handle for waiting, the system's tar.exe for unpacking, a shell link on the desktop, ShellExecuteW
// for the restart and a message box for failures.

#include "command_line.h"
#include "paths.h"
#include "platform.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <ctime>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Converts in two passes: the first call measures, the second fills. Empty text returns early
// because MultiByteToWideChar treats a zero length as an error. The two UTF-8 bytes of "é" give a
// length of 1.
std::wstring Wide(const std::string& text) {
    if (text.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

fs::path TempFolder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    // The result is the length without the terminator, or the size needed when the buffer is too
    // small, so a value above MAX_PATH + 1 means there is no path to use. Callers test for the
    // empty path returned then.
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH + 1)
        return {};
    return fs::path(std::wstring(buffer, length));
}

// Appends, so the updater and its relaunched copy can share one log; the process id tells their
// lines apart. Without a temp folder the line is dropped.
void AppendLog(const std::string& text) {
    fs::path folder = TempFolder();
    if (folder.empty())
        return;
    std::ofstream out(folder / L"drovana_update.log", std::ios::app);
    std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    std::tm local{};
    localtime_s(&local, &now);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    out << stamp << " [" << GetCurrentProcessId() << "] " << text << '\n';
}

// Starts commandLine; hidden asks for no window at all (tar, installers). Gives the process handle
// when wanted, else closes it.
bool StartProcess(const std::wstring& commandLine, const fs::path& workingDirectory, bool hidden,
                  HANDLE* process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CREATE_NO_WINDOW below covers console programs such as tar. SW_HIDE covers programs with
    // windows and is ignored unless STARTF_USESHOWWINDOW is set.
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command line buffer, so it gets a private copy.
    std::wstring mutableLine = commandLine;
    // An empty folder becomes null in the call, which makes the child inherit the current
    // directory.
    std::wstring folder = workingDirectory.wstring();
    BOOL started =
        CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, hidden ? CREATE_NO_WINDOW : 0,
                       nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info);
    if (!started) {
        AppendLog("CreateProcessW failed with error " + std::to_string(GetLastError()));
        return false;
    }
    CloseHandle(info.hThread);
    if (process)
        *process = info.hProcess;
    else
        CloseHandle(info.hProcess);
    return true;
}

// Blocks without a time limit. True needs both a successful start and exit code 0; a code that
// cannot be read counts as failure.
bool RunHiddenAndWait(const std::wstring& commandLine, const fs::path& workingDirectory) {
    HANDLE process = nullptr;
    if (!StartProcess(commandLine, workingDirectory, true, &process))
        return false;
    WaitForSingleObject(process, INFINITE);
    DWORD exitCode = 1;
    BOOL known = GetExitCodeProcess(process, &exitCode);
    CloseHandle(process);
    return known && exitCode == 0;
}

// QuoteWindowsArgument works on UTF-8, so the path is converted there and back. Paths with spaces
// stay one argument.
std::wstring Quoted(const fs::path& path) {
    return Wide(QuoteWindowsArgument(PathToUtf8(path)));
}

// Holds no state of its own. Strings arrive as UTF-8 and become UTF-16 just before the system
// calls.
class Win32Platform final : public Platform {
public:
    std::string defaultExeName() const override { return "drovana.exe"; }
    std::string updaterCopyName() const override { return "drovana_update.exe"; }

    fs::path executablePath() override {
        std::wstring buffer(MAX_PATH, L'\0');
        for (;;) {
            // A truncated path returns the full buffer size, so only a smaller length proves that
            // the path is complete. Otherwise the buffer doubles, from 260 to 520 to 1040
            // characters, and the call is repeated.
            DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0)
                return {};
            if (length < buffer.size()) {
                buffer.resize(length);
                return fs::path(buffer);
            }
            buffer.resize(buffer.size() * 2);
        }
    }

    std::optional<fs::path> workFolder() override {
        fs::path folder = TempFolder();
        if (folder.empty())
            return std::nullopt;
        std::error_code ec;
        fs::create_directories(folder, ec);
        return folder;
    }

    // Passing no handle pointer makes StartProcess close the handle at once, so nothing waits and
    // the child can outlive this process.
    bool startDetached(const fs::path& program, const std::vector<std::string>& args,
                       const fs::path& workingDirectory) override {
        std::wstring commandLine = Quoted(program);
        for (const std::string& arg : args)
            commandLine += L" " + Wide(QuoteWindowsArgument(arg));
        return StartProcess(commandLine, workingDirectory, false, nullptr);
    }

    ProcessWaitResult waitForExit(std::uint32_t pid, std::chrono::milliseconds limit) override {
        // SYNCHRONIZE is the one right that waiting needs. A pid that cannot be opened is reported
        // as NotRunning, which WaitForProcess answers with an extra pause.
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
        if (!process)
            return ProcessWaitResult::NotRunning;
        DWORD result = WaitForSingleObject(process, static_cast<DWORD>(limit.count()));
        CloseHandle(process);
        return result == WAIT_OBJECT_0 ? ProcessWaitResult::Ended : ProcessWaitResult::TimedOut;
    }

    bool extractZip(const fs::path& package, const fs::path& folder) override {
        std::error_code ec;
        // The folder must exist before tar starts, because it is both the -C target and the
        // working directory.
        fs::create_directories(folder, ec);
        wchar_t system[MAX_PATH + 1] = {};
        UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
        if (length == 0 || length > MAX_PATH)
            return false;
        // The full path keeps the program search order from picking another tar.exe.
        fs::path tar = fs::path(std::wstring(system, length)) / L"tar.exe";
        if (!fs::is_regular_file(tar, ec)) {
            log("tar.exe is missing from the system folder");
            return false;
        }
        // tar.exe refuses entries with ".." or absolute paths by itself and then ends non-zero.
        std::wstring commandLine = Quoted(tar) + L" -xf " + Quoted(package) + L" -C " + Quoted(folder);
        return RunHiddenAndWait(commandLine, folder);
    }

    bool runInstaller(const fs::path& package, const fs::path& appDir) override {
        return RunHiddenAndWait(Quoted(package), appDir);
    }

    // COM must already be initialised on the calling thread, or CoCreateInstance fails and the
    // result is false.
    bool createDesktopShortcut(const fs::path& target, const std::string& name) override {
        wchar_t desktop[MAX_PATH] = {};
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop)))
            return false;
        IShellLinkW* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
            return false;
        std::wstring targetText = target.wstring();
        std::wstring folderText = target.parent_path().wstring();
        std::wstring description = Wide(name);
        link->SetPath(targetText.c_str());
        link->SetWorkingDirectory(folderText.c_str());
        // Index 0 takes the first icon in the executable itself, so no separate icon file is
        // needed.
        link->SetIconLocation(targetText.c_str(), 0);
        link->SetDescription(description.c_str());
        IPersistFile* file = nullptr;
        bool saved = false;
        // Saving goes through a second interface of the same object. Both hold a reference, so
        // each gets its own Release.
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            std::wstring linkPath =
                Wide(JoinPath(PathToUtf8(fs::path(desktop)), SafeFileName(name) + ".lnk"));
            saved = SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
            file->Release();
        }
        link->Release();
        return saved;
    }

    bool openApplication(const fs::path& exePath) override {
        std::wstring file = exePath.wstring();
        std::wstring folder = exePath.parent_path().wstring();
        HINSTANCE result =
            ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
        // ShellExecuteW returns a number dressed as a handle: values above 32 mean success, the
        // rest are error codes.
        return reinterpret_cast<INT_PTR>(result) > 32;
    }

    void showMessage(const std::string& text) override {
        // Logged first, because MessageBoxW blocks until the user closes it.
        AppendLog(text);
        std::wstring wide = Wide(text);
        MessageBoxW(nullptr, wide.c_str(), L"drovana update", MB_OK | MB_ICONERROR);
    }

    void log(const std::string& text) override { AppendLog(text); }
};

} // namespace

// The class is local to this source file, so callers reach it only through the Platform interface.
std::unique_ptr<Platform> CreatePlatform() {
    return std::make_unique<Win32Platform>();
}
