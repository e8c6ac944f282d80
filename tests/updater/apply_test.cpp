// Applying real zip packages to a real installed folder through the Linux platform.
#include "test_support.h"
#include "updater.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// The Linux platform with two hooks for a test: one right after the package is unpacked and one
// on every log line (the log itself still goes to the real log file).
class HookedPlatform : public Platform {
public:
    // Called with the folder just unpacked, and only when unpacking succeeded. It runs before
    // extractZip returns, so the code under test goes on with the folder as the hook left it. An
    // unset hook is skipped.
    std::function<void(const fs::path& folder)> afterExtract;
    // Gets the same text as the real log, after it was passed on there. It runs inside the log
    // call, so a test can change the disk at the very moment a certain line is reported.
    std::function<void(const std::string& line)> onLog;

    std::string defaultExeName() const override { return _real->defaultExeName(); }
    std::string updaterCopyName() const override { return _real->updaterCopyName(); }
    fs::path executablePath() override { return _real->executablePath(); }
    std::optional<fs::path> workFolder() override { return _real->workFolder(); }
    bool startDetached(const fs::path& program, const std::vector<std::string>& args,
                       const fs::path& workingDirectory) override {
        return _real->startDetached(program, args, workingDirectory);
    }
    ProcessWaitResult waitForExit(std::uint32_t pid, std::chrono::milliseconds limit) override {
        return _real->waitForExit(pid, limit);
    }
    bool extractZip(const fs::path& package, const fs::path& folder) override {
        bool extracted = _real->extractZip(package, folder);
        if (extracted && afterExtract)
            afterExtract(folder);
        return extracted;
    }
    bool runInstaller(const fs::path& package, const fs::path& appDir) override {
        return _real->runInstaller(package, appDir);
    }
    bool createDesktopShortcut(const fs::path& target, const std::string& name) override {
        return _real->createDesktopShortcut(target, name);
    }
    bool openApplication(const fs::path& exePath) override { return _real->openApplication(exePath); }
    void showMessage(const std::string& text) override { _real->showMessage(text); }
    void log(const std::string& text) override {
        _real->log(text);
        if (onLog)
            onLog(text);
    }

private:
    // Does the actual work for every override above; the hooks only add to it, so a test with this
    // class still unpacks and copies real files.
    std::unique_ptr<Platform> _real = CreatePlatform();
};

// Fixture with a small installed application in a scratch home. Each test gets its own fixture
// from GoogleTest, while the cases of a table test share one and call SetUp() again between them.
class ApplyTest : public ::testing::Test {
protected:
    // Must also work on a folder that an earlier case has already used. It resets the app folder
    // only: the work folder with its log and backup stays as the last case left it.
    void SetUp() override {
        platform = CreatePlatform();
        appDir = home.root() / "app";
        package = home.root() / "package.zip";
        fs::remove_all(appDir); // table tests start every case afresh
        WriteFile(appDir / "drovana", "old app", 0755);
        WriteFile(appDir / "update", "old updater", 0755);
        WriteFile(appDir / "version.txt", "old");
        WriteFile(appDir / "data" / "q.json", "old questions");
        // None of the packages in these tests holds this file, so a change to it means the update
        // touched something it was not given.
        WriteFile(appDir / "data" / "keep.txt", "learner file");
    }

    // Runs an update with the default retry policy. The name "drovana" is the executable that the
    // package has to contain.
    bool Apply(const fs::path& packagePath) {
        return ApplyPackage(packagePath.string(), appDir.string(), "drovana", *platform);
    }

    // Used after successes and failures alike, since both have to clean up. The exception is an
    // update that could not be undone, where the backup has to stay.
    void ExpectWorkFoldersGone() {
        EXPECT_FALSE(fs::exists(home.workFolder() / kExtractFolderName));
        EXPECT_FALSE(fs::exists(home.workFolder() / kBackupFolderName));
    }

    // Declared first, so it exists before SetUp() creates the platform and is destroyed after it.
    ScratchHome home;
    std::unique_ptr<Platform> platform;
    fs::path appDir;
    fs::path package;
};

