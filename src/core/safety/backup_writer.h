#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QIODevice;

namespace core::data {
class Adapter;
}

namespace core::safety {

// Writes the backup file of one business: a JSON object, indented by two spaces, whose `_meta` (version
// "2.0", edition "offline", the creation time, the list of tables) comes first, followed by one array per
// backup table with every row of the business (`user_id` = `userId`) as an object of all its columns.
// Integers and reals are written as numbers, text as strings, blobs as arrays of byte values, NULL (and a
// non-finite real) as null.
//
// The rows come from a private read-only snapshot of `databaseFile`, so the file shows one committed
// state of the data even while the application goes on writing, and rows are streamed one at a time:
// memory stays the same however large the database is. A table that cannot be read (it does not exist
// in an older file) is left out of the file and of `_meta.tables`, with a warning in the log.
//
// Answers the number of bytes written, or why it failed (the file could not be opened or read, or `out`
// refused the bytes); after a failure `out` holds an incomplete text.
Result<qint64> writeBackup(const QString& databaseFile, const QString& userId, QIODevice& out);

// writeBackup into the file at `path`, replaced as a whole only once the backup is complete, so a failure
// never leaves a half-written backup under that name.
Result<qint64> writeBackupFile(const QString& databaseFile, const QString& userId, const QString& path);

// writeBackup into a new file in `folder` named for `local` by `nameFor`: the backup is written under a
// temporary name and then renamed to the first free name among those of `local` and the 59 seconds after
// it, by a rename that never replaces a file, so an earlier backup (a safety copy made a moment ago) is
// never lost. Answers the path, and the size in `size`.
Result<QString> writeNewBackupFile(const QString& databaseFile, const QString& userId, const QString& folder,
                                   const QDateTime& local,
                                   const std::function<QString(const QDateTime&)>& nameFor,
                                   qint64* size = nullptr);

// The path of the adapter's database file, opening the connection first when needed; empty when the
// file cannot be opened.
QString databaseFileOf(data::Adapter& adapter);

} // namespace core::safety
