/*
 * Builds the count sheet from batch stock rows and writes counted quantities back as batch
 * adjustments. `loadCountLines` pairs the business's active product items with their stock rows.
 * `correctionFor` turns a typed count into a correction against a line's system quantity.
 * `applyStockCount` runs inside one write job: for each correction it re-reads the item and its
 * rows, works out the difference again from current stock and adjusts the row. It then recomputes
 * the cached stock of every item it touched.
 */
#include "stock_count.h"

#include "batch_actions.h"
#include "batch_expiry.h"
#include "batch_stock.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"
#include "stock_formula.h"
#include "stock_numbers.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace core::inventory {

namespace {

// Looks up a catalogue text by key, for the error messages below.
QString tr(const char* key)
{
    return i18n::text(QLatin1String(key));
}

bool tracked(bool batchesOn, const QString& trackingMode)
{
    // With batches on, an empty tracking mode counts as batch tracking and any other value except
    // "batch" does not; with batches off nothing is tracked.
    return batchesOn && (trackingMode.isEmpty() || trackingMode == QLatin1String("batch"));
}

struct ItemInfo
{
    QString category;
    QString brand;
};

} // namespace

Result<QList<CountLine>> loadCountLines(data::Adapter& adapter, const QString& businessId, bool batchesOn)
{
    Result<data::Rows> items = adapter.getAll(
        QStringLiteral("SELECT i.id, i.brand, c.name AS category_name FROM items i "
                       "LEFT JOIN categories c ON c.id = i.category_id AND c.user_id = i.user_id "
                       "WHERE i.user_id = ? AND i.is_active = 1 AND i.type = 'product'"),
        {businessId});
    if (!items)
        return items.error();
    // Only active products are in this map. The LEFT JOIN leaves the category name empty when the
    // item has no category of the same business.
    QHash<QString, ItemInfo> active;
    for (const data::Row& row : *items)
        active.insert(row.value(u"id").toString(),
                      {row.value(u"category_name").toString(), row.value(u"brand").toString()});

    Result<QList<BatchStockRow>> rows = loadBusinessBatchStock(adapter, businessId);
    if (!rows)
        return rows.error();

    // Rows come grouped by item, batch rows before the No batch row.
    QList<CountLine> lines;
    const QList<BatchStockRow>& all = *rows;
    // `end` stops one past the last row with the same item id, and `start` jumps to it, so each
    // row is visited once per group.
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = start;
        while (end < all.size() && all.at(end).itemId == all.at(start).itemId)
            ++end;
        const BatchStockRow& first = all.at(start);
        const auto info = active.constFind(first.itemId);
        // Items missing from the active map, such as inactive items, services and other types, get
        // no line even when they have stock rows.
        if (info != active.constEnd()) {
            auto lineOf = [&](const BatchStockRow& row, bool isTracked) {
                CountLine line;
                line.itemId = row.itemId;
                line.itemName = row.itemName;
                line.tracked = isTracked;
                line.categoryName = info->category;
                line.brand = info->brand;
                if (isTracked) {
                    line.batchId = row.batchId;
                    line.batchNumber = row.batchNumber;
                    line.expiryDate = row.expiryDate;
                    line.label = batchLabel(row);
                }
                // For an untracked item this single-row value is overwritten below with the sum of
                // all its rows.
                line.system = roundQuantity(row.onHand);
                return line;
            };
            if (tracked(batchesOn, first.trackingMode)) {
                bool hasBatches = false;
                // True when any row of the item is a real batch rather than the No batch row.
                for (qsizetype i = start; i < end; ++i)
                    hasBatches = hasBatches || !all.at(i).isNoBatch();
                for (qsizetype i = start; i < end; ++i) {
                    const BatchStockRow& row = all.at(i);
                    // Rows with on hand of 0 are dropped, except a No batch row when the item has
                    // no real batches, so such an item still gets one line. Example: batches A at
                    // 5 and B at 0 plus No batch at 0 give only A's line.
                    if (qAbs(row.onHand) >= kQuantityTolerance || (row.isNoBatch() && !hasBatches))
                        lines << lineOf(row, true);
                }
            } else {
                CountLine line = lineOf(first, false);
                // The line keeps the first row's item fields, but its batch fields stay empty
                // because lineOf was called with isTracked false.
                line.system = totalOnHand(all.mid(start, end - start));
                lines << line;
            }
        }
        start = end;
    }
    return lines;
}

