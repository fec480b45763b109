#pragma once

#include "core/data/sql_query.h"
#include "core/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::data {
class Adapter;
class Executor;
} // namespace core::data

namespace core::inventory {

// One stock row of an item: one of its batches, or its No batch row (batchId empty), whose batch number,
// dates and MRP are the item's own batch_number, manufacture_date, expiry_date and mrp.
//
// On hand is derived, never stored: (No batch only: the item's opening stock) + counted purchase lines -
// counted sale lines + return credit note lines - purchase return lines + `adjustment` of the item's
// stock_adjusted and batch_moved history rows, each on this batch (the counting rules of the stock
// formula). A line or history row counts for a batch only when its batch_id is a batch of the same item;
// any other counts for No batch. So the rows of an item always add up to its formula stock. The sums come
// from the movement totals (stock_movement_totals.h), so a read costs what the item's batches cost, not
// what its history does.
//
// Unit cost: a batch's counted purchase value (quantity x unit price x (1 - discount% / 100), bonus lines
// at price 0) divided by its counted purchase quantity; the item's purchase price (NULL as 0) when it has
// none, and always for No batch.
struct BatchStockRow
{
    QString itemId;
    QString itemName;
    QString unit;
    QString trackingMode; // as stored: empty, "batch" or "none"
    QString batchId;      // empty for No batch
    QString batchNumber;
    QString manufactureDate;
    QString expiryDate;
    std::optional<double> mrp; // only when above 0
    QString createdAt;         // empty for No batch
    double onHand = 0;         // rounded to 3 decimals
    double unitCost = 0;       // rounded to 4 decimals

    bool isNoBatch() const { return batchId.isEmpty(); }
};

// How many item ids one read names at most.
constexpr qsizetype kBatchStockGroupSize = 500;

// The stock rows of the given items of the business (services left out, unknown ids and other
// businesses' ids ignored), ordered by item name, item id, batch rows before the No batch row, then by
// created at and batch id. Items are read in groups of kBatchStockGroupSize ids. The Executor form runs
// inside the caller's write job and sees its writes; the Adapter form is a plain read.
Result<QList<BatchStockRow>> loadBatchStock(data::Executor& db, const QString& businessId,
                                            const QStringList& itemIds);
Result<QList<BatchStockRow>> loadBatchStock(data::Adapter& adapter, const QString& businessId,
                                            const QStringList& itemIds);

// As above, for every item of the business, in one read of its items, batches and movement totals.
Result<QList<BatchStockRow>> loadBusinessBatchStock(data::Executor& db, const QString& businessId);
Result<QList<BatchStockRow>> loadBusinessBatchStock(data::Adapter& adapter, const QString& businessId);

// The business-wide read as an SQL text and its parameters (for live queries).
data::SqlQuery businessBatchStockQuery(const QString& businessId);

// The sum of on hand of an item's rows, rounded to 3 decimals.
double totalOnHand(const QList<BatchStockRow>& rows);

} // namespace core::inventory
