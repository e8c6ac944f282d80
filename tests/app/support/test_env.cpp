#include "test_env.h"

#include "services/local_bank.h"
#include "utils/prefs.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QTemporaryDir& root() {
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void TestEnv::isolate() {
    QStandardPaths::setTestModeEnabled(true);
    // The test-mode folders outlive the run: pictures the server declared fresh for a year would come
    // from an earlier run's server that happened to have the same port, and a learner's study history
    // (kept per user id, and every run numbers its users from 1) would carry answers of an earlier run
    // into this one.
    for (const auto location :
         {QStandardPaths::CacheLocation, QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation})
        QDir(QStandardPaths::writableLocation(location)).removeRecursively();
    Prefs::setFilePath(root().filePath(QStringLiteral("preferences.ini")));
    // Off unless a test of offline study turns it on: a bank kept by one test would answer for another.
    LocalBank::setEnabled(false);
}

QString TestEnv::tempRoot() {
    return root().path();
}
