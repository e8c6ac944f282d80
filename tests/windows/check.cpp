/*
 * Runs one named test case per process and supplies the text, file and child process helpers it
 * needs. Failed checks go through ReportFailure, which only counts and prints; RunTestCase turns
 * the count into the exit code after the case has ended. The same count decides whether a
 * ScratchFolder is removed or kept. ChildProcess owns its process handle and ends the process when
 * it is destroyed, so a case can return early without cleaning up.
 */
#include "check.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Never reset: it covers the whole process, which fits because a process runs a single case.
int g_failures = 0;

// Writes by length and without conversion to a console code page; the flush brings the text out
// even if the process ends abruptly afterwards.
void PrintUtf8(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void ReportFailure(const char* file, int line, const std::string& text) {
    ++g_failures;
    PrintUtf8(std::string(file) + ":" + std::to_string(line) + ": check failed: " + text + "\n");
}

bool AnyFailure() {
    return g_failures != 0;
}

int RunTestCase(int argc, wchar_t** argv, std::span<const TestCase> cases) {
    // Without an argument the name stays empty, matches no ordinary case and leads to the list of
    // known cases below.
    std::string wanted = argc > 1 ? Utf8(argv[1]) : std::string();
    for (const TestCase& c : cases) {
        if (wanted != c.name)
            continue;
        // CaseAborted needs no report, since REQUIRE has counted its failure before throwing.
        // Other standard exceptions are counted here and so fail the case.
        try {
            c.run();
        } catch (const CaseAborted&) {
        } catch (const std::exception& error) {
            ReportFailure(__FILE__, __LINE__, std::string("exception: ") + error.what());
        }
        PrintUtf8(std::string(c.name) + (AnyFailure() ? ": FAILED\n" : ": passed\n"));
        return AnyFailure() ? 1 : 0;
    }
    std::string known;
    for (const TestCase& c : cases)
        known += std::string(" ") + c.name;
    PrintUtf8("unknown case \"" + wanted + "\"; cases:" + known + "\n");
    return 1;
}

// The first call only measures, the second converts: "é" is one UTF-16 unit and gives two bytes.
// Since the length is passed explicitly, no terminating null is counted. Empty text returns early
// because the API rejects a length of 0.
std::string Utf8(std::wstring_view text) {
    if (text.empty())
        return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

// The reverse of Utf8 with the same two calls: the two bytes of "é" give one unit.
std::wstring Wide(std::string_view text) {
    if (text.empty())
        return {};
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::map<std::wstring, std::string> Snapshot(const fs::path& root) {
    std::map<std::wstring, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        std::wstring relative = entry.path().lexically_relative(root).wstring();
        entries[relative] = entry.is_directory() ? std::string("<dir>") : ReadBytes(entry.path());
    }
    return entries;
}

fs::path ProgramFolder() {
    // Room for 1040 characters (260 * 4), so paths beyond MAX_PATH fit too. The returned length
    // excludes the terminating null.
    wchar_t buffer[MAX_PATH * 4] = {};
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return fs::path(std::wstring(buffer, length)).parent_path();
}

ScratchFolder::ScratchFolder(std::wstring_view name) {
    // The process ID keeps cases that run at the same time apart: the name "copy" in process 1234
    // gives "copy-1234". IDs are reused, so a folder kept by an earlier run may have this name and
    // is removed first.
    _path = fs::temp_directory_path() / L"drovana-tests" /
            (std::wstring(name) + L"-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(_path);
    fs::create_directories(_path);
}

ScratchFolder::~ScratchFolder() {
    if (AnyFailure()) {
        PrintUtf8("scratch folder kept: " + Utf8(_path.wstring()) + "\n");
        return;
    }
    std::error_code ec;
    fs::remove_all(_path, ec);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : _process(other._process), _id(other._id) {
    // Ownership of the handle has moved; without this both objects would end the process and close
    // the same handle.
    other._process = nullptr;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    // Assigning an object to itself would otherwise end its own process. For any other source, the
    // process held so far is ended before the new one is taken over.
    if (this != &other) {
        terminate();
        _process = other._process;
        _id = other._id;
        other._process = nullptr;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    terminate();
}

ChildProcess ChildProcess::Start(const std::wstring& commandLine, DWORD flags,
                                 const fs::path& workingDirectory) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring mutableLine = commandLine;
    std::wstring folder = workingDirectory.wstring();
    // Wine's process creation now and then fails with ERROR_INTERNAL_ERROR while another program of
    // the same prefix starts; a second try succeeds. Windows itself never answers that here.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        // CreateProcessW may write into the command line buffer, so every attempt starts from a
        // fresh copy.
        mutableLine = commandLine;
        started = CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                                 folder.empty() ? nullptr : folder.c_str(), &startup, &info);
        // Only ERROR_INTERNAL_ERROR is worth another try; other errors, such as a missing program,
        // end the loop at once.
        if (!started && GetLastError() != ERROR_INTERNAL_ERROR)
            break;
        if (!started)
            Sleep(200);
    }
    if (!started) {
        ReportFailure(__FILE__, __LINE__,
                      "CreateProcessW failed (" + std::to_string(GetLastError()) + "): " + Utf8(commandLine));
        // The empty object is harmless to use: started() is false, wait gives none and terminate
        // does nothing.
        return {};
    }
    // Only the process handle is kept, and the returned object closes it; the thread handle would
    // otherwise stay open.
    CloseHandle(info.hThread);
    return ChildProcess(info.hProcess, info.dwProcessId);
}

// Neither ends the process nor closes the handle, so it can be called again after a timeout; a
// limit of 0 just asks for the current state.
std::optional<DWORD> ChildProcess::wait(std::chrono::milliseconds limit) {
    if (!_process || WaitForSingleObject(_process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(_process, &code))
        return std::nullopt;
    return code;
}

void ChildProcess::terminate() {
    if (!_process)
        return;
    // WAIT_TIMEOUT means that the process still runs. TerminateProcess returns before the process
    // is gone, hence the second wait of up to 5 seconds. The handle is closed afterwards, so an
    // exit code has to be fetched with wait before this call.
    if (WaitForSingleObject(_process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(_process, 99);
        WaitForSingleObject(_process, 5000);
    }
    CloseHandle(_process);
    _process = nullptr;
}

std::optional<DWORD> RunAndWait(const std::wstring& commandLine, std::chrono::milliseconds limit) {
    ChildProcess child = ChildProcess::Start(commandLine);
    std::optional<DWORD> code = child.wait(limit);
    // A failed start was already reported by Start, so only a timeout is reported here. The
    // process that overran is ended when child goes out of scope.
    if (child.started() && !code)
        ReportFailure(__FILE__, __LINE__, "still running after the time limit: " + Utf8(commandLine));
    return code;
}
