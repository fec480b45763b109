#pragma once

#include "core/data/owner_filter.h"
#include "effective_profile.h"
#include "own_field.h"

#include <QList>
#include <QString>

namespace core::settings {

// WHERE fragments over the items table for the item list's search and "Details missing" filter. Each is
// either empty (no condition) or one parenthesised expression to AND into a query, with its values as
// placeholders: field paths and search patterns are always bound, never written into the text, and a
// field whose id holds a double quote or a backslash is left out. `qualifier` is the items table's alias
// in the caller's query ("i" for i.custom_fields); it must be a plain identifier (a lower-case letter,
// then lower-case letters, digits or underscores), else the condition matches no row.

// The JSON path of an own field's value: $."<id>".
QString ownFieldPath(const QString& id);

// A LIKE pattern that finds `term` anywhere in a folded value by the search rule (i18n::containsPattern:
// the term folded, with \, % and _ escaped by a backslash); the fragments compare search_fold(value) with
// it and use ESCAPE '\'. Empty when the term folds to nothing.
QString containsPattern(const QString& term);

// Items whose own fields contain the term: one alternative per active, searched, shown text or choice
// field, for rows whose custom_fields is valid JSON. Empty for a blank term or when no field qualifies.
data::SqlCondition ownFieldSearchCondition(const QList<OwnField>& fields, const QString& term,
                                           const QString& qualifier = {});

// Items missing a required profile field (outside the sale group): its first column NULL, blank after
// trimming, or 0 where 0 counts as empty; products-only fields only on rows whose type is 'product'.
data::SqlCondition missingProfileFieldsCondition(const EffectiveProfile& profile,
                                                 const QString& qualifier = {});

// Items missing a required active own field: the value at its path, a JSON false read as empty, trimmed
// of blanks, tabs and line breaks, is ''. Invalid JSON counts as no value.
data::SqlCondition missingOwnFieldsCondition(const QList<OwnField>& fields, const QString& qualifier = {});

// The "Details missing" filter: either of the two above.
data::SqlCondition missingDetailsCondition(const EffectiveProfile& profile, const QList<OwnField>& fields,
                                           const QString& qualifier = {});

} // namespace core::settings
