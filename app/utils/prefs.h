#pragma once
// The per-user preferences store (INI file). Tests point it at a file of their own.
#include <QSettings>
#include <QString>

class Prefs {
public:
    // The process-wide store; created on first use at the per-user config folder, or at the file
    // named by DROVANA_PREFS_FILE when that is set.
    static QSettings& store();
    // Replaces the store with one backed by `iniPath` (tests, or the --prefs option).
    static void setFilePath(const QString& iniPath);
};
