#pragma once

#include "core/result.h"
#include "goods_receipt.h"
#include "purchase_types.h"

#include <QList>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::purchases {

// The purchase operations. Each runs in one write job scoped to the context's business: a purchase, supplier
// or item of another business is NotFound, never read or changed, and any failure leaves nothing written.
// After its writes each recomputes the stock of the items it touched and the balance of the suppliers it
// touched from their formulas.

// Creates a purchase (an order, a draft, or a purchase received and paid at once):
// 1. totals by computeDocumentTotals; the initial amount is the total for initialPaymentStatus "paid", else
//    the given amount (0 for "unpaid");
// 2. received at creation when the passed status is received or paid (received_at = now);
// 3. the number: the next unused number of the purchase_invoice counter, or the given one, refused when the
//    business already has it ignoring case ("Purchase invoice number "{{number}}" already exists",
//    Duplicate);
// 4. status paid when the initial amount is positive and at least the total, partial when positive and
//    smaller, else the passed status (draft by default); stock_on_receipt 1; amount_due = total - paid;
// 5. lines in order; when received, the plan built from the lines is booked by receiveLinesInFull and a
//    bonus line is added for every line with a bonus that the plan did not cover;
// 6. history `created`; the initial payment (recordInitialPayment) when it is not "unpaid" and positive.
// An empty supplier or no line is Invalid; a supplier that is not the business's is NotFound.
Result<CreatedPurchase> createOrder(data::Adapter& adapter, const PurchaseContext& context,
                                    const PurchaseHeaderInput& header, const QList<PurchaseLineInput>& lines);

// The same as createOrder.
Result<CreatedPurchase> createInvoice(data::Adapter& adapter, const PurchaseContext& context,
                                      const PurchaseHeaderInput& header,
                                      const QList<PurchaseLineInput>& lines);

// Rewrites a purchase's header and lines. Refused while partly received ("Receive the rest of this order, or
// close it, before editing it."). The new status is the passed one unless it is paid or partial, which is
// derived again from the new amount due (paid, partial, received when the purchase was received, else
// ordered). A received purchase books its new lines again through receiveLinesInFull. History `updated`
// lists the changed fields ("Inv #", "Sup Ref", "Supplier", "Date", "Due Date", "Status", "Exp Delivery",
// "Total", "Notes", "Items"). The initial payment fields are ignored.
Status updateInvoice(data::Adapter& adapter, const PurchaseContext& context, const QString& id,
                     const PurchaseHeaderInput& header, const QList<PurchaseLineInput>& lines);

// What a status change may carry.
struct StatusOptions
{
    std::optional<ReceiptPlan> receipt = std::nullopt;
    QString expectedDeliveryDate = {};
};

// Changes a purchase's status. A request for received on a paid or partial purchase, or on one already
// received and partly received, keeps the current status. With a receipt plan, received books it through
// receivePurchase when the purchase was never received or is partly received (and a paid or partial status
// is then derived again from the new totals); received without a plan counts every line in full. The first
// received sets received_at. Answers what the receipt booked (empty when none was booked).
Result<std::optional<ReceiveOutcome>> updateInvoiceStatus(data::Adapter& adapter,
                                                          const PurchaseContext& context, const QString& id,
                                                          const QString& status,
                                                          const StatusOptions& options = {});

// Deletes a purchase through the trash. Refused when a purchase return is against it ("Return {{number}} is
// against this purchase. Delete it first.") or a payment of it was made by a cheque that has cleared. The
// purchase, its lines, payments out and their cash and bank rows go to the trash and are deleted; the cash
// and bank rows related to the purchase are removed; stock and the supplier's balance are recomputed;
// history `deleted`. Too large for the trash fails unless `forGood` (see deleteWithTrash). The caller
// checks the permission documents.delete.
Status deleteInvoice(data::Adapter& adapter, const PurchaseContext& context, const QString& id,
                     bool forGood = false);

} // namespace core::purchases
