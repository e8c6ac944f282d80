#include "test_env.h"

#include "utils/prefs.h"

#include <QStandardPaths>

namespace {
QTemporaryDir& root() {
    static QTemporaryDir dir;
    return dir;
}
} // namespace

void TestEnv::isolate() {
    QStandardPaths::setTestModeEnabled(true);
    Prefs::setFilePath(root().filePath(QStringLiteral("preferences.ini")));
}

QString TestEnv::tempRoot() {
    return root().path();
}
