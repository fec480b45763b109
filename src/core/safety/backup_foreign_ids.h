#pragma once

#include "core/data/adapter.h"
#include "core/result.h"

#include <QJsonArray>
#include <QString>
#include <functional>

namespace core::safety {

// Runs one read (an adapter's getAll, or a write job's executor).
using BackupQuery = std::function<Result<data::Rows>(const QString& sql, const QJsonArray& params)>;

// Row ids are unique in each table across every business of the database, so a row of the backup file
// at `path` whose id another business already uses could never be restored. Reads the file's rows and
// looks their ids up in groups; answers success, or a refusal (ErrorCode::Invalid) naming the table and
// the first such id. Rows of business `userId` itself are no obstacle: a restore replaces them.
Status checkBackupIdsAreFree(const QString& path, const QString& userId, const BackupQuery& query);

// Looks `ids` of `table` up at once: a refusal (ErrorCode::Invalid) naming the table and the first of them
// that a business other than `userId` holds, else success.
Status checkIdsAreFree(const QString& table, const QString& userId, const QJsonArray& ids,
                       const BackupQuery& query);

} // namespace core::safety
