#pragma once

#include "core/result.h"

#include <QString>

namespace host {
class Database;
}

namespace core::safety {

// Writes a consistent copy of the whole database (committed rows, the write-ahead log included) to
// `target`, replacing a file that is there, through SQLite's VACUUM INTO: the copy is made beside the
// target under a temporary name and renamed into place only when complete, so a failure never leaves a
// half-written file under the chosen name. Used by the start-up error screen's "Export my data"; works
// whenever the database file could be opened, even when the schema could not be prepared.
// Fails with the engine's or the file system's reason.
Status copyDatabaseTo(host::Database& database, const QString& target);

} // namespace core::safety
