/*
 * Joins, compares and cleans path text byte by byte, accepting both separators on either system,
 * and converts between UTF-8 text and filesystem paths.
 */
#include "paths.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string JoinPath(std::string_view base, std::string_view name) {
    if (base.empty())
        return std::string(name);
    std::string joined(base);
    if (!IsSeparator(joined.back()))
        joined += static_cast<char>(std::filesystem::path::preferred_separator);
    joined += name;
    return joined;
}

// Compares text only and resolves neither ".." nor links, so callers pass resolved paths. For the
// folder "C:\App", "c:/app/lib" is inside, while "C:\Apple" matches six characters but has no
// separator next and is not.
bool IsInsideFolder(std::string_view path, std::string_view folder) {
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.remove_suffix(1);
    if (folder.empty() || path.size() < folder.size())
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        char a = path[i];
        char b = folder[i];
        if (IsSeparator(a) && IsSeparator(b))
            continue;
        if (LowerAscii(a) != LowerAscii(b))
            return false;
    }
    return path.size() == folder.size() || IsSeparator(path[folder.size()]);
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("\\/:") == std::string_view::npos;
}

std::string SafeFileName(std::string_view name) {
    std::string safe;
    for (char c : name) {
        // The cast matters where char is signed: bytes of non-ASCII UTF-8 letters would be
        // negative there and be replaced as control characters.
        bool forbidden = c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                         c == '>' || c == '|' || (static_cast<unsigned char>(c) < 0x20);
        safe += forbidden ? '_' : c;
    }
    if (safe.empty() || safe == "." || safe == "..")
        safe = "drovana";
    return safe;
}

// The char8_t string makes the path constructor read the bytes as UTF-8 whatever the system's
// narrow encoding is.
std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
