/*
 * Moves a purchase's money to a new supplier with four UPDATEs: the cash and bank ledger rows
 * first, then the purchase's issued cheques, then its payments out. Each statement is scoped to
 * the business and touches only rows that still name the old supplier. Rows already moved, or
 * naming someone else, are left alone. The first failing statement ends the run with its error,
 * and the tables after it are not updated by this call.
 */
#include "purchase_party_move.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/money/ledger_rows.h"

namespace core::purchases {

Status movePurchaseMoney(data::Executor& db, const QString& businessId, const QString& purchaseId,
                         const QString& oldSupplierId, const QString& newSupplierId,
                         const QString& newSupplierName)
{
    // Equal ids, including two empty ones, leave nothing to move.
    if (oldSupplierId == newSupplierId)
        return {};
    const QString now = Clock::timestamp();
    const QJsonValue oldParty = money::textOrNull(oldSupplierId);
    const QJsonValue newParty = money::textOrNull(newSupplierId);
    const QJsonValue newName = money::textOrNull(newSupplierName);

    // The ledger rows first, while the payments and cheques still name the old supplier: a payment's
    // cash or bank row carries its id, a cleared cheque's bank row the cheque's.
    for (const char* table : {"cash_transactions", "bank_transactions"}) {
        // IS rather than = lets a null old supplier id match too. Ledger rows get no updated_at,
        // unlike the cheques and payments below.
        const QString sql =
            QStringLiteral("UPDATE ") + QLatin1String(table) +
            QStringLiteral(" SET related_customer_id = ?, related_customer_name = ? "
                           "WHERE user_id = ? AND related_customer_id IS ? AND (related_invoice_id = ? "
                           "OR id IN (SELECT id FROM payment_outs WHERE invoice_id = ? AND user_id = ?) "
                           "OR id IN (SELECT id FROM cheques WHERE related_invoice_id = ? AND user_id = ? "
                           "AND type = 'issued'))");
        // Arguments follow the placeholders: new id and name, business, old id, the purchase id,
        // then the purchase id and business once for each subquery.
        const auto moved = db.execute(sql, {newParty, newName, businessId, oldParty, purchaseId, purchaseId,
                                            businessId, purchaseId, businessId});
        if (!moved)
            return moved.error();
    }
    const auto cheques = db.execute(
        QStringLiteral(
            "UPDATE cheques SET customer_id = ?, customer_name = ?, updated_at = ? "
            "WHERE user_id = ? AND type = 'issued' AND related_invoice_id = ? AND customer_id IS ?"),
        {newParty, newName, now, businessId, purchaseId, oldParty});
    if (!cheques)
        return cheques.error();
    const auto payments = db.execute(
        QStringLiteral("UPDATE payment_outs SET customer_id = ?, customer_name = ?, updated_at = ? "
                       "WHERE user_id = ? AND invoice_id = ? AND customer_id IS ?"),
        {newParty, newName, now, businessId, purchaseId, oldParty});
    return payments ? Status() : Status(payments.error());
}

} // namespace core::purchases