// One zip layout. `entries` are extra entries beside the application. `prefix` is put directly
// before each application file name, so it is either empty or ends in a slash: "drovana/" gives
// "drovana/version.txt".
struct SuccessCase {
    std::string name;
    std::vector<ZipEntry> entries;
    std::string prefix; // where the application sits inside the zip
};

TEST_F(ApplyTest, PackagesAreCopiedOverTheInstalledFolder) {
    // In the last case release/1.20/汀禾学车/drovana has to arrive as app/drovana. Everything outside
    // the folder that holds the executable, such as release/notes.txt above it, must be left out.
    const std::vector<SuccessCase> cases = {
        {"files at the root", {}, ""},
        {"product-named subfolder", {Folder("drovana/")}, "drovana/"},
        {"nested deeper, beside other folders",
         {File("docs/readme.txt", "not copied"), File("release/notes.txt", "not copied")},
         "release/1.20/汀禾学车/"},
    };
    for (const SuccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old contents back. Without it the second case would find "new app" already
        // installed by the first and pass even if nothing was copied.
        SetUp();
        std::vector<ZipEntry> entries = c.entries;
        entries.push_back(File(c.prefix + "drovana", "new app", 0755));
        entries.push_back(File(c.prefix + "version.txt", "new"));
        entries.push_back(File(c.prefix + "data/q.json", "new questions"));
        entries.push_back(File(c.prefix + "data/added/sign.png", "picture"));
        WriteZip(package, entries);

        ASSERT_TRUE(Apply(package));
        EXPECT_EQ(ReadFile(appDir / "drovana"), "new app");
        EXPECT_NE(fs::status(appDir / "drovana").permissions() & fs::perms::owner_exec, fs::perms::none);
        EXPECT_EQ(ReadFile(appDir / "version.txt"), "new");
        EXPECT_EQ(ReadFile(appDir / "data" / "q.json"), "new questions");
        EXPECT_EQ(ReadFile(appDir / "data" / "added" / "sign.png"), "picture");
        // What the package does not hold stays as it was.
        EXPECT_EQ(ReadFile(appDir / "data" / "keep.txt"), "learner file");
        EXPECT_EQ(ReadFile(appDir / "update"), "old updater");
        EXPECT_FALSE(fs::exists(appDir / "docs"));
        EXPECT_FALSE(fs::exists(appDir / "release"));
        ExpectWorkFoldersGone();
    }
}

TEST_F(ApplyTest, PackageReplacesTheUpdaterItself) {
    WriteZip(package, {File("drovana", "new app", 0755), File("update", "new updater", 0755)});
    ASSERT_TRUE(Apply(package));
    EXPECT_EQ(ReadFile(appDir / "update"), "new updater");
}

// Leftovers of an earlier run must not stop the next one, even when their folders are
// write-protected.
TEST_F(ApplyTest, ReadOnlyLeftOverExtractionFolderIsReplaced) {
    fs::path leftOver = home.workFolder() / kExtractFolderName;
    WriteFile(leftOver / "old" / "locked.txt", "stale", 0444);
    WriteFile(leftOver / "stale.txt", "stale", 0444);
    // The rights are taken away after the files are written, because a 0555 folder accepts no new
    // entries from an ordinary user. It does not let entries be deleted either, so the leftovers
    // can only go once the folder rights are changed.
    fs::permissions(leftOver / "old", fs::perms(0555));
    fs::permissions(leftOver, fs::perms(0555));
    WriteZip(package, {File("drovana", "new app", 0755)});

    ASSERT_TRUE(Apply(package));
    EXPECT_EQ(ReadFile(appDir / "drovana"), "new app");
    ExpectWorkFoldersGone();
}

struct FailureCase {
    std::string name;
    std::vector<ZipEntry> entries;
};

