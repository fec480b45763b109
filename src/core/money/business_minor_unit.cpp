/*
 * Reads the currency of the business's first company settings row and turns it into a MinorUnit.
 * It does this either inside a write job or over a plain adapter, and both paths share one query
 * and one conversion.
 */
#include "business_minor_unit.h"

namespace core::money {

namespace {

// Ordering by created_at and then id gives a stable pick when a business has several settings
// rows.
const QString kCurrencySql = QStringLiteral("SELECT currency FROM company_settings WHERE user_id = ? "
                                            "ORDER BY created_at, id LIMIT 1");

Result<MinorUnit> unitOf(const Result<std::optional<data::Row>>& row)
{
    if (!row)
        return row.error();
    // No settings row is not an error: it gives the default-constructed unit.
    if (!*row)
        return MinorUnit{};
    return MinorUnit::ofCurrency((**row).value(u"currency").toString());
}

} // namespace

Result<MinorUnit> businessMinorUnit(data::Executor& db, const QString& organisationId)
{
    return unitOf(db.get(kCurrencySql, {organisationId}));
}

Result<MinorUnit> businessMinorUnit(data::Adapter& adapter, const QString& organisationId)
{
    return unitOf(adapter.get(kCurrencySql, {organisationId}));
}

} // namespace core::money
