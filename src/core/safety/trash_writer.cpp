/*
 * Turns a record into one trash row: moveToTrash reads the kind's parts and unlink rules into a
 * TrashEntryDraft, then writeTrashEntry serializes it with trashSnapshotText, applies the size
 * limit and inserts the row. The header helpers pull the list columns (label, party, amount, date,
 * branch) from the record's own row. They answer JSON null whenever the value is missing or of
 * another type. All reads and the insert run on the caller's executor, so they share its
 * transaction.
 */
#include "trash_writer.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace core::safety {

namespace {

// The value of a header column as text, or null when the kind has no such column or the value is null.
QJsonValue headerText(const std::optional<host::Row>& header, const QString& column)
{
    if (!header || column.isEmpty())
        return QJsonValue::Null;
    const QVariant value = header->value(column);
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    return value.toString();
}

QJsonValue headerAmount(const std::optional<host::Row>& header, const QString& column)
{
    if (!header || column.isEmpty())
        return QJsonValue::Null;
    const QVariant value = header->value(column);
    // Only real and 64-bit integer values count as an amount; text or any other type is stored as
    // null.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    return QJsonValue::Null;
}

QJsonValue headerDate(const std::optional<host::Row>& header, const QString& column)
{
    const QJsonValue date = headerText(header, column);
    if (!date.isString() || date.toString().isEmpty())
        return QJsonValue::Null;
    // Keeps the first 10 characters, so a date-time text is cut to its date part; shorter text is
    // kept whole.
    return date.toString().left(10);
}

QJsonValue headerBranch(const std::optional<host::Row>& header)
{
    if (!header)
        return QJsonValue::Null;
    const QVariant branch = header->value(u"branch_id");
    // Only non-empty text is a branch; any other type leaves branch_id null.
    if (branch.typeId() != QMetaType::QString || branch.toString().isEmpty())
        return QJsonValue::Null;
    return branch.toString();
}

QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The values for the "?" of a part's condition (the record id, once for each), then the business.
QJsonArray repeatedId(const QString& condition, const QString& recordId, const QString& business)
{
    QJsonArray params;
    // Counting the '?' marks means a part condition may use '?' only as placeholders for the
    // record id; for "id = ? OR parent_id = ?" the values are the id, the id, then the business.
    for (qsizetype i = condition.count(QLatin1Char('?')); i > 0; --i)
        params.append(recordId);
    params.append(business);
    return params;
}

} // namespace

Error trashTooLargeError()
{
    return Error::withCode(ErrorCode::TooLarge, i18n::text(QStringLiteral("common:trash.tooLarge.error")));
}

bool isTooLargeForTrash(const Error& error)
{
    return error.is(ErrorCode::TooLarge);
}

QByteArray trashSnapshotText(const TrashEntryDraft& draft)
{
    // "rows" is always written, even when empty; the other two keys only when they hold something.
    QJsonObject snapshot{{QStringLiteral("rows"), draft.rows}};
    if (!draft.unlinked.isEmpty())
        snapshot.insert(QStringLiteral("unlinked"), draft.unlinked);
    if (!draft.settings.isEmpty())
        snapshot.insert(QStringLiteral("settings"), draft.settings);
    return QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
}

Result<std::optional<QString>> moveToTrash(data::Executor& db, TrashKind kind, const QString& recordId,
                                           const TrashContext& context, const TrashOptions& options)
{
    const TrashKindDefinition& definition = trashKind(kind);
    const QString& business = context.author.businessId;
    TrashEntryDraft draft{kind, recordId, std::nullopt, {}, {}, options.settings, options.label};

    // Several parts may read the same table; this set and the shared list under draft.rows keep
    // each row id once per table across all of them.
    QHash<QString, QSet<QString>> collected; // table -> ids already in the snapshot
    for (const TrashPart& part : definition.parts) {
        // Only the business's own rows: a record of another business is not found, never filed here.
        const Result<host::Rows> rows =
            db.getAll(QStringLiteral("SELECT * FROM ") + part.table + QStringLiteral(" WHERE (") +
                          part.condition + QStringLiteral(") AND user_id = ?"),
                      repeatedId(part.condition, recordId, business));
        if (!rows)
            return rows.error();
        QSet<QString>& seen = collected[part.table];
        QJsonArray list = draft.rows.value(part.table).toArray();
        for (const host::Row& row : *rows) {
            const QString id = row.value(u"id").toString();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            list.append(row.toJsonObject());
            // Only the header table's row whose id is the record id becomes the header; other rows
            // of that table are plain snapshot rows.
            if (part.table == definition.headerTable && id == recordId)
                draft.header = row;
        }
        if (!list.isEmpty())
            draft.rows.insert(part.table, list);
    }
    // Checked after every part is read but before the unlink reads, so a vanished record costs no
    // further queries and writes nothing.
    if (!definition.headerTable.isEmpty() && !draft.header)
        return std::optional<QString>();

    for (const TrashUnlinkRule& rule : definition.unlinked) {
        const Result<host::Rows> rows =
            db.getAll(QStringLiteral("SELECT id FROM ") + rule.table + QStringLiteral(" WHERE ") +
                          rule.column + QStringLiteral(" = ? AND user_id = ? ORDER BY id"),
                      {recordId, business});
        if (!rows)
            return rows.error();
        QJsonArray ids;
        for (const host::Row& row : *rows)
            ids.append(row.value(u"id").toString());
        if (!ids.isEmpty())
            draft.unlinked.insert(rule.table, ids);
    }
    return writeTrashEntry(db, draft, context);
}

Result<std::optional<QString>> writeTrashEntry(data::Executor& db, const TrashEntryDraft& draft,
                                               const TrashContext& context)
{
    const QByteArray snapshot = trashSnapshotText(draft);
    // The size is measured on the final UTF-8 text, the same bytes that are stored.
    if (snapshot.size() > kTrashSnapshotLimit) {
        // With forGood an oversized entry is dropped: the empty answer lets the caller delete
        // without a trash copy.
        if (context.forGood)
            return std::optional<QString>();
        return trashTooLargeError();
    }

    const TrashKindDefinition& definition = trashKind(draft.kind);
    const TrashListColumns& columns = definition.columns;
    const QString id = data::newRecordId();
    const QJsonValue label =
        draft.label.isEmpty() ? headerText(draft.header, columns.label) : QJsonValue(draft.label);
    const Result<host::Rows> inserted = db.execute(
        QStringLiteral("INSERT INTO trash (id, user_id, branch_id, entity_type, record_id, group_id, label, "
                       "party_name, amount, record_date, snapshot, snapshot_version, deleted_by, "
                       "deleted_by_name, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, context.author.businessId, headerBranch(draft.header), definition.key, draft.recordId,
         textOrNull(context.groupId), label, headerText(draft.header, columns.party),
         headerAmount(draft.header, columns.amount), headerDate(draft.header, columns.date),
         QString::fromUtf8(snapshot), kTrashSnapshotVersion, context.author.userId,
         identity::authorName(context.author.userName, {}), Clock::timestamp()});
    if (!inserted)
        return inserted.error();
    return std::optional<QString>(id);
}

} // namespace core::safety
