#include "substitutes.h"

namespace core::inventory {

QString normalisedSubstituteText(const QString& text)
{
    return text.toLower().remove(QLatin1Char(' '));
}

data::SqlQuery substitutesQuery(const QString& businessId, const QString& itemId, const QString& genericName,
                                const QString& strength)
{
    const QString generic = normalisedSubstituteText(genericName);
    if (generic.isEmpty())
        return {};
    // lower() of SQLite folds ASCII only; the normal forms are compared on both sides by the same rule.
    return {QStringLiteral(
                "SELECT id, name, generic_name, strength, dosage_form, stock_quantity, unit, sale_price, mrp "
                "FROM items WHERE user_id = ? AND is_active = 1 AND id <> ? "
                "AND lower(replace(COALESCE(generic_name, ''), ' ', '')) = lower(replace(?, ' ', '')) "
                "AND lower(replace(COALESCE(strength, ''), ' ', '')) = lower(replace(?, ' ', '')) "
                "ORDER BY CASE WHEN stock_quantity > 0 THEN 0 ELSE 1 END, name, id LIMIT %1")
                .arg(kMaxSubstitutes),
            {businessId, itemId, genericName, strength}};
}

QString substituteLabel(const settings::EffectiveProfile& profile, const QString& genericName,
                        const QString& strength)
{
    const QString name = genericName.trimmed();
    if (!profile.isShown(QStringLiteral("generic_name")) || name.isEmpty())
        return {};
    const QString dose = strength.trimmed();
    if (profile.isShown(QStringLiteral("strength")) && !dose.isEmpty())
        return name + QStringLiteral(", ") + dose;
    return name;
}

} // namespace core::inventory
