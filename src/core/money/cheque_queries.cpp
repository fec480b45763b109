/*
 * Builds the parameterised SQL reads for the cheques page, each scoped to one business by
 * `user_id`. The page query and the figures query share one register subquery built by `filtered`.
 * That subquery caps the business's cheques at 500 by due date before type, status and search
 * apply, so both reads cover exactly the same rows. The page and single-cheque reads join each
 * cheque to the bank row sharing its id to expose the posted account and its name.
 */
#include "cheque_queries.h"

#include "core/data/text_search.h"

namespace core::money {

namespace {

// The account name comes from a subquery limited to the cheque's own business, so an account id of
// another business gives NULL rather than a foreign name.
const QString kColumns =
    QStringLiteral("c.*, t.account_id AS bank_account_id, "
                   "(SELECT a.name FROM bank_accounts a WHERE a.id = t.account_id AND a.user_id = c.user_id) "
                   "AS bank_account_name");
const QString kFrom =
    QStringLiteral(" FROM cheques c LEFT JOIN bank_transactions t ON t.id = c.id AND t.user_id = c.user_id");

// The register (at most 500 cheques of the business by due date) narrowed by the filter.
QString filtered(const QString& organisationId, const ChequeFilter& filter, QJsonArray& params)
{
    // The LIMIT sits inside, ahead of every filter, so filters narrow the 500 shown instead of
    // reaching past them; `1 = 1` lets each condition be appended with AND. Values go into
    // `params` in the same order as their placeholders.
    QString sql = QStringLiteral("SELECT * FROM (SELECT * FROM cheques WHERE user_id = ? "
                                 "ORDER BY due_date ASC, created_at ASC, id LIMIT 500) r WHERE 1 = 1");
    params.append(organisationId);
    if (!filter.type.isEmpty()) {
        sql += QStringLiteral(" AND r.type = ?");
        params.append(filter.type);
    }
    if (!filter.status.isEmpty()) {
        sql += QStringLiteral(" AND r.status = ?");
        params.append(filter.status);
    }
    // An empty `sql` from containsAny means the search adds no condition; its values are appended
    // after the type and status ones, matching placeholder order.
    if (const data::SqlCondition search =
            data::containsAny({QStringLiteral("r.cheque_number"), QStringLiteral("r.customer_name"),
                               QStringLiteral("r.bank_name")},
                              filter.search);
        !search.sql.isEmpty()) {
        sql += QStringLiteral(" AND ") + search.sql;
        for (const QJsonValue& value : search.params)
            params.append(value);
    }
    return sql;
}

} // namespace

data::SqlQuery chequePageQuery(const QString& organisationId, const ChequeFilter& filter)
{
    QJsonArray params;
    const QString register_ = filtered(organisationId, filter, params);
    // The outer query sorts again because the join does not keep the order of the subquery's rows.
    return {QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM (") + register_ +
                QStringLiteral(") c LEFT JOIN bank_transactions t ON t.id = c.id AND t.user_id = c.user_id "
                               "ORDER BY c.due_date ASC, c.created_at ASC, c.id"),
            params};
}

data::SqlQuery chequeFiguresQuery(const QString& organisationId, const ChequeFilter& filter)
{
    QJsonArray params;
    const QString register_ = filtered(organisationId, filter, params);
    // COALESCE turns a register with no pending cheques into 0 rather than NULL, and ROUND to
    // three places keeps thousandths of the sums.
    return {QStringLiteral("SELECT ROUND(COALESCE(SUM(CASE WHEN status = 'pending' AND type = 'received' "
                           "THEN amount END), 0), 3) AS pending_received, "
                           "ROUND(COALESCE(SUM(CASE WHEN status = 'pending' AND type = 'issued' "
                           "THEN amount END), 0), 3) AS pending_issued FROM (") +
                register_ + QStringLiteral(")"),
            params};
}

data::SqlQuery chequeQuery(const QString& organisationId, const QString& id)
{
    return {QStringLiteral("SELECT ") + kColumns + kFrom +
                QStringLiteral(" WHERE c.id = ? AND c.user_id = ?"),
            {id, organisationId}};
}

} // namespace core::money
