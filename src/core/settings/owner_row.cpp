/*
 * Saves one settings row per owner. It looks up the owner's oldest row in the given table, then
 * either inserts a new row built from the given columns and the insert defaults, or updates that
 * row in place. The SQL text comes from insertStatement and updateStatement, so the table and
 * column names pass the identifier guard and values travel as placeholders.
 */
#include "owner_row.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_id.h"

#include <algorithm>

namespace core::settings {

Status writeOwnerRow(data::Executor& db, const QString& table, const QString& ownerId,
                     const ColumnValues& columns, const ColumnValues& insertDefaults)
{
    // The table name is checked here as well because the SELECT below puts it into the text before
    // either statement builder runs.
    if (Status named = checkTableName(table); !named)
        return named;
    // Ordering by created_at and then id picks the same row each time when one owner has several,
    // and the update below targets that row.
    Result<std::optional<data::Row>> existing =
        db.get(QStringLiteral("SELECT id FROM ") + table +
                   QStringLiteral(" WHERE user_id = ? ORDER BY created_at, id LIMIT 1"),
               {ownerId});
    if (!existing)
        return existing.error();

    // One timestamp serves both created_at and updated_at on insert, so a new row starts with the
    // two equal.
    const QString now = Clock::timestamp();
    if (!existing->has_value()) {
        ColumnValues row{{QStringLiteral("id"), data::newRecordId()},
                         {QStringLiteral("user_id"), ownerId},
                         {QStringLiteral("created_at"), now},
                         {QStringLiteral("updated_at"), now}};
        for (const ColumnValue& column : columns) {
            // A value is blank when it is null or an empty string. toString with a "-" fallback
            // makes any non-string value read as non-empty. For example, {"unit", ""} with a
            // default {"unit", "pcs"} is dropped and the default takes its place, but {"unit", 0}
            // is kept.
            const bool blank = column.value.isNull() || column.value.toString(QStringLiteral("-")).isEmpty();
            const bool hasDefault =
                std::any_of(insertDefaults.cbegin(), insertDefaults.cend(),
                            [&](const ColumnValue& fallback) { return fallback.column == column.column; });
            if (!(blank && hasDefault))
                row.append(column);
        }
        // A default fills in only for a column not already in the row, so a given non-blank value
        // wins and no column is added twice.
        for (const ColumnValue& fallback : insertDefaults) {
            const bool kept = std::any_of(row.cbegin(), row.cend(), [&](const ColumnValue& column) {
                return column.column == fallback.column;
            });
            if (!kept)
                row.append(fallback);
        }
        Result<data::SqlQuery> insert = insertStatement(table, row);
        if (!insert)
            return insert.error();
        Result<data::Rows> written = db.execute(insert->sql, insert->params);
        return written ? Status() : Status(written.error());
    }

    // The update sends each given column as it is, blanks included; insertDefaults play no part
    // once the row exists.
    ColumnValues changes = columns;
    changes.append({QStringLiteral("updated_at"), now});
    const QString id = (*existing)->value(u"id").toString();
    Result<data::SqlQuery> update =
        updateStatement(table, changes, {QStringLiteral("id = ? AND user_id = ?"), {id, ownerId}});
    if (!update)
        return update.error();
    Result<data::Rows> written = db.execute(update->sql, update->params);
    return written ? Status() : Status(written.error());
}

} // namespace core::settings
