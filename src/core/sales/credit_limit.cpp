/*
 * Reads the party and, when editing, the stored invoice. It then compares the party's balance plus
 * this sale's net increase with the credit limit.
 */
#include "credit_limit.h"

#include "core/data/adapter.h"
#include "core/money/money.h"
#include "party_balance.h"

namespace core::sales {

using Answer = Result<std::optional<CreditBreach>>;

Answer checkCreditLimit(data::Executor& db, const QString& organisationId, const CreditCheck& check)
{
    const std::optional<CreditBreach> none;
    if (check.customerId.isEmpty())
        return none;
    const auto party =
        db.get(QStringLiteral("SELECT c.name, c.credit_limit, ROUND(") +
                   partyBalanceExpression(QStringLiteral("c")) +
                   QStringLiteral(", 3) AS balance FROM customers c WHERE c.id = ? AND c.user_id = ?"),
               {check.customerId, organisationId});
    if (!party)
        return party.error();
    if (!*party)
        return none;
    const double limit = (*party)->value(u"credit_limit").toDouble();
    if (!(limit > 0))
        return none;

    // Example: limit 1000, balance 900, total 200, paid 50 gives increase 150 and over 50, a
    // breach. Editing the same party's invoice stored at 180 up to 200 gives increase 20 and over
    // -80, so no breach.
    double increase = check.total - check.paidAtSaving;
    if (!check.editedInvoiceId.isEmpty()) {
        const auto stored =
            db.get(QStringLiteral("SELECT customer_id, total, amount_paid, status FROM sale_invoices "
                                  "WHERE id = ? AND user_id = ?"),
                   {check.editedInvoiceId, organisationId});
        if (!stored)
            return stored.error();
        if (*stored) {
            const QString status = (*stored)->value(u"status").toString();
            if (status == QLatin1String("cancelled") || status == QLatin1String("returned"))
                return none;
            // Once the stored invoice is found, paidAtSaving is no longer used. When the invoice
            // moves from another party, the increase is the new total less the amount stored as
            // paid.
            increase = (*stored)->value(u"customer_id").toString() == check.customerId
                           ? check.total - (*stored)->value(u"total").toDouble()
                           : check.total - (*stored)->value(u"amount_paid").toDouble();
        }
    }
    const double balance = money::roundMoney((*party)->value(u"balance").toDouble());
    const double over = money::roundMoney(balance + increase - limit);
    // The 0.005 margin absorbs rounding: a sale that keeps or lowers the debt, or ends within that
    // margin of the limit, never breaches.
    if (increase <= 0.005 || over <= 0.005)
        return none;
    return std::optional<CreditBreach>(
        CreditBreach{(*party)->value(u"name").toString(), balance, limit, over});
}

} // namespace core::sales