std::optional<CountCorrection> correctionFor(const CountLine& line, const QString& typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The text is read in the C locale, so only '.' works as the decimal separator whatever the
    // user's locale.
    const double counted = QLocale::c().toDouble(text, &ok);
    // NaN, infinity and negative counts are treated as not counted rather than as an error.
    if (!ok || !std::isfinite(counted) || counted < 0)
        return std::nullopt;
    const double delta = roundQuantity(counted - line.system);
    // A count within the tolerance of the system quantity yields no correction, the same as an
    // empty field.
    if (qAbs(delta) < kQuantityTolerance)
        return std::nullopt;
    // The correction takes the line's batch id and no foundBatch; a batch found on the shelf has
    // foundBatch filled in by the caller.
    return CountCorrection{line.itemId, line.batchId, roundQuantity(counted), delta, std::nullopt};
}

Result<int> applyStockCount(data::Adapter& adapter, const InventoryContext& context, bool batchesOn,
                            const QList<CountCorrection>& corrections)
{
    int written = 0;
    // All corrections share this one job. Any error status returned from the lambda becomes the
    // job's result, so earlier corrections are not kept.
    const Status status = adapter.write([&](data::Executor& tx) -> Status {
        QStringList touched;
        for (const CountCorrection& correction : corrections) {
            // The item is re-read for each correction, limited to the business and to products.
            Result<std::optional<data::Row>> item = tx.get(
                QStringLiteral("SELECT id, tracking_mode FROM items WHERE id = ? AND user_id = ? AND type = 'product'"),
                {correction.itemId, context.businessId()});
            if (!item)
                return item.error();
            if (!*item)
                return Error::notFound(tr("inventory:batch.itemGone"));
            // Tracking is decided from the item's current tracking mode, not from the line's
            // tracked flag.
            const bool isTracked = tracked(batchesOn, (*item)->value(u"tracking_mode").toString());
            Result<QList<BatchStockRow>> rows = loadBatchStock(tx, context.businessId(), {correction.itemId});
            if (!rows)
                return rows.error();
            // An untracked item always works on the empty batch id, its No batch row, whatever
            // batch id the correction carries.
            QString batchId = isTracked ? correction.batchId : QString();
            if (correction.foundBatch) {
                if (!isTracked)
                    return Error::refused(tr("inventory:count.notTracked"));
                if (!correction.foundBatch->hasDetails())
                    return Error::invalid(tr("inventory:batch.needsDetails"));
                if (correction.counted <= 0)
                    return Error::invalid(tr("inventory:batch.enterQuantity"));
                Result<FoundBatch> found = findOrCreateBatch(tx, context.businessId(), correction.itemId,
                                                             *correction.foundBatch, Clock::timestamp());
                if (!found)
                    return found.error();
                batchId = found->id;
                // A newly created batch is not in the rows read above, so they are read again for
                // its row to be found below.
                if (found->created) {
                    rows = loadBatchStock(tx, context.businessId(), {correction.itemId});
                    if (!rows)
                        return rows.error();
                }
            }
            const BatchStockRow* row = nullptr;
            // An empty batch id matches the No batch row; if several rows match, the last one
            // wins.
            for (const BatchStockRow& candidate : *rows) {
                if (candidate.batchId == batchId)
                    row = &candidate;
            }
            if (!row)
                return Error::notFound(tr("inventory:batch.batchGone"));
            // An untracked item is compared against all its rows together, but the difference
            // lands on the No batch row. Example: rows at 3 and 2 with a count of 4 give delta -1
            // on No batch.
            const double system = isTracked ? row->onHand : totalOnHand(*rows);
            const double delta = roundQuantity(correction.counted - system);
            // The item is recorded before the zero-delta skip, so its stock is recomputed even
            // when nothing was adjusted.
            touched << correction.itemId;
            if (qAbs(delta) < kQuantityTolerance)
                continue;
            BatchAdjustment adjustment;
            adjustment.itemId = correction.itemId;
            adjustment.batchId = batchId;
            adjustment.delta = delta;
            adjustment.reason = QStringLiteral("count");
            adjustment.extra = {{QStringLiteral("counted"), correction.counted}};
            // For an untracked item the No batch row may go below zero, since its other rows can
            // still hold stock.
            adjustment.allowBelowZero = !isTracked;
            Result<QString> adjusted = adjustBatchIn(tx, context, adjustment);
            if (!adjusted)
                return adjusted.error();
            ++written;
        }
        touched.removeDuplicates();
        // The recompute's status becomes the job's status, so a failure there also discards the
        // adjustments.
        return recomputeItemStock(tx, context.businessId(), touched, Clock::timestamp());
    });
    if (!status)
        return status.error();
    // Counts only the corrections that wrote an adjustment, not those skipped as already matching.
    return written;
}

} // namespace core::inventory
