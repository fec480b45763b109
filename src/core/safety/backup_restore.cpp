#include "backup_restore.h"

#include "backup_foreign_ids.h"
#include "backup_restore_caches.h"
#include "backup_tables.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/schema.h"
#include "core/i18n/catalog.h"
#include "core/inventory/stock_movement_totals.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcRestore, "korvane.safety.restore")

namespace core::safety {

namespace {

constexpr qsizetype kMaxRowsPerInsert = 100;
constexpr qsizetype kMaxValuesPerInsert = 30000; // below SQLite's limit of bound values
constexpr qint64 kProgressEvery = 10000;
constexpr qint64 kBulkRows = 20000;
constexpr int kRestoreCacheKiB = 256 * 1024;

bool keptByRestore(const QString& table)
{
    return table == QLatin1String("backup_settings") || table == QLatin1String("backup_history");
}

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Gathers rows that share a table and a set of columns into multi-row INSERT statements, with their
// values bound compactly (texts stay UTF-8 from the file to the engine).
class Inserter
{
public:
    Inserter(data::Executor& tx, const QString& userId, QSet<QString> branches)
        : m_tx(tx), m_userId(userId.toUtf8()), m_branches(std::move(branches))
    {
    }

    Status add(const QString& table, const BackupRow& row)
    {
        if (!row.hasAnyColumn)
            return {};
        if (table != m_rowTable)
            learn(table);
        m_rowUsed.resize(m_rowRoles.size());
        for (size_t i = 0; i < m_rowRoles.size(); ++i)
            m_rowUsed[i] = row.values[i].kind != BackupRow::Kind::Absent || m_rowRoles[i] == Role::UserId ||
                           m_rowRoles[i] == Role::StockOnReceipt;
        if (table != m_table || m_rowUsed != m_used) {
            if (Status flushed = flush(); !flushed)
                return flushed;
            m_table = table;
            m_definition = m_rowDefinition;
            m_used = m_rowUsed;
            m_columnCount = std::count(m_used.begin(), m_used.end(), true);
            m_sqlRows = 0;
        }
        for (size_t i = 0; i < m_used.size(); ++i) {
            if (!m_used[i])
                continue;
            const BackupRow::Value& value = row.values[i];
            switch (m_rowRoles[i]) {
            case Role::UserId:
                m_values.addText(m_userId);
                continue;
            case Role::BranchId:
                // Only a branch of this business is kept; any other reference becomes the main branch.
                if (value.kind == BackupRow::Kind::Text &&
                    m_branches.contains(QString::fromUtf8(row.text(value))))
                    m_values.addText(row.text(value));
                else
                    m_values.addNull();
                continue;
            case Role::StockOnReceipt:
                if (value.kind == BackupRow::Kind::Absent) {
                    m_values.addNumber(0);
                    continue;
                }
                break;
            case Role::Plain:
                break;
            }
            switch (value.kind) {
            case BackupRow::Kind::Number:
                m_values.addNumber(value.number);
                break;
            case BackupRow::Kind::Text:
                m_values.addText(row.text(value));
                break;
            case BackupRow::Kind::Absent:
            case BackupRow::Kind::Null:
                m_values.addNull();
                break;
            }
        }
        m_ids.append(QString::fromUtf8(row.text(row.values[0]))); // a text id: the reader's rule
        ++m_rows;
        if (m_rows >= kMaxRowsPerInsert || (m_rows + 1) * m_columnCount > kMaxValuesPerInsert)
            return flush();
        return {};
    }

    Status flush()
    {
        if (m_rows == 0)
            return {};
        if (m_rows != m_sqlRows) {
            m_sql = QStringLiteral("INSERT INTO ") + quoted(m_table) + QStringLiteral(" (");
            bool first = true;
            for (size_t i = 0; i < m_used.size(); ++i) {
                if (!m_used[i])
                    continue;
                if (!first)
                    m_sql += QLatin1Char(',');
                m_sql += quoted(m_definition->columns[i].name);
                first = false;
            }
            m_sql += QStringLiteral(") VALUES ");
            QString tuple = QStringLiteral("(");
            for (qsizetype c = 0; c < m_columnCount; ++c)
                tuple += c == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            tuple += QLatin1Char(')');
            for (qsizetype r = 0; r < m_rows; ++r) {
                if (r > 0)
                    m_sql += QLatin1Char(',');
                m_sql += tuple;
            }
            m_sqlRows = m_rows;
        }
        if (Status free = idsAreFree(); !free)
            return free;
        const Result<data::Rows> inserted = m_tx.executeCompact(m_sql, m_values);
        m_values.clear();
        m_rows = 0;
        if (!inserted) {
            // The file was checked before, so the engine's own words are for the log only.
            qCWarning(lcRestore) << "Rows of" << m_table << "not written:" << inserted.error().message;
            return Error::invalid(i18n::text(QStringLiteral("settings:backup.errors.rowsRefused"),
                                             {{QStringLiteral("table"), m_table}}));
        }
        return {};
    }

private:
    // Row ids are unique in each table across businesses: an id of the gathered rows that another business
    // holds refuses the restore, named, before the engine would refuse the insert.
    Status idsAreFree()
    {
        return checkIdsAreFree(
            m_table, QString::fromUtf8(m_userId), std::exchange(m_ids, QJsonArray()),
            [this](const QString& sql, const QJsonArray& params) { return m_tx.getAll(sql, params); });
    }

