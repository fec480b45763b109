/*
 * Builds the parameterised owner and branch WHERE fragment. A strict UUID shape check decides
 * whether a branch id narrows the rows at all.
 */
#include "owner_filter.h"

namespace core::data {

namespace {

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

bool isUuid(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        // Positions 8, 13, 18 and 23 are the hyphens of the 8-4-4-4-12 layout, and every other
        // position must be a hex digit of either case.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != QLatin1Char('-') : !isHex(text[i]))
            return false;
    }
    return true;
}

SqlCondition ownerBranchCondition(const QString& ownerId, const QString& branchId, const QString& qualifier)
{
    const QString prefix = qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.');
    SqlCondition condition{prefix + QStringLiteral("user_id = ?"), {ownerId}};
    // Example: qualifier "si" with a UUID branch gives "si.user_id = ? AND COALESCE(si.branch_id,
    // si.user_id) = ?" with params [ownerId, branchId].
    if (isUuid(branchId)) {
        condition.sql += QStringLiteral(" AND COALESCE(") + prefix + QStringLiteral("branch_id, ") + prefix +
                         QStringLiteral("user_id) = ?");
        condition.params.append(branchId);
    }
    return condition;
}

} // namespace core::data
