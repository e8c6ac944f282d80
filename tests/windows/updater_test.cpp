// update.exe under Wine: the desktop shortcut read back through the shell's own link interface,
// command lines with Chinese, spaces and quotes, an apply that cannot unpack because no tar.exe
// exists, and the hand-over to the temporary copy. Every case starts the real update.exe (copied
// beside this program by the build) as a separate process, the way the application does.
#include "check.h"
#include "command_line.h"
#include "paths.h"
#include "updater.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <initializer_list>
#include <vector>

namespace {

using namespace std::chrono_literals;

const fs::path kUpdate = ProgramFolder() / L"update.exe";
const fs::path kFakeApp = ProgramFolder() / L"windows_fake_app.exe";
// A portable zip the mingw build makes: drovana/drovana.exe (the fake application) and
// drovana/version.txt "new". It would apply on Windows; here it only has to be a real package.
const fs::path kPackage = ProgramFolder() / L"drovana_portable.zip";

// One argument quoted the way the updater quotes its own relaunch.
std::wstring Quote(const std::wstring& argument) {
    return Wide(QuoteWindowsArgument(Utf8(argument)));
}

std::wstring CommandLine(const fs::path& program, std::initializer_list<std::wstring> args) {
    std::wstring line = Quote(program.wstring());
    for (const std::wstring& arg : args)
        line += L" " + Quote(arg);
    return line;
}

fs::path DesktopFolder() {
    wchar_t desktop[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop)))
        return {};
    return fs::path(desktop);
}

fs::path SystemFolder() {
    wchar_t system[MAX_PATH + 1] = {};
    UINT length = GetSystemDirectoryW(system, MAX_PATH + 1);
    return fs::path(std::wstring(system, length));
}

struct Shortcut {
    std::wstring target;
    std::wstring arguments;
    std::wstring workingDirectory;
    std::wstring description;
    std::wstring iconPath;
    int iconIndex = -1;
};

// Loads a .lnk through IShellLinkW and IPersistFile, the interfaces update.exe writes it with.
std::optional<Shortcut> ReadShortcut(const fs::path& link) {
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
        return std::nullopt;
    std::optional<Shortcut> result;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(link.wstring().c_str(), STGM_READ))) {
            wchar_t text[INFOTIPSIZE] = {};
            Shortcut shortcut;
            // The target from the link's item list, the form the shell starts. (GetPath reads the
            // link's ANSI copy of the path under Wine, which writes no Unicode copy of it, so
            // characters outside the ANSI code page come back as "?" there; Windows keeps both.)
            PIDLIST_ABSOLUTE items = nullptr;
            if (SUCCEEDED(shellLink->GetIDList(&items)) && items) {
                wchar_t path[MAX_PATH * 4] = {};
                if (SHGetPathFromIDListEx(items, path, MAX_PATH * 4, GPFIDL_DEFAULT))
                    shortcut.target = path;
                CoTaskMemFree(items);
            }
            if (SUCCEEDED(shellLink->GetArguments(text, INFOTIPSIZE)))
                shortcut.arguments = text;
            text[0] = L'\0';
            if (SUCCEEDED(shellLink->GetWorkingDirectory(text, INFOTIPSIZE)))
                shortcut.workingDirectory = text;
            text[0] = L'\0';
            if (SUCCEEDED(shellLink->GetDescription(text, INFOTIPSIZE)))
                shortcut.description = text;
            text[0] = L'\0';
            if (SUCCEEDED(shellLink->GetIconLocation(text, INFOTIPSIZE, &shortcut.iconIndex)))
                shortcut.iconPath = text;
            result = shortcut;
        }
        file->Release();
    }
    shellLink->Release();
    return result;
}

// Waits until the fake application has written its two lines to marker, and gives them.
std::string WaitForMarker(const fs::path& marker, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::string text = ReadBytes(marker);
        if (Contains(text, "\nversion=") && text.back() == '\n')
            return text;
        if (std::chrono::steady_clock::now() > deadline)
            return text;
        Sleep(50);
    }
}

// The running process whose executable is image, opened for waiting and ending it.
ChildProcess FindRunningProgram(const fs::path& image) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    ChildProcess found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found.started();
         more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE,
                                     FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        wchar_t path[MAX_PATH * 4] = {};
        DWORD length = MAX_PATH * 4;
        if (QueryFullProcessImageNameW(process, 0, path, &length) &&
            CompareStringOrdinal(path, static_cast<int>(length), image.c_str(), -1, TRUE) == CSTR_EQUAL)
            found = ChildProcess(process, entry.th32ProcessID);
        else
            CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

