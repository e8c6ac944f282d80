#pragma once
// The home screen's practice entries: the fixed table (name, colour, picture, what a tap does) and which
// of them the deployment shows. The settings file's "home/hidden_entries" lists the keys to hide; without
// it every entry shows (a learner must be able to reach question-type practice and the traffic signs).
#include "models/study_mode.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct PracticeEntry {
    enum class Action { selected, special, category, signSkills, threeAbility };

    // Stable key, used by the settings file and as the tile's object name ("practiceTile_<key>").
    QString key;
    QString name;
    QColor color;
    // The picture (a resource path); a colour square with a book stands in when it cannot be drawn.
    QString image;
    Action action;
    // The question category (类目) of a category entry.
    std::optional<int> category;
};

// All ten entries, in the home screen's order, with their names in the current interface language.
QList<PracticeEntry> practiceEntryTable();
// The keys hidden when the settings file says nothing.
QStringList defaultHiddenPracticeEntries();
// The entries the home screen shows: the table without the hidden keys, order kept.
QList<PracticeEntry> visiblePracticeEntries(const QStringList& hiddenKeys);
// visiblePracticeEntries with the deployment's setting.
QList<PracticeEntry> visiblePracticeEntries();
