/*
 * Builds the parameterised reads behind the item and party pickers without running them. Both
 * functions turn the typed text into a contains pattern through pickerPattern, bind that one
 * pattern to each text column they search, and return the SQL together with its parameter list in
 * placeholder order.
 */
#include "picker_queries.h"

#include "core/i18n/search_fold.h"

namespace core::purchases {

namespace {

// The contains pattern of the search rule; every row when the text folds to nothing.
QString pickerPattern(const QString& text)
{
    // An empty pattern becomes %, so a blank search lists rows instead of matching nothing.
    const QString pattern = i18n::containsPattern(text);
    return pattern.isEmpty() ? QStringLiteral("%") : pattern;
}

} // namespace

data::SqlQuery itemPickerQuery(const QString& businessId, const QString& text, int limit)
{
    // Two other forms of the text are kept for the exact matches: the trimmed raw text for the
    // barcode test, and the folded text for the SKU ranking.
    const QString typed = text.trimmed();
    const QString pattern = pickerPattern(text);
    const QString term = i18n::searchFold(text);
    // The parameters follow the placeholders: business, pattern for name, pattern for SKU, raw
    // text for the barcode filter, raw text and folded text for the ranking CASE, then the limit.
    // The trailing id breaks ties between equal names so pages stay stable.
    return {QStringLiteral("SELECT * FROM items WHERE user_id = ? AND COALESCE(is_active, 1) = 1 AND ("
                           "COALESCE(name_fold, search_fold(name)) LIKE ? ESCAPE '\\' "
                           "OR search_fold(sku) LIKE ? ESCAPE '\\' "
                           "OR barcode = ?) "
                           "ORDER BY CASE WHEN barcode = ? OR search_fold(sku) = ? THEN 0 ELSE 1 END, "
                           "name COLLATE NOCASE, id LIMIT ?"),
            {businessId, pattern, pattern, typed, typed, term, limit}};
}

data::SqlQuery partyPickerQuery(const QString& businessId, const QString& text, const QString& type,
                                int limit, bool includeInactive)
{
    const QString pattern = pickerPattern(text);
    QString sql =
        QStringLiteral("SELECT * FROM customers WHERE user_id = ? AND (? OR COALESCE(is_active, 1) = 1) AND "
                       "(search_fold(name) LIKE ? ESCAPE '\\' OR search_fold(phone) LIKE ? ESCAPE '\\')");
    // includeInactive is bound as 1 or 0 into "? OR ...", so 1 makes the active test irrelevant.
    QJsonArray params{businessId, includeInactive ? 1 : 0, pattern, pattern};
    if (!type.isEmpty()) {
        // The type filter and its parameter are appended together and before the limit, so the
        // parameters stay in placeholder order whether or not a type is given.
        sql += QStringLiteral(" AND type IN (?, 'both')");
        params << type;
    }
    sql += QStringLiteral(" ORDER BY name COLLATE NOCASE, id LIMIT ?");
    params << limit;
    return {sql, params};
}

} // namespace core::purchases