    // Columns the restore fills itself rather than from the file as it stands.
    enum class Role : std::uint8_t { Plain, UserId, BranchId, StockOnReceipt };

    void learn(const QString& table)
    {
        m_rowTable = table;
        m_rowDefinition = backupTable(table);
        m_rowRoles.clear();
        for (const auto& column : m_rowDefinition->columns) {
            if (column.name == QLatin1String("user_id"))
                m_rowRoles.push_back(Role::UserId);
            else if (column.name == QLatin1String("branch_id"))
                m_rowRoles.push_back(Role::BranchId);
            else if (column.name == QLatin1String("stock_on_receipt") &&
                     table == QLatin1String("purchase_invoices"))
                m_rowRoles.push_back(Role::StockOnReceipt);
            else
                m_rowRoles.push_back(Role::Plain);
        }
    }

    data::Executor& m_tx;
    QByteArray m_userId;
    QSet<QString> m_branches;
    // The table of the latest row and its column roles.
    QString m_rowTable;
    const data::TableDefinition* m_rowDefinition = nullptr;
    std::vector<Role> m_rowRoles;
    std::vector<bool> m_rowUsed;
    // The statement being gathered.
    QString m_table;
    const data::TableDefinition* m_definition = nullptr;
    std::vector<bool> m_used;
    qsizetype m_columnCount = 0;
    qsizetype m_rows = 0;
    host::BoundValues m_values;
    QString m_sql;    // the INSERT text for m_sqlRows rows of the current table and columns
    QJsonArray m_ids; // the ids of the rows gathered
    qsizetype m_sqlRows = 0;
};

// Sets the writer's page cache for the lifetime of this object, then puts back what it was.
class CacheSize
{
public:
    CacheSize(data::Executor& tx, int kib) : m_tx(tx)
    {
        if (const Result<data::Rows> before = m_tx.getAll(QStringLiteral("PRAGMA cache_size"), {});
            before && !before->isEmpty())
            m_before = before->first().at(0).toLongLong();
        (void)m_tx.execute(QStringLiteral("PRAGMA cache_size = %1").arg(-kib), {});
    }
    ~CacheSize()
    {
        if (m_before)
            (void)m_tx.execute(QStringLiteral("PRAGMA cache_size = %1").arg(*m_before), {});
    }
    CacheSize(const CacheSize&) = delete;
    CacheSize& operator=(const CacheSize&) = delete;

private:
    data::Executor& m_tx;
    std::optional<qlonglong> m_before;
};

// Drops the secondary indexes of the given tables and returns the statements that create them again,
// as the database itself keeps them. Runs inside the caller's write job.
Result<QStringList> dropSecondaryIndexes(data::Executor& tx, const QStringList& tables)
{
    if (tables.isEmpty())
        return QStringList();
    QStringList marks;
    QJsonArray params;
    for (const QString& table : tables) {
        marks << QStringLiteral("?");
        params.append(table);
    }
    const Result<data::Rows> indexes = tx.getAll(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                       "AND tbl_name IN (%1) ORDER BY name")
            .arg(marks.join(QLatin1Char(','))),
        params);
    if (!indexes)
        return indexes.error();
    QStringList creates;
    for (const data::Row& index : *indexes) {
        const Result<data::Rows> dropped =
            tx.execute(QStringLiteral("DROP INDEX ") + quoted(index.value(u"name").toString()), {});
        if (!dropped)
            return dropped.error();
        creates << index.value(u"sql").toString();
    }
    return creates;
}

Status clearTable(data::Executor& tx, const QString& table, const QString& userId)
{
    // When every row is the business's own, the table is emptied whole, which SQLite does without
    // visiting each row; otherwise only the business's rows go.
    const Result<data::Rows> others = tx.getAll(QStringLiteral("SELECT 1 FROM ") + quoted(table) +
                                                    QStringLiteral(" WHERE user_id IS NOT ? LIMIT 1"),
                                                {userId});
    if (!others)
        return others.error();
    const Result<data::Rows> cleared = others->isEmpty()
                                           ? tx.execute(QStringLiteral("DELETE FROM ") + quoted(table), {})
                                           : tx.execute(QStringLiteral("DELETE FROM ") + quoted(table) +
                                                            QStringLiteral(" WHERE user_id = ?"),
                                                        {userId});
    if (!cleared)
        return cleared.error();
    return {};
}

} // namespace

