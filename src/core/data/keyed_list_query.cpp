/*
 * Builds the statement texts of a keyed list from its select, from, where and params: the whole
 * list, a count, OFFSET windows, anchor keys, and windows that start at a key. Each builder copies
 * `params` first and appends its own values after them, in the order its placeholders appear in
 * the text. Keyset reading pairs keyOf() on a row already read with windowFrom(), and anchors()
 * supplies keys at fixed strides so a window can start deep in the list.
 */
#include "keyed_list_query.h"

#include <QJsonValue>
#include <QStringList>
#include <algorithm>

namespace core::data {

namespace {

// Example: keys (i.name ASC, i.id ASC) give "i.name ASC, i.id ASC".
QString orderBy(const QList<ListKey>& keys)
{
    QStringList parts;
    for (const ListKey& key : keys)
        parts << key.expression + (key.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    return parts.join(QStringLiteral(", "));
}

// True when every key sorts in the same direction as the first one.
bool oneDirection(const QList<ListKey>& keys)
{
    return std::all_of(keys.cbegin(), keys.cend(),
                       [&](const ListKey& key) { return key.descending == keys.first().descending; });
}

} // namespace

SqlQuery KeyedListQuery::whole() const
{
    QString sql = QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + orderBy(keys);
    return {sql, params};
}

SqlQuery KeyedListQuery::offsetWindow(int limit, int offset) const
{
    SqlQuery query = whole();
    // Limit is raised to at least 1 and offset to at least 0, so (0, -5) binds 1 and 0.
    query.sql += QStringLiteral(" LIMIT ? OFFSET ?");
    query.params.append(std::max(limit, 1));
    query.params.append(std::max(offset, 0));
    return query;
}

SqlQuery KeyedListQuery::count() const
{
    // The count ignores `select` and the keys, because ordering does not change the number of
    // rows.
    QString sql = QStringLiteral("SELECT count(*) AS count FROM ") + from;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return {sql, params};
}

SqlQuery KeyedListQuery::anchors(int every) const
{
    // The inner select is not wrapped around the caller's text, so the planner walks the order's index.
    QStringList inner;
    QStringList outer;
    for (int i = 0; i < keys.size(); ++i) {
        // The inner columns are named k0, k1 and so on. The outer select renames them to each
        // key's field, so keyOf() can read anchor rows with the same names it uses for list rows.
        const QString alias = QStringLiteral("k%1").arg(i);
        inner << keys.at(i).expression + QStringLiteral(" AS ") + alias;
        outer << alias + QStringLiteral(" AS \"") + keys.at(i).field + QLatin1Char('"');
    }
    QString sql = QStringLiteral("SELECT ") + outer.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM (SELECT ") + inner.join(QStringLiteral(", ")) +
                  QStringLiteral(", row_number() OVER (ORDER BY ") + orderBy(keys) +
                  QStringLiteral(") AS position FROM ") + from;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // row_number() starts at 1. With every = 50 this keeps positions 1, 51 and 101, which are rows
    // 0, 50 and 100. `every` is raised to at least 1, and 1 keeps every row.
    sql += QStringLiteral(") WHERE (position - 1) % ? = 0 ORDER BY position");
    SqlQuery query{sql, params};
    query.params.append(std::max(every, 1));
    return query;
}

SqlQuery KeyedListQuery::windowFrom(const QVariantList& key, bool inclusive, int limit) const
{
    // The caller's params come first because the select, from and where text, which holds their
    // placeholders, precedes the key condition.
    QJsonArray values = params;
    QString condition;
    if (oneDirection(keys)) {
        // One row-value comparison: SQLite seeks the order's index to it.
        QStringList left;
        for (const ListKey& k : keys)
            left << k.expression;
        const bool down = keys.first().descending;
        // Ascending keys continue after the key with ">" (or ">=" when inclusive); descending keys
        // use "<" (or "<="). Example: (name, id) ascending with key ("Pen", 42), exclusive, gives
        // "(i.name, i.id) > (?, ?)" bound to "Pen" and 42.
        const QString op = down ? (inclusive ? QStringLiteral("<=") : QStringLiteral("<"))
                                : (inclusive ? QStringLiteral(">=") : QStringLiteral(">"));
        condition = QLatin1Char('(') + left.join(QStringLiteral(", ")) + QStringLiteral(") ") + op +
                    QStringLiteral(" (") +
                    QStringList(keys.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                    QLatin1Char(')');
        for (const QVariant& v : key)
            values.append(QJsonValue::fromVariant(v));
    } else {
        // Mixed directions: a bound on the first key for the index, then the exact chain
        // a > x OR (a = x AND (b < y OR (b = y AND ...))).
        const ListKey& first = keys.first();
        // This bound is implied by the chain, but lets the planner seek the first key's index.
        condition = first.expression + (first.descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?"));
        values.append(QJsonValue::fromVariant(key.first()));
        // The innermost term decides the row equal on all keys: "1" includes it, "0" excludes it.
        QString chain = inclusive ? QStringLiteral("1") : QStringLiteral("0");
        QJsonArray chainValues;
        // The chain is built from the last key outward, and each level puts its two values before
        // the inner ones. Example: keys (a ASC, b DESC), key (x, y), exclusive give "(a > ? OR (a
        // = ? AND (b < ? OR (b = ? AND 0))))" with values x, x, y, y.
        for (qsizetype i = keys.size() - 1; i >= 0; --i) {
            const ListKey& k = keys.at(i);
            const QString beyond =
                k.expression + (k.descending ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
            chain = QLatin1Char('(') + beyond + QStringLiteral(" OR (") + k.expression +
                    QStringLiteral(" = ? AND ") + chain + QStringLiteral("))");
            QJsonArray level{QJsonValue::fromVariant(key.at(i)), QJsonValue::fromVariant(key.at(i))};
            for (const QJsonValue& v : chainValues)
                level.append(v);
            chainValues = level;
        }
        condition += QStringLiteral(" AND ") + chain;
        for (const QJsonValue& v : chainValues)
            values.append(v);
    }
    QString sql =
        QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ");
    // The caller's condition is wrapped in parentheses so an OR inside it cannot absorb the key
    // condition.
    sql += where.isEmpty() ? condition : QLatin1Char('(') + where + QStringLiteral(") AND ") + condition;
    sql += QStringLiteral(" ORDER BY ") + orderBy(keys) + QStringLiteral(" LIMIT ?");
    // The limit is the last placeholder, raised to at least 1.
    values.append(std::max(limit, 1));
    return {sql, values};
}

// Any key field that is absent or NULL makes the whole result empty, which tells the caller no key
// window can start at this row.
QVariantList KeyedListQuery::keyOf(const host::Row& row) const
{
    QVariantList key;
    for (const ListKey& k : keys) {
        const QVariant value = row.value(k.field);
        if (!value.isValid() || value.isNull())
            return {};
        key << value;
    }
    return key;
}

} // namespace core::data