// Every failure leaves the installed folder exactly as it was and nothing outside it touched.
TEST_F(ApplyTest, FailuresLeaveTheFolderUnchanged) {
    // Goes with most of the bad entries below, so that those packages are refused for the bad
    // entry and not for a missing executable.
    const ZipEntry app = File("drovana", "new app", 0755);
    // The link chain looks harmless as text: p/q/l/../../.. ends at the package root. On disk
    // p/q/l leads to p, so the three steps up from there end two levels above the root. Checking
    // the link text alone would miss it.
    const std::vector<FailureCase> cases = {
        {"no executable named by --exe", {File("bin/drovana.bin", "x"), File("version.txt", "new")}},
        {"parent-folder entry", {app, File("../evil.txt", "escaped")}},
        {"absolute entry", {app, File("/tmp/drovana-evil.txt", "escaped")}},
        {"drive-letter entry", {app, File("C:/evil.txt", "escaped")}},
        {"backslash parent entry", {app, File("data\\..\\..\\evil.txt", "escaped")}},
        {"link climbing out", {app, Link("data/out", "../../outside")}},
        {"absolute link", {app, Link("etc", "/etc")}},
        {"link chain climbing out",
         {app, Folder("p/"), Folder("p/q/"), Link("p/q/l", ".."), Link("p/q/a", "l/../../..")}},
        {"empty zip", {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WriteZip(package, c.entries);
        auto before = Snapshot(home.root() / "app");
        EXPECT_FALSE(Apply(package));
        EXPECT_EQ(Snapshot(appDir), before);
        // The extraction folder lies directly in the work folder, so "../evil.txt" would land
        // here. The backslash entry would too if its backslashes counted as separators: data, up
        // to the root, up once more.
        EXPECT_FALSE(fs::exists(home.workFolder() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/drovana-evil.txt"));
        ExpectWorkFoldersGone();
    }
}

TEST_F(ApplyTest, DamagedPackagesFail) {
    std::string filler(64 * 1024, 'A');
    WriteZip(package, {File("drovana", "new app", 0755), File("data/big.bin", filler)});
    std::string whole = ReadFile(package);

    fs::path badChecksum = home.root() / "bad-crc.zip";
    WriteZip(badChecksum, {File("drovana", "new app", 0755), File("data/big.bin", filler)}, true);
    std::string stored = ReadFile(badChecksum);
    // The search needs the filler to lie in the zip uncompressed. One A becomes B while the length
    // and the recorded checksum stay the same, so the zip structure is still intact and only
    // checking the content reveals the damage.
    stored[stored.find(filler) + 100] = 'B';
    WriteFile(badChecksum, stored);

    // The truncated case loses the central directory, which a zip keeps at its end. Each name also
    // serves as the file name below.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"not a zip", "this is not a zip file at all"},
        {"zero bytes", ""},
        {"truncated", whole.substr(0, whole.size() / 2)},
    };
    std::vector<std::pair<std::string, fs::path>> packages = {{"bad checksum", badChecksum},
                                                              {"missing file", home.root() / "missing.zip"}};
    for (const auto& [name, bytes] : damaged) {
        fs::path path = home.root() / (name + ".zip");
        WriteFile(path, bytes);
        packages.emplace_back(name, path);
    }
    // One snapshot serves all cases, as none of them may change the folder and SetUp() is not
    // called in between.
    auto before = Snapshot(appDir);
    for (const auto& [name, path] : packages) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Apply(path));
        EXPECT_EQ(Snapshot(appDir), before);
        ExpectWorkFoldersGone();
    }
}

// A folder standing where the package has a file cannot be replaced, whatever the rights of the
// user: every file replaced or added before it is put back and the folder ends byte-identical.
TEST_F(ApplyTest, FileThatCannotBeReplacedRollsEverythingBack) {
    WriteFile(appDir / "data" / "blocker" / "inside.txt", "a folder where the package has a file");
    // With the extras below, 18 files, of which only data/blocker cannot be installed. The test
    // does not depend on how many are copied before it: the folder must end the same in any case.
    std::vector<ZipEntry> entries = {
        File("drovana", "new app", 0755),     File("version.txt", "new"),
        File("data/q.json", "new questions"), File("data/blocker", "file"),
        File("data/new/added.txt", "added"),  File("update", "new updater", 0755)};
    for (int i = 0; i < 12; ++i)
        entries.push_back(File("data/extra" + std::to_string(i) + ".txt", "extra"));
    WriteZip(package, entries);
    auto before = Snapshot(appDir);

    EXPECT_FALSE(Apply(package));
    EXPECT_EQ(Snapshot(appDir), before);
    ExpectWorkFoldersGone();
}

// The entries at or below `path`, dropped from a snapshot.
std::map<std::string, std::string> Without(std::map<std::string, std::string> snapshot,
                                           const std::string& path) {
    // The added slash limits the match to whole path parts: "data" drops "data" and "data/q.json"
    // but would keep "database".
    std::erase_if(snapshot, [&](const auto& entry) {
        return entry.first == path || entry.first.starts_with(path + "/");
    });
    return snapshot;
}

// `failing` and `blocked` can differ: in the second case one file fails, but the whole data folder
// is destroyed and has to be left out of the comparison.
struct UnrestorableCase {
    std::string name;
    std::string failing; // the package file that cannot be written, relative to the app folder
    std::string blocked; // what stands in the way of putting it back, relative to the app folder
    std::function<void(const fs::path& appDir)> block;
};

// When a replaced file cannot be put back either, its previous version lives on only in the
// backup: the backup is kept and the log says where, while everything else is restored.
TEST_F(ApplyTest, BackupIsKeptWhenAReplacedFileCannotBePutBack) {
    const std::vector<UnrestorableCase> cases = {
        {"a folder with content where the file goes back", "version.txt", "version.txt",
         [](const fs::path& app) { WriteFile(app / "version.txt" / "in the way.txt", "x"); }},
        {"a file where its folder was", "data/q.json", "data",
         [](const fs::path& app) {
             // Takes data/keep.txt away as well. With a plain file named data, the folder that
             // q.json belongs in cannot be created again.
             fs::remove_all(app / "data");
             WriteFile(app / "data", "a file now");
         }},
    };
    const fs::path backup = home.workFolder() / kBackupFolderName;
    const fs::path logFile = home.workFolder() / "update.log";
    for (const UnrestorableCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The cases share one work folder, so an old log could satisfy the search for the backup
        // message below.
        fs::remove(logFile);
        std::string previous = ReadFile(appDir / c.failing);
        WriteZip(package, {File("drovana", "new app", 0755), File("version.txt", "new"),
                           File("data/q.json", "new questions"), File("update", "new updater", 0755)});
        auto before = Snapshot(appDir);

        HookedPlatform hooked;
        // A named pipe cannot be copied: the failing file's old version goes to the backup, then
        // writing the new one fails on every attempt, whatever the rights of the user.
        hooked.afterExtract = [&](const fs::path& extracted) {
            // mkfifo fails when the name is taken, so the unpacked file has to go first.
            fs::remove(extracted / c.failing);
            ASSERT_EQ(mkfifo((extracted / c.failing).c_str(), 0644), 0);
        };
        bool blocked = false;
        hooked.onLog = [&](const std::string& line) {
            // Ties the test to the wording of the log. The line has to come after the last write
            // attempt and before the rollback, or the obstacle would be placed at the wrong time.
            if (line.starts_with("copy failed")) {
                c.block(appDir);
                blocked = true;
            }
        };

        // The pipe fails on every try, so a short retry policy is passed in place of the default
        // one.
        EXPECT_FALSE(ApplyPackage(package.string(), appDir.string(), "drovana", hooked,
                                  RetryPolicy{2, std::chrono::milliseconds(10)}));
        // Stops here if the obstacle was never placed, because the checks below would then say
        // nothing about a blocked rollback.
        ASSERT_TRUE(blocked) << "the rollback never started";
        EXPECT_EQ(ReadFile(backup / c.failing), previous);
        std::string log = ReadFile(logFile);
        EXPECT_NE(log.find("previous versions are in " + backup.string()), std::string::npos) << log;
        EXPECT_EQ(Without(Snapshot(appDir), c.blocked), Without(before, c.blocked));
        EXPECT_FALSE(fs::exists(home.workFolder() / kExtractFolderName));
    }
}

TEST_F(ApplyTest, InstallerPackagesAreRefusedOnLinux) {
    fs::path installer = home.root() / "setup.EXE";
    // A working script, marked executable: had it been started, it would have created the file
    // `ran`, whose absence is checked below.
    WriteFile(installer, "#!/bin/sh\ntouch " + (home.root() / "ran").string() + "\n", 0755);
    auto before = Snapshot(appDir);
    EXPECT_FALSE(Apply(installer));
    EXPECT_FALSE(fs::exists(home.root() / "ran"));
    EXPECT_EQ(Snapshot(appDir), before);
}

} // namespace

