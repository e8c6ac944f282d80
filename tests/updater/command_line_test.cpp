// Command-line reading and the path text rules that the apply mode relies on.
#include "command_line.h"
#include "paths.h"

#include <gtest/gtest.h>

namespace {

UpdaterOptions Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "update");
    return ParseCommandLine(args, "drovana");
}

TEST(CommandLine, ApplicationCallsAreRead) {
    UpdaterOptions apply = Parse({"--apply", "--package", "/u/p.zip", "--wait-pid", "4242", "--app-dir",
                                  "/opt/d", "--exe", "drovana", "--name", "汀禾学车"});
    EXPECT_TRUE(apply.apply);
    EXPECT_FALSE(apply.ensureShortcut);
    EXPECT_FALSE(apply.fromTemp);
    EXPECT_EQ(apply.package, "/u/p.zip");
    EXPECT_EQ(apply.waitPid, 4242u);
    EXPECT_EQ(apply.appDir, "/opt/d");
    EXPECT_EQ(apply.exe, "drovana");
    EXPECT_EQ(apply.name, "汀禾学车");

    UpdaterOptions shortcut = Parse({"--ensure-shortcut", "--app", "/opt/d/drovana", "--name", "汀禾学车"});
    EXPECT_TRUE(shortcut.ensureShortcut);
    EXPECT_FALSE(shortcut.apply);
    EXPECT_EQ(shortcut.app, "/opt/d/drovana");
}

TEST(CommandLine, Rules) {
    // Option names ignore case; the first occurrence wins.
    UpdaterOptions mixed = Parse({"--APPLY", "--Package", "a.zip", "--package", "b.zip", "--From-Temp"});
    EXPECT_TRUE(mixed.apply);
    EXPECT_TRUE(mixed.fromTemp);
    EXPECT_EQ(mixed.package, "a.zip");

    // A valued option in the last position has no value, but a flag there still counts.
    UpdaterOptions last = Parse({"--apply", "--package"});
    EXPECT_TRUE(last.apply);
    EXPECT_EQ(last.package, "");
    EXPECT_TRUE(Parse({"--package", "p.zip", "--apply"}).apply);

    // Empty --name / --exe count as absent; defaults apply.
    UpdaterOptions empty = Parse({"--apply", "--name", "", "--exe", ""});
    EXPECT_EQ(empty.name, "drovana");
    EXPECT_EQ(empty.exe, "drovana");

    // Both modes may be given; the program decides which one runs.
    UpdaterOptions both = Parse({"--ensure-shortcut", "--apply", "--app", "x"});
    EXPECT_TRUE(both.ensureShortcut);
    EXPECT_TRUE(both.apply);

    // The value is whatever follows, even if it looks like an option.
    EXPECT_EQ(Parse({"--app-dir", "--apply"}).appDir, "--apply");

    // A trailing separator on the folder is kept as given.
    EXPECT_EQ(Parse({"--app-dir", "/opt/d/", "--apply"}).appDir, "/opt/d/");

    EXPECT_TRUE(Parse({}).package.empty());
    EXPECT_FALSE(Parse({}).apply);
}

TEST(CommandLine, ProcessIds) {
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"1234", 1234},
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"12a", 0},
        {"-5", 0},
        {"+5", 0},
        {" 7", 0},
        {"2147483647", 2147483647u},
        {"2147483648", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseProcessId(text), expected) << "input: '" << text << "'";
    EXPECT_EQ(Parse({"--wait-pid", "oops", "--apply"}).waitPid, 0u);
}

TEST(Paths, JoinPath) {
    EXPECT_EQ(JoinPath("", "drovana"), "drovana");
    EXPECT_EQ(JoinPath("/opt/d/", "drovana"), "/opt/d/drovana");
    EXPECT_EQ(JoinPath("C:\\D\\", "drovana.exe"), "C:\\D\\drovana.exe");
    EXPECT_EQ(JoinPath("/opt/d", "drovana"), "/opt/d/drovana");
}

TEST(Paths, IsInsideFolder) {
    struct Case {
        std::string path, folder;
        bool inside;
    };
    const std::vector<Case> cases = {
        {"/opt/d/update", "/opt/d", true},
        {"/opt/d/update", "/opt/d/", true}, // trailing separator on the folder
        {"/opt/d/update", "/opt/d//", true},
        {"/opt/d", "/opt/d", true},
        {"/opt/dx/update", "/opt/d", false}, // a longer name is another folder
        {"/opt/update", "/opt/d", false},
        {"/op", "/opt/d", false},
        {"/opt/d/update", "", false},
        {"/opt/d/update", "/", false}, // only separators: empty after trimming
        {"C:\\Apps\\Drovana\\update.exe", "c:\\apps\\drovana", true},
        {"C:\\Apps\\Drovana\\update.exe", "C:/Apps/Drovana/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

TEST(Paths, FileNames) {
    EXPECT_TRUE(IsPlainFileName("drovana.exe"));
    for (const char* bad : {"", ".", "..", "../drovana", "bin/drovana", "..\\x.exe", "C:x.exe"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_EQ(SafeFileName("汀禾学车"), "汀禾学车");
    EXPECT_EQ(SafeFileName("../../x"), ".._.._x");
    EXPECT_EQ(SafeFileName(".."), "drovana");
}

TEST(CommandLine, WindowsQuoting) {
    // The relaunch passes every argument through CreateProcess; each must come back unchanged
    // from the standard argument splitter, a folder with a trailing backslash included.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "\"plain\""}, {"with space", "\"with space\""},     {"C:\\App\\", "\"C:\\App\\\\\""},
        {"a\\b", "\"a\\b\""},   {"say \"hi\"", "\"say \\\"hi\\\"\""}, {"a\\\"b", "\"a\\\\\\\"b\""},
        {"", "\"\""},
    };
    for (const auto& [argument, quoted] : cases)
        EXPECT_EQ(QuoteWindowsArgument(argument), quoted) << argument;
}

} // namespace
