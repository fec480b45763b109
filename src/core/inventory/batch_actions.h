#pragma once

#include "batch_identity.h"
#include "core/result.h"
#include "inventory_context.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::inventory {

// The batch actions. Each public form runs in one write job of its own and ends with recomputeItemStock
// for the item; the ...In forms run inside the caller's write job (for operations that compose them,
// such as createItem and the stock count) and leave the recompute to the caller's end as well, except
// where stated. Every refusal is an Error with a ready message, in the order given, and leaves nothing
// written: the job rolls back.
//
// Row lookup, first for every action: the item must be one of the business's ("That item no longer
// exists.", NotFound) and not a service; a named batch must be one of the item's stock rows ("That batch
// no longer exists.", NotFound). A batch id that is empty names the No batch row.
//
// History: an adjustment writes one `stock_adjusted` item_history row (batch_id = the batch, NULL for No
// batch) described `Stock adjusted for "<item>" (<batch label>): <old> -> <new> (<+delta>)` with the item's
// total stock before and after, old_values {stockQuantity}, new_values {stockQuantity, adjustment, reason,
// and the extra values}. A move writes two `batch_moved` rows `Moved <quantity> from <label> to <label>`:
// the source's new_values {adjustment: -quantity, to: target id}, the target's {adjustment: +quantity,
// from: source id}, old_values {}; moves leave the item's total unchanged.

struct BatchAdjustment
{
    QString itemId;
    QString batchId;                      // empty: No batch (ignored when newBatch is given)
    std::optional<BatchDetails> newBatch; // adjust a batch found or created from these details
    double delta = 0;                     // signed
    QString reason = QStringLiteral("other");
    QJsonObject extra; // added to new_values (unitCost, counted, ...)
    bool allowBelowZero = false;
};

// adjust: delta a number other than 0 ("Enter a quantity."); with new batch details the delta must be
// positive ("A new batch can only receive stock.") and the details present ("Enter a batch number, an
// expiry date or an MRP."); unless allowed, removing more than the row holds fails ("Only {{onHand}} in
// this batch."). Answers the batch id adjusted (empty for No batch). The In form recomputes the item's
// stock before reading it and after writing, as the total it records must be current.
Result<QString> adjustBatch(data::Adapter& adapter, const InventoryContext& context,
                            const BatchAdjustment& adjustment);
Result<QString> adjustBatchIn(data::Executor& db, const InventoryContext& context,
                              const BatchAdjustment& adjustment);

// move: the target row must not be expired ("Stock cannot be moved into an expired batch."); quantity
// above 0 ("Enter a quantity."); different rows ("Choose a different batch."); the source not expired
// ("Expired stock cannot be moved."); at most the source's on hand ("Only {{onHand}} in this batch.").
Status moveBatchStock(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                      const QString& fromBatchId, const QString& toBatchId, double quantity);

// assign: moves No batch stock into the batch the details name (found or created): details present
// ("Enter a batch number, an expiry date or an MRP."), quantity above 0 ("Enter a quantity."), at most
// the No batch on hand ("Only {{onHand}} in this batch."); an expired target is allowed. Answers the
// batch id.
Result<QString> assignToBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                              double quantity, const BatchDetails& details);
Result<QString> assignToBatchIn(data::Executor& db, const InventoryContext& context, const QString& itemId,
                                double quantity, const BatchDetails& details);

// writeOff: the row must hold stock ("Nothing to write off.") and be expired ("Only expired stock can be
// written off."); adjusts by minus its whole on hand with reason `expired` and extra unitCost = the row's
// unit cost. Answers the quantity written off.
Result<double> writeOffBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                             const QString& batchId);

// fix: the row must be below zero ("This batch is not below zero."); the missing quantity is planned
// greedily over the item's other unexpired rows (no minimum, nothing held); a plan that falls short or is
// empty fails ("No unexpired stock to take from. Correct it with an adjustment."); else each planned part
// is moved into the row. Answers the quantity fixed.
Result<double> fixBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                        const QString& batchId);

// moveAll: moves the whole on hand of every batch row holding stock into No batch, expired stock too.
// Answers the number of batches moved. Used when an item stops being tracked by batch.
Result<int> moveAllToNoBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId);

} // namespace core::inventory
