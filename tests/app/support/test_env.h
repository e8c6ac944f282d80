#pragma once
// Shared set-up for application tests: isolated folders and preferences per test process.
#include <QTemporaryDir>

class TestEnv {
public:
    // Puts the standard folders in test mode and the preferences in a temporary file.
    static void isolate();
    static QString tempRoot();
};
