#pragma once
// A small harness for the Windows test programs that run under Wine (the windows.* CTest entries).
// Each program runs the one case named by its first argument, so every case is its own CTest entry.
// A failed check prints where and why on standard error; the program then ends with exit code 1.
// Helpers for what every case needs: UTF-8/UTF-16 text, files, scratch folders and child processes.

#include <windows.h>

#include <chrono>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

struct TestCase {
    const char* name;
    void (*run)();
};

// Runs the case named by argv[1]; 0 when every check held, 1 otherwise (an unknown name too).
int RunTestCase(int argc, wchar_t** argv, std::span<const TestCase> cases);

void ReportFailure(const char* file, int line, const std::string& text);
bool AnyFailure();

// Ends the running case at once (thrown by REQUIRE, caught by RunTestCase).
struct CaseAborted {};

std::string Utf8(std::wstring_view text);
std::wstring Wide(std::string_view text);

// Printable form of a checked value: text as UTF-8 in quotes, numbers in decimal.
inline std::string Show(const std::string& text) {
    return "\"" + text + "\"";
}
inline std::string Show(const std::wstring& text) {
    return "L\"" + Utf8(text) + "\"";
}
inline std::string Show(const char* text) {
    return Show(std::string(text));
}
inline std::string Show(const wchar_t* text) {
    return Show(std::wstring(text));
}
inline std::string Show(std::integral auto value) {
    return std::to_string(value);
}
template <class T> std::string Show(const std::optional<T>& value) {
    return value ? Show(*value) : std::string("(none)");
}

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ReportFailure(__FILE__, __LINE__, #condition);                                                   \
    } while (0)

#define CHECK_MSG(condition, message)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ReportFailure(__FILE__, __LINE__, std::string(#condition "\n  ") + (message));                   \
    } while (0)

#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto& check_actual_ = (actual);                                                                \
        const auto& check_expected_ = (expected);                                                            \
        if (!(check_actual_ == check_expected_))                                                             \
            ReportFailure(__FILE__, __LINE__,                                                                \
                          std::string(#actual " == " #expected "\n  actual:   ") + Show(check_actual_) +     \
                              "\n  expected: " + Show(check_expected_));                                     \
    } while (0)

#define REQUIRE(condition)                                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ReportFailure(__FILE__, __LINE__, #condition " (case stopped)");                                 \
            throw CaseAborted{};                                                                             \
        }                                                                                                    \
    } while (0)

// Files as bytes.
std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, std::string_view bytes);

// Every file and folder below root by relative path: "<dir>" for folders, else the file's bytes.
std::map<std::wstring, std::string> Snapshot(const fs::path& root);

// Folder of the running program.
fs::path ProgramFolder();

// A fresh folder below the temporary folder for one case; removed at the end when every check held,
// else kept (and named on standard error) for a look.
class ScratchFolder {
public:
    explicit ScratchFolder(std::wstring_view name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return _path; }

private:
    fs::path _path;
};

// A started child process; one that still runs when the object goes is ended, so no test leaves a
// process behind in the Wine prefix.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(HANDLE process, DWORD id = 0) : _process(process), _id(id) {}
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess();

    // CreateProcessW with commandLine as given (no quoting added); flags as for CreateProcessW.
    static ChildProcess Start(const std::wstring& commandLine, DWORD flags = 0,
                              const fs::path& workingDirectory = {});

    bool started() const { return _process != nullptr; }
    DWORD id() const { return _id; }
    HANDLE handle() const { return _process; }
    // The exit code once the process has ended within limit; none when it still runs.
    std::optional<DWORD> wait(std::chrono::milliseconds limit);
    void terminate();

private:
    HANDLE _process = nullptr;
    DWORD _id = 0;
};

// Runs commandLine and waits for it; none when it could not start or did not end within limit.
std::optional<DWORD> RunAndWait(const std::wstring& commandLine,
                                std::chrono::milliseconds limit = std::chrono::seconds(60));

// Text search in bytes.
inline bool Contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}
