/*
 * Books the arrival of goods on a purchase's lines, rewriting, splitting and adding line rows so
 * that each batch, price and bonus that arrived is its own row. loadLines reads the header, lines
 * and tracked items once. receivePurchase derives what each line has already received and
 * validates the plan against those figures. It then either hands an exact first receipt to the
 * whole-receipt path or applies the parts one by one, keeping received_quantity until every line
 * is complete. Both paths recompute totals only when a part changed a price, using the document
 * discount read before any write.
 */
#include "goods_receipt.h"

#include "core/data/adapter.h"
#include "core/documents/document_totals.h"
#include "core/inventory/stock_numbers.h"
#include "core/money/business_minor_unit.h"
#include "purchase_effects.h"
#include "purchase_text.h"
#include "purchase_totals.h"
#include "receipt_plan.h"

#include <QJsonObject>

namespace core::purchases {

namespace {

using inventory::kQuantityTolerance;

// The purchase as read once in a write job: its header, its lines, the lines by id, and the ids
// among the lines' items that trackedItemIds reports.
struct PurchaseLines
{
    host::Row header;
    host::Rows rows;
    QHash<QString, host::Row> byId;
    // Consulted per line to tell resolvePartBatch whether the line's item is tracked.
    QSet<QString> tracked;
};

Result<PurchaseLines> loadLines(data::Executor& db, const QString& businessId, const QString& purchaseId)
{
    const auto header = readPurchase(db, businessId, purchaseId);
    if (!header)
        return header.error();
    // A missing purchase is NotFound before any line is read.
    if (!*header)
        return Error::notFound(purchaseText("errors.notFound"));
    const auto rows = readPurchaseLines(db, businessId, purchaseId);
    if (!rows)
        return rows.error();
    PurchaseLines lines{**header, *rows, {}, {}};
    // The item ids of every line, empty ones included, go to trackedItemIds in one call.
    QStringList items;
    for (const host::Row& row : *rows) {
        lines.byId.insert(row.value(u"id").toString(), row);
        items << row.value(u"item_id").toString();
    }
    const auto tracked = trackedItemIds(db, businessId, items);
    if (!tracked)
        return tracked.error();
    lines.tracked = *tracked;
    return lines;
}

// The amount of a part priced on its own: its quantity, price, discount and the line's tax.
double partAmountAlone(const QJsonObject& line, const ReceiptPart& part)
{
    // The part is priced as a one-line document, so no document discount enters its amount.
    const documents::DocumentTotals totals = documents::computeDocumentTotals(
        {{roundQty(part.quantity), partPrice(line, part), partDiscount(line, part),
          line.value(QLatin1String("tax_percent")).toDouble()}});
    return totals.lines.first().amount();
}

// Copies only a line's identity (invoice, item, name, description, unit, tax, bonus flag) plus the
// business id; callers set quantity, price, discount, amount, batch and received_quantity.
QJsonObject copiedLine(const QString& businessId, const QJsonObject& line)
{
    QJsonObject copy{{QStringLiteral("user_id"), businessId}};
    for (const char* column :
         {"invoice_id", "item_id", "item_name", "description", "unit", "tax_percent", "is_bonus"})
        copy.insert(QLatin1String(column), line.value(QLatin1String(column)));
    return copy;
}

// Writes a free row beside a part: zero price, discount, tax and amount, flagged as bonus and on
// the part's batch. `received` is NULL on the whole-receipt path and the bonus quantity on the
// partial one.
Status insertBonusLine(data::Executor& db, const QString& businessId, const QJsonObject& line,
                       const ResolvedBatch& batch, double bonus, const QJsonValue& received)
{
    QJsonObject columns = copiedLine(businessId, line);
    columns.insert(QStringLiteral("quantity"), roundQty(bonus));
    columns.insert(QStringLiteral("unit_price"), 0);
    columns.insert(QStringLiteral("discount_percent"), 0);
    columns.insert(QStringLiteral("tax_percent"), 0);
    columns.insert(QStringLiteral("amount"), 0);
    columns.insert(QStringLiteral("is_bonus"), 1);
    columns.insert(QStringLiteral("batch_id"), batch.batchId);
    columns.insert(QStringLiteral("batch_number"), batch.batchNumber);
    columns.insert(QStringLiteral("mrp"), batch.mrp);
    columns.insert(QStringLiteral("received_quantity"), received);
    const auto inserted = insertPurchaseLine(db, columns);
    return inserted ? Status() : Status(inserted.error());
}

} // namespace

namespace {

// receiveLinesInFull over lines already read in this job (and not changed since).
Result<bool> receiveLoadedInFull(data::Executor& db, const PurchaseContext& context,
                                 const QString& purchaseId, const ReceiptPlan& plan, const QString& now,
                                 const PurchaseLines* loaded)
{
    const QString& business = context.businessId();
    // Answers whether any part changed a price. `loaded` must come from this same job with no
    // writes since, because lines are rewritten by id from its copies.
    const Status valid = validateReceiptPlan(loaded->byId, plan, PlanMode::Whole);
    if (!valid)
        return valid.error();
    // The discount is read before any line changes, so recomputePurchaseTotals later gets it as it
    // stood.
    const qint64 discountInForce =
        documentDiscountInForce(loaded->rows, loaded->header.value(u"discount_amount").toDouble());
    // A line received in parts shares its amount in the business currency's minor unit.
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, business);
    if (!unit)
        return unit.error();

