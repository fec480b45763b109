/*
 * Finds other brands of the same medicine and formats their label. The generic name and strength
 * become a folded key, and the query matches items by their stored key, or by a lowercase,
 * space-stripped comparison for rows that have no key yet. The label shows the generic name and
 * strength according to which fields the profile shows.
 */
#include "substitutes.h"

#include "core/i18n/search_fold.h"
#include "item_fold_keys.h"

namespace core::inventory {

QString normalisedSubstituteText(const QString& text)
{
    return i18n::compactFold(text);
}

data::SqlQuery substitutesQuery(const QString& businessId, const QString& itemId, const QString& genericName,
                                const QString& strength)
{
    const QString key = substituteKey(genericName, strength);
    // An empty key returns a default query, so the caller runs nothing. Otherwise the five
    // bindings follow the placeholders' order: business, excluded item, key, generic name,
    // strength.
    if (key.isEmpty())
        return {};
    // The stored key answers from the index. A row not yet keyed (brought in since the last start) is
    // matched by the older ASCII-only rule until start-up keys it.
    return {QStringLiteral(
                "SELECT id, name, generic_name, strength, dosage_form, stock_quantity, unit, sale_price, mrp "
                "FROM items WHERE user_id = ? AND is_active = 1 AND id <> ? "
                "AND (substitute_key = ? OR (substitute_key IS NULL "
                "AND lower(replace(COALESCE(generic_name, ''), ' ', '')) = lower(replace(?, ' ', '')) "
                "AND lower(replace(COALESCE(strength, ''), ' ', '')) = lower(replace(?, ' ', '')))) "
                "ORDER BY CASE WHEN stock_quantity > 0 THEN 0 ELSE 1 END, name, id LIMIT %1")
                .arg(kMaxSubstitutes),
            {businessId, itemId, key, genericName, strength}};
}

// Example: "Paracetamol" with strength " 500 mg " gives "Paracetamol, 500 mg"; with the strength
// field hidden it gives "Paracetamol".
QString substituteLabel(const settings::EffectiveProfile& profile, const QString& genericName,
                        const QString& strength)
{
    const QString name = genericName.trimmed();
    if (!profile.isShown(QStringLiteral("item.generic_name")) || name.isEmpty())
        return {};
    const QString dose = strength.trimmed();
    if (profile.isShown(QStringLiteral("item.strength")) && !dose.isEmpty())
        return name + QStringLiteral(", ") + dose;
    return name;
}

} // namespace core::inventory