// The scratch layout of the apply cases: an installed application in a folder with Chinese and a
// space, the package in another such folder, and a private temporary folder that the updater (and
// its copy) inherit through TEMP and TMP, so parallel cases never share drovana_update.log.
struct InstalledApplication {
    explicit InstalledApplication(std::wstring_view caseName) : scratch(caseName) {
        temp = scratch.path() / L"temp";
        fs::create_directories(temp);
        SetEnvironmentVariableW(L"TEMP", temp.c_str());
        SetEnvironmentVariableW(L"TMP", temp.c_str());
        marker = scratch.path() / L"ran.txt";
        SetEnvironmentVariableW(L"DROVANA_TEST_MARKER", marker.c_str());
        appDir = scratch.path() / L"汀禾 学车";
        fs::create_directories(appDir / L"data");
        fs::copy_file(kUpdate, appDir / L"update.exe");
        fs::copy_file(kFakeApp, appDir / L"drovana.exe");
        WriteBytes(appDir / L"version.txt", "old");
        WriteBytes(appDir / L"data" / L"keep.txt", "learner file");
        package = scratch.path() / L"下载 目录" / L"drovana_portable 1.21.0.zip";
        fs::create_directories(package.parent_path());
        fs::copy_file(kPackage, package);
    }

    std::string log() const { return ReadBytes(temp / L"drovana_update.log"); }

    ScratchFolder scratch;
    fs::path temp;
    fs::path marker;
    fs::path appDir;
    fs::path package;
};

// Wine has no tar.exe (Windows 10 1803 and later ship one in System32), so the apply cases see the
// documented failure; the successful unpack and copy-over are not exercised under Wine.
void RequireNoSystemTar() {
    REQUIRE(!fs::exists(SystemFolder() / L"tar.exe"));
}

// ---------------------------------------------------------------------------------------------------

void ShortcutPointsAtTheApplication() {
    ScratchFolder scratch(L"shortcut");
    fs::path appDir = scratch.path() / L"Program Files" / L"汀禾 学车";
    fs::create_directories(appDir);
    fs::path target = appDir / L"drovana.exe";
    fs::copy_file(kFakeApp, target);
    fs::path desktop = DesktopFolder();
    REQUIRE(!desktop.empty());
    fs::path link = desktop / L"汀禾学车.lnk";
    fs::remove(link);

    REQUIRE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_OK);
    // Exactly the call the application makes at start-up.
    CHECK_EQ(RunAndWait(CommandLine(
                 kUpdate, {L"--ensure-shortcut", L"--app", target.wstring(), L"--name", L"汀禾学车"})),
             std::optional<DWORD>(0));
    std::optional<Shortcut> shortcut = ReadShortcut(link);
    REQUIRE(shortcut);
    CHECK_EQ(shortcut->target, target.wstring());
    CHECK_EQ(shortcut->arguments, std::wstring());
    CHECK_EQ(shortcut->workingDirectory, appDir.wstring());
    CHECK_EQ(shortcut->description, std::wstring(L"汀禾学车"));
    CHECK_EQ(shortcut->iconPath, target.wstring());
    CHECK_EQ(shortcut->iconIndex, 0);

    // Written again at every call (the same file replaced), so it follows a moved application.
    fs::path moved = scratch.path() / L"moved dir" / L"drovana.exe";
    fs::create_directories(moved.parent_path());
    fs::copy_file(kFakeApp, moved);
    CHECK_EQ(RunAndWait(CommandLine(
                 kUpdate, {L"--ensure-shortcut", L"--app", moved.wstring(), L"--name", L"汀禾学车"})),
             std::optional<DWORD>(0));
    shortcut = ReadShortcut(link);
    REQUIRE(shortcut);
    CHECK_EQ(shortcut->target, moved.wstring());
    CHECK_EQ(shortcut->workingDirectory, moved.parent_path().wstring());
    fs::remove(link);
    CoUninitialize();
}

