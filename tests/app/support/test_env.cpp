#include "test_env.h"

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
    // The test-mode cache folder outlives the run, and pictures the server declared fresh for a year
    // would come from an earlier run's server that happened to have the same port.
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
    Prefs::setFilePath(root().filePath(QStringLiteral("preferences.ini")));
}

QString TestEnv::tempRoot() {
    return root().path();
}
