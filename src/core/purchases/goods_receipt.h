#pragma once

#include "core/result.h"
#include "purchase_types.h"

#include <QHash>
#include <QString>

namespace core::data {
class Executor;
}

namespace core::purchases {

// Booking goods that arrived into stock and batches. Both functions run inside the caller's write job
// (updateInvoiceStatus, createOrder, updateInvoice), for a purchase of the business that the caller has
// read; they write lines and batches, never the header's status or received_at, and never recompute stock
// or balances (the caller does, once, at its end).

// Books a whole plan: every planned line's parts must add up exactly to its quantity (validated in whole
// mode). Per line, when any part changes the trade price or discount each part's amount is computed alone
// (its quantity, price, discount and the line's tax), else the line's amount is split over the parts by
// their quantities (splitAmount). Each part finds or creates its batch (resolvePartBatch); the first part
// rewrites the line in place, every further part is inserted as a new line copying item, name,
// description, unit, tax and bonus flag; a part with a bonus adds a bonus line (price, discount, tax and
// amount 0) of the same batch. When a price changed, the totals are recomputed with the document discount
// amount in force before. Answers whether any price changed.
Result<bool> receiveLinesInFull(data::Executor& db, const PurchaseContext& context, const QString& purchaseId,
                                const ReceiptPlan& plan, const QString& now);

// What a receipt booked.
struct ReceiveOutcome
{
    bool complete = false;
    bool priceChanged = false;
    QHash<QString, double> arrivedPerItem; // item id -> quantity plus bonus
};

// Books one delivery. What each line received so far: a line without item, or a line of an already
// received purchase whose received_quantity is NULL, counts as fully received; a line of a received
// purchase with a number counts that number; nothing for a purchase never received. The plan is validated
// in remaining mode; nothing arriving is refused ("Enter what arrived for at least one item."). A purchase
// never received whose item lines all receive exactly their quantity is booked by receiveLinesInFull.
// Otherwise each part is booked on its line: a line that received nothing takes the part's price, discount
// and batch in place; a part with the line's price, discount and batch adds to its received figure; any
// other part is split off into a new line received in full. Bonuses add bonus lines received in full. The
// receipt is complete when every line received its quantity: then received_quantity is cleared on every
// line; else each item line's received figure is written into received_quantity.
Result<ReceiveOutcome> receivePurchase(data::Executor& db, const PurchaseContext& context,
                                       const QString& purchaseId, const ReceiptPlan& plan,
                                       const QString& now);

} // namespace core::purchases
