/*
 * Builds INSERT and UPDATE text whose table and column names come from callers, and refuses any
 * name that is not a plain lower-case identifier. Values never go into the text; they go into a
 * params array in the same order as the placeholders. Each refusal is a catalog text with the
 * rejected input filled in.
 */
#include "sql_identifier_guard.h"

#include "core/i18n/catalog.h"

#include <QRegularExpression>
#include <QStringList>

namespace core::settings {

namespace {

// Fills the catalog text's value slot with the rejected input, so the message names it.
Error refusal(const char* key, const QString& rejected)
{
    return Error{i18n::text(QLatin1String(key), {{QStringLiteral("value"), rejected}})};
}

} // namespace

bool isSafeColumnName(const QString& name)
{
    // Anchored at the very end: a trailing line break must not slip through as "$" would let it.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]+")));
    // The pattern needs at least two characters, so a one-letter name such as "x" is refused.
    return pattern.match(name).hasMatch();
}

bool isSafeSetClause(const QString& clause)
{
    // The same identifier form followed by exactly " = ?", with one space on each side.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]+ = \\?")));
    return pattern.match(clause).hasMatch();
}

Status checkColumnName(const QString& name)
{
    if (isSafeColumnName(name))
        return {};
    return refusal("settings:errors.unsafeColumn", name);
}

Status checkSetClause(const QString& clause)
{
    if (isSafeSetClause(clause))
        return {};
    return refusal("settings:errors.unsafeSetClause", clause);
}

Status checkTableName(const QString& table)
{
    if (isSafeColumnName(table))
        return {};
    return refusal("settings:errors.unsafeTable", table);
}

Result<data::SqlQuery> insertStatement(const QString& table, const ColumnValues& values)
{
    if (Status named = checkTableName(table); !named)
        return named.error();
    // An empty list is refused before any text is built, since it would give an INSERT with no
    // columns.
    if (values.isEmpty())
        return Error{i18n::text(QStringLiteral("settings:errors.generic"))};
    QStringList columns;
    QStringList marks;
    QJsonArray params;
    for (const ColumnValue& entry : values) {
        if (Status column = checkColumnName(entry.column); !column)
            return column.error();
        columns << entry.column;
        marks << QStringLiteral("?");
        // Params follow the columns one to one. For example, a = 1 and b = 2 give "(a, b) VALUES
        // (?, ?)" with [1, 2].
        params.append(entry.value);
    }
    return data::SqlQuery{QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                              columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                              marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                          params};
}

Result<data::SqlQuery> updateStatement(const QString& table, const ColumnValues& values,
                                       const data::SqlCondition& where)
{
    if (Status named = checkTableName(table); !named)
        return named.error();
    if (values.isEmpty())
        return Error{i18n::text(QStringLiteral("settings:errors.generic"))};
    QStringList clauses;
    QJsonArray params;
    for (const ColumnValue& entry : values) {
        if (Status column = checkColumnName(entry.column); !column)
            return column.error();
        const QString clause = entry.column + QStringLiteral(" = ?");
        if (Status set = checkSetClause(clause); !set)
            return set.error();
        clauses << clause;
        params.append(entry.value);
    }
    // The where params come after the SET values because the WHERE placeholders come last in the
    // text.
    for (const QJsonValue& value : where.params)
        params.append(value);
    return data::SqlQuery{QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                              clauses.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where.sql,
                          params};
}

} // namespace core::settings
