// Waiting for the application's process before any file is touched.
#include "test_support.h"
#include "updater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds TimeWait(std::uint32_t pid) {
    std::unique_ptr<Platform> platform = CreatePlatform();
    auto start = Clock::now();
    WaitForProcess(pid, *platform);
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(WaitForProcess, EndedProcessGivesTheShortPauses) {
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);

    milliseconds waited = TimeWait(static_cast<std::uint32_t>(child));
    EXPECT_GE(waited, kEndedProcessPause + kSettlePause);
    EXPECT_LT(waited, milliseconds(5000));
}

TEST(WaitForProcess, LiveProcessIsWaitedFor) {
    const milliseconds life(700);
    pid_t child = fork();
    if (child == 0) {
        usleep(static_cast<useconds_t>(life.count() * 1000));
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // The application is not the updater's child; here nobody reaps it while the wait runs, so the
    // wait must notice the end of a process that is still listed.
    milliseconds waited = TimeWait(static_cast<std::uint32_t>(child));
    waitpid(child, nullptr, 0);
    EXPECT_GE(waited, life);
    EXPECT_LT(waited, life + kEndedProcessPause + kSettlePause + milliseconds(3000));
}

TEST(WaitForProcess, NoProcessOnlySettles) {
    milliseconds waited = TimeWait(0);
    EXPECT_GE(waited, kSettlePause);
    EXPECT_LT(waited, kSettlePause + kEndedProcessPause);
}

} // namespace