namespace {

// The undo log itself, step by step, so that every kind of change is known to have happened before
// the failure: replaced files (a link among them), an added file and a created folder. The backup
// lies once on the same file system (files are moved) and once on another (files are copied).
TEST(InstallTransaction, RollBackRestoresEveryChange) {
    ScratchHome home;
    std::vector<fs::path> backupRoots = {home.root() / "backup"};
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && fs::status("/dev/shm").type() == fs::file_type::directory) {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // created. If /dev/shm is absent or this fails, only the first backup place is tested.
        char pattern[] = "/dev/shm/drovana-backup-XXXXXX";
        if (mkdtemp(pattern))
            backupRoots.push_back(pattern);
    }
    for (const fs::path& backupRoot : backupRoots) {
        SCOPED_TRACE(backupRoot.string());
        fs::path install = home.root() / "app";
        fs::path source = home.root() / "new";
        fs::remove_all(install);
        fs::remove_all(source);
        WriteFile(install / "drovana", "old app", 0755);
        WriteFile(install / "readonly.txt", "old", 0444);
        // Writing through this link would change drovana and leave the link standing. Installing
        // `current` has to replace the link itself, which is checked before the rollback.
        fs::create_symlink("drovana", install / "current");
        fs::create_directories(install / "blocker");
        WriteFile(source / "drovana", "new app", 0700);
        WriteFile(source / "readonly.txt", "new");
        WriteFile(source / "current", "a file where a link was");
        WriteFile(source / "added.txt", "added");
        WriteFile(source / "blocker", "file");
        auto before = Snapshot(install);

        InstallTransaction transaction(install, backupRoot / "b",
                                       RetryPolicy{2, std::chrono::milliseconds(10)});
        ASSERT_TRUE(transaction.installFile(source / "drovana", install / "drovana"));
        ASSERT_TRUE(transaction.installFile(source / "readonly.txt", install / "readonly.txt"));
        ASSERT_TRUE(transaction.installFile(source / "current", install / "current"));
        ASSERT_TRUE(transaction.installFile(source / "added.txt", install / "added.txt"));
        ASSERT_TRUE(transaction.ensureFolder(install / "newdir"));
        // Lies in the folder created one step before, so undoing that folder has to deal with this
        // file too.
        ASSERT_TRUE(transaction.installFile(source / "added.txt", install / "newdir" / "inner.txt"));
        // Shows that the changes really reached the disk; otherwise a transaction that did nothing
        // would also match the snapshot at the end.
        EXPECT_EQ(ReadFile(install / "drovana"), "new app");
        EXPECT_FALSE(fs::is_symlink(install / "current"));
        EXPECT_FALSE(transaction.installFile(source / "blocker", install / "blocker"));

        EXPECT_TRUE(transaction.rollBack());
        EXPECT_EQ(Snapshot(install), before);
        // After a full rollback the undo log is empty, although six changes had succeeded before.
        EXPECT_EQ(transaction.changeCount(), 0u);
    }
    // Starts at 1 because entry 0 lies inside the scratch home; only the folder in /dev/shm is
    // outside it.
    for (std::size_t i = 1; i < backupRoots.size(); ++i)
        fs::remove_all(backupRoots[i], ec);
}

} // namespace
