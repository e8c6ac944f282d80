// Unpacking and applying a large package: the updater against bsdtar (and bsdtar plus cp -a).
// Prints the times and the ratios; see README.md.

#include "platform.h"
#include "updater.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Builds one zip in a temporary folder, then times four jobs: unpacking it through
// Platform::extractZip, unpacking it with the bsdtar program, updating an installed copy through
// ApplyPackage, and doing the same with bsdtar followed by cp -a. Best repeats a job and keeps its
// shortest time, Run starts the outside programs, and Report sets the ratios against their goals.
// The unpack jobs must come first, because the installed copy is made from what the updater
// unpacked.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Settings {
    int files = 2000;
    std::int64_t totalBytes = 200ll * 1024 * 1024;
    int rounds = 3;
};

// Finds the program through PATH and waits for it to end. The result is its exit code, or -1 if it
// could not be started or was ended by a signal.
int Run(const std::vector<std::string>& command) {
    std::vector<std::string> args = command;
    // These pointers refer into args, so args must stay alive and unchanged until the spawn; the
    // closing null ends the list.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 2,000 files of incompressible bytes in a product-named folder with nested subfolders, so the zip
// is about as large as its content.
void MakePackage(const fs::path& zip, const Settings& settings) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, zip.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot create " + zip.string());
    // Zero would map to itself, so the start must be nonzero. A fixed start repeats the same bytes
    // on every run, and carrying the state from file to file keeps their contents different.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // The division rounds down: the defaults give 209715200 / 2000 = 104857 bytes per file. The
    // loop below fills whole groups of 8, so 104856 bytes are random and the last stays zero.
    std::vector<char> buffer(static_cast<std::size_t>(settings.totalBytes / settings.files));
    for (int i = 0; i < settings.files; ++i) {
        // File 0 is the program, made executable below; the rest spread over 40 subfolders, so
        // file 41 becomes data/d1/f41.bin.
        std::string name =
            i == 0 ? "drovana_portable/drovana"
                   : "drovana_portable/data/d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".bin";
        for (std::size_t j = 0; j + 8 <= buffer.size(); j += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::copy_n(reinterpret_cast<const char*>(&state), 8, buffer.data() + j);
        }
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, i == 0 ? 0755 : 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(buffer.size()));
        archive_write_header(writer, entry);
        archive_write_data(writer, buffer.data(), buffer.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

// Best of the rounds; prepare runs untimed before each round, after dirty pages are written out.
double Best(int rounds, const std::function<void()>& prepare, const std::function<bool()>& work) {
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        sync();
        auto start = Clock::now();
        // A failed job ends the whole benchmark, so no time is reported for unfinished work.
        if (!work())
            throw std::runtime_error("a measured step failed");
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// A ratio above 1 means the updater was slower: 3.0 s against 2.0 s gives 1.50, which still meets
// a goal of 1.5. A missed goal is only printed and leaves the exit status alone.
void Report(const char* what, double ours, double peer, double goal) {
    double ratio = ours / peer;
    std::printf("%-34s updater %7.3f s   peer %7.3f s   ratio %5.2f   goal <= %.1f  %s\n", what, ours, peer,
                ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    // Options come in pairs; an unknown name is skipped with its value, and a last name without a
    // value is ignored. Text that is not a number reads as 0 and is raised to 1, which keeps the
    // division by the file count valid.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--files")
            settings.files = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--megabytes")
            settings.totalBytes = std::max(1ll, std::atoll(argv[i + 1])) * 1024 * 1024;
        else if (option == "--rounds")
            settings.rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    if (Run({"sh", "-c", "command -v bsdtar >/dev/null"}) != 0) {
        std::cerr << "bsdtar is missing: run bench/updater/run.sh, which installs libarchive-tools\n";
        return 2;
    }

    const char* base = std::getenv("DROVANA_BENCH_DIR");
    std::string pattern =
        ((base && *base) ? fs::path(base) : fs::temp_directory_path()) / "drovana-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        return 2;
    fs::path root = pattern;
    // The updater's private work folder lands beside the measured folders, on the same file system.
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    std::unique_ptr<Platform> platform = CreatePlatform();

    int status = 0;
    try {
        fs::path zip = root / "package.zip";
        std::printf("making a package of %d files, %lld MB ...\n", settings.files,
                    static_cast<long long>(settings.totalBytes / (1024 * 1024)));
        MakePackage(zip, settings);
        std::printf("package: %.1f MB\n", static_cast<double>(fs::file_size(zip)) / (1024 * 1024));

        fs::path ours = root / "ours";
        fs::path peer = root / "peer";
        auto fresh = [](const fs::path& folder) {
            return [folder] {
                fs::remove_all(folder);
                fs::create_directories(folder);
            };
        };
        double extractOurs =
            Best(settings.rounds, fresh(ours), [&] { return platform->extractZip(zip, ours); });
        double extractPeer = Best(settings.rounds, fresh(peer), [&] {
            return Run({"bsdtar", "-xf", zip.string(), "-C", peer.string()}) == 0;
        });

        // An installed previous version: the same files, which the update replaces one by one.
        fs::path pristine = root / "installed-pristine";
        fs::remove_all(pristine);
        // Uses the files left by the last round of the updater's unpacking, with the product
        // folder's content placed directly in pristine.
        fs::copy(ours / "drovana_portable", pristine, fs::copy_options::recursive);
        fs::path installed = root / "installed";
        auto install = [&] {
            // The folder must be gone before cp runs: with an existing target, cp would put the
            // copy inside it instead of giving it this name.
            fs::remove_all(installed);
            fs::remove_all(peer);
            fs::create_directories(peer);
            Run({"cp", "-a", pristine.string(), installed.string()});
        };
        double applyOurs = Best(settings.rounds, install, [&] {
            return ApplyPackage(zip.string(), installed.string(), "drovana", *platform);
        });
        double applyPeer = Best(settings.rounds, install, [&] {
            // The trailing "/." makes cp merge the folder's content into the installed one rather
            // than nest the folder there.
            return Run({"bsdtar", "-xf", zip.string(), "-C", peer.string()}) == 0 &&
                   Run({"cp", "-a", (peer / "drovana_portable").string() + "/.", installed.string()}) == 0;
        });

        std::printf("\nbest of %d rounds\n", settings.rounds);
        Report("unpack (libarchive vs bsdtar -xf)", extractOurs, extractPeer, 1.5);
        Report("apply (vs bsdtar -xf + cp -a)", applyOurs, applyPeer, 2.0);
    } catch (const std::exception& error) {
        std::cerr << "benchmark failed: " << error.what() << '\n';
        status = 1;
    }
    // Runs after success and failure alike; the error_code form keeps a failed removal from
    // throwing and losing the status.
    std::error_code ec;
    fs::remove_all(root, ec);
    return status;
}