    bool anyPriceChanged = false;
    for (const ReceiptPlanLine& planLine : plan) {
        const QJsonObject line = loaded->byId.value(planLine.lineId).toJsonObject();
        const bool tracked = loaded->tracked.contains(line.value(QLatin1String("item_id")).toString());
        // `changes` is per plan line: one part with its own price makes every part of that line
        // priced alone.
        bool changes = false;
        QList<double> quantities;
        for (const ReceiptPart& part : planLine.parts) {
            changes = changes || partChangesPrice(line, part);
            quantities << roundQty(part.quantity);
        }
        anyPriceChanged = anyPriceChanged || changes;
        // With no price change, the line's stored amount is split over the parts by their rounded
        // quantities in the business minor unit, and the totals are left alone.
        const QList<double> shares =
            documents::splitAmount(line.value(QLatin1String("amount")).toDouble(), quantities, *unit);
        for (qsizetype i = 0; i < planLine.parts.size(); ++i) {
            const ReceiptPart& part = planLine.parts.at(i);
            const auto batch = resolvePartBatch(db, business, line, tracked, part, now);
            if (!batch)
                return batch.error();
            const double amount = changes ? partAmountAlone(line, part) : shares.at(i);
            // The first part takes over the existing line row, keeping its id and clearing
            // received_quantity; later parts become new rows copied from the line.
            if (i == 0) {
                const auto updated = db.execute(
                    QStringLiteral(
                        "UPDATE purchase_invoice_items SET quantity = ?, unit_price = ?, "
                        "discount_percent = ?, amount = ?, batch_id = ?, batch_number = ?, mrp = ?, "
                        "received_quantity = NULL WHERE id = ? AND user_id = ?"),
                    {roundQty(part.quantity), partPrice(line, part), partDiscount(line, part), amount,
                     batch->batchId, batch->batchNumber, batch->mrp, planLine.lineId, business});
                if (!updated)
                    return updated.error();
            } else {
                QJsonObject columns = copiedLine(business, line);
                columns.insert(QStringLiteral("quantity"), roundQty(part.quantity));
                columns.insert(QStringLiteral("unit_price"), partPrice(line, part));
                columns.insert(QStringLiteral("discount_percent"), partDiscount(line, part));
                columns.insert(QStringLiteral("amount"), amount);
                columns.insert(QStringLiteral("batch_id"), batch->batchId);
                columns.insert(QStringLiteral("batch_number"), batch->batchNumber);
                columns.insert(QStringLiteral("mrp"), batch->mrp);
                const auto inserted = insertPurchaseLine(db, columns);
                if (!inserted)
                    return inserted.error();
            }
            // Bonus quantities at or below kQuantityTolerance add no row.
            if (part.bonusQuantity > kQuantityTolerance) {
                const Status bonus =
                    insertBonusLine(db, business, line, *batch, part.bonusQuantity, QJsonValue::Null);
                if (!bonus)
                    return bonus.error();
            }
        }
    }
    // Totals are recomputed only after a price change, with the discount read before the writes.
    if (anyPriceChanged) {
        const Status totals = recomputePurchaseTotals(db, business, purchaseId, discountInForce, now);
        if (!totals)
            return totals.error();
    }
    return anyPriceChanged;
}

} // namespace

Result<bool> receiveLinesInFull(data::Executor& db, const PurchaseContext& context, const QString& purchaseId,
                                const ReceiptPlan& plan, const QString& now)
{
    // Loads the purchase in this job, answering NotFound when it is gone, then books the plan as a
    // whole receipt.
    const Result<PurchaseLines> loaded = loadLines(db, context.businessId(), purchaseId);
    if (!loaded)
        return loaded.error();
    return receiveLoadedInFull(db, context, purchaseId, plan, now, &*loaded);
}

