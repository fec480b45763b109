#pragma once

#include "core/result.h"
#include "inventory_context.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// The bulk update of items (the utilities page's "Bulk Update").
struct BulkItemUpdate
{
    enum class Operation { Prices, Category, Status };
    enum class PriceChange { Percentage, FixedAmount };
    enum class PriceTarget { SalePrice, PurchasePrice, Both };

    Operation operation = Operation::Prices;
    PriceChange priceChange = PriceChange::Percentage;
    PriceTarget priceTarget = PriceTarget::Both;
    // Percentage: the price is multiplied by (1 + value / 100), unrounded. Fixed amount: the value is added
    // to the price ("Increase or decrease prices by fixed amount", "e.g., 10 or -10"). A price never goes
    // below 0. The value must be a number other than 0.
    double value = 0;
    QString categoryId; // Category: a category of the business
    bool active = true; // Status
};

struct BulkItemFailure
{
    QString itemId;
    QString message;
};

struct BulkItemResult
{
    int updated = 0;
    QList<BulkItemFailure> failures;
};

// Applies the update to the business's items with these ids, in one write job, in chunks of 100 ids (one
// statement per chunk). Each statement sets updated_at; no item history is written. A failing chunk counts
// all its items as failed and the others go on; when the job itself fails, every item not yet updated is
// reported failed. Ids of other businesses or unknown ids are reported failed ("That item no longer
// exists."). Refused before anything runs: a price value that is 0 or not a number ("Enter an amount other
// than 0."), a category that is not the business's ("That category no longer exists.").
Result<BulkItemResult> bulkUpdateItems(data::Adapter& adapter, const InventoryContext& context,
                                       const QStringList& itemIds, const BulkItemUpdate& update);

constexpr qsizetype kBulkChunkSize = 100;

} // namespace core::inventory
