#pragma once

#include "core/result.h"

#include <QString>
#include <functional>

namespace host {
class Database;
}

namespace core::data {

// Where a safety copy of the database goes: a full path, or an empty string with the reason.
using SafetyCopyPath = std::function<QString()>;

// The safety copy's file name for a moment in time:
// Korvane-Offline-before-update-2024-01-31T09-15-00-000Z.db (UTC; colons and full stops become hyphens).
QString safetyCopyFileName(const QDateTime& utc);

// The safety copy's path in the Downloads folder, named after the clock's current time.
QString safetyCopyInDownloads();

// What the upgrade did, for the log and for tests.
struct UpgradeReport
{
    int versionBefore = 0;
    QString safetyCopy;             // the path written, or empty when no copy was needed
    QStringList addedColumns;       // table.column, in the order added
    bool stockTotalsFilled = false; // the stock movement totals were (re)made and filled
};

// Brings the database file up to the tables, columns and indexes of this build, and stamps its schema
// version. Nothing is ever dropped, renamed or retyped.
//
// A safety copy (VACUUM INTO) is written first, at most once, when the file holds tables but no schema
// version (written by an old release), or when a table lacks a column. When the copy cannot be written,
// the upgrade stops with the catalog's backupFailed message before anything in the file changes.
// The changes themselves run in one transaction: missing tables, missing columns, indexes (one that
// cannot be made is skipped), the local accounts table, the stock movement totals with their triggers
// (made and filled when this build's are missing) and the version.
Result<UpgradeReport> upgradeSchema(host::Database& db, const SafetyCopyPath& safetyCopyPath);

} // namespace core::data
