#pragma once

#include <QString>
#include <QStringList>

namespace core::data {
struct TableDefinition;
}

namespace core::safety {

// The tables a backup file holds, in file order (38 of them). Each one's columns are those of the
// application's schema; only those are restored.
const QStringList& backupTableNames();

// The schema definition of a backup table, or nullptr when `table` is not one.
const data::TableDefinition* backupTable(const QString& table);

// Tables emptied by a restore when their parent table is in the file and they are not: rows that hang
// off a parent row would otherwise point at parents that no longer exist.
// Answers the parent of `table`, or an empty string.
QString backupParentTable(const QString& table);

// The edition this build is, as written into `_meta.edition`.
inline QString backupEdition()
{
    return QStringLiteral("offline");
}

// The version of the backup format this build writes.
inline QString backupFormatVersion()
{
    return QStringLiteral("2.0");
}

} // namespace core::safety
