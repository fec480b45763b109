#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace host {
class Database;
}

namespace core::data {

enum class ColumnType { Text, Integer, Real };

struct ColumnDefinition
{
    QString name;
    ColumnType type = ColumnType::Text;
};

struct IndexDefinition
{
    QString name;        // short name, such as by_user
    QStringList columns; // in index order
};

struct TableDefinition
{
    QString name;
    std::vector<ColumnDefinition> columns; // `id` first, then the others in order
    std::vector<IndexDefinition> indexes;

    QStringList columnNames() const;
    bool hasColumn(const QString& column) const;
};

// Every table of the application, in creation order. Backups and restores use exactly these column lists.
const std::vector<TableDefinition>& schemaTables();

// The table of that name, or nullptr.
const TableDefinition* findTable(const QString& name);

QString columnTypeName(ColumnType type);

// The full name of an index: idx_<table>_<index>, such as idx_customers_by_user.
QString indexName(const TableDefinition& table, const IndexDefinition& index);

// CREATE TABLE IF NOT EXISTS with `id` TEXT PRIMARY KEY NOT NULL, then each column with its type only.
QString createTableStatement(const TableDefinition& table);

// CREATE INDEX IF NOT EXISTS over the index's columns.
QString createIndexStatement(const TableDefinition& table, const IndexDefinition& index);

// The local accounts table, which lives outside the schema list and carries its own constraints.
QString createLocalUsersStatement();

// Creates every table and index of a new, empty database and stamps the schema version (upgradeSchema()
// without a place for a safety copy, so an older file that needs one is refused). Returns an empty
// string, or the error that stopped it.
QString createSchema(host::Database& db);

// The schema version this build writes (SQLite's user_version).
constexpr int kSchemaVersion = 1;

} // namespace core::data
