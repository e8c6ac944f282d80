#include "platform/win_args.h"

#include <windows.h>

#include <climits>
#include <shellapi.h>

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr)
        return {};
    const int needed =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr) - 1;
    if (needed <= 0 || needed >= INT_MAX / 2)
        return {};
    std::string out(static_cast<size_t>(needed), '\0');
    const int written =
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out.data(), needed, nullptr, nullptr);
    if (written == 0)
        return {};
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
