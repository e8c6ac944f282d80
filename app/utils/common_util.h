#pragma once
// Small shared helpers: time display and the stored interface language.
#include <QString>
#include <chrono>

// "MM:SS" of a duration; hours are dropped, negative durations read "00:00".
QString duration2String(std::chrono::milliseconds d);

// The stored language code ("CN" when absent) and its writer (preference "language").
QString getCachedLan();
void saveCachedLan(const QString& code);
