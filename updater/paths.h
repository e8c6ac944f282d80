#pragma once
// Path text helpers shared by both systems. Paths travel as UTF-8 text on the command line and
// become std::filesystem paths only where files are touched.

#include <filesystem>
#include <string>
#include <string_view>

// name when base is empty; base + name when base ends with a separator; otherwise base, the
// native separator, name.
std::string JoinPath(std::string_view base, std::string_view name);

// True when path is folder itself or lies below it (ASCII letters compared without case; "\" and
// "/" both separate). Trailing separators of folder are ignored; an empty folder contains nothing.
bool IsInsideFolder(std::string_view path, std::string_view folder);

// A plain file name: not empty, not "." or "..", no separator, no drive colon.
bool IsPlainFileName(std::string_view name);

// name made usable as a file name: separators and characters Windows forbids become "_".
std::string SafeFileName(std::string_view name);

std::filesystem::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const std::filesystem::path& path);
