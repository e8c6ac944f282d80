/*
 * Gives the harnesses a check that aborts and temporary folders that are recorded in one shared
 * list, which an exit handler walks to delete them.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace drovana::fuzz {

namespace {
// Never destroyed: the exit handler below reads it after static objects are gone.
std::vector<std::string>& folders() {
    static auto* list = new std::vector<std::string>;
    return *list;
}

void removeFolders() {
    for (const auto& f : folders()) {
        // One folder that cannot be removed does not stop the removal of the others.
        std::error_code ec;
        std::filesystem::remove_all(f, ec);
    }
}
} // namespace

void check(bool ok, const std::string& what) {
    if (ok)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    // Abort skips exit handlers, so the scratch folders remain on disk after a failed check.
    std::abort();
}

std::string scratchFolder(const char* purpose) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/drovana-fuzz-" + purpose + "-XXXXXX";
    // mkdtemp writes the final name into its argument, hence a writable copy ending in a null.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data()))
        throw std::runtime_error("cannot create a folder like " + pattern);
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(removeFolders); });
    folders().emplace_back(buf.data());
    return folders().back();
}

} // namespace drovana::fuzz
