#pragma once

#include "core/data/keyed_list_query.h"
#include "core/data/sql_query.h"
#include "core/result.h"
#include "core/settings/effective_profile.h"
#include "core/settings/own_field.h"
#include "host/result_row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// The reads of the item catalogue. Every query is limited to one business; values always travel as
// placeholders. Queries answer SqlQuery values so screens can run them as live queries.

// The item list's filter; every condition given is ANDed.
struct ItemFilter
{
    QString categoryId;           // empty: any
    QString type;                 // "product", "service" or empty
    std::optional<bool> isActive; // nothing: any
    bool lowStock = false;        // products with stock at or below their alert
    bool outOfStock = false;      // products with stock at or below 0
    bool inStock = false;         // products with stock above 0
    // Name or SKU contains the text: both folded by the search rule (i18n/search_fold.h), compared by LIKE
    // with the text not escaped, so % and _ act as wildcards.
    QString search;
    bool searchGenericName = false;      // also the generic name contains the text literally (escaped)
    QList<settings::OwnField> ownSearch; // own fields whose values are searched too
    bool missingDetails = false;         // only items with a required profile field or own field empty
    settings::EffectiveProfile profile;  // for missingDetails
    QList<settings::OwnField> ownFields; // for missingDetails
};

// The list in parts, ordered by name then id (the id breaks ties between equal names), for reading it
// whole or in windows by key.
data::KeyedListQuery itemListKeyedQuery(const QString& businessId, const ItemFilter& filter);

// The list, ordered by name then id; whole (limit 0) or a page by offset.
data::SqlQuery itemListQuery(const QString& businessId, const ItemFilter& filter, int limit = 0,
                             int offset = 0);

// The deep-page read: up to `limit` items after the given (name, id) in name order, by key rather than by
// OFFSET, so a window deep in a long list costs as much as the first. Empty key: from the start.
data::SqlQuery itemPageAfterQuery(const QString& businessId, const ItemFilter& filter,
                                  const QString& afterName, const QString& afterId, int limit);

// One item of the business with its category's name (column category_name); no row when it is gone or
// another business's.
data::SqlQuery itemDetailQuery(const QString& businessId, const QString& itemId);

// The number of matching items (column "count").
data::SqlQuery itemCountQuery(const QString& businessId, const ItemFilter& filter);

// The active item of the business that a scanned or typed code names: the code trimmed (empty gives
// nothing); an exact barcode match first, else an item whose SKU equals the code ignoring case. The whole
// items row.
Result<std::optional<host::Row>> findItemByCode(data::Adapter& adapter, const QString& businessId,
                                                const QString& code);
// The lookups findItemByCode makes, in its order (none for an empty code).
QList<data::SqlQuery> itemByCodeQueries(const QString& businessId, const QString& code);

// The items of the business with these ids (whole rows, by name); unknown ids are left out.
Result<host::Rows> itemsByIds(data::Adapter& adapter, const QString& businessId, const QStringList& ids);

// Distinct generic names of the business starting with the text (search rule), alphabetical, at most 8,
// the exact text itself left out; nothing for an empty text.
Result<QStringList> genericNameSuggestions(data::Adapter& adapter, const QString& businessId,
                                           const QString& prefix);

// Whether another item of the business (any but `exceptId`) has this SKU, compared trimmed and ignoring
// case; false for an empty SKU.
Result<bool> skuInUse(data::Adapter& adapter, const QString& businessId, const QString& sku,
                      const QString& exceptId);

// A LIKE pattern: the text with \, % and _ escaped by a backslash (for ESCAPE '\').
QString escapeLike(const QString& text);

} // namespace core::inventory
