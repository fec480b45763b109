#include "picker_queries.h"

#include "core/inventory/item_queries.h"

namespace core::purchases {

data::SqlQuery itemPickerQuery(const QString& businessId, const QString& text, int limit)
{
    const QString typed = text.trimmed();
    const QString pattern = QLatin1Char('%') + inventory::escapeLike(typed) + QLatin1Char('%');
    return {QStringLiteral("SELECT * FROM items WHERE user_id = ? AND COALESCE(is_active, 1) = 1 AND ("
                           "name LIKE ? ESCAPE '\\' OR sku LIKE ? ESCAPE '\\' OR barcode = ?) "
                           "ORDER BY CASE WHEN barcode = ? OR lower(sku) = lower(?) THEN 0 ELSE 1 END, "
                           "name COLLATE NOCASE, id LIMIT ?"),
            {businessId, pattern, pattern, typed, typed, typed, limit}};
}

data::SqlQuery partyPickerQuery(const QString& businessId, const QString& text, const QString& type,
                                int limit, bool includeInactive)
{
    const QString pattern = QLatin1Char('%') + inventory::escapeLike(text.trimmed()) + QLatin1Char('%');
    QString sql =
        QStringLiteral("SELECT * FROM customers WHERE user_id = ? AND (? OR COALESCE(is_active, 1) = 1) AND "
                       "(name LIKE ? ESCAPE '\\' OR phone LIKE ? ESCAPE '\\')");
    QJsonArray params{businessId, includeInactive ? 1 : 0, pattern, pattern};
    if (!type.isEmpty()) {
        sql += QStringLiteral(" AND type IN (?, 'both')");
        params << type;
    }
    sql += QStringLiteral(" ORDER BY name COLLATE NOCASE, id LIMIT ?");
    params << limit;
    return {sql, params};
}

} // namespace core::purchases
