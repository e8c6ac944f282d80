#include "platform/win_args.h"

#include <windows.h>

#include <climits>
#include <cwchar>
#include <shellapi.h>

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr || *text == L'\0')
        return {};
    // Lengths are explicit on both calls, so no terminator is converted or counted. The API counts
    // in int and a UTF-16 unit takes at most 3 UTF-8 bytes; a command line (32767 characters at
    // most) stays far below that bound.
    const size_t length = std::wcslen(text);
    if (length > static_cast<size_t>(INT_MAX / 3))
        return {};
    const int units = static_cast<int>(length);
    // No WC_ERR_INVALID_CHARS: an unpaired surrogate (possible in Windows file names) becomes
    // U+FFFD instead of making the whole argument vanish.
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return {};
    std::string out(static_cast<size_t>(needed), '\0');
    const int written = ::WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), needed, nullptr, nullptr);
    out.resize(static_cast<size_t>(written > 0 ? written : 0));
    return out;
}

std::vector<std::string> CommandLineArgumentsUtf8() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (argv == nullptr)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(WideToUtf8(argv[i]));
    ::LocalFree(argv);
    return args;
}
