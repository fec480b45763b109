/*
 * Upgrades a database file in place while holding one write turn. It reads the version, decides
 * whether a safety copy is needed and collects missing columns. Then, inside one BEGIN IMMEDIATE
 * transaction, it applies tables, columns, indexes, the local accounts table, stock totals, fold
 * keys, refund links and the version stamp. The copy is written before that transaction begins, so
 * a failed copy leaves the file untouched. Helper steps share the same query lambda, and any
 * failure after BEGIN rolls everything back.
 */
#include "schema_upgrade.h"

#include "core/clock.h"
#include "core/i18n/catalog.h"
#include "core/inventory/item_fold_keys.h"
#include "core/inventory/stock_movement_totals.h"
#include "core/sales/refund_links.h"
#include "host/data_dir.h"
#include "host/database.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

Q_LOGGING_CATEGORY(lcUpgrade, "korvane.data.upgrade")

namespace core::data {

namespace {

Error backupFailed()
{
    // The message is looked up in the catalog, so the user sees it in their language.
    return Error{i18n::text(QStringLiteral("layout:offlineDb.backupFailed"))};
}

// The movement totals and the triggers that keep them: when the table or any trigger of this build is
// missing (a new file, an older file, or triggers of other rules), every old trigger is dropped, the table
// and this build's triggers are made and the totals are filled from the documents in one pass. A derived
// structure like an index: nothing the user wrote changes, so it needs no safety copy.
template <typename Query> Status installStockTotals(Query& query, UpgradeReport& report)
{
    host::QueryOutcome table =
        query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {inventory::stockTotalsTable()});
    if (!table.ok())
        return Error{table.error};
    host::QueryOutcome triggers =
        query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?"),
              {inventory::stockTotalsTriggerPattern()});
    if (!triggers.ok())
        return Error{triggers.error};
    QStringList installed;
    for (const host::Row& row : triggers.rows)
        installed << row.at(0).toString();
    const QStringList wanted = inventory::stockTotalsTriggerNames();
    // The rebuild is skipped only when the table exists and the installed trigger names form
    // exactly the wanted set. An extra, missing or renamed trigger forces a full rebuild, and
    // comparing as sets ignores order.
    if (!table.rows.isEmpty() &&
        QSet<QString>(installed.cbegin(), installed.cend()) == QSet<QString>(wanted.cbegin(), wanted.cend()))
        return {};
    // The triggers actually found are dropped first, then the table and this build's triggers are
    // created, and last the totals are refilled.
    QStringList statements = inventory::dropStockTotalsTriggerStatements(installed);
    statements << inventory::stockTotalsSchemaStatements() << inventory::refillStockTotalsStatements(false);
    for (const QString& statement : statements) {
        host::QueryOutcome done = query(statement);
        if (!done.ok())
            return Error{done.error};
    }
    // This is set only after every statement has succeeded.
    report.stockTotalsFilled = true;
    return {};
}

} // namespace

