#pragma once

#include "core/result.h"
#include "host/result_row.h"

#include <QString>

namespace core::data {
class Executor;
}

namespace core::purchases {

// The document discount in force on a purchase, in cents: the stored discount_amount minus the line
// discounts of `lines` (rows with quantity, unit_price, discount_percent, tax_percent) as the document
// arithmetic computes them, at least 0.
qint64 documentDiscountInForce(const host::Rows& lines, double storedDiscountAmount);

// Reads the purchase's lines ordered by id, runs computeDocumentTotals with the document discount amount
// `discountCents`, writes every line's amount, then subtotal, tax_amount, discount_amount, total,
// amount_due (total minus amount_paid, NULL as 0) and updated_at = `now`. Runs inside the caller's write
// job; the purchase must be the business's (the caller has read it).
Status recomputePurchaseTotals(data::Executor& db, const QString& businessId, const QString& purchaseId,
                               qint64 discountCents, const QString& now);

// The status a paid or partly paid purchase takes after its totals changed: paid when nothing is due,
// partial when something was paid, else received. Amounts are stored rounded to the currency's minor
// unit, so half of the smallest minor unit (a thousandth's half) separates nothing from something. Other
// statuses stay; with `includeReceived` a received purchase is re-derived too (closing the rest). Runs inside
// the caller's write job.
Status rederivePaymentStatus(data::Executor& db, const QString& businessId, const QString& purchaseId,
                             bool includeReceived = false);

} // namespace core::purchases
