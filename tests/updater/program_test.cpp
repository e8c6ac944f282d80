// The real update program: mode selection, the shortcut mode and the full two-instance apply.
#include "test_support.h"
#include "updater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the sleep
// process runs with the environment of the test.
extern char** environ;

namespace {

const fs::path kUpdate = UPDATE_BINARY;
const fs::path kFakeApp = FAKE_APP_BINARY;

// Polls every 50 ms on the steady clock, so a change of the system time cannot stretch or cut the
// limit. True only means that the path exists; its writer may not have finished, which is why the
// tests pause briefly before they read the marker.
bool WaitForFile(const fs::path& path, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Gives each test its own installed old version inside a scratch home. The member home is
// constructed before SetUp runs, so HOME and the XDG folders already point into the scratch folder
// when the first program starts.
class ProgramTest : public ::testing::Test {
protected:
    // The marker is only named here, not created: its existence later proves that the fake
    // application ran. No package in these tests contains data/keep.txt, so it shows whether files
    // unknown to a package survive.
    void SetUp() override {
        marker = home.root() / "ran.txt";
        setenv("DROVANA_TEST_MARKER", marker.c_str(), 1);
        appDir = home.root() / "app";
        fs::create_directories(appDir);
        // copy_file takes the permission bits along, so both copies stay executable, but it does
        // not create the target folder; that has to exist first.
        fs::copy_file(kUpdate, appDir / "update");
        fs::copy_file(kFakeApp, appDir / "drovana");
        WriteFile(appDir / "version.txt", "old");
        WriteFile(appDir / "data" / "keep.txt", "learner file");
    }

    // Holds only while no user-dirs.dirs names another desktop folder; the test that writes one
    // builds its path itself.
    fs::path desktopFile(const std::string& name) const {
        return home.home() / "Desktop" / (name + ".desktop");
    }

    ScratchHome home;
    fs::path marker;
    fs::path appDir;
};

TEST_F(ProgramTest, ShortcutModeWritesADesktopEntry) {
    fs::path target = appDir / "drovana";
    // The updater runs from its build location here, not from appDir, so the expected Path= line
    // can only come from the folder of --app.
    ProcessResult result =
        RunProcess(kUpdate, {"--ensure-shortcut", "--app", target.string(), "--name", "汀禾学车"});
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;

    fs::path entry = desktopFile("汀禾学车");
    std::string text = ReadFile(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Name=汀禾学车\n"), std::string::npos);
    // The command is quoted while Path= is not. The quotes matter for the second call below, where
    // the folder "moved dir" contains a space that would otherwise split the command.
    EXPECT_NE(text.find("Exec=\"" + target.string() + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + appDir.string() + "\n"), std::string::npos) << text;
    EXPECT_NE(fs::status(entry).permissions() & fs::perms::owner_exec, fs::perms::none);

    // Rewritten at every call, so it follows the application when it moves.
    fs::path moved = home.root() / "moved dir" / "drovana";
    // Nothing is ever created at the moved path, so this also requires the shortcut mode to accept
    // a target that does not exist.
    ASSERT_EQ(
        RunProcess(kUpdate, {"--ensure-shortcut", "--app", moved.string(), "--name", "汀禾学车"}).exitCode,
        0);
    EXPECT_NE(ReadFile(entry).find("Exec=\"" + moved.string() + "\"\n"), std::string::npos);
}

TEST_F(ProgramTest, ShortcutFollowsTheUserDesktopFolder) {
    // ScratchHome points XDG_CONFIG_HOME at this config folder and clears XDG_DESKTOP_DIR, so the
    // file alone decides. The literal $HOME has to be expanded to the scratch home.
    WriteFile(home.root() / "config" / "user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // Characters that would turn the name into a path stay in the file name.
    ProcessResult result = RunProcess(
        kUpdate, {"--ensure-shortcut", "--app", (appDir / "drovana").string(), "--name", "../evil"});
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    // The slash becomes an underscore and the dots stay: "../evil" gives ".._evil.desktop". Used
    // unchanged, the name would lead from Schreibtisch up to evil.desktop in the home folder,
    // which the next check rules out.
    EXPECT_TRUE(fs::exists(home.home() / "Schreibtisch" / ".._evil.desktop"));
    EXPECT_FALSE(fs::exists(home.home() / "evil.desktop"));
}

TEST_F(ProgramTest, ModeSelectionAndMissingArguments) {
    // An empty message means that standard error is not checked; shortcut tells whether x.desktop
    // must exist after the run.
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
        bool shortcut;
    };
    const std::string app = (appDir / "drovana").string();
    // This file is never created. The apply cases expect the message about arguments, so they must
    // be refused for those and not for the unreadable package.
    const std::string package = (home.root() / "none.zip").string();
    const std::vector<Case> cases = {
        {"no mode", {}, 1, "", false},
        {"unknown option only", {"--help"}, 1, "", false},
        {"shortcut without --app", {"--ensure-shortcut", "--name", "x"}, 1, "", false},
        {"--app in the last position has no value", {"--ensure-shortcut", "--app"}, 1, "", false},
        {"apply without --app-dir", {"--apply", "--package", package}, 1, kMessageArgumentsMissing, false},
        {"apply without --package",
         {"--apply", "--app-dir", appDir.string()},
         1,
         kMessageArgumentsMissing,
         false},
        {"apply with an --exe that leaves the folder",
         {"--apply", "--package", package, "--app-dir", appDir.string(), "--exe", "../drovana"},
         1,
         kMessageArgumentsMissing,
         false},
        {"both modes: only the shortcut",
         {"--apply", "--package", package, "--app-dir", appDir.string(), "--ensure-shortcut", "--app", app,
          "--name", "x"},
         0,
         "",
         true},
    };
    // One snapshot serves all cases because none may change the folder; it includes permission
    // bits, so even a changed mode would show.
    auto before = Snapshot(appDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the desktop so that an entry from an earlier case cannot satisfy the check below.
        fs::remove_all(home.home() / "Desktop");
        ProcessResult result = RunProcess(kUpdate, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (!c.message.empty()) {
            EXPECT_NE(result.errorOutput.find(c.message), std::string::npos) << result.errorOutput;
        }
        EXPECT_EQ(fs::exists(desktopFile("x")), c.shortcut);
        EXPECT_EQ(Snapshot(appDir), before);
        // Nothing was handed over to a temporary copy.
        EXPECT_FALSE(fs::exists(home.workFolder() / "drovana_update"));
    }
    EXPECT_FALSE(fs::exists(marker));
}

// The application starts the updater from its own folder and ends. The first instance hands over to
// a copy in the private work folder and exits 0 at once; the copy waits for the application,
// applies the package (which carries a new updater too), writes the shortcut and restarts it.
TEST_F(ProgramTest, TwoInstanceApplyFlow) {
    fs::path package = home.root() / "drovana_portable_1.21.0.zip";
    // The appended bytes make the packaged updater differ from the installed one; otherwise the
    // comparison at the end could not tell whether it was replaced.
    std::string newUpdater = ReadFile(kUpdate) + std::string("-new");
    // The entries sit below drovana/, yet the checks expect them directly in appDir, so the top
    // folder must be dropped on the way. The fake application needs 0755 to be startable
    // afterwards.
    WriteZip(package, {Folder("drovana/"), File("drovana/drovana", ReadFile(kFakeApp), 0755),
                       File("drovana/version.txt", "new"), File("drovana/update", newUpdater, 0755)});

    // Stands in for the application process that is still ending.
    pid_t application = 0;
    // posix_spawnp takes pointers to non-const char, so the arguments are arrays and not string
    // literals.
    char sleepName[] = "sleep";
    // Has to outlast the first instance and the checks up to the reading of "old"; with a shorter
    // life the copy could replace version.txt before that check.
    char sleepTime[] = "1.5";
    char* sleepArgs[] = {sleepName, sleepTime, nullptr};
    ASSERT_EQ(posix_spawnp(&application, "sleep", nullptr, nullptr, sleepArgs, environ), 0);

    // A trailing separator on the folder still counts as the folder the updater runs from.
    ProcessResult first =
        RunProcess(appDir / "update",
                   {"--apply", "--package", package.string(), "--wait-pid", std::to_string(application),
                    "--app-dir", appDir.string() + "/", "--exe", "drovana", "--name", "汀禾学车"});
    ASSERT_EQ(first.exitCode, 0) << first.errorOutput;
    fs::path copy = home.workFolder() / "drovana_update";
    EXPECT_TRUE(fs::exists(copy));
    struct stat info {};
    ASSERT_EQ(stat(home.workFolder().c_str(), &info), 0);
    // The mask drops the file type and keeps the special bits, so the mode must be exactly 0700.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // Nothing is touched while the application still runs.
    EXPECT_EQ(ReadFile(appDir / "version.txt"), "old");

    // Blocks until the sleep has ended and reaps it, so the 30 seconds below start after that and
    // cover only the apply and the restart.
    waitpid(application, nullptr, 0);
    ASSERT_TRUE(WaitForFile(marker, std::chrono::seconds(30))) << "the application was not started again";
    // The fake application creates the marker on opening it and writes the buffered text when it
    // closes, so the file can exist while still empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The fake application appends, so a second start would add another pair of lines and break
    // this equality.
    EXPECT_EQ(ReadFile(marker), "cwd=" + appDir.string() + "\nversion=new\n");
    EXPECT_EQ(ReadFile(appDir / "version.txt"), "new");
    EXPECT_EQ(ReadFile(appDir / "update"), newUpdater);
    EXPECT_EQ(ReadFile(appDir / "data" / "keep.txt"), "learner file");
    EXPECT_NE(ReadFile(desktopFile("汀禾学车")).find("Exec=\"" + (appDir / "drovana").string() + "\"\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(home.workFolder() / kExtractFolderName));
    EXPECT_FALSE(fs::exists(home.workFolder() / kBackupFolderName));
}

// A failed update reports the failure, keeps the old version and still gives the learner the
// application back.
TEST_F(ProgramTest, FailedApplyRestartsThePreviousVersion) {
    // A readable zip without the application, so the failure has to come from its content and not
    // from opening it.
    fs::path package = home.root() / "broken.zip";
    WriteZip(package, {File("readme.txt", "no application in here")});
    auto before = Snapshot(appDir);

    // With --from-temp the started process applies the package itself instead of handing over, so
    // its exit code and error output reach the test directly.
    ProcessResult result =
        RunProcess(appDir / "update", {"--apply", "--package", package.string(), "--app-dir", appDir.string(),
                                       "--exe", "drovana", "--from-temp"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errorOutput.find(kMessageUpdateFailed), std::string::npos) << result.errorOutput;
    ASSERT_TRUE(WaitForFile(marker, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadFile(marker), "cwd=" + appDir.string() + "\nversion=old\n");
    // Comparing after the restart is possible because the fake application writes only to the
    // marker, which lies outside appDir.
    EXPECT_EQ(Snapshot(appDir), before);
    EXPECT_FALSE(fs::exists(desktopFile("汀禾学车")));
}

} // namespace
