// The host's Windows pieces under Wine: UTF-16 arguments to UTF-8, the console attach-or-create
// call and the COM apartment guard. The process-wide parts run in windows_host_probe, a GUI program
// like drovana, started from here with the command line or the parent under test.
#include "check.h"
#include "host_probe.h"
#include "platform/win_args.h"
#include "platform/win_com.h"

#include <objbase.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const fs::path kProbe = ProgramFolder() / L"windows_host_probe.exe";

// Expected texts come from the compiler's own UTF-8 encoding, not from any conversion under test.
std::string U8(std::u8string_view text) {
    return std::string(text.begin(), text.end());
}

std::vector<std::string> SplitAtNul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\0'); end != std::string::npos; end = bytes.find('\0', start)) {
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void ArgumentsBecomeUtf8() {
    struct Case {
        const char* what;
        const wchar_t* wide;
        std::string utf8;
    };
    const std::wstring longText(30000, L'汀');
    std::string longUtf8;
    for (int i = 0; i < 30000; ++i)
        longUtf8 += U8(u8"汀");
    const wchar_t unpairedHigh[] = {L'a', 0xD83D, L'b', 0};
    const wchar_t unpairedLowAtEnd[] = {L'x', 0xDE97, 0};
    const std::vector<Case> cases = {
        {"Chinese", L"汀禾学车", U8(u8"汀禾学车")},
        {"Uyghur (Arabic script)", L"ئۇيغۇرچە", U8(u8"ئۇيغۇرچە")},
        {"emoji (a surrogate pair)", L"🚗", U8(u8"🚗")},
        {"mixed scripts with spaces", L"科目一 A1 ئا 🚦!", U8(u8"科目一 A1 ئا 🚦!")},
        {"one ASCII character", L"x", "x"},
        {"empty", L"", ""},
        {"null", nullptr, ""},
        {"unpaired high surrogate", unpairedHigh, U8(u8"a\uFFFDb")},
        {"unpaired low surrogate at the end", unpairedLowAtEnd, U8(u8"x\uFFFD")},
        {"long argument (three bytes per unit)", longText.c_str(), longUtf8},
    };
    for (const Case& c : cases) {
        std::string got = WideToUtf8(c.wide);
        CHECK_MSG(got == c.utf8, std::string(c.what) + ": got " +
                                     Show(got.size() > 80 ? got.substr(0, 80) : got) + " (" +
                                     std::to_string(got.size()) + " bytes)");
    }

    // Through a real process: the probe's own command line split and converted. Hand-written with
    // the Windows quoting rules; an empty argument stays an empty element.
    ScratchFolder scratch(L"arguments");
    fs::path output = scratch.path() / L"args.bin";
    SetEnvironmentVariableW(L"DROVANA_PROBE", L"args");
    SetEnvironmentVariableW(L"DROVANA_PROBE_OUTPUT", output.c_str());
    std::wstring line =
        L"\"" + kProbe.wstring() + LR"(" 汀禾学车 "" ئۇيغۇرچە 🚗 "two words" "say \"hi\"" C:\trailing\ x)";
    CHECK_EQ(RunAndWait(line, 30s), std::optional<DWORD>(0));
    const std::vector<std::string> expected = {U8(u8"汀禾学车"), "",           U8(u8"ئۇيغۇرچە"),  U8(u8"🚗"),
                                               "two words",      "say \"hi\"", R"(C:\trailing\)", "x"};
    std::vector<std::string> got = SplitAtNul(ReadBytes(output));
    CHECK_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
        CHECK_MSG(got[i] == expected[i], "argument " + std::to_string(i + 1) + ": got " + Show(got[i]) +
                                             ", expected " + Show(expected[i]));
}

