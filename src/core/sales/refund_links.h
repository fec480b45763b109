#pragma once

#include <QString>

namespace core::sales {

// Refunds written before a refund named its invoice: a cash payment out numbered REF-<ms> whose note is
// "Refund for <number>" is linked to the returned sale invoice of the same business and party with that
// number (refunded_invoice_id), and its cash row to the invoice (related_invoice_id and number), so
// deleting that invoice takes the refund back. Rows already linked, or without such an invoice, are left
// alone. Runs through `query(sql, params)` answering a host::QueryOutcome (the schema upgrade's connection,
// inside its transaction), once, when the upgrade has just added refunded_invoice_id. Answers an error
// text, empty on success.
template <typename Query> QString linkLegacyRefunds(Query& query)
{
    const QString statements[] = {
        QStringLiteral(
            "UPDATE payment_outs SET refunded_invoice_id = (SELECT si.id FROM sale_invoices si "
            "WHERE si.user_id = payment_outs.user_id AND si.status = 'returned' "
            "AND si.customer_id IS payment_outs.customer_id "
            "AND payment_outs.notes = 'Refund for ' || si.invoice_number ORDER BY si.updated_at DESC LIMIT "
            "1) "
            "WHERE refunded_invoice_id IS NULL AND invoice_id IS NULL AND payment_number LIKE 'REF-%' "
            "AND notes LIKE 'Refund for %'"),
        QStringLiteral(
            "UPDATE cash_transactions SET related_invoice_id = (SELECT p.refunded_invoice_id FROM "
            "payment_outs p "
            "WHERE p.id = cash_transactions.id AND p.user_id = cash_transactions.user_id), "
            "related_invoice_number = (SELECT si.invoice_number FROM payment_outs p JOIN sale_invoices si ON "
            "si.id = p.refunded_invoice_id WHERE p.id = cash_transactions.id AND p.user_id = "
            "cash_transactions.user_id) "
            "WHERE related_invoice_id IS NULL AND id IN (SELECT id FROM payment_outs "
            "WHERE refunded_invoice_id IS NOT NULL AND user_id = cash_transactions.user_id)"),
    };
    for (const QString& statement : statements) {
        const auto done = query(statement, {});
        if (!done.ok())
            return done.error;
    }
    return {};
}

} // namespace core::sales
