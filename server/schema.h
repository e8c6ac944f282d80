// The tables of a drovana-server database, written once for both engines: creating them, bringing
// a database made by an earlier version up to date, and telling whether a database is ours.
#pragma once

#include "database.h"

namespace drovana::server {

// Creates the tables of a new database (a SQLite file, or an empty PostgreSQL database).
void createSchema(Connection& c);
// Brings a database made by an earlier version up to date (columns, tables and indexes added
// since); safe to run every time, also by several processes starting at once.
void upgradeSchema(Connection& c);
// Whether the database already holds this server's tables.
bool hasSchema(Connection& c);
// Removes this server's tables from a PostgreSQL database (a failed init leaves nothing behind).
void dropSchema(Connection& c);
// The SQL that creates every table and index on `engine`, in order (for tests and reading).
std::string schemaSql(Engine engine);

} // namespace drovana::server
