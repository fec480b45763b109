#pragma once

#include "host/result_row.h"
#include "sql_query.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariantList>

namespace core::data {

// One column of a list's order: the SQL expression it sorts by (with its COLLATE, if any) and the name
// of the result column that carries the same value.
struct ListKey
{
    QString expression; // e.g. "i.name"
    QString field;      // e.g. "name"
    bool descending = false;
};

// A list query in parts, so that a long list can be read in windows by key instead of by growing OFFSET:
// a window deep in the list then costs one index seek and the rows it returns, like the first window.
//
// The keys are the list's complete order: the last one must be unique (usually the id), so that the
// order is total and a key names exactly one position. Key values must not be NULL; a reader that meets
// a NULL key falls back to OFFSET for that window. `params` are the values of the placeholders in
// `select`, `from` and `where`, in that text order; the statements built here append their own after.
struct KeyedListQuery
{
    QString select; // the result columns, e.g. "i.*"
    QString from;   // the FROM clause's text, e.g. "items i"
    QString where;  // a condition without the word WHERE; empty: every row
    QJsonArray params;
    QList<ListKey> keys;

    bool isEmpty() const { return from.isEmpty(); }

    // Every row, in order.
    SqlQuery whole() const;
    // Up to `limit` rows starting at position `offset`: the plain read, for keys that are NULL.
    SqlQuery offsetWindow(int limit, int offset) const;
    // The number of rows (column "count").
    SqlQuery count() const;
    // The key fields of the rows at positions 0, every, 2 × every, ... in order: one ordered pass over the
    // matching rows, after which any window can start at a known key.
    SqlQuery anchors(int every) const;
    // Up to `limit` rows from the row whose keys equal `key` (inclusive) or from the first row after
    // it (exclusive), in order. `key` holds one value per key column.
    SqlQuery windowFrom(const QVariantList& key, bool inclusive, int limit) const;

    // The key values of a result row (by the keys' fields); empty when a value is missing or NULL.
    QVariantList keyOf(const host::Row& row) const;
};

} // namespace core::data
