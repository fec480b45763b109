/*
 * Carries out per-batch stock changes for one item: adjusting a batch, moving stock between
 * batches, assigning unbatched stock to a batch, writing off expired stock, refilling a batch that
 * is below zero, and emptying every batch into No batch. Each action first reads the item and a
 * snapshot of its stock rows (readItemStock), validates against that snapshot, then writes item
 * history rows, which are the only writes here besides finding or creating batches and recomputing
 * stock. Moves go through innerMove and writeMove; adjustments go through adjustBatchIn. The
 * public forms wrap their body in one adapter write job via inJob or adapter.write and finish with
 * recompute, so any refusal returns an error before the item's total is recomputed.
 */
#include "batch_actions.h"

#include "batch_expiry.h"
#include "batch_plan.h"
#include "batch_stock.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_history.h"
#include "core/i18n/catalog.h"
#include "stock_formula.h"
#include "stock_numbers.h"

#include <cmath>
#include <functional>

namespace core::inventory {

namespace {

// Prefixes the key with the batch namespace of the message catalog, so tr("batchGone") looks up
// "inventory:batch.batchGone".
QString tr(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("inventory:batch.") + QLatin1String(key), values);
}

// The item and its stock rows, read inside the job.
struct ItemStock
{
    QString name;
    QList<BatchStockRow> rows;

    // Linear search over the snapshot; the pointer stays valid only while this ItemStock is
    // neither reassigned nor destroyed, so callers re-look-up rows after rereading the stock.
    const BatchStockRow* row(const QString& batchId) const
    {
        for (const BatchStockRow& r : rows) {
            if (r.batchId == batchId)
                return &r;
        }
        return nullptr;
    }
};

// The user_id column is matched against the business id, so an item of another business reads as
// missing, and a service item is refused with the same not-found message because it has no stock
// rows to act on.
Result<ItemStock> readItemStock(data::Executor& db, const InventoryContext& context, const QString& itemId)
{
    Result<std::optional<data::Row>> item =
        db.get(QStringLiteral("SELECT name, type FROM items WHERE id = ? AND user_id = ?"),
               {itemId, context.businessId()});
    if (!item)
        return item.error();
    // A query error is passed through as it is, while a missing row and a service item both become
    // the "itemGone" refusal.
    if (!*item || (*item)->value(u"type").toString() == QLatin1String("service"))
        return Error::notFound(tr("itemGone"));
    Result<QList<BatchStockRow>> rows = loadBatchStock(db, context.businessId(), {itemId});
    if (!rows)
        return rows.error();
    return ItemStock{(*item)->value(u"name").toString(), std::move(rows).value()};
}

Error batchGone()
{
    return Error::notFound(tr("batchGone"));
}

Error onlyOnHand(double onHand)
{
    return Error::refused(tr("onlyOnHand", {{"onHand", quantityText(onHand)}}));
}

// The No batch row has an empty id, which history records as JSON null instead of an empty string.
QJsonValue batchIdValue(const QString& batchId)
{
    return batchId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(batchId);
}

// Writes the two rows of a move; the checks are the caller's.
Status writeMove(data::Executor& db, const InventoryContext& context, const QString& itemId,
                 const BatchStockRow& from, const BatchStockRow& to, double quantity)
{
    // Both history rows share one timestamp and description so the two halves of a move read as
    // one event.
    const QString now = Clock::timestamp();
    const QString description =
        QStringLiteral("Moved %1 from %2 to %3")
            .arg(quantityText(quantity), batchHistoryLabel(from), batchHistoryLabel(to));
    // The source row records the quantity as a negative adjustment and names the target; the
    // target row records it as positive and names the source, so the item's total is unchanged.
    data::HistoryEvent out{itemId,
                           QStringLiteral("batch_moved"),
                           description,
                           QJsonObject{},
                           QJsonObject{{QStringLiteral("adjustment"), -roundQuantity(quantity)},
                                       {QStringLiteral("to"), batchIdValue(to.batchId)}},
                           now};
    Status written = data::writeItemHistory(db, context.author, out, context.branchId, from.batchId);
    // If the first row fails, the second is not written, and the caller's job is expected to roll
    // back the first.
    if (!written)
        return written;
    data::HistoryEvent in{itemId,
                          QStringLiteral("batch_moved"),
                          description,
                          QJsonObject{},
                          QJsonObject{{QStringLiteral("adjustment"), roundQuantity(quantity)},
                                      {QStringLiteral("from"), batchIdValue(from.batchId)}},
                          now};
    return data::writeItemHistory(db, context.author, in, context.branchId, to.batchId);
}

// The move the actions share: every check of `move` but the target's expiry; the source's expiry only when
// asked.
Status innerMove(data::Executor& db, const InventoryContext& context, const QString& itemId,
                 const ItemStock& stock, const QString& fromId, const QString& toId, double quantity,
                 bool checkSourceExpiry)
{
    const BatchStockRow* from = stock.row(fromId);
    const BatchStockRow* to = stock.row(toId);
    if (!from || !to)
        return batchGone();
    // A NaN or infinite quantity becomes 0 and is then refused as "enterQuantity", just like a
    // zero or negative one; the rounding happens before the comparisons so that, for example, a
    // value that rounds to 0 is also refused.
    quantity = std::isfinite(quantity) ? roundQuantity(quantity) : 0;
    if (quantity <= 0)
        return Error::invalid(tr("enterQuantity"));
    // This is checked after the quantity check, so a move of 0 from a batch to itself reports
    // "enterQuantity" rather than "sameBatch".
    if (fromId == toId)
        return Error::invalid(tr("sameBatch"));
    if (checkSourceExpiry && isExpired(from->expiryDate, Clock::today()))
        return Error::refused(tr("sourceExpired"));
    // The tolerance lets a quantity that differs from the on hand only by rounding noise move the
    // whole row instead of being refused.
    if (quantity > from->onHand + kQuantityTolerance)
        return onlyOnHand(from->onHand);
    return writeMove(db, context, itemId, *from, *to, quantity);
}

// ok reports only whether the query ran; a missing item row still yields 0 with ok set to true.
double currentStock(data::Executor& db, const InventoryContext& context, const QString& itemId, bool* ok)
{
    Result<std::optional<data::Row>> row =
        db.get(QStringLiteral("SELECT stock_quantity FROM items WHERE id = ? AND user_id = ?"),
               {itemId, context.businessId()});
    *ok = row.ok();
    return row && *row ? (*row)->value(u"stock_quantity").toDouble() : 0.0;
}

// The adapter's write callback returns only a Status, so the body's value is carried out through
// the optional; it is dereferenced only when the write reports success, which here follows a
// successful body.
template <typename T>
Result<T> inJob(data::Adapter& adapter, const std::function<Result<T>(data::Executor&)>& body)
{
    std::optional<T> answer;
    const Status status = adapter.write([&](data::Executor& db) -> Status {
        Result<T> result = body(db);
        if (!result)
            return result.error();
        answer = std::move(result).value();
        return {};
    });
    if (!status)
        return status.error();
    return std::move(*answer);
}

// Every action recomputes only the one item, stamped with the current time.
Status recompute(data::Executor& db, const InventoryContext& context, const QString& itemId)
{
    return recomputeItemStock(db, context.businessId(), {itemId}, Clock::timestamp());
}

} // namespace

