#pragma once

#include "core/data/sql_query.h"
#include "core/settings/effective_profile.h"

#include <QString>

namespace core::inventory {

// Substitutes: other brands of the same medicine. Two items are substitutes when their normalised generic
// names (folded in any language by core::i18n::compactFold: case folded, compatibility-normalised, every
// space removed, a no-break space too) are equal and not empty and their normalised strengths are equal (a
// missing strength counts as empty, so two items without strength match). Matching reads the key stored
// on the item (see item_fold_keys.h).

// The normal form of a generic name or strength.
QString normalisedSubstituteText(const QString& text);

// The most substitutes listed.
constexpr int kMaxSubstitutes = 20;

// The substitutes of an item with this generic name and strength: active items of the business other than
// `itemId`, matching as above, in-stock ones (stock_quantity above 0) first, then by name, at most 20.
// Columns: id, name, generic_name, strength, dosage_form, stock_quantity, unit, sale_price, mrp. An empty
// SQL text when the normalised generic name is empty (there are none).
data::SqlQuery substitutesQuery(const QString& businessId, const QString& itemId, const QString& genericName,
                                const QString& strength);

// The label lists and search results show: the generic name, then ", " and the strength when the strength
// field is shown and filled; empty when the generic-name field is hidden or the name is empty.
QString substituteLabel(const settings::EffectiveProfile& profile, const QString& genericName,
                        const QString& strength);

} // namespace core::inventory
