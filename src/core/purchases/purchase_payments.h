#pragma once

#include "core/result.h"
#include "host/result_row.h"
#include "purchase_types.h"

#include <QString>

namespace core::money {
struct LedgerContext;
}

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::purchases {

// A payment made to a purchase's supplier.
struct PurchasePaymentInput
{
    QString purchaseId;
    double amount = 0;
    QString date = {};                     // empty: today
    QString mode = QStringLiteral("cash"); // cash, bank or cheque
    QString bankAccountId = {};            // for bank
    QString chequeNumber = {};             // required for a cheque
    QString chequeBankName = {};           // the bank the cheque is drawn on ("Unknown Bank" when empty)
    QString chequeDate = {};               // the cheque's due date; the payment date when empty
    QString referenceNumber = {};
    QString notes = {};
};

// The initial payment of a purchase being created, inside the caller's write job: a payment_outs row
// numbered from the payment_out counter (supplier, the purchase's date, amount, mode, the purchase's id and
// number), the purchase's history row `payment_recorded` ("Initial payment of {amount} recorded via
// {mode}"), then the posting: cash posts an "out" row with category "Invoice Payment" and the description
// "Payment paid for " + the purchase number, bank a withdrawal from the account with the same description
// (an overdraft is refused by the bank ledger), both with the supplier and purchase as related records and
// the purchase's branch. A cheque moves no money yet: the payment keeps its number, date and bank, and a
// pending `issued` cheque is recorded (the supplier, bank name or "Unknown Bank", date = the purchase date,
// due date = the cheque date or the purchase date, the amount, this purchase as related invoice, the
// purchase's branch), whose clearing posts the withdrawal. `purchase` is the purchase header as written.
// Bank without an account is Invalid ("Please select a bank account"), a cheque without number Invalid
// ("Please fill in all cheque details").
Status recordInitialPayment(data::Executor& db, const PurchaseContext& context, const host::Row& purchase,
                            const PurchasePaymentInput& payment);

// A later payment against a purchase (the detail's "Record Payment"), in one write job: the purchase must be
// the business's (NotFound) and neither cancelled nor returned (refused); the amount a positive number. A
// payment_outs row is numbered from the payment_out counter and applied to the purchase (amount_paid += a,
// amount_due -= a; status paid when at most 0.005 is due, else partial when something was paid, else a
// draft becomes ordered); cash posts an "out" row with category "Supplier Payment", bank a withdrawal, both
// described "Payment for " + the purchase number, a cheque records a pending issued cheque as above (date =
// the payment date); history rows in invoice_history (payment_out, created,
// "Made payment {number}") and payment_history ("Made payment {number} - {amount}"); the supplier's balance
// is recomputed. Answers the payment's id.
Result<QString> recordPurchasePayment(data::Adapter& adapter, const PurchaseContext& context,
                                      const PurchasePaymentInput& payment);

// The removal of a payment out with its full effect, inside the caller's write job and without a trash
// copy: what a bounced issued cheque does. Takes the amount off its purchase (amount paid and due move;
// draft, ordered, cancelled and returned keep their status; else paid when at most 0.005 is due, partial
// when something is still paid, received when the goods arrived, else ordered), writes the `deleted`
// invoice_history and payment_history rows, removes its cash and bank rows, deletes it and recomputes the
// supplier's balance. The cheque register calls it (core::money::setPaymentOutRemoval installs another).
Status removePaymentOut(data::Executor& db, const money::LedgerContext& context, const host::Row& payment);

// Deletes every payment out of the purchase with its cash and bank rows, inside the caller's write job.
Status deletePurchasePayments(data::Executor& db, const QString& businessId, const QString& purchaseId);

} // namespace core::purchases
