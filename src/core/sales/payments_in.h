#pragma once

#include "core/data/sql_query.h"
#include "core/money/ledger_context.h"
#include "core/result.h"
#include "host/result_row.h"
#include "sale_context.h"

#include <QString>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::sales {

// Payments in: money received from a party, against one sale invoice or on account. A payment lowers the
// party's balance, raises the invoice's amount paid, and puts the money where it went: a cash row for
// `cash`, a bank deposit for `bank` with an account (both carry the payment's id), a pending received
// cheque for `cheque`; `card`, `ach` and `other` post nothing.

// What the payment form gives.
struct PaymentInInput
{
    QString receiptNumber; // drawn from the payment_in counter by the page
    QString customerId;
    QString date; // YYYY-MM-DD
    double amount = 0;
    QString mode = QStringLiteral("cash"); // cash, bank, card, ach, cheque, other
    QString referenceNumber = {};
    QString invoiceId = {}; // empty: on account
    QString notes = {};
    QString chequeNumber = {};
    QString chequeDate = {};
    QString bankName = {};
    QString bankAccountNumber = {}; // the payer's account, for bank transfers
    QString bankAccountId = {};     // the business's account the money went into (mode bank)
    QString cardNumber = {};        // last four digits
};

bool isPaymentMode(const QString& mode);

// createPayment, one write job: refuses an empty party ("Please select a customer"), an amount not above 0,
// an unknown mode, bank without an account ("Select the bank account this payment went into"), a cheque
// without number, an invoice or party of another business (NotFound), an invoice of another party of the
// business (Invalid: a payment settles only its own party's invoice), an amount above the invoice's amount
// due ("Amount exceeds balance due ({{amount}})"), a receipt number in use (ignoring case) and a cheque
// number another cheque carries. Then inserts the payment (branch: the invoice's, else the active one),
// applies it to the invoice, lowers the party balance, posts the money, records the pending cheque and
// writes the invoice_history and payment_history rows. Answers the id.
Result<QString> createPayment(data::Adapter& adapter, const SaleContext& context,
                              const PaymentInInput& payment);

// updatePayment, one write job: refused while the payment's cheque has cleared (clearedChequeLock) and with
// the checks of createPayment (the amount may reach the invoice's due plus this payment's own amount when
// the invoice stays). Reverses the old effect (balance, invoice, cash and bank rows), rewrites the row,
// applies the new effect (the bank account: the given one, else the old row's), then keeps the cheque in
// step: the old number's received cheque of the old party, while pending (or absent), is updated or
// created for a cheque payment, or cancelled when the mode is no longer cheque. Writes the `updated` row.
Status updatePayment(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     const PaymentInInput& payment);

// deletePayment, one write job: refused while its cheque has cleared; moves it to the trash (kind
// payment_in with its pending cheque and ledger rows) and removes it (removePaymentIn).
Status deletePayment(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     bool forGood = false);

// --- Building blocks that run inside the caller's write job ---

// The removal of a stored payment (its whole row) without trash: deletes the party's pending received
// cheque with its number, gives the amount back to the party balance, takes it off its invoice, writes the
// `deleted` invoice_history row, and deletes its cash and bank rows and the payment itself. Used by
// deletePayment, deleteInvoice and a bounced cheque.
Status removePaymentIn(data::Executor& db, const money::LedgerContext& context, const host::Row& payment);

// Adds (or, with `adding` false, takes off) an amount to a sale invoice of the business: amount paid and
// due move, and the status follows (cancelled and returned stay; a returned invoice's amount due stays 0).
// Adding: paid when nothing is due, partial when something was paid, else unpaid. Removing: a draft with
// nothing paid stays draft; unpaid when nothing is paid, paid when nothing is due, else partial. An empty
// or unknown invoice id changes nothing.
Status applyPaymentToInvoice(data::Executor& db, const QString& organisationId, const QString& invoiceId,
                             double amount, bool adding);

// A payment as stored, fully resolved, for insertPaymentIn.
struct PaymentInRecord
{
    QString id;
    PaymentInInput input;
    QString customerName;
    QString invoiceNumber;
    std::optional<QString> branchId; // nothing: the main branch
};

// Inserts the payment row (the number and texts as given) and posts its money (postPaymentMoney). The
// amount is stored and posted as given: the caller has rounded it to the business's minor unit, so the
// payment and its cash or bank row hold the same amount.
Status insertPaymentIn(data::Executor& db, const money::LedgerContext& context,
                       const PaymentInRecord& record);

// Posts a payment's money with its id and branch: cash "in" (category "Invoice Payment") or a bank deposit
// on `bankAccountId`; description "Payment received for <invoice>" or "Payment <receipt> from <party>".
Status postPaymentMoney(data::Executor& db, const money::LedgerContext& context,
                        const PaymentInRecord& record, const QString& bankAccountId);

// --- Reads ---

struct PaymentFilter
{
    QString customerId = {};
    QString paymentMode = {};
    QString dateFrom = {};
    QString dateTo = {};
    QString search = {};       // receipt number or party name containing the text
    QString viewedBranch = {}; // the branch being viewed (the business id for the main branch)
};

// The payments of the business for the filter, newest date first, then newest entry first.
data::SqlQuery paymentListQuery(const QString& organisationId, const PaymentFilter& filter);

// The payments of one invoice, in the same order.
data::SqlQuery invoicePaymentsQuery(const QString& organisationId, const QString& invoiceId);

} // namespace core::sales
