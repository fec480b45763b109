#pragma once

#include "core/result.h"
#include "host/result_row.h"
#include "purchase_types.h"

#include <QString>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::purchases {

// The error code of a payment by cheque: cheques are recorded by the cheque register, which this module
// does not write yet, so a cheque payment is refused with this code before anything is written.
inline constexpr char kChequePaymentUnavailable[] = "cheque_unavailable";

// A payment made to a purchase's supplier.
struct PurchasePaymentInput
{
    QString purchaseId;
    double amount = 0;
    QString date = {};                     // empty: today
    QString mode = QStringLiteral("cash"); // cash, bank (cheque is refused, see above)
    QString bankAccountId = {};            // for bank
    QString chequeNumber = {};
    QString chequeBankName = {};
    QString chequeDate = {};
    QString referenceNumber = {};
    QString notes = {};
};

// The initial payment of a purchase being created, inside the caller's write job: a payment_outs row
// numbered from the payment_out counter (supplier, the purchase's date, amount, mode, the purchase's id and
// number), the purchase's history row `payment_recorded` ("Initial payment of {amount} recorded via
// {mode}"), then the posting: cash posts an "out" row with category "Invoice Payment" and the description
// "Payment paid for " + the purchase number, bank a withdrawal from the account with the same description
// (an overdraft is refused by the bank ledger), both with the supplier and purchase as related records and
// the purchase's branch. `purchase` is the purchase header as written. A cheque is refused
// (kChequePaymentUnavailable); bank without an account is Invalid ("Please select a bank account").
Status recordInitialPayment(data::Executor& db, const PurchaseContext& context, const host::Row& purchase,
                            const PurchasePaymentInput& payment);

// A later payment against a purchase (the detail's "Record Payment"), in one write job: the purchase must be
// the business's (NotFound) and neither cancelled nor returned (refused); the amount a positive number. A
// payment_outs row is numbered from the payment_out counter and applied to the purchase (amount_paid += a,
// amount_due -= a; status paid when at most 0.005 is due, else partial when something was paid, else a
// draft becomes ordered); cash posts an "out" row with category "Supplier Payment", bank a withdrawal, both
// described "Payment for " + the purchase number; history rows in invoice_history (payment_out, created,
// "Made payment {number}") and payment_history ("Made payment {number} - {amount}"); the supplier's balance
// is recomputed. Answers the payment's id.
Result<QString> recordPurchasePayment(data::Adapter& adapter, const PurchaseContext& context,
                                      const PurchasePaymentInput& payment);

// Deletes every payment out of the purchase with its cash and bank rows, inside the caller's write job.
Status deletePurchasePayments(data::Executor& db, const QString& businessId, const QString& purchaseId);

} // namespace core::purchases
