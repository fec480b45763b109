#pragma once

#include "core/result.h"
#include "host/result_row.h"
#include "purchase_types.h"

#include <QString>

namespace core::data {
class Adapter;
}

namespace core::purchases {

// What closing the undelivered rest of a partly received purchase leaves.
struct CloseRestFigures
{
    qint64 documentDiscountCents = 0; // the old discount in force, scaled by the kept net
    double total = 0;
    double amountDue = 0;
};

// The figures of closing the rest, from the purchase's lines and stored discount and paid amounts: each
// line is cut to the smaller of its received_quantity and quantity (a line that received at most 0.0005
// drops out); the document discount in force is scaled by the net of the kept lines over the larger of
// 0.01 and the net of all lines (nets before the document discount), rounded to cents.
CloseRestFigures closeRestFigures(const host::Rows& lines, double storedDiscountAmount, double amountPaid);

// The figures a confirmation shows before closing: NotFound when the purchase is gone.
Result<CloseRestFigures> previewCloseRest(data::Adapter& adapter, const QString& businessId,
                                          const QString& purchaseId);

// Closes the rest of a partly received purchase whose remainder will not come, in one write job. A missing
// purchase is NotFound ("Invoice not found"); a cancelled or returned one, or one with no line waiting for
// goods, is refused ("This purchase has nothing left to close. Open it again."). Lines that received
// nothing are deleted, the others cut to what arrived with received_quantity cleared; the totals are
// recomputed with the scaled discount; a received, paid or partial status is re-derived from the new amount
// due; stock (unchanged by construction) and the supplier's balance are recomputed; history row `updated`
// "Closed the rest: Total: {old} -> {new}".
Status closeRest(data::Adapter& adapter, const PurchaseContext& context, const QString& purchaseId);

} // namespace core::purchases
