/*
 * Keeps parties' current_balance in customers consistent with their documents:
 * partyBalanceExpression builds the formula as SQL text, recomputeCustomerBalance writes it for
 * many parties in batches, updateCustomerBalance applies signed increments, and formulaBalance
 * reads the formula for one party without writing it.
 */
#include "party_balance.h"

#include "core/data/adapter.h"
#include "core/i18n/catalog.h"

#include <QSet>

namespace core::sales {

namespace {

// Caps the ids per UPDATE, so one statement binds at most 502 values: now, the business id and 500
// ids.
constexpr qsizetype kGroupSize = 500;

} // namespace

QString partyBalanceExpression(const QString& alias)
{
    // Each sum is of documents naming the party and belonging to its business.
    const QString own = QStringLiteral("customer_id = %1.id AND user_id = %1.user_id").arg(alias);
    // Each sum is a correlated subquery wrapped in COALESCE, so a party with no rows in a table
    // adds 0 instead of turning the whole expression NULL; `extra` must be empty or start with "
    // AND ".
    auto sum = [&](const char* column, const char* table, const char* extra) {
        return QStringLiteral("COALESCE((SELECT SUM(%1) FROM %2 WHERE %3%4), 0)")
            .arg(QLatin1String(column), QLatin1String(table), own, QLatin1String(extra));
    };
    // The alias is pasted into the SQL, not bound, so it must name the customers row in the
    // caller's query. Example: opening 100, a sale of 500, a payment in of 200, a received
    // purchase of 300 and a payment out of 50 give 100 + 500 - 200 - 300 + 50 = 150.
    return QStringLiteral("(COALESCE(%1.opening_balance, 0)").arg(alias) + QStringLiteral(" + ") +
           sum("total", "sale_invoices", " AND COALESCE(status, '') NOT IN ('cancelled', 'returned')") +
           QStringLiteral(" - ") + sum("total", "credit_notes", "") + QStringLiteral(" - ") +
           sum("amount", "payment_ins", "") + QStringLiteral(" - ") +
           sum("total", "purchase_invoices", " AND status IN ('received', 'paid', 'partial')") +
           QStringLiteral(" + ") + sum("amount", "payment_outs", "") + QStringLiteral(" + ") +
           sum("total", "purchase_returns", "") + QStringLiteral(")");
}

Status recomputeCustomerBalance(data::Executor& db, const QString& organisationId,
                                const QStringList& customerIds, const QString& now)
{
    // Duplicates and empty ids are dropped, so each party is written once.
    QStringList ids;
    QSet<QString> seen;
    for (const QString& id : customerIds) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    const QString expression = partyBalanceExpression(QStringLiteral("customers"));
    // 1200 ids run three statements of 500, 500 and 200; an empty list runs none and succeeds.
    for (qsizetype from = 0; from < ids.size(); from += kGroupSize) {
        const QStringList group = ids.mid(from, kGroupSize);
        // Bound in SQL order: updated_at's `now`, then the business id, then the ids; the
        // expression binds nothing, as it only refers to the alias.
        QJsonArray params{now, organisationId};
        QStringList marks;
        for (const QString& id : group) {
            params.append(id);
            marks << QStringLiteral("?");
        }
        const auto updated =
            db.execute(QStringLiteral("UPDATE customers SET current_balance = ROUND(") + expression +
                           QStringLiteral(", 3), updated_at = ? WHERE user_id = ? AND id IN (") +
                           marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                       params);
        if (!updated)
            return updated.error();
    }
    return {};
}

Status updateCustomerBalance(data::Executor& db, const QString& organisationId, const QString& customerId,
                             double amount)
{
    // RETURNING gives one row per updated party, so an empty result means no party with that id in
    // this business; each increment is rounded to three decimal places.
    const auto updated = db.execute(
        QStringLiteral("UPDATE customers SET current_balance = ROUND(COALESCE(current_balance, 0) + ?, 3) "
                       "WHERE id = ? AND user_id = ? RETURNING id"),
        {amount, customerId, organisationId});
    if (!updated)
        return updated.error();
    if (updated->isEmpty())
        return Error::notFound(i18n::text(QStringLiteral("customers:errors.notFound")));
    return {};
}

Result<double> formulaBalance(data::Executor& db, const QString& organisationId, const QString& customerId)
{
    const auto row =
        db.get(QStringLiteral("SELECT ROUND(") + partyBalanceExpression(QStringLiteral("c")) +
                   QStringLiteral(", 3) AS balance FROM customers c WHERE c.id = ? AND c.user_id = ?"),
               {customerId, organisationId});
    if (!row)
        return row.error();
    // An empty row means the party does not exist in this business.
    if (!*row)
        return Error::notFound(i18n::text(QStringLiteral("customers:errors.notFound")));
    return (*row)->value(u"balance").toDouble();
}

} // namespace core::sales
