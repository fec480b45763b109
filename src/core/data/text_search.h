#pragma once

#include "owner_filter.h"

#include <QString>
#include <QStringList>

namespace core::data {

// WHERE fragments for searches by the one search rule (core/i18n/search_fold.h): the stored value and the
// typed text folded alike, the typed text matched literally. Column expressions come from code, never
// from typed text; the typed text always travels as a bound value.

// The folded form of a column expression in SQL: search_fold(<column>).
QString foldedColumn(const QString& column);

// Any of the columns contains the typed text: "(search_fold(a) LIKE ? ESCAPE '\' OR ...)" with one
// pattern per column. Empty (no condition) when the typed text folds to nothing.
SqlCondition containsAny(const QStringList& columns, const QString& typed);

// The column starts with the typed text (folded, matched literally). Empty as above.
SqlCondition startsWith(const QString& column, const QString& typed);

} // namespace core::data
