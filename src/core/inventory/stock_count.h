#pragma once

#include "batch_identity.h"
#include "core/result.h"
#include "inventory_context.h"

#include <QList>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// The stock count: what the system believes is on the shelf, the quantities the person counted, and the
// corrections that make the counted quantities the stock.

// One line of the count sheet.
struct CountLine
{
    QString itemId;
    QString itemName;
    QString batchId; // empty: No batch, or the whole item when it is not tracked
    QString batchNumber;
    QString expiryDate;
    double system = 0; // on hand, 3 decimals
    bool tracked = false;
    QString categoryName;
    QString brand;
    QString label; // the batch label as screens show it (empty for an untracked item's line)
};

// The lines for the business's active items, by item name: a tracked item (module on, tracking mode empty
// or "batch") has one line per batch row whose on hand is not 0, and its No batch row when that is not 0
// or the item has no batch rows at all; any other item has one line with the sum of its rows.
Result<QList<CountLine>> loadCountLines(data::Adapter& adapter, const QString& businessId, bool batchesOn);

// A difference to write: for a line, or (with foundBatch) for a batch found on the shelf.
struct CountCorrection
{
    QString itemId;
    QString batchId;
    double counted = 0;
    double delta = 0; // counted - system, as the screen saw it (applying reads the system again)
    std::optional<BatchDetails> foundBatch;
};

// The typed count of a line turned into a correction: a count is used when it reads as a number of 0 or
// more that differs from the system quantity (by more than the quantity tolerance); empty or unreadable
// text means not counted.
std::optional<CountCorrection> correctionFor(const CountLine& line, const QString& typed);

// Applies the corrections in one write job, in order (the caller puts found batches last):
// 1. the item must be the business's ("That item no longer exists.");
// 2. it is untracked when batches are off or its tracking mode is "none";
// 3. a found batch is refused for an untracked item ("This item is not tracked by batch."), needs details
//    ("Enter a batch number, an expiry date or an MRP.") and a count above 0 ("Enter a quantity."); the
//    batch is found (same identity key) or created;
// 4. the batch row must exist ("That batch no longer exists.");
// 5. system = the sum of the rows for an untracked item, else the row's on hand; delta = counted - system;
// 6. a delta other than 0 adjusts the row (No batch for an untracked item) with reason "count" and
//    extra {counted}, allowed below zero for untracked items.
// Then the stock of every item involved is recomputed. Any refusal rolls the whole count back. Answers
// the number of adjustments written.
Result<int> applyStockCount(data::Adapter& adapter, const InventoryContext& context, bool batchesOn,
                            const QList<CountCorrection>& corrections);

} // namespace core::inventory
