/*
 * Applies one bulk change (prices, category or active status) to many items of a business inside a
 * single adapter write job. The caller's ids are de-duplicated, then updated in chunks of
 * kBulkChunkSize, one UPDATE … RETURNING id per chunk, with the SET clause built by setClause. Ids
 * a statement returns count as updated. A chunk whose statement fails lists each of its ids with
 * that error. Any id neither returned nor failed is reported with the gone message. A category
 * refusal found inside the job is carried out through a captured optional and returned as the
 * call's error.
 */
#include "item_bulk_update.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/i18n/catalog.h"

#include <QSet>
#include <cmath>

namespace core::inventory {

namespace {

// The SET clause of the update, over fixed column names, and its values.
QString setClause(const BulkItemUpdate& update, QJsonArray& params)
{
    // Category and Status each set one column from one parameter; every other operation is treated
    // as a price change.
    if (update.operation == BulkItemUpdate::Operation::Category) {
        params.append(update.categoryId);
        return QStringLiteral("category_id = ?");
    }
    if (update.operation == BulkItemUpdate::Operation::Status) {
        params.append(update.active ? 1 : 0);
        return QStringLiteral("is_active = ?");
    }
    const bool percent = update.priceChange == BulkItemUpdate::PriceChange::Percentage;
    QStringList sets;
    // Each price column gets its own placeholder and its own copy of value, so params stays in the
    // same order as the placeholders in the joined clause. COALESCE reads a NULL price as 0 and
    // MAX(0, …) keeps the result at 0 or above: a price of 50 with value -20 as a percentage
    // becomes 50 * 0.8 = 40, and a price of 5 with a fixed -10 becomes 0.
    auto price = [&](const char* column) {
        const QString c = QLatin1String(column);
        sets << (percent ? QStringLiteral("%1 = MAX(0, COALESCE(%1, 0) * (1 + ? / 100.0))").arg(c)
                         : QStringLiteral("%1 = MAX(0, COALESCE(%1, 0) + ?)").arg(c));
        params.append(update.value);
    };
    // Both passes both tests, so sale_price and then purchase_price are set; SalePrice skips the
    // purchase column and PurchasePrice skips the sale column.
    if (update.priceTarget != BulkItemUpdate::PriceTarget::PurchasePrice)
        price("sale_price");
    if (update.priceTarget != BulkItemUpdate::PriceTarget::SalePrice)
        price("purchase_price");
    return sets.join(QStringLiteral(", "));
}

} // namespace

Result<BulkItemResult> bulkUpdateItems(data::Adapter& adapter, const InventoryContext& context,
                                       const QStringList& itemIds, const BulkItemUpdate& update)
{
    // Only the price operation needs a value; NaN, infinity or 0 is refused before any write
    // starts.
    if (update.operation == BulkItemUpdate::Operation::Prices &&
        (!std::isfinite(update.value) || update.value == 0))
        return Error::invalid(i18n::text(QStringLiteral("inventory:bulk.valueRequired")));

    // Empty ids are dropped and repeats are kept once, in first-seen order, so each id is counted
    // exactly once in the result.
    QStringList ids;
    QSet<QString> seen;
    for (const QString& id : itemIds) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    const QString gone = i18n::text(QStringLiteral("inventory:item.gone"));
    BulkItemResult result;
    QSet<QString> done;
    std::optional<Error> refusal;
    // A failing chunk is recorded and skipped, so the lambda still returns success for the job
    // after the loop.
    const Status status = adapter.write([&](data::Executor& db) -> Status {
        if (update.operation == BulkItemUpdate::Operation::Category) {
            Result<std::optional<data::Row>> category =
                db.get(QStringLiteral("SELECT id FROM categories WHERE id = ? AND user_id = ?"),
                       {update.categoryId, context.businessId()});
            if (!category)
                return category.error();
            if (!*category) {
                refusal = Error::notFound(i18n::text(QStringLiteral("inventory:item.categoryGone")));
                // Returning the refusal fails the job; keeping a copy in refusal lets the caller
                // return it as the error instead of turning it into per-item failures.
                return *refusal;
            }
        }
        // One timestamp serves the whole job, so every chunk writes the same updated_at.
        const QString now = Clock::timestamp();
        for (qsizetype start = 0; start < ids.size(); start += kBulkChunkSize) {
            const QStringList chunk = ids.mid(start, kBulkChunkSize);
            QJsonArray params;
            // The SET parameters come first because the SET clause precedes updated_at, user_id
            // and the IN list in the statement text.
            const QString sets = setClause(update, params);
            params.append(now);
            params.append(context.businessId());
            for (const QString& id : chunk)
                params.append(id);
            // RETURNING id lists only rows that matched both the business and an id, which is how
            // unknown or foreign ids are told apart later.
            Result<data::Rows> updated = db.execute(
                QStringLiteral(
                    "UPDATE items SET %1, updated_at = ? WHERE user_id = ? AND id IN (%2) RETURNING id")
                    .arg(sets, QStringList(chunk.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                params);
            if (!updated) {
                for (const QString& id : chunk)
                    result.failures.append({id, updated.error().message});
                continue;
            }
            for (const data::Row& row : *updated)
                done.insert(row.value(u"id").toString());
        }
        return {};
    });
    if (refusal)
        return *refusal;
    // When the job itself fails, every de-duplicated id is reported with the job's error and chunk
    // results gathered so far are dropped.
    if (!status) {
        BulkItemResult failed;
        for (const QString& id : ids)
            failed.failures.append({id, status.error().message});
        return failed;
    }
    QSet<QString> failedIds;
    for (const BulkItemFailure& failure : result.failures)
        failedIds.insert(failure.itemId);
    // For example, ids a, b and c where the only statement returns a give updated 1 and b and c
    // reported with the gone message.
    for (const QString& id : ids) {
        if (done.contains(id))
            ++result.updated;
        else if (!failedIds.contains(id))
            result.failures.append({id, gone});
    }
    return result;
}

} // namespace core::inventory
