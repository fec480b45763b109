/*
 * Checks the row ids in a backup file against the database before a restore. checkBackupIdsAreFree
 * streams the file's rows through parseBackupRows and gathers each table's ids. It passes them to
 * checkIdsAreFree in groups of at most kIdsPerLookup, one query per group. The first refusal,
 * parse error or query error stops the walk and is returned.
 */
#include "backup_foreign_ids.h"

#include "backup_parser.h"
#include "core/i18n/catalog.h"

#include <QStringList>
#include <utility>

namespace core::safety {

namespace {

// Caps the number of ? placeholders in a single statement.
constexpr qsizetype kIdsPerLookup = 500;

} // namespace

Status checkIdsAreFree(const QString& table, const QString& userId, const QJsonArray& ids,
                       const BackupQuery& query)
{
    if (ids.isEmpty())
        return {};
    QStringList marks;
    // The user id binds to the first ?. Each id then binds to one mark of the IN list, in the same
    // order.
    QJsonArray params{userId};
    for (const QJsonValue& id : ids) {
        marks << QStringLiteral("?");
        params.append(id);
    }
    // In SQL, IS NOT treats NULL as an ordinary value, so a row whose user_id is NULL also counts
    // as held by someone else. LIMIT 1 is enough because only the first id found is named.
    const Result<data::Rows> taken =
        query(QStringLiteral("SELECT id FROM \"%1\" WHERE user_id IS NOT ? AND id IN (%2) LIMIT 1")
                  .arg(table, marks.join(QLatin1Char(','))),
              params);
    if (!taken)
        return taken.error();
    if (taken->isEmpty())
        return {};
    return Error::invalid(i18n::text(
        QStringLiteral("settings:backup.errors.foreignId"),
        {{QStringLiteral("table"), table}, {QStringLiteral("id"), taken->first().value(u"id").toString()}}));
}

Status checkBackupIdsAreFree(const QString& path, const QString& userId, const BackupQuery& query)
{
    QString table;
    QJsonArray ids;
    auto lookUp = [&]() -> Status {
        // std::exchange hands the gathered ids over and leaves the list empty for the next group.
        // For example, 1200 ids in one table are looked up as 500, 500, then the last 200 when the
        // table ends or the file ends.
        return checkIdsAreFree(table, userId, std::exchange(ids, QJsonArray()), query);
    };
    BackupRowSink sink;
    sink.tableStarted = [&](const QString& next) -> Status {
        // The ids gathered so far belong to the previous table, which the query names. They are
        // looked up before table switches; on the first table the list is empty and returns at
        // once.
        if (Status done = lookUp(); !done)
            return done;
        table = next;
        return {};
    };
    sink.row = [&](const QString&, const BackupRow& row) -> Status {
        // Rows reach the sink only with a text id (readBackupSummary's rule), which comes first.
        ids.append(QString::fromUtf8(row.text(row.values[0])));
        if (ids.size() < kIdsPerLookup)
            return {};
        return lookUp();
    };
    if (Status parsed = parseBackupRows(path, sink); !parsed)
        return parsed;
    // Looks up the last table's remainder; an empty remainder returns success without a query.
    return lookUp();
}

} // namespace core::safety