Result<QString> adjustBatchIn(data::Executor& db, const InventoryContext& context,
                              const BatchAdjustment& adjustment)
{
    // This snapshot is taken before any write, so the on-hand check below sees the stock as it
    // stood when the adjustment began.
    Result<ItemStock> stock = readItemStock(db, context, adjustment.itemId);
    if (!stock)
        return stock.error();
    // Non-finite deltas become 0 and are refused; a delta of, say, 0.0000001 rounds to 0 and is
    // refused as well.
    const double delta = std::isfinite(adjustment.delta) ? roundQuantity(adjustment.delta) : 0;
    if (delta == 0)
        return Error::invalid(tr("enterQuantity"));

    // With newBatch set, this id is replaced by the id found or created from the details.
    QString batchId = adjustment.batchId;
    if (adjustment.newBatch) {
        if (delta < 0)
            return Error::invalid(tr("newBatchReceivesOnly"));
        if (!adjustment.newBatch->hasDetails())
            return Error::invalid(tr("needsDetails"));
        Result<FoundBatch> found = findOrCreateBatch(db, context.businessId(), adjustment.itemId,
                                                     *adjustment.newBatch, Clock::timestamp());
        if (!found)
            return found.error();
        batchId = found->id;
        // A newly created batch is missing from the earlier snapshot, so the stock is read again,
        // otherwise row() below would report the batch as gone.
        if (found->created) {
            stock = readItemStock(db, context, adjustment.itemId);
            if (!stock)
                return stock.error();
        }
    }
    const BatchStockRow* row = stock->row(batchId);
    if (!row)
        return batchGone();
    // For example, with on hand 4 a delta of -6 is refused because 6 > 4 plus tolerance, unless
    // allowBelowZero is set; positive deltas are never limited.
    if (!adjustment.allowBelowZero && delta < 0 && -delta > row->onHand + kQuantityTolerance)
        return onlyOnHand(row->onHand);

    // The total is recomputed before it is read so the "before" figure reflects the batch rows and
    // not a stale stored value.
    Status done = recompute(db, context, adjustment.itemId);
    if (!done)
        return done.error();
    bool ok = false;
    const double before = currentStock(db, context, adjustment.itemId, &ok);
    if (!ok)
        return Error{QStringLiteral("stock read failed")};
    // For example, with a total of 10 and a delta of -3, this gives 7; the history records 10 -> 7
    // (-3).
    const double after = roundQuantity(before + delta);

    // The extra values come first, so stockQuantity, adjustment and reason overwrite any keys of
    // the same name in extra.
    QJsonObject newValues = adjustment.extra;
    newValues.insert(QStringLiteral("stockQuantity"), after);
    newValues.insert(QStringLiteral("adjustment"), delta);
    newValues.insert(QStringLiteral("reason"), adjustment.reason);
    data::HistoryEvent event{adjustment.itemId,
                             QStringLiteral("stock_adjusted"),
                             QStringLiteral("Stock adjusted for \"%1\" (%2): %3 -> %4 (%5)")
                                 .arg(stock->name, batchHistoryLabel(*row), quantityText(before),
                                      quantityText(after), signedQuantityText(delta)),
                             QJsonObject{{QStringLiteral("stockQuantity"), before}},
                             newValues,
                             Clock::timestamp()};
    // The history row is tied to the adjusted batch, and the recompute after it brings the stored
    // total in line with the new row.
    done = data::writeItemHistory(db, context.author, event, context.branchId, batchId);
    if (!done)
        return done.error();
    // The In form therefore ends with its own recompute, which is why writeOffBatch adds none
    // after calling it.
    done = recompute(db, context, adjustment.itemId);
    if (!done)
        return done.error();
    return batchId;
}