void CommandLinesReachTheProgramIntact() {
    ScratchFolder scratch(L"command_line");
    const fs::path spaced = scratch.path() / L"汀禾 学车 1.20" / L"drovana.exe";
    const fs::path plain = scratch.path() / L"汀禾学车" / L"drovana.exe";
    for (const fs::path& target : {spaced, plain}) {
        fs::create_directories(target.parent_path());
        fs::copy_file(kFakeApp, target);
    }
    const fs::path desktop = DesktopFolder();
    REQUIRE(!desktop.empty());
    REQUIRE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) == S_OK);

    struct Case {
        const char* what;
        std::wstring arguments; // the command line after the program, as a caller writes it
        fs::path target;
        std::wstring name;
        std::wstring linkFile;
    };
    const std::wstring s = L"\"" + spaced.wstring() + L"\"";
    const std::wstring p = plain.wstring();
    // Written by hand with the rules of the Windows argument splitter: backslashes are literal
    // except before a quote, where 2n+1 of them give n and a literal quote and 2n give n and end
    // the quoted part.
    std::vector<Case> cases = {
        {"quoted path with spaces and Chinese",
         L"--ensure-shortcut --app " + s + L" --name \"汀禾学车 命令行\"", spaced, L"汀禾学车 命令行",
         L"汀禾学车 命令行.lnk"},
        {"unquoted Chinese path", L"--ensure-shortcut --app " + p + L" --name 科目一", plain, L"科目一",
         L"科目一.lnk"},
        {"escaped quotes inside an argument",
         L"--ensure-shortcut --app " + s + LR"( --name "科目四 \"模拟\" 考试")", spaced,
         L"科目四 \"模拟\" 考试", L"科目四 _模拟_ 考试.lnk"},
        {"three backslashes before a quote", L"--ensure-shortcut --app " + s + LR"( --name "a\\\"b")", spaced,
         LR"(a\"b)", L"a__b.lnk"},
        {"trailing backslash doubled before the closing quote",
         LR"(--ensure-shortcut --name "科目\\" --app )" + s, spaced, LR"(科目\)", L"科目_.lnk"},
        {"option names ignore case and the first occurrence wins",
         L"--Ensure-Shortcut --APP " + s + L" --app " + p + L" --NAME 甲 --name 乙", spaced, L"甲",
         L"甲.lnk"},
        {"Uyghur and a character outside the BMP",
         L"--ensure-shortcut --app " + s + L" --name \"ئىمتىھان 🚗\"", spaced, L"ئىمتىھان 🚗",
         L"ئىمتىھان 🚗.lnk"},
        {"an empty name means drovana", L"--ensure-shortcut --app " + s + L" --name \"\"", spaced, L"drovana",
         L"drovana.lnk"},
    };
    // The quoting the updater uses to hand its arguments to the temporary copy, checked against the
    // real splitter with the arguments that break naive quoting.
    for (const wchar_t* name : {LR"(say "hi")", LR"(ends with \)", LR"(\\server\share\)", LR"(")",
                                LR"(a\\"b)", LR"(\")", LR"(汀禾 "学车"\)", L"tab\there"}) {
        cases.push_back({"quoted by QuoteWindowsArgument",
                         L"--ensure-shortcut --name " + Quote(name) + L" --app " + Quote(spaced.wstring()),
                         spaced, name, Wide(SafeFileName(Utf8(name))) + L".lnk"});
    }

    for (const Case& c : cases) {
        std::string context = std::string(c.what) + ": " + Utf8(c.arguments);
        fs::path link = desktop / c.linkFile;
        fs::remove(link);
        std::optional<DWORD> code = RunAndWait(Quote(kUpdate.wstring()) + L" " + c.arguments);
        CHECK_MSG(code == std::optional<DWORD>(0), context);
        std::optional<Shortcut> shortcut = ReadShortcut(link);
        CHECK_MSG(shortcut.has_value(), context + "\n  no shortcut " + Utf8(link.wstring()));
        if (!shortcut)
            continue;
        CHECK_MSG(shortcut->target == c.target.wstring(), context + "\n  target " + Utf8(shortcut->target));
        CHECK_MSG(shortcut->description == c.name, context + "\n  name " + Utf8(shortcut->description));
        fs::remove(link);
    }
    CoUninitialize();
}

