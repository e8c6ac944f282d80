/*
 * Works out where the program and its data live, and starts other programs detached. Paths are
 * computed anew on each call from Qt, unless one of two process-wide overrides is set. Package
 * detection builds on the application folder, so it follows that override too.
 */
#include "platform/app_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Empty means no override. There is no lock, so set it while no other thread reads the paths.
QString& folderOverride() {
    static QString f;
    return f;
}
QString& dataOverride() {
    static QString f;
    return f;
}
} // namespace

QString AppProcess::applicationFolder() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    // Qt needs a QCoreApplication object to exist before this call.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QString AppProcess::hostExecutablePath() {
    if (!folderOverride().isEmpty())
        return join(folderOverride(), hostExecutableName());
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

QString AppProcess::appDataFolder() {
    if (!dataOverride().isEmpty())
        return dataOverride();
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString AppProcess::packageMarkerPath() {
    // cleanPath folds the ".." as text: /opt/x/bin gives /opt/x/share/drovana/package-managed.
    return QDir::toNativeSeparators(
        QDir::cleanPath(applicationFolder() + QStringLiteral("/../share/drovana/package-managed")));
}

bool AppProcess::isPackageManaged() {
    return QFileInfo::exists(packageMarkerPath());
}

QString AppProcess::join(const QString& folder, const QString& name) {
    const QChar sep = QDir::separator();
    if (folder.isEmpty())
        return name;
    // Either slash counts as a trailing separator on every platform, so none is doubled: "a/" and
    // "b" give "a/b".
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + sep + name;
}

qint64 AppProcess::currentProcessId() {
    return QCoreApplication::applicationPid();
}

bool AppProcess::startDetached(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    // The updater outlives us; it must not hold our console or pipes.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (process.startDetached(&pid))
        return true;
    // Written only on failure; after a success the caller's string keeps its old content.
    if (error)
        *error = process.errorString();
    return false;
}

void AppProcess::setApplicationFolderForTest(const QString& folder) {
    folderOverride() = folder;
}
void AppProcess::setAppDataFolderForTest(const QString& dataFolder) {
    dataOverride() = dataFolder;
}
