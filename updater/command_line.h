#pragma once
// The updater's command line: which mode to run and with which values. Arguments arrive as UTF-8
// strings (the Windows entry point converts them), argument 0 being the program itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UpdaterOptions {
    bool ensureShortcut = false;
    bool apply = false;
    bool fromTemp = false;
    std::string app;     // "--app": target of the shortcut
    std::string package; // "--package": zip or installer to apply
    std::string appDir;  // "--app-dir": installed application folder
    std::string exe;     // "--exe": application executable inside appDir
    std::string name;    // "--name": display name of the shortcut
    std::uint32_t waitPid = 0;
};

// Reads the options. Option names are compared without regard to ASCII letter case; a valued option
// takes the argument right after it (first occurrence wins, none in the last position); empty
// "--name" and "--exe" fall back to "drovana" and defaultExe.
UpdaterOptions ParseCommandLine(const std::vector<std::string>& args, std::string_view defaultExe);

// A process id in plain decimal digits, or 0 for anything else (signs, spaces, overflow).
std::uint32_t ParseProcessId(std::string_view text);

// One argument quoted so that the Windows argument splitter gives it back unchanged.
std::string QuoteWindowsArgument(std::string_view argument);
