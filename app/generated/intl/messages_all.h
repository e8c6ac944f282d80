#pragma once
// The built-in message tables, registered under the locale names "en", "zh_CN" and "zh_UG".
#include <QHash>
#include <QString>
#include <QStringList>

using MessageTable = QHash<QString, QString>;

// The table registered under exactly this name, or null.
const MessageTable* findExact(const QString& localeName);
const QStringList& messageTableNames();
// Every key of the tables, in table order.
QStringList messageKeys();
