/*
 * Turns the table definitions from schemaTables() into SQLite DDL text and offers lookups over
 * them. Creating a database is delegated to the schema upgrade, so new and existing files go
 * through one path.
 */
#include "schema.h"

#include "host/database.h"
#include "schema_upgrade.h"

namespace core::data {

QStringList TableDefinition::columnNames() const
{
    // Names come out in declaration order, so `id` is first when the definition lists it first.
    QStringList names;
    names.reserve(qsizetype(columns.size()));
    for (const ColumnDefinition& column : columns)
        names.append(column.name);
    return names;
}

bool TableDefinition::hasColumn(const QString& column) const
{
    for (const ColumnDefinition& c : columns) {
        if (c.name == column)
            return true;
    }
    return false;
}

const TableDefinition* findTable(const QString& name)
{
    // A linear search. The returned pointer points into the vector schemaTables() returns, not
    // into a copy.
    for (const TableDefinition& table : schemaTables()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

QString columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Text:
        break;
    }
    // Text, and any value not listed in the switch, falls through to TEXT.
    return QStringLiteral("TEXT");
}

QString indexName(const TableDefinition& table, const IndexDefinition& index)
{
    return QStringLiteral("idx_") + table.name + QLatin1Char('_') + index.name;
}

QString createTableStatement(const TableDefinition& table)
{
    // `id` is always declared first as the primary key, so an `id` entry in the columns is skipped
    // to avoid declaring it twice. Example: customers with id, name and balance (Real) gives
    // "CREATE TABLE IF NOT EXISTS customers (id TEXT PRIMARY KEY NOT NULL, name TEXT, balance
    // REAL)".
    QStringList parts{QStringLiteral("id TEXT PRIMARY KEY NOT NULL")};
    for (const ColumnDefinition& column : table.columns) {
        if (column.name != QLatin1String("id"))
            parts.append(column.name + QLatin1Char(' ') + columnTypeName(column.type));
    }
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table.name + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString createIndexStatement(const TableDefinition& table, const IndexDefinition& index)
{
    // IF NOT EXISTS lets every upgrade rerun this over an existing index without error.
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + indexName(table, index) + QStringLiteral(" ON ") +
           table.name + QStringLiteral(" (") + index.columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString createLocalUsersStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS local_users ("
                          "id TEXT PRIMARY KEY NOT NULL, "
                          "display_name TEXT NOT NULL, "
                          "email TEXT, "
                          "password_hash TEXT NOT NULL, "
                          "role TEXT NOT NULL DEFAULT 'admin', "
                          "is_active INTEGER NOT NULL DEFAULT 1, "
                          "created_by TEXT, "
                          "created_at TEXT NOT NULL, "
                          "updated_at TEXT NOT NULL)");
}

QString createSchema(host::Database& db)
{
    // An empty SafetyCopyPath means that an upgrade needing a copy fails with the backup message
    // instead of writing one. On success the report is discarded.
    const Result<UpgradeReport> report = upgradeSchema(db, {});
    return report ? QString() : report.error().message;
}

} // namespace core::data
