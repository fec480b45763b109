#pragma once

#include "core/data/owner_filter.h"
#include "core/data/sql_query.h"
#include "core/result.h"

#include <QJsonValue>
#include <QList>
#include <QString>

namespace core::settings {

// Guards writes whose SQL text is assembled from column names (settings saves that send only the fields
// that changed, for example). Values always travel as placeholders; the guard makes sure that the names
// put into the text can only ever be plain lower-case identifiers, whatever a caller hands in.

// Whether `name` may stand in a statement as a column (or table) name: ^[a-z][a-z0-9_]+$.
bool isSafeColumnName(const QString& name);

// Whether `clause` is one assignment of a SET list: ^[a-z][a-z0-9_]+ = \?$.
bool isSafeSetClause(const QString& clause);

// Ok for a safe column name; otherwise refused with `Unsafe SQL column name rejected: "<name>"`.
Status checkColumnName(const QString& name);

// Ok for a safe SET clause; otherwise refused with `Unsafe SQL SET clause rejected: "<clause>"`.
Status checkSetClause(const QString& clause);

// Ok for a table name of the same form as a column name; otherwise refused with
// `Unsafe SQL table name rejected: "<name>"`.
Status checkTableName(const QString& table);

// One column of a dynamic write and the value bound for it.
struct ColumnValue
{
    QString column;
    QJsonValue value;
};
using ColumnValues = QList<ColumnValue>;

// "INSERT INTO <table> (<columns>) VALUES (?, ...)" with the values in order. Every column name and the
// table name pass the guard first; the first unsafe one refuses the whole statement (the table with
// `Unsafe SQL table name rejected: "<name>"`). No columns is refused with the generic failure text.
Result<data::SqlQuery> insertStatement(const QString& table, const ColumnValues& values);

// "UPDATE <table> SET <column> = ?, ... WHERE <where>" with the values, then where's values. Names are
// guarded as by insertStatement and every assembled SET clause is checked as well. `where` is the
// caller's own fixed text with placeholders.
Result<data::SqlQuery> updateStatement(const QString& table, const ColumnValues& values,
                                       const data::SqlCondition& where);

} // namespace core::settings
