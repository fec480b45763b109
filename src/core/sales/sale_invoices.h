#pragma once

#include "core/result.h"
#include "sale_context.h"
#include "sale_invoice_input.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::sales {

// The operations on sale invoices. Each is one write job scoped to the context's business: an invoice,
// party or item of another business is not found, never read or changed. Amounts come from
// computeDocumentTotals; refusals carry ready, translated messages and leave nothing written.

// createInvoice: refuses an empty number, date or line list, a line without a quantity above 0, a party of
// another business (NotFound), a credit-limit breach without creditOverride, the stock check's refusals
// (planSaleStock) and a number the business already uses, ignoring case. Then inserts the header (status
// paid / partial from the initial payment, else the status given; due date defaulting to the date; the
// active branch) and the lines split over batches, takes the stock out, adds the total to the party
// balance and writes the `created` history row. An initial payment (status not unpaid, amount above 0; the
// total for "paid") gets the next payment_in number, a payment in, the `payment_recorded` history row, the
// party balance move, and its cash or bank posting or a pending received cheque ("Unknown Bank" when no
// bank is named; a cheque number another cheque carries is refused). Answers the new id.
Result<QString> createInvoice(data::Adapter& adapter, const SaleContext& context,
                              const SaleInvoiceInput& invoice);

// How a new invoice is written besides its input: the `created` history text and extra new values (an
// invoice made from an estimate names it), and whether the shelf-life rule may take the rest from
// shorter batches.
struct NewInvoiceNote
{
    QString description = {}; // empty: "Invoice <number> created for <party name>"
    QJsonObject extraValues = {};
    bool allowShortDated = false;
};

// createInvoice's work inside the caller's write job (createInvoice wraps it in one): the same checks,
// writes and answer, so another operation can create an invoice in the same transaction.
Result<QString> insertNewInvoice(data::Executor& tx, const SaleContext& context,
                                 const SaleInvoiceInput& invoice, const NewInvoiceNote& note = {});

// updateInvoice: the stored invoice ("Invoice not found") gets the new header and lines. Stock of the old
// lines is given back before the new lines are checked and split (the old lines count as held for their
// batches); the status follows the amount paid against the new total (cancelled and returned stay, and a
// returned invoice's amount due stays 0); moved to another party, the invoice takes its payments, their
// cheques and ledger rows and its refunds along (moveInvoiceMoney), so only the unpaid amount moves
// between the party balances, and the credit check counts only that; an `updated`
// history row lists the changes. Stock of every item touched and the balances of both parties are then
// recomputed from their formulas. The number and the initial payment of `invoice` are not used.
Status updateInvoice(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     const SaleInvoiceInput& invoice);

// updateInvoiceDetails: sets invoice_name (empty as NULL) and/or the date, with an `updated` history row
// naming what changed.
Status updateInvoiceDetails(data::Adapter& adapter, const SaleContext& context, const QString& id,
                            const std::optional<QString>& invoiceName, const std::optional<QString>& date);

// updateInvoiceStatus: sets the status (one of unpaid, partial, paid, overdue, cancelled, returned), for
// `returned` also amount due 0, recomputes the stock of its items and its party's balance, and writes the
// `status_changed` row with the stored status as the old one and the reason when given. Refused: a
// returned invoice (any status, returned again included), a cancelled one going to another status, and
// paid, partial or unpaid other than what the amounts say (nothing due: paid; something received:
// partial; else unpaid), since payments move those.
Status updateInvoiceStatus(data::Adapter& adapter, const SaleContext& context, const QString& id,
                           const QString& status, const QString& reason = {});

// updateInvoiceStatus's work inside the caller's write job.
Status setInvoiceStatus(data::Executor& tx, const SaleContext& context, const QString& id,
                        const QString& status, const QString& reason = {});

// The return of an invoice.
struct ReturnOptions
{
    QString reason;      // required
    bool restock = true; // false: each line with an item is written off again (return_write_off)
    bool refund = false; // record a cash payment out of the amount paid, numbered REF-<ms>
};

// returnInvoice: one write job. The status change to `returned` with the reason (refused, inside the job,
// for an invoice already returned or cancelled: a second return would refund twice); the refund (when
// asked and something was paid): a payment out to the party of the amount paid, mode cash, dated today,
// note "Refund for <number>", posted to cash, the payment out and its cash row naming the invoice; and the
// write-off adjustments when stock is not to come back. Any failure rolls the whole return back.
Status returnInvoice(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     const ReturnOptions& options);

// deleteInvoice: refused when a credit note is against the invoice (naming it) or a cheque payment of it
// has cleared; else moves it to the trash (kind sale_invoice, with lines, payments, refunds, their ledger
// rows and pending cheques), sets converted estimates back to accepted, removes each payment in
// (removePaymentIn) and each refund of its return (the payment out and its cash row), deletes the
// invoice's remaining cash and bank rows, its lines and header, and recomputes the stock of its items and
// its party's balance. `forGood` as in deleteWithTrash.
Status deleteInvoice(data::Adapter& adapter, const SaleContext& context, const QString& id,
                     bool forGood = false);

} // namespace core::sales
