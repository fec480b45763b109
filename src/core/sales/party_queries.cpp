/*
 * Builds the parameterised SQL reads of the customers table for party lists. A shared WHERE
 * builder turns a PartyFilter into conditions scoped to one business, and each public function
 * wraps it in a row SELECT, a COUNT or a sum of balances. Values travel as positional ?
 * placeholders in a QJsonArray. Each one is appended at the moment its placeholder is added to the
 * text, so the two stay in the same order.
 */
#include "party_queries.h"

#include "core/data/text_search.h"

namespace core::sales {

namespace {

// The WHERE text of a filter; `withChoices` adds the active and balance choices.
QString where(const QString& organisationId, const PartyFilter& filter, bool withChoices, QJsonArray& params)
{
    // The business scope comes first, so params[0] is always the organisation id and every later
    // value follows it.
    QString sql = QStringLiteral(" WHERE user_id = ?");
    params.append(organisationId);
    // Any other type text, including an empty one, adds no type condition, so all parties are
    // selected.
    if (filter.type == QLatin1String("customer"))
        sql += QStringLiteral(" AND type IN ('customer', 'both')");
    else if (filter.type == QLatin1String("supplier"))
        sql += QStringLiteral(" AND type IN ('supplier', 'both')");
    else if (filter.type == QLatin1String("both"))
        sql += QStringLiteral(" AND type = 'both'");
    // When containsAny yields empty SQL, nothing is added. Otherwise its values go in right after
    // the organisation id, matching where their placeholders sit in the text.
    if (const data::SqlCondition search = data::containsAny({QStringLiteral("name")}, filter.search);
        !search.sql.isEmpty()) {
        sql += QStringLiteral(" AND ") + search.sql;
        for (const QJsonValue& value : search.params)
            params.append(value);
    }
    if (withChoices) {
        // An unset isActive adds no condition; true binds 1 and false binds 0.
        if (filter.isActive) {
            sql += QStringLiteral(" AND is_active = ?");
            params.append(*filter.isActive ? 1 : 0);
        }
        // Half a thousandth is the cut, and a NULL balance counts as 0. A balance of 0.004 or
        // -0.004 falls in neither list, 0.005 is to receive and -0.005 is to pay.
        if (filter.balance == PartyFilter::Balance::ToReceive)
            sql += QStringLiteral(" AND COALESCE(current_balance, 0) >= 0.005");
        else if (filter.balance == PartyFilter::Balance::ToPay)
            sql += QStringLiteral(" AND COALESCE(current_balance, 0) <= -0.005");
    }
    return sql;
}

} // namespace

data::SqlQuery customersQuery(const QString& organisationId, const PartyFilter& filter)
{
    QJsonArray params;
    const QString sql = QStringLiteral("SELECT * FROM customers") +
                        where(organisationId, filter, true, params) + QStringLiteral(" ORDER BY name, id");
    return {sql, params};
}

data::SqlQuery customersCountQuery(const QString& organisationId, const PartyFilter& filter)
{
    QJsonArray params;
    const QString sql = QStringLiteral("SELECT COUNT(*) AS count FROM customers") +
                        where(organisationId, filter, true, params);
    return {sql, params};
}

// Calls where with withChoices false, so the totals ignore the active and balance choices. A NULL
// balance adds nothing to to_receive. In to_pay, COALESCE sends it to the <= 0 branch, where -NULL
// is skipped by SUM. Example: balances 120, -30, 0 and NULL give to_receive 120 and to_pay 30.
data::SqlQuery partyTotalsQuery(const QString& organisationId, const PartyFilter& filter)
{
    QJsonArray params;
    const QString sql =
        QStringLiteral(
            "SELECT ROUND(COALESCE(SUM(CASE WHEN current_balance > 0 THEN current_balance END), 0), 3) "
            "AS to_receive, ROUND(COALESCE(SUM(CASE WHEN COALESCE(current_balance, 0) <= 0 "
            "THEN -current_balance END), 0), 3) AS to_pay FROM customers") +
        where(organisationId, filter, false, params);
    return {sql, params};
}

data::SqlQuery customerByIdQuery(const QString& organisationId, const QString& id)
{
    // Values bind in placeholder order: id, then organisation. An id of another business returns
    // no row.
    return {QStringLiteral("SELECT * FROM customers WHERE id = ? AND user_id = ?"), {id, organisationId}};
}

} // namespace core::sales
