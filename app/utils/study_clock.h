#pragma once
// The time study records go by (wrong-book review due dates): the system clock, or the one a test set.
#include <QDateTime>
#include <functional>

namespace study_clock {
QDateTime now();
// An empty function restores the system clock.
void setForTest(std::function<QDateTime()> clock);
} // namespace study_clock