QString safetyCopyFileName(const QDateTime& utc)
{
    QString stamp = Clock::timestamp(utc);
    // Hyphens replace the colons and full stops of the timestamp, so the name stays usable on file
    // systems that reject colons.
    stamp.replace(QLatin1Char(':'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    return QStringLiteral("Korvane-Offline-before-update-") + stamp + QStringLiteral(".db");
}

QString safetyCopyInDownloads()
{
    const QString folder = host::downloadsDirectory();
    // Without a Downloads folder the path is empty, which makeSafetyCopy treats as a failed copy.
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(safetyCopyFileName(Clock::nowUtc()));
}

Result<UpgradeReport> upgradeSchema(host::Database& db, const SafetyCopyPath& safetyCopyPath)
{
    UpgradeReport report;
    // The whole upgrade, the safety copy included, is one turn of the file's writers.
    host::Database::WriteTurn turn(db);
    // When the turn cannot be taken, nothing is read or written.
    if (!turn.ok())
        return Error{turn.error()};
    auto query = [&db](const QString& sql, const QJsonArray& params = {}) { return db.query(sql, params); };

    host::QueryOutcome version = query(QStringLiteral("SELECT user_version FROM pragma_user_version"));
    if (!version.ok())
        return Error{version.error};
    // No row counts as version 0, the same as an unstamped file.
    report.versionBefore = version.rows.isEmpty() ? 0 : version.rows.first().at(0).toInt();
    host::QueryOutcome anyTable =
        query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' LIMIT 1"));
    if (!anyTable.ok())
        return Error{anyTable.error};
    // An empty file has nothing to protect, so version 0 alone demands a copy only when some table
    // exists.
    const bool holdsTables = !anyTable.rows.isEmpty();

    auto makeSafetyCopy = [&]() -> Status {
        // makeSafetyCopy may be called twice, for the version and for missing columns. The second
        // call returns at once once a copy exists.
        if (!report.safetyCopy.isEmpty())
            return {};
        const QString path = safetyCopyPath ? safetyCopyPath() : QString();
        // With no provider, an empty path, or a parent folder that mkpath cannot create, the
        // upgrade stops before any change.
        if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
            qCWarning(lcUpgrade) << "no folder for the safety copy" << path;
            return backupFailed();
        }
        // VACUUM INTO writes a complete copy of the database to the path. It runs before BEGIN
        // because SQLite's VACUUM cannot run inside a transaction.
        host::QueryOutcome copied = query(QStringLiteral("VACUUM INTO ?"), {path});
        if (!copied.ok()) {
            qCWarning(lcUpgrade) << "safety copy failed:" << copied.error;
            return backupFailed();
        }
        report.safetyCopy = path;
        qCInfo(lcUpgrade) << "safety copy written to" << path;
        return {};
    };

    if (holdsTables && report.versionBefore < kSchemaVersion) {
        if (Status copied = makeSafetyCopy(); !copied)
            return copied.error();
    }

    // Columns that existing tables lack.
    QStringList alterations;
    for (const TableDefinition& table : schemaTables()) {
        host::QueryOutcome info =
            query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table.name});
        if (!info.ok())
            return Error{info.error};
        // A missing table is created later with all its columns, so none of its columns become
        // alterations.
        if (info.rows.isEmpty())
            continue; // created whole below
        QSet<QString> existing;
        for (const host::Row& row : info.rows)
            existing.insert(row.at(0).toString());
        for (const ColumnDefinition& column : table.columns) {
            if (existing.contains(column.name))
                continue;
            // Added columns carry only a name and a type, so existing rows read NULL in them.
            // Example: customers lacking email yields "ALTER TABLE customers ADD COLUMN email
            // TEXT" and the report entry "customers.email".
            alterations.append(QStringLiteral("ALTER TABLE ") + table.name + QStringLiteral(" ADD COLUMN ") +
                               column.name + QLatin1Char(' ') + columnTypeName(column.type));
            report.addedColumns.append(table.name + QLatin1Char('.') + column.name);
        }
    }
    if (!alterations.isEmpty()) {
        if (Status copied = makeSafetyCopy(); !copied)
            return copied.error();
    }

    // IMMEDIATE takes the write lock at once, so no other writer can slip in between these steps.
    host::QueryOutcome begun = query(QStringLiteral("BEGIN IMMEDIATE"));
    if (!begun.ok())
        return Error{begun.error};
    // Every failure after BEGIN goes through here so that the transaction rolls back. The
    // ROLLBACK's own outcome is ignored.
    auto fail = [&](const QString& message) -> Result<UpgradeReport> {
        query(QStringLiteral("ROLLBACK"));
        return Error{message};
    };
    // CREATE TABLE IF NOT EXISTS leaves existing tables alone, so only tables that were absent are
    // made here, and those were left out of the alterations.
    for (const TableDefinition& table : schemaTables()) {
        host::QueryOutcome created = query(createTableStatement(table));
        if (!created.ok())
            return fail(created.error);
    }
    for (const QString& alteration : alterations) {
        host::QueryOutcome altered = query(alteration);
        if (!altered.ok())
            return fail(altered.error);
    }
    for (const TableDefinition& table : schemaTables()) {
        for (const IndexDefinition& index : table.indexes) {
            host::QueryOutcome indexed = query(createIndexStatement(table, index));
            // Unlike every other step, a failed index only logs and the upgrade goes on.
            if (!indexed.ok())
                qCWarning(lcUpgrade) << "index skipped:" << indexName(table, index) << indexed.error;
        }
    }
    host::QueryOutcome accounts = query(createLocalUsersStatement());
    if (!accounts.ok())
        return fail(accounts.error);
    if (Status totals = installStockTotals(query, report); !totals)
        return fail(totals.message());
    if (const QString keys = inventory::fillMissingItemFoldKeys(query); !keys.isEmpty())
        return fail(keys);
    // Legacy refunds are linked only when this upgrade added that column, so the linking runs once
    // per file.
    if (report.addedColumns.contains(QStringLiteral("payment_outs.refunded_invoice_id"))) {
        if (const QString linked = sales::linkLegacyRefunds(query); !linked.isEmpty())
            return fail(linked);
    }
    // The stamp only raises the version; a file already at or above this build's version keeps its
    // value.
    if (report.versionBefore < kSchemaVersion) {
        host::QueryOutcome stamped = query(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        if (!stamped.ok())
            return fail(stamped.error);
    }
    host::QueryOutcome committed = query(QStringLiteral("COMMIT"));
    // A failed COMMIT also goes through fail, so the transaction is rolled back.
    if (!committed.ok())
        return fail(committed.error);
    return report;
}

} // namespace core::data