// Runs the probe in its console mode as a debuggee and answers its debug events until it ends.
std::optional<DWORD> RunProbeUnderDebugger() {
    ChildProcess probe = ChildProcess::Start(L"\"" + kProbe.wstring() + L"\"", DEBUG_ONLY_THIS_PROCESS);
    if (!probe.started())
        return std::nullopt;
    for (;;) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 30000)) {
            ReportFailure(__FILE__, __LINE__, "no debug event from the probe within 30 s");
            return std::nullopt;
        }
        DWORD status = DBG_CONTINUE;
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
            CloseHandle(event.u.CreateProcessInfo.hFile);
        if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
            CloseHandle(event.u.LoadDll.hFile);
        // Only the loader's first breakpoint is ours to swallow; real exceptions go back to the probe.
        if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
            event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
            status = DBG_EXCEPTION_NOT_HANDLED;
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
            return probe.wait(10s);
    }
}

void ConsoleIsAttachedOrCreated() {
    SetEnvironmentVariableW(L"DROVANA_PROBE", L"console");
    const std::wstring probe = L"\"" + kProbe.wstring() + L"\"";

    // Started from a parent without a console and no debugger: stays without one (a double-click
    // on drovana must not open a console window).
    FreeConsole();
    CHECK_EQ(RunAndWait(probe, 30s), std::optional<DWORD>(0));

    // Under a debugger: opens its own console and points the C streams at it.
    CHECK_EQ(RunProbeUnderDebugger(),
             std::optional<DWORD>(kProbeHasConsole | kProbeStreamsReopened | kProbeStdoutIsConsole));

    // Started from a parent with a console (a command prompt): attaches to it and leaves the
    // streams alone. Under Wine a program started with redirected output has no console of its own,
    // so this one makes one first.
    REQUIRE(AllocConsole());
    std::optional<DWORD> attached = RunAndWait(probe, 30s);
    REQUIRE(attached.has_value());
    CHECK_EQ(*attached & (kProbeHasConsole | kProbeStreamsReopened), static_cast<DWORD>(kProbeHasConsole));
    FreeConsole();
}

std::optional<APTTYPE> Apartment() {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    if (CoGetApartmentType(&type, &qualifier) != S_OK)
        return std::nullopt;
    return type;
}

bool InSingleThreadedApartment() {
    std::optional<APTTYPE> type = Apartment();
    return type == APTTYPE_STA || type == APTTYPE_MAINSTA;
}

// Runs body on a new thread (each with its own COM state) and waits for it.
void OnNewThread(void (*body)()) {
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* parameter) -> DWORD {
            try {
                reinterpret_cast<void (*)()>(parameter)();
            } catch (const CaseAborted&) {
            }
            return 0;
        },
        reinterpret_cast<void*>(body), 0, nullptr);
    REQUIRE(thread != nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

void ComApartmentIsBalanced() {
    // A fresh thread: the guard enters a single-threaded apartment and leaves it again; a nested
    // guard (S_FALSE) counts as initialised and keeps the apartment until the outer one goes.
    OnNewThread([] {
        CHECK(!Apartment().has_value());
        {
            ComApartment com;
            CHECK(com.initialised());
            CHECK(InSingleThreadedApartment());
            {
                ComApartment nested;
                CHECK(nested.initialised());
            }
            CHECK(InSingleThreadedApartment());
        }
        CHECK(!Apartment().has_value());
    });
    // A thread already in the multi-threaded apartment: the guard fails (RPC_E_CHANGED_MODE) and
    // must not uninitialise what it did not initialise.
    OnNewThread([] {
        REQUIRE(CoInitializeEx(nullptr, COINIT_MULTITHREADED) == S_OK);
        {
            ComApartment com;
            CHECK(!com.initialised());
        }
        CHECK(Apartment() == std::optional<APTTYPE>(APTTYPE_MTA));
        CoUninitialize();
        CHECK(!Apartment().has_value());
    });
}

const TestCase kCases[] = {
    {"arguments", ArgumentsBecomeUtf8},
    {"console", ConsoleIsAttachedOrCreated},
    {"com", ComApartmentIsBalanced},
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    return RunTestCase(argc, argv, kCases);
}
