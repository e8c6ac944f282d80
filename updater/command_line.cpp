#include "command_line.h"

#include <limits>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Value of a valued option among arguments 1 .. n-2; an option in the last position has no value.
std::string FindValue(const std::vector<std::string>& args, std::string_view option) {
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (EqualsIgnoringCase(args[i], option))
            return args[i + 1];
    }
    return {};
}

bool HasFlag(const std::vector<std::string>& args, std::string_view flag) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (EqualsIgnoringCase(args[i], flag))
            return true;
    }
    return false;
}

} // namespace

std::uint32_t ParseProcessId(std::string_view text) {
    if (text.empty())
        return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Process ids are positive ints on both systems; larger numbers cannot name a process.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return 0;
    }
    return static_cast<std::uint32_t>(value);
}

UpdaterOptions ParseCommandLine(const std::vector<std::string>& args, std::string_view defaultExe) {
    UpdaterOptions options;
    options.ensureShortcut = HasFlag(args, "--ensure-shortcut");
    options.apply = HasFlag(args, "--apply");
    options.fromTemp = HasFlag(args, "--from-temp");
    options.app = FindValue(args, "--app");
    options.package = FindValue(args, "--package");
    options.appDir = FindValue(args, "--app-dir");
    options.exe = FindValue(args, "--exe");
    if (options.exe.empty())
        options.exe = defaultExe;
    options.name = FindValue(args, "--name");
    if (options.name.empty())
        options.name = "drovana";
    options.waitPid = ParseProcessId(FindValue(args, "--wait-pid"));
    return options;
}

std::string QuoteWindowsArgument(std::string_view argument) {
    // Backslashes are literal except in front of a quote, where they escape in pairs; so every run
    // of backslashes that precedes a quote (or the closing quote) is doubled.
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}
