#pragma once

#include "core/data/adapter.h"
#include "core/result.h"
#include "core/safety/delete_by_ids.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>

namespace core::money {

// A text column's value: NULL for an empty text.
inline QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// "?,?,?" for `count` values.
inline QString placeholders(qsizetype count)
{
    QString marks;
    marks.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return marks;
}

// The ids of the business's rows of `table` whose `column` equals `value`, inside the caller's write job.
// `table` and `column` are schema names, never outside input.
inline Result<QStringList> ledgerRowIds(data::Executor& db, const QString& table, const QString& organisationId,
                                        const QString& column, const QString& value)
{
    const auto rows = db.getAll(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE user_id = ? AND ") +
                                    column + QStringLiteral(" = ?"),
                                {organisationId, value});
    if (!rows)
        return rows.error();
    QStringList ids;
    for (const host::Row& row : *rows)
        ids << row.value(u"id").toString();
    return ids;
}

// Runs `removeGroup` over the ids, safety::kDeleteGroupSize at a time, and adds up the rows it removed.
// Stops at the first failure (earlier groups are left to the caller's rollback).
inline Result<int> removeInGroups(const QStringList& ids,
                                  const std::function<Result<int>(const QStringList&)>& removeGroup)
{
    int removed = 0;
    for (qsizetype from = 0; from < ids.size(); from += safety::kDeleteGroupSize) {
        const Result<int> group = removeGroup(ids.mid(from, safety::kDeleteGroupSize));
        if (!group)
            return group.error();
        removed += *group;
    }
    return removed;
}

} // namespace core::money
