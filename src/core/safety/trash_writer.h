#pragma once

#include "core/identity/author_stamp.h"
#include "core/result.h"
#include "host/result_row.h"
#include "trash_entities.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace core::data {
class Executor;
}

namespace core::safety {

// The largest snapshot the trash keeps: 2 MiB of UTF-8 JSON text.
constexpr qsizetype kTrashSnapshotLimit = 2 * 1024 * 1024;
// The snapshot format written into trash.snapshot_version.
constexpr int kTrashSnapshotVersion = 1;

// Who deletes, and how.
struct TrashContext
{
    identity::AuthorStamp author; // the business (the entry's user_id) and the deleting user
    bool forGood = false;         // the person agreed to lose what does not fit in the trash
    QString groupId = {};         // shared by the entries of one customer cascade; empty for none
};

// What the deleting operation adds to an entry.
struct TrashOptions
{
    QString label = {};        // shown in the trash list; empty: the record's label column
    QJsonObject settings = {}; // settings changed together with the deletion; empty for none
};

// One entry, collected and ready to be written.
//
// The snapshot is a JSON object: "rows" maps a table name to the whole rows collected from it (every
// column, as stored); "unlinked" (only when not empty) maps a table name to the ids of its rows whose link
// to the record the deletion clears; "settings" (only when not empty) holds the settings changed with it.
struct TrashEntryDraft
{
    TrashKind kind = TrashKind::SaleInvoice;
    QString recordId;
    std::optional<host::Row> header; // the record's own row: the source of branch and list columns
    QJsonObject rows;
    QJsonObject unlinked;
    QJsonObject settings;
    QString label; // empty: the header's label column
};

// Copies a record and what depends on it into one new trash row, inside the caller's write job,
// before the caller deletes anything: it reads what is stored now.
//
// Collects the kind's parts in order (a row met twice is kept once) and the ids its unlink rules name,
// and inserts the entry: user_id = the author's business; branch_id = the header's branch when it is
// non-empty text; label from the options, else the header's label column; party and amount from the
// header (the amount only when it is a number); record_date = the first 10 characters of the header's
// date; snapshot version 1; deleted_by, deleted_by_name ("Unknown User" when blank) and deleted_at now.
//
// Every row is collected only when it belongs to the author's business: a record of another business is
// treated as gone. Answers the new entry's id, or nothing when the kind has a header table and the
// record's row is no longer there or belongs to another business (nothing is written then). A snapshot above kTrashSnapshotLimit fails with the
// too-large error (see isTooLargeForTrash) unless the context says forGood, in which case nothing is
// written and nothing is answered; an entry that fits is kept even then. Read and insert failures come
// back as errors and the caller's transaction must roll back.
Result<std::optional<QString>> moveToTrash(data::Executor& db, TrashKind kind, const QString& recordId,
                                           const TrashContext& context, const TrashOptions& options = {});

// Writes a collected entry, with the size rule and answers of moveToTrash (whose second half it is).
Result<std::optional<QString>> writeTrashEntry(data::Executor& db, const TrashEntryDraft& draft,
                                               const TrashContext& context);

// The snapshot text of a draft, as stored (compact JSON, UTF-8).
QByteArray trashSnapshotText(const TrashEntryDraft& draft);

// The error of a snapshot too large for the trash ("Too large for Trash"), and the test for it.
Error trashTooLargeError();
bool isTooLargeForTrash(const Error& error);

} // namespace core::safety