Result<QString> restoreBackup(data::Adapter& adapter, const QString& path, const QString& userId,
                              const RestoreProgress& progress)
{
    const Result<BackupSummary> summary = readBackupSummary(path);
    if (!summary)
        return summary.error();
    return restoreBackup(adapter, path, *summary, userId, progress);
}

Result<QString> restoreBackup(data::Adapter& adapter, const QString& path, const BackupSummary& summary,
                              const QString& userId, const RestoreProgress& progress)
{
    const bool versionOne = summary.version == QLatin1String("1.0");
    // Which tables take the file's rows: present, not kept by a restore, and not an empty 1.0 array.
    QSet<QString> replaced;
    QStringList emptied;
    for (const QString& table : backupTableNames()) {
        if (keptByRestore(table))
            continue;
        if (summary.hasTable(table)) {
            if (!(versionOne && summary.rowCounts.value(table) == 0))
                replaced.insert(table);
        } else if (const QString parent = backupParentTable(table);
                   !parent.isEmpty() && summary.hasTable(parent)) {
            emptied << table;
        }
    }

    const Status restored = adapter.write([&](data::Executor& tx) -> Status {
        // The whole file goes in as one transaction: a page cache large enough for its indexes keeps the
        // inserts from re-reading spilled pages; it is given back when the job ends.
        const CacheSize cache(tx, kRestoreCacheKiB);
        const Result<data::Rows> branchRows =
            tx.getAll(QStringLiteral("SELECT id FROM branches WHERE user_id = ?"), {userId});
        if (!branchRows)
            return branchRows.error();
        QSet<QString> branches;
        for (const data::Row& row : *branchRows)
            branches.insert(row.value(u"id").toString());

        // Tables that take many rows lose their secondary indexes while they fill and get them back,
        // built in one sorted pass, before the job commits (still all or nothing).
        QStringList bulky;
        for (const QString& table : std::as_const(replaced)) {
            if (summary.rowCounts.value(table) >= kBulkRows)
                bulky << table;
        }
        Result<QStringList> rebuild = dropSecondaryIndexes(tx, bulky);
        if (!rebuild)
            return rebuild.error();
        // The stock movement totals are not kept row by row while the documents go in: their triggers
        // go, and come back with the business's totals refilled in one pass before the job commits.
        const QStringList sources = inventory::stockTotalsSourceTables();
        const bool movesStock = std::any_of(sources.cbegin(), sources.cend(), [&](const QString& table) {
            return replaced.contains(table) || emptied.contains(table);
        });
        if (movesStock) {
            if (Status suspended = inventory::suspendStockTotals(tx); !suspended)
                return suspended;
        }

        for (const QString& table : std::as_const(emptied)) {
            if (Status cleared = clearTable(tx, table, userId); !cleared)
                return cleared;
        }

        Inserter inserter(tx, userId, branches);
        qint64 rows = 0;
        bool taking = false; // whether the table being read is one the restore replaces
        BackupRowSink sink;
        sink.tableStarted = [&](const QString& table) -> Status {
            taking = replaced.contains(table);
            if (!taking)
                return {};
            if (Status flushed = inserter.flush(); !flushed)
                return flushed;
            rows = 0;
            if (progress)
                progress(table, 0);
            // A table given twice: the last one counts, as in any JSON reader.
            return clearTable(tx, table, userId);
        };
        sink.row = [&](const QString& table, const BackupRow& row) -> Status {
            if (!taking)
                return {};
            if (progress && ++rows % kProgressEvery == 0)
                progress(table, rows);
            return inserter.add(table, row);
        };
        if (Status parsed = parseBackupRows(path, sink); !parsed)
            return parsed;
        if (Status flushed = inserter.flush(); !flushed)
            return flushed;
        for (const QString& create : std::as_const(*rebuild)) {
            if (const Result<data::Rows> created = tx.execute(create, {}); !created)
                return created.error();
        }
        if (movesStock) {
            if (Status resumed = inventory::resumeStockTotals(tx, userId); !resumed)
                return resumed;
        }
        // Whatever the file said its caches were, they leave the job equal to their formulas.
        return recomputeRestoredCaches(tx, userId, Clock::timestamp());
    });
    if (!restored)
        return restored.error();
    return i18n::text(QStringLiteral("settings:backup.restore.completed"));
}

} // namespace core::safety
