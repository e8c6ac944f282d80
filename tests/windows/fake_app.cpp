// Stands in for drovana.exe in the Windows updater tests (GUI subsystem like the real one): appends
// its working folder and the version.txt found there, as UTF-8, to the file named by
// DROVANA_TEST_MARKER. The marker travels through the environment, which update.exe and its
// temporary copy pass on to the application they start.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t marker[4096] = {};
    DWORD length = GetEnvironmentVariableW(L"DROVANA_TEST_MARKER", marker, 4096);
    if (length == 0 || length >= 4096)
        return 2;
    std::ifstream version(L"version.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(version)), std::istreambuf_iterator<char>());
    std::u8string cwd = std::filesystem::current_path().u8string();
    std::ofstream out(std::filesystem::path(marker), std::ios::binary | std::ios::app);
    out << "cwd=" << std::string(cwd.begin(), cwd.end()) << "\nversion=" << text << "\n";
    return 0;
}