Result<QString> adjustBatch(data::Adapter& adapter, const InventoryContext& context,
                            const BatchAdjustment& adjustment)
{
    return inJob<QString>(adapter,
                          [&](data::Executor& db) { return adjustBatchIn(db, context, adjustment); });
}

Status moveBatchStock(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                      const QString& fromBatchId, const QString& toBatchId, double quantity)
{
    return adapter.write([&](data::Executor& db) -> Status {
        Result<ItemStock> stock = readItemStock(db, context, itemId);
        if (!stock)
            return stock.error();
        // The rows are looked up here as well as in innerMove so that the target's expiry can be
        // refused before the quantity checks, keeping the order the refusals are reported in.
        const BatchStockRow* from = stock->row(fromBatchId);
        const BatchStockRow* to = stock->row(toBatchId);
        if (!from || !to)
            return batchGone();
        if (isExpired(to->expiryDate, Clock::today()))
            return Error::refused(tr("targetExpired"));
        // Passing true makes innerMove refuse a source that is already expired.
        Status moved = innerMove(db, context, itemId, *stock, fromBatchId, toBatchId, quantity, true);
        if (!moved)
            return moved;
        return recompute(db, context, itemId);
    });
}

Result<QString> assignToBatchIn(data::Executor& db, const InventoryContext& context, const QString& itemId,
                                double quantity, const BatchDetails& details)
{
    Result<ItemStock> stock = readItemStock(db, context, itemId);
    if (!stock)
        return stock.error();
    // The details are checked after the item lookup, so a missing item is reported first.
    if (!details.hasDetails())
        return Error::invalid(tr("needsDetails"));
    quantity = std::isfinite(quantity) ? roundQuantity(quantity) : 0;
    if (quantity <= 0)
        return Error::invalid(tr("enterQuantity"));
    // The No batch row is the one with the empty id; if the snapshot has none, this is reported as
    // a missing batch.
    const BatchStockRow* noBatch = stock->row(QString());
    if (!noBatch)
        return batchGone();
    if (quantity > noBatch->onHand + kQuantityTolerance)
        return onlyOnHand(noBatch->onHand);
    // This runs only after every check has passed, so a refused assignment never creates a batch.
    Result<FoundBatch> found =
        findOrCreateBatch(db, context.businessId(), itemId, details, Clock::timestamp());
    if (!found)
        return found.error();
    if (found->created) {
        stock = readItemStock(db, context, itemId);
        if (!stock)
            return stock.error();
    }
    // The source's expiry is not checked, and no target expiry check runs, so stock may be
    // assigned to an expired batch.
    const Status moved = innerMove(db, context, itemId, *stock, QString(), found->id, quantity, false);
    if (!moved)
        return moved.error();
    return found->id;
}

