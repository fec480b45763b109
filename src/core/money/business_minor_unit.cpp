#include "business_minor_unit.h"

namespace core::money {

Result<MinorUnit> businessMinorUnit(data::Executor& db, const QString& organisationId)
{
    const auto row = db.get(QStringLiteral("SELECT currency FROM company_settings WHERE user_id = ? "
                                           "ORDER BY created_at, id LIMIT 1"),
                            {organisationId});
    if (!row)
        return row.error();
    if (!*row)
        return MinorUnit{};
    return MinorUnit::ofCurrency((**row).value(u"currency").toString());
}

} // namespace core::money
