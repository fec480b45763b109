#pragma once

#include "batch_stock.h"
#include "core/result.h"
#include "host/result_row.h"
#include "inventory_context.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// Editing and deleting batch records, and the business-wide batch lists.

// The fields a correction changes; a field not given keeps its stored value. An empty text (or, for the
// MRP, nothing inside a given optional) clears the field.
struct BatchCorrection
{
    std::optional<QString> batchNumber;
    std::optional<QString> manufactureDate;
    std::optional<QString> expiryDate;
    std::optional<std::optional<double>> mrp;
};

// Corrects a batch in one write job: the batch must be the business's ("This batch no longer exists.",
// NotFound); dates must be empty or real YYYY-MM-DD dates ("Read the dates as month and year, for example
// 03/2028."), an MRP 0 or more ("The MRP must be a number."); no other batch of the item may end up with
// the same batch number (trimmed, ignoring case), expiry date and MRP (2 decimals) ("Another batch of this
// item already has these details. Move the stock instead.", Duplicate). The batch is updated (number
// trimmed, dates cut to ten characters, MRP to 2 decimals; empty as NULL); every sale, purchase, credit
// note and purchase return line of the batch takes its batch number, and when the MRP changed the lines
// whose MRP (2 decimals) equalled the old one (NULL matching NULL) take the new one. Stock never moves.
Status correctBatch(data::Adapter& adapter, const InventoryContext& context, const QString& batchId,
                    const BatchCorrection& correction);

// Deletes a batch that nothing names, through the trash, in one write job. Refused when a sale, purchase,
// credit note or purchase return line or an item_history row names it ("This batch has movements and
// cannot be deleted."); NotFound when gone; too large for the trash fails unless `forGood`.
Status deleteBatch(data::Adapter& adapter, const InventoryContext& context, const QString& batchId,
                   bool forGood);

// A row below zero of a tracked item (tracking mode empty or "batch").
struct AttentionRow
{
    BatchStockRow row;
    bool fixable = false; // the item's other unexpired rows cover the missing quantity
    QString kind() const
    {
        return row.isNoBatch() ? QStringLiteral("negative_no_batch") : QStringLiteral("negative_batch");
    }
};

// The rows that need attention across the business: most negative first, at most 200.
Result<QList<AttentionRow>> rowsNeedingAttention(data::Adapter& adapter, const QString& businessId,
                                                 const QDate& today);

// A stock row with its value (on hand x unit cost, 2 decimals) and days left.
struct ExpiryRow
{
    BatchStockRow row;
    double value = 0;
    std::optional<int> daysLeft;
};

// Rows of tracked items holding stock, with an expiry date, not expired and at most `windowDays` days
// left, soonest first.
Result<QList<ExpiryRow>> expiringStock(data::Adapter& adapter, const QString& businessId, const QDate& today,
                                       int windowDays);

// Expired rows of tracked items holding stock, latest expiry first.
Result<QList<ExpiryRow>> expiredStock(data::Adapter& adapter, const QString& businessId, const QDate& today);

// The MRP of the item's most recently created batch with an MRP above 0, else the item's own MRP when
// above 0, else nothing.
Result<std::optional<double>> latestMrp(data::Adapter& adapter, const QString& businessId,
                                        const QString& itemId);

// The item's batches whose number equals the text ignoring case and surrounding spaces, oldest first
// (columns of item_batches).
Result<host::Rows> batchesWithNumber(data::Adapter& adapter, const QString& businessId, const QString& itemId,
                                     const QString& batchNumber);

// The ids of the item's batches that a sale, purchase, credit note or purchase return line or an
// item_history row names (those cannot be deleted).
Result<QStringList> batchesWithMovements(data::Adapter& adapter, const QString& businessId,
                                         const QString& itemId);

} // namespace core::inventory
