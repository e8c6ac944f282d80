/*
 * Reads the time through a replaceable function kept in a static; while that function is empty,
 * now() uses the system clock.
 */
#include "utils/study_clock.h"

namespace study_clock {
namespace {
std::function<QDateTime()>& testClock() {
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime now() {
    const std::function<QDateTime()>& clock = testClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setForTest(std::function<QDateTime()> clock) {
    testClock() = std::move(clock);
}
} // namespace study_clock
