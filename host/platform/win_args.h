#pragma once
// The process's command-line arguments as UTF-8, program name excluded.
#include <string>
#include <vector>

// UTF-16 to UTF-8; empty only for a null or empty text. An unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(const wchar_t* text);
// GetCommandLineW split with CommandLineToArgvW, element 0 skipped; empty when splitting fails.
std::vector<std::string> CommandLineArgumentsUtf8();