void ApplyWithoutTarKeepsTheOldVersion() {
    RequireNoSystemTar();
    InstalledApplication installed(L"apply_without_tar");
    const fs::path& appDir = installed.appDir;
    auto before = Snapshot(appDir);

    std::optional<DWORD> code = RunAndWait(
        CommandLine(appDir / L"update.exe",
                    {L"--apply", L"--package", installed.package.wstring(), L"--app-dir", appDir.wstring(),
                     L"--exe", L"drovana.exe", L"--name", L"汀禾学车 失败", L"--from-temp"}));
    // Under Wine without a display the message box cannot open and MessageBoxW returns at once; on
    // Windows it waits for the learner's click. The message itself is in the log either way.
    CHECK_EQ(code, std::optional<DWORD>(1));
    std::string log = installed.log();
    CHECK_MSG(Contains(log, "tar.exe is missing from the system folder"), log);
    CHECK_MSG(Contains(log, "cannot unpack " + Utf8(installed.package.wstring())), log);
    CHECK_MSG(Contains(log, kMessageUpdateFailed), log);

    // The previous version is started again from its own folder.
    CHECK_EQ(WaitForMarker(installed.marker, 30s), "cwd=" + Utf8(appDir.wstring()) + "\nversion=old\n");
    CHECK(Snapshot(appDir) == before);
    CHECK(!fs::exists(installed.temp / kExtractFolderName));
    CHECK(!fs::exists(installed.temp / kBackupFolderName));
    CHECK(!fs::exists(DesktopFolder() / L"汀禾学车 失败.lnk"));
}

void ApplyHandsOverToACopyInTemp() {
    RequireNoSystemTar();
    InstalledApplication installed(L"relaunch_from_temp");
    const fs::path& appDir = installed.appDir;
    auto before = Snapshot(appDir);

    // The application that is still ending: held suspended until the hand-over has been looked at.
    ChildProcess application = ChildProcess::Start(Quote(kFakeApp.wstring()), CREATE_SUSPENDED);
    REQUIRE(application.started());
    // Started from the application folder as the application does, the command line written by hand
    // so that only the relaunch's own quoting is under test. The folder keeps a trailing backslash
    // (doubled before the closing quote here): the copy sees the arguments after it only if the
    // relaunch doubles it too.
    std::wstring line = L"\"" + (appDir / L"update.exe").wstring() + L"\" --apply --package \"" +
                        installed.package.wstring() + L"\" --wait-pid " + std::to_wstring(application.id()) +
                        L" --app-dir \"" + appDir.wstring() +
                        LR"(\\" --exe drovana.exe --name "汀禾学车 \"交接\"")";
    std::optional<DWORD> first = RunAndWait(line);
    CHECK_EQ(first, std::optional<DWORD>(0));

    const fs::path copy = installed.temp / L"drovana_update.exe";
    REQUIRE(fs::exists(copy));
    CHECK(ReadBytes(copy) == ReadBytes(appDir / L"update.exe"));
    CHECK(!fs::exists(installed.temp / L"drovana_update.exe.new"));
    ChildProcess copyProcess = FindRunningProgram(copy);
    REQUIRE(copyProcess.started());
    // The copy waits for the application; nothing is touched meanwhile.
    Sleep(500);
    CHECK(!copyProcess.wait(0ms).has_value());
    CHECK(Snapshot(appDir) == before);
    CHECK(!fs::exists(installed.marker));

    application.terminate();
    CHECK_EQ(copyProcess.wait(60s), std::optional<DWORD>(1));
    // The copy (its process id in the log) read every argument: the package path and, after the
    // folder with its trailing backslash, the executable name it restarts.
    std::string log = installed.log();
    std::string copyId = std::to_string(copyProcess.id());
    copyId = '[' + copyId + "] ";
    CHECK_MSG(Contains(log, copyId + "tar.exe is missing from the system folder"), log);
    CHECK_MSG(Contains(log, copyId + "cannot unpack " + Utf8(installed.package.wstring())), log);
    CHECK_MSG(Contains(log, copyId + kMessageUpdateFailed), log);
    CHECK_EQ(WaitForMarker(installed.marker, 30s), "cwd=" + Utf8(appDir.wstring()) + "\nversion=old\n");
    CHECK(Snapshot(appDir) == before);
}

const TestCase kCases[] = {
    {"shortcut", ShortcutPointsAtTheApplication},
    {"command_line", CommandLinesReachTheProgramIntact},
    {"apply_without_tar", ApplyWithoutTarKeepsTheOldVersion},
    {"relaunch_from_temp", ApplyHandsOverToACopyInTemp},
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    return RunTestCase(argc, argv, kCases);
}
