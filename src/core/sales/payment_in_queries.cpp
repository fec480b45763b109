/*
 * Builds the reads behind the payments-in screens as SQL text plus positional parameters.
 * pageWhere turns a PaymentPageFilter into one business-scoped WHERE over payment_ins aliased p.
 * Both the page query and the figures query reuse it, so the figures cover exactly the rows the
 * list shows. The single-payment query adds the bank account, cheque status and branch name
 * through correlated subqueries. The invoice and party queries read what the payment form offers.
 */
#include "payment_in_queries.h"

#include "core/data/text_search.h"

namespace core::sales {

namespace {

// The WHERE clause of the page's filter over payment_ins aliased p, with its values appended to params.
QString pageWhere(const QString& organisationId, const PaymentPageFilter& filter, QJsonArray& params)
{
    // Each condition appends its value as soon as its placeholder is added, so params stays in
    // placeholder order with the organisation id first.
    QString where = QStringLiteral(" WHERE p.user_id = ?");
    params.append(organisationId);
    if (!filter.paymentMode.isEmpty()) {
        where += QStringLiteral(" AND p.payment_mode = ?");
        params.append(filter.paymentMode);
    }
    if (!filter.dateFrom.isEmpty()) {
        where += QStringLiteral(" AND p.date >= ?");
        params.append(filter.dateFrom);
    }
    if (!filter.dateTo.isEmpty()) {
        where += QStringLiteral(" AND p.date <= ?");
        params.append(filter.dateTo);
    }
    // The search may match any of the three columns; an empty result adds nothing.
    if (const data::SqlCondition search =
            data::containsAny({QStringLiteral("p.receipt_number"), QStringLiteral("p.customer_name"),
                               QStringLiteral("p.reference_number")},
                              filter.search);
        !search.sql.isEmpty()) {
        where += QStringLiteral(" AND ") + search.sql;
        for (const QJsonValue& value : search.params)
            params.append(value);
    }
    // A payment without branch_id falls back to its user_id, the business id. Viewing the main
    // branch, whose id is the business id, therefore also shows payments with no branch.
    if (!filter.viewedBranch.isEmpty()) {
        where += QStringLiteral(" AND COALESCE(p.branch_id, p.user_id) = ?");
        params.append(filter.viewedBranch);
    }
    return where;
}

// Correlated subquery over the alias p. It is NULL when branch_id is NULL or names no branch of
// the same business.
const QString kBranchName = QStringLiteral(
    "(SELECT b.name FROM branches b WHERE b.id = p.branch_id AND b.user_id = p.user_id) AS branch_name");

} // namespace

data::SqlQuery paymentPageQuery(const QString& organisationId, const PaymentPageFilter& filter)
{
    QJsonArray params;
    const QString where = pageWhere(organisationId, filter, params);
    // The date order always ends the key and p.id closes it, so no two rows tie. A chosen sort
    // only puts its own key in front.
    QString order = QStringLiteral("p.date DESC, p.created_at DESC, p.id");
    // Any other sort text keeps the plain date order.
    if (filter.sort == QLatin1String("amount"))
        order = QStringLiteral("p.amount DESC, ") + order;
    else if (filter.sort == QLatin1String("party"))
        order = QStringLiteral("p.customer_name COLLATE NOCASE, ") + order;
    return {QStringLiteral("SELECT p.*, ") + kBranchName + QStringLiteral(" FROM payment_ins p") + where +
                QStringLiteral(" ORDER BY ") + order,
            params};
}

// Binds the same parameters as the page query. Modes other than cash and bank count only toward
// total. COALESCE turns an empty sum into 0, e.g. a page with no bank payments gives bank 0 rather
// than NULL.
data::SqlQuery paymentFiguresQuery(const QString& organisationId, const PaymentPageFilter& filter)
{
    QJsonArray params;
    const QString where = pageWhere(organisationId, filter, params);
    return {QStringLiteral("SELECT ROUND(COALESCE(SUM(p.amount), 0), 3) AS total, "
                           "ROUND(COALESCE(SUM(CASE WHEN p.payment_mode = 'cash' THEN p.amount END), 0), 3) "
                           "AS cash, "
                           "ROUND(COALESCE(SUM(CASE WHEN p.payment_mode = 'bank' THEN p.amount END), 0), 3) "
                           "AS bank FROM payment_ins p") +
                where,
            params};
}

data::SqlQuery paymentInQuery(const QString& organisationId, const QString& id)
{
    // bank_account_id is read from the bank row carrying the payment's own id. The cheque subquery
    // matches the party with IS, so two NULL parties match, and trims both numbers before
    // comparing. When several cheques match, it prefers cleared, then pending, then any other
    // status.
    return {QStringLiteral(
                "SELECT p.*, "
                "(SELECT t.account_id FROM bank_transactions t WHERE t.id = p.id AND t.user_id = p.user_id) "
                "AS bank_account_id, "
                "(SELECT c.status FROM cheques c WHERE c.user_id = p.user_id AND c.type = 'received' "
                "AND c.customer_id IS p.customer_id AND TRIM(c.cheque_number) = TRIM(p.cheque_number) "
                "ORDER BY CASE c.status WHEN 'cleared' THEN 0 WHEN 'pending' THEN 1 ELSE 2 END LIMIT 1) "
                "AS cheque_status, ") +
                kBranchName + QStringLiteral(" FROM payment_ins p WHERE p.id = ? AND p.user_id = ?"),
            {id, organisationId}};
}

data::SqlQuery payableInvoicesQuery(const QString& organisationId, const QString& customerId,
                                    const QString& alsoInvoiceId)
{
    // Values bind as organisation, customer, alsoInvoiceId. The id = ? alternative lifts only the
    // due and status tests; the business and party tests still hold for it.
    return {
        QStringLiteral(
            "SELECT id, invoice_number, customer_id, customer_name, total, amount_paid, amount_due, status "
            "FROM sale_invoices WHERE user_id = ? AND customer_id = ? AND (id = ? OR "
            "(COALESCE(amount_due, 0) > 0 AND COALESCE(status, '') NOT IN ('cancelled', 'returned'))) "
            "ORDER BY date, created_at, id"),
        {organisationId, customerId, alsoInvoiceId}};
}

data::SqlQuery invoiceForPaymentQuery(const QString& organisationId, const QString& invoiceId)
{
    return {QStringLiteral("SELECT id, invoice_number, customer_id, customer_name, total, amount_paid, "
                           "amount_due, status FROM sale_invoices WHERE id = ? AND user_id = ?"),
            {invoiceId, organisationId}};
}

data::SqlQuery paymentPartyQuery(const QString& organisationId, const QString& customerId)
{
    // Unlike the filtered lists, no active or type test applies here.
    return {QStringLiteral("SELECT id, name, phone, type FROM customers WHERE id = ? AND user_id = ?"),
            {customerId, organisationId}};
}

} // namespace core::sales