Result<ReceiveOutcome> receivePurchase(data::Executor& db, const PurchaseContext& context,
                                       const QString& purchaseId, const ReceiptPlan& plan, const QString& now)
{
    const QString& business = context.businessId();
    const Result<PurchaseLines> loaded = loadLines(db, business, purchaseId);
    if (!loaded)
        return loaded.error();
    // A purchase has been received before when it already counts for stock or carries a
    // received_at.
    const bool everReceived =
        purchaseCountsForStock(loaded->header) || !loaded->header.value(u"received_at").toString().isEmpty();

    QHash<QString, double> received;
    QHash<QString, double> quantity;
    // Each line's received figure is set as follows: a line with no item, or a NULL
    // received_quantity after an earlier receipt, counts as fully received; otherwise the stored
    // figure applies. On a first receipt every item line starts at 0.
    for (const host::Row& row : loaded->rows) {
        const QString id = row.value(u"id").toString();
        const double qty = roundQty(row.value(u"quantity").toDouble());
        const QVariant stored = row.value(u"received_quantity");
        quantity.insert(id, qty);
        if (row.value(u"item_id").toString().isEmpty() || (everReceived && stored.isNull()))
            received.insert(id, qty);
        else
            received.insert(id, everReceived ? roundQty(stored.toDouble()) : 0.0);
    }
    // The plan is checked in Remaining mode against these received figures.
    const Status valid = validateReceiptPlan(loaded->byId, plan, PlanMode::Remaining, received);
    if (!valid)
        return valid.error();

    ReceiveOutcome outcome;
    QHash<QString, double> perLine;
    double arriving = 0;
    // `perLine` adds up each line's parts, `arrivedPerItem` also counts bonus quantities per item,
    // and `arriving` counts only the non-bonus quantities, unrounded.
    for (const ReceiptPlanLine& planLine : plan) {
        const QString item = loaded->byId.value(planLine.lineId).value(u"item_id").toString();
        for (const ReceiptPart& part : planLine.parts) {
            perLine[planLine.lineId] += roundQty(part.quantity);
            outcome.arrivedPerItem[item] += roundQty(part.quantity) + roundQty(part.bonusQuantity);
            arriving += part.quantity;
        }
    }
    // A plan that brings only bonus goods, or nothing, is Invalid.
    if (arriving <= kQuantityTolerance)
        return Error::invalid(purchaseText("receipt.nothingArrived"));

    // On a first receipt where every item line gets exactly its ordered quantity, the
    // whole-receipt path books it over the lines already loaded; nothing has been written yet, so
    // they are still current. Example: ordered 10 and 5, received as parts 6 + 4 and 5, is exact.
    if (!everReceived) {
        bool exact = true;
        for (const host::Row& row : loaded->rows) {
            const QString id = row.value(u"id").toString();
            if (!row.value(u"item_id").toString().isEmpty() &&
                std::abs(roundQty(perLine.value(id)) - quantity.value(id)) > kQuantityTolerance)
                exact = false;
        }
        if (exact) {
            const Result<bool> booked = receiveLoadedInFull(db, context, purchaseId, plan, now, &*loaded);
            if (!booked)
                return booked.error();
            outcome.complete = true;
            outcome.priceChanged = *booked;
            return outcome;
        }
    }

    // From here the parts are applied one at a time, and the discount in force is again read
    // before any write.
    const qint64 discountInForce =
        documentDiscountInForce(loaded->rows, loaded->header.value(u"discount_amount").toDouble());
    // A line received in parts shares its amount in the business currency's minor unit.
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, business);
    if (!unit)
        return unit.error();
    // `current` holds working copies of the lines, updated as parts rewrite them, so later parts
    // of the same line compare against the new price and batch; `quantity` and `amount` follow the
    // shrinking original rows.
    QHash<QString, QJsonObject> current;
    for (auto it = loaded->byId.constBegin(); it != loaded->byId.constEnd(); ++it)
        current.insert(it.key(), it->toJsonObject());
    QHash<QString, double> amount;
    for (const host::Row& row : loaded->rows)
        amount.insert(row.value(u"id").toString(), row.value(u"amount").toDouble());

    for (const ReceiptPlanLine& planLine : plan) {
        const QString lineId = planLine.lineId;
        const bool tracked =
            loaded->tracked.contains(current.value(lineId).value(QLatin1String("item_id")).toString());
        for (const ReceiptPart& part : planLine.parts) {
            // Taken by reference, so the changes below carry over to the next part of this line.
            QJsonObject& line = current[lineId];
            const double partQty = roundQty(part.quantity);
            const auto batch = resolvePartBatch(db, business, line, tracked, part, now);
            if (!batch)
                return batch.error();
            const bool changes = partChangesPrice(line, part);
            outcome.priceChanged = outcome.priceChanged || changes;
            // A line that has received nothing yet becomes this part's row in place: it takes the
            // part's price, discount and batch, keeps its quantity and amount, and counts the part
            // as received.
            if (received.value(lineId) <= kQuantityTolerance) {
                const auto updated = db.execute(
                    QStringLiteral("UPDATE purchase_invoice_items SET unit_price = ?, discount_percent = ?, "
                                   "batch_id = ?, batch_number = ?, mrp = ? WHERE id = ? AND user_id = ?"),
                    {partPrice(line, part), partDiscount(line, part), batch->batchId, batch->batchNumber,
                     batch->mrp, lineId, business});
                if (!updated)
                    return updated.error();
                line.insert(QStringLiteral("unit_price"), partPrice(line, part));
                line.insert(QStringLiteral("discount_percent"), partDiscount(line, part));
                line.insert(QStringLiteral("batch_id"), batch->batchId);
                line.insert(QStringLiteral("batch_number"), batch->batchNumber);
                line.insert(QStringLiteral("mrp"), batch->mrp);
                received[lineId] = partQty;
            } else if (!changes && batch->sameAs(line)) {
                // When price and batch match the line, the part simply adds to the line's received
                // figure.
                received[lineId] = roundQty(received.value(lineId) + partQty);
            } else {
                // Otherwise the part is split off: the line shrinks by the part's quantity, and
                // its amount is split between what stays and the part. Example: a line of 10 with
                // 4 received on batch A, receiving 3 on batch B, becomes 7 with 4 received, plus a
                // new row of 3 with 3 received.
                const double remaining = roundQty(quantity.value(lineId) - partQty);
                const QList<double> shares =
                    documents::splitAmount(amount.value(lineId), {remaining, partQty}, *unit);
                const auto updated =
                    db.execute(QStringLiteral("UPDATE purchase_invoice_items SET quantity = ?, amount = ? "
                                              "WHERE id = ? AND user_id = ?"),
                               {remaining, shares.at(0), lineId, business});
                if (!updated)
                    return updated.error();
                // Kept in step so that a later split of this line starts from the reduced figures;
                // `received` stays unchanged because the part lives on the new row.
                quantity[lineId] = remaining;
                amount[lineId] = shares.at(0);
                QJsonObject columns = copiedLine(business, line);
                columns.insert(QStringLiteral("quantity"), partQty);
                columns.insert(QStringLiteral("unit_price"), partPrice(line, part));
                columns.insert(QStringLiteral("discount_percent"), partDiscount(line, part));
                // A changed price prices the new row alone; otherwise the row takes its split
                // share.
                columns.insert(QStringLiteral("amount"),
                               changes ? partAmountAlone(line, part) : shares.at(1));
                columns.insert(QStringLiteral("batch_id"), batch->batchId);
                columns.insert(QStringLiteral("batch_number"), batch->batchNumber);
                columns.insert(QStringLiteral("mrp"), batch->mrp);
                // The split-off row is written already fully received.
                columns.insert(QStringLiteral("received_quantity"), partQty);
                const auto inserted = insertPurchaseLine(db, columns);
                if (!inserted)
                    return inserted.error();
            }
            // Bonus rows on this path are written as already received.
            if (part.bonusQuantity > kQuantityTolerance) {
                const Status bonus = insertBonusLine(db, business, line, *batch, part.bonusQuantity,
                                                     roundQty(part.bonusQuantity));
                if (!bonus)
                    return bonus.error();
            }
        }
    }

    // The receipt is complete when every original line has received at least its quantity less
    // kQuantityTolerance; rows inserted in this call are not in the map and hold received equal to
    // quantity.
    outcome.complete = true;
    for (auto it = quantity.constBegin(); it != quantity.constEnd(); ++it) {
        if (received.value(it.key()) < it.value() - kQuantityTolerance)
            outcome.complete = false;
    }
    // A complete receipt clears received_quantity on every row of the purchase, inserted and bonus
    // rows included.
    if (outcome.complete) {
        const auto cleared =
            db.execute(QStringLiteral("UPDATE purchase_invoice_items SET received_quantity = NULL "
                                      "WHERE invoice_id = ? AND user_id = ?"),
                       {purchaseId, business});
        if (!cleared)
            return cleared.error();
    } else {
        // Otherwise each original item line stores its received figure; lines without an item are
        // skipped, and rows inserted above keep what they were given.
        for (const host::Row& row : loaded->rows) {
            const QString id = row.value(u"id").toString();
            if (row.value(u"item_id").toString().isEmpty())
                continue;
            const auto written = db.execute(
                QStringLiteral(
                    "UPDATE purchase_invoice_items SET received_quantity = ? WHERE id = ? AND user_id = ?"),
                {roundQty(received.value(id)), id, business});
            if (!written)
                return written.error();
        }
    }
    // Totals are recomputed only after a price change, with the discount read before the writes.
    if (outcome.priceChanged) {
        const Status totals = recomputePurchaseTotals(db, business, purchaseId, discountInForce, now);
        if (!totals)
            return totals.error();
    }
    return outcome;
}

} // namespace core::purchases