Result<QString> assignToBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                              double quantity, const BatchDetails& details)
{
    return inJob<QString>(adapter, [&](data::Executor& db) -> Result<QString> {
        Result<QString> assigned = assignToBatchIn(db, context, itemId, quantity, details);
        if (!assigned)
            return assigned;
        // The In form leaves the recompute to its caller; this public form does it inside the same
        // job.
        const Status done = recompute(db, context, itemId);
        if (!done)
            return done.error();
        return assigned;
    });
}

Result<double> writeOffBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                             const QString& batchId)
{
    return inJob<double>(adapter, [&](data::Executor& db) -> Result<double> {
        Result<ItemStock> stock = readItemStock(db, context, itemId);
        if (!stock)
            return stock.error();
        const BatchStockRow* row = stock->row(batchId);
        if (!row)
            return batchGone();
        // A row at zero or below is refused before the expiry check, so an empty expired row
        // reports "nothingToWriteOff".
        if (row->onHand <= 0)
            return Error::refused(tr("nothingToWriteOff"));
        if (!isExpired(row->expiryDate, Clock::today()))
            return Error::refused(tr("notExpired"));
        BatchAdjustment adjustment;
        adjustment.itemId = itemId;
        adjustment.batchId = batchId;
        // The delta is the whole on hand, so it can never exceed the row and the below-zero
        // refusal in adjustBatchIn cannot trigger.
        adjustment.delta = -row->onHand;
        adjustment.reason = QStringLiteral("expired");
        adjustment.extra = QJsonObject{{QStringLiteral("unitCost"), row->unitCost}};
        // The quantity is captured from this snapshot before adjustBatchIn reads the stock again.
        const double quantity = row->onHand;
        Result<QString> adjusted = adjustBatchIn(db, context, adjustment);
        if (!adjusted)
            return adjusted.error();
        return quantity;
    });
}

Result<double> fixBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId,
                        const QString& batchId)
{
    return inJob<double>(adapter, [&](data::Executor& db) -> Result<double> {
        Result<ItemStock> stock = readItemStock(db, context, itemId);
        if (!stock)
            return stock.error();
        const BatchStockRow* row = stock->row(batchId);
        if (!row)
            return batchGone();
        // Only a row with negative on hand can be fixed; zero counts as not below zero.
        if (row->onHand >= 0)
            return Error::refused(tr("notBelowZero"));
        // For example, an on hand of -3 gives a missing quantity of 3 to be planned from the other
        // rows.
        const double missing = roundQuantity(-row->onHand);
        QList<BatchStockRow> others;
        for (const BatchStockRow& other : stock->rows) {
            if (other.batchId != batchId)
                others.append(other);
        }
        // The plan draws on the other rows with nothing held and no minimum expiry, so any
        // unexpired stock qualifies.
        const GreedyPlan plan = greedyPlan(availability(others, {}, Clock::today(), std::nullopt), missing);
        // Both an empty plan and a partial plan are refused, so a fix either fills the whole gap
        // or writes nothing.
        if (plan.parts.isEmpty() || plan.shortfall > 0)
            return Error::refused(tr("cannotFix"));
        for (const PlanPart& part : plan.parts) {
            // Each part moves from the snapshot with the source's expiry checked and is bounded by
            // its on hand in the snapshot.
            const Status moved =
                innerMove(db, context, itemId, *stock, part.batchId, batchId, part.quantity, true);
            if (!moved)
                return moved.error();
        }
        const Status done = recompute(db, context, itemId);
        if (!done)
            return done.error();
        return missing;
    });
}

Result<int> moveAllToNoBatch(data::Adapter& adapter, const InventoryContext& context, const QString& itemId)
{
    return inJob<int>(adapter, [&](data::Executor& db) -> Result<int> {
        Result<ItemStock> stock = readItemStock(db, context, itemId);
        if (!stock)
            return stock.error();
        int moved = 0;
        for (const BatchStockRow& row : stock->rows) {
            // The No batch row itself and rows holding zero or less are skipped, so only the
            // remaining batch rows are counted.
            if (row.isNoBatch() || row.onHand <= 0)
                continue;
            // The source's expiry is not checked, so expired stock is moved too; the target is the
            // No batch row, which must exist in the snapshot.
            const Status done =
                innerMove(db, context, itemId, *stock, row.batchId, QString(), row.onHand, false);
            if (!done)
                return done.error();
            ++moved;
        }
        const Status done = recompute(db, context, itemId);
        if (!done)
            return done.error();
        return moved;
    });
}

} // namespace core::inventory
