#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace core::safety {

// The deepest nesting a backup file may have: the file, a table's array, a row, and a value of a row
// nested up to five levels (a value the schema keeps as JSON text). Deeper files are refused while they
// are read, never followed.
inline constexpr int kMaxBackupNesting = 8;

// The longest text one value of a row may hold, in UTF-8 bytes: above anything the application stores
// (pictures in settings, trash snapshots), far below what would strain the memory of a restore.
inline constexpr qsizetype kMaxBackupTextBytes = 4 * 1024 * 1024;

// What a backup file holds, as far as restoring needs to know before touching any data.
struct BackupSummary
{
    QString version;                  // `_meta.version` as text ("1.0", "2.0", ...)
    QString edition;                  // `_meta.edition` when it is text; empty otherwise
    QString timestamp;                // `_meta.timestamp` when it is text
    QHash<QString, qint64> rowCounts; // every backup table present in the file, with its element count

    bool hasTable(const QString& table) const { return rowCounts.contains(table); }
};

// One row of a backup table: for each column of the table's schema (in schema order), the value the file
// gives it, or Absent when the row has no such key. Keys the schema does not know are dropped. Numbers
// arrive as doubles; booleans as the texts "true" and "false" (as the database service stores them);
// nested arrays and objects as their compact JSON text. Texts are UTF-8, kept in one buffer per row.
struct BackupRow
{
    enum class Kind : std::uint8_t { Absent, Null, Number, Text };
    struct Value
    {
        Kind kind = Kind::Absent;
        double number = 0;
        qsizetype offset = 0; // into texts, for Text
        qsizetype length = 0;
    };

    std::vector<Value> values;
    QByteArray texts;
    bool hasAnyColumn = false;

    QByteArrayView text(const Value& value) const
    {
        return QByteArrayView(texts.constData() + value.offset, value.length);
    }
};

// Receives the rows of a parse. `tableStarted` is called at the start of each backup table's array (a
// table may come more than once in a hand-made file; the last one counts); returning an Error from any
// of them stops the parse with that error.
struct BackupRowSink
{
    std::function<Status(const QString& table)> tableStarted;
    std::function<Status(const QString& table, const BackupRow& row)> row;
};

// Reads and validates a backup file without keeping more than one row in memory (and the ids seen, to
// find repeated ones). Checks, in this order, the first failure winning: the text is JSON nested at most
// kMaxBackupNesting deep (else the parser's message and where it stopped, or "Invalid JSON"); it is an
// object; `_meta` has a `version` and a non-empty array `tables`; an `edition` of "online" or "offline"
// is this build's; every backup table present is an array; and every row fits its table: an object
// (one with no column the table knows is skipped) with a text `id` not used by an earlier row of the
// table, numbers (or numeric text, booleans, or blank text, read as null) in the schema's number columns,
// texts of at most kMaxBackupTextBytes, and in the columns that hold business dates (documents' dates, expiry
// and manufacture dates) nothing, or a real YYYY-MM-DD day (a time may follow it after a "T"). Errors carry
// ErrorCode::Invalid and name the table and the row (counted from 1). Ids that another business holds in a
// database are found by findForeignBackupIds().
Result<BackupSummary> readBackupSummary(const QString& path);
Result<BackupSummary> readBackupSummaryFromText(const QByteArray& text);

// Parses the file again, handing every row of every backup table to `sink`. Fails with the parser's
// message when the file is not JSON or a row does not fit (it changed since it was read), or with the
// sink's error.
Status parseBackupRows(const QString& path, const BackupRowSink& sink);

} // namespace core::safety
