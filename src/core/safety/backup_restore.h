#pragma once

#include "backup_parser.h"
#include "core/result.h"

#include <QString>
#include <functional>

namespace core::data {
class Adapter;
}

namespace core::safety {

// Told the name of each table as its rows start to go in, and then every 10,000 rows with the count so
// far (for a progress line).
using RestoreProgress = std::function<void(const QString& table, qint64 rows)>;

// Replaces the data of business `userId` with the contents of the backup file at `path`, in one write job:
// all of it, or on any failure nothing. Answers "Restore completed successfully", or the error.
//
// The file is first read whole and validated (readBackupSummary); an invalid file changes nothing. Then,
// for each backup table but `backup_settings` and `backup_history`:
// - absent from the file: left as it is, except `item_batches` (parent `items`) and `purchase_returns`
//   and `purchase_return_items` (parent `purchase_invoices`), which are emptied when their parent is in
//   the file;
// - present: in a version "1.0" file an empty array leaves the table as it is; otherwise the business's
//   rows of the table are deleted and the file's rows inserted, each with only the columns the schema
//   knows (a row with none is skipped). A purchase invoice without `stock_on_receipt` gets 0, a
//   `branch_id` that is not a branch of the business becomes null, and `user_id` becomes `userId`.
// Rows of other businesses are never touched; a file row whose id another business's row holds refuses
// the restore, naming the table and the id (as checkBackupIdsAreFree finds it beforehand). The stock movement
// totals (not part of the file) are refilled for the business from the restored documents, and every cached
// figure (stock, party, cash and bank balances, items' folded name keys) is set to its formula
// (recomputeRestoredCaches), all in the same job. A row the database still refuses fails the restore with a
// sentence naming its table, never the engine's text.
Result<QString> restoreBackup(data::Adapter& adapter, const QString& path, const QString& userId,
                              const RestoreProgress& progress = {});

// The same, for a file already read by readBackupSummary.
Result<QString> restoreBackup(data::Adapter& adapter, const QString& path, const BackupSummary& summary,
                              const QString& userId, const RestoreProgress& progress = {});

} // namespace core::safety
