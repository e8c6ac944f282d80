#pragma once
// Small shared helpers: time display and the stored interface language.
#include <QString>
#include <chrono>

// "MM:SS" of a duration; hours are dropped, negative durations read "00:00".
QString formatDuration(std::chrono::milliseconds d);

// The stored language code ("CN" when absent) and its writer (preference "language").
QString storedLanguage();
void storeLanguage(const QString& code);
