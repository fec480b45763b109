/*
 * Splits the lines of one sale document over the batches of their items, using the current stock
 * rows and the quantities a previous version of the document held. allocateBatches first collects
 * the items under batch tracking, reads their stock once, then walks the lines in order, keeping
 * per item and batch what earlier lines have taken (held) and what the replaced document still
 * holds (previous). Each tracked line either consumes a held-over quantity of its named batch or
 * is planned with planLine; refusals are turned into user-facing errors by refusalError. Each
 * planned part becomes its own line with a share of the amount.
 */
#include "batch_allocation.h"

#include "batch_expiry.h"
#include "core/data/adapter.h"
#include "core/documents/document_totals.h"
#include "core/i18n/catalog.h"
#include "core/money/business_minor_unit.h"
#include "stock_numbers.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace core::inventory {

namespace {

// Keys are looked up under the allocation namespace of the message catalog.
QString tr(const char* key, const i18n::Values& values = {})
{
    return i18n::text(QStringLiteral("inventory:allocation.") + QLatin1String(key), values);
}

Error refusalError(const PlanRefusal& refusal, const QString& name, double requested, int months)
{
    switch (refusal.kind) {
    case PlanRefusal::Kind::ExpiredChoice: {
        // Only the first ten characters of the trimmed expiry are shown, which is the date part;
        // when there is no expiry, a message without a date is used.
        const QString expiry = refusal.chosen.expiryDate.trimmed().left(10);
        const i18n::Values values{{"batch", batchLabel(refusal.chosen)}, {"name", name}, {"date", expiry}};
        return Error::refused(expiry.isEmpty() ? tr("expiredChoiceNoDate", values)
                                               : tr("expiredChoice", values));
    }
    case PlanRefusal::Kind::ShelfLife: {
        // The message is pluralised on the month count, and the code lets callers tell this
        // refusal apart from the others.
        Error error = Error::withCode(
            kShelfLifeErrorCode, i18n::pluralText(QStringLiteral("inventory:allocation.shelfLife"), months,
                                                  {{"sellable", quantityText(refusal.sellable)},
                                                   {"name", name},
                                                   {"count", QString::number(months)},
                                                   {"shortDated", quantityText(refusal.shortDated)}}));
        // The short-dated quantity is also placed in recordId as text so that a caller can offer
        // to use it.
        error.recordId = quantityText(refusal.shortDated);
        return error;
    }
    case PlanRefusal::Kind::UnknownBatch:
        return Error::notFound(i18n::text(QStringLiteral("inventory:batch.batchGone")));
    // Short and None both fall through to the shortage message below.
    case PlanRefusal::Kind::Short:
    case PlanRefusal::Kind::None:
        break;
    }
    QString message = tr("short", {{"name", name},
                                   {"sellable", quantityText(refusal.sellable)},
                                   {"requested", quantityText(requested)}});
    // When the plan reports expired rows, the message lists each one with its on hand and expiry
    // month.
    if (!refusal.expiredRows.isEmpty()) {
        QStringList gone;
        for (const BatchStockRow& row : refusal.expiredRows) {
            gone << tr("goneRow", {{"batch", batchLabel(row)},
                                   {"onHand", quantityText(row.onHand)},
                                   {"month", monthYearText(row.expiryDate)}});
        }
        message += tr("goneSuffix", {{"gone", gone.join(QStringLiteral(", "))}});
    }
    return Error::refused(message);
}

} // namespace

Result<Allocation> allocateBatches(data::Executor& db, const QString& businessId,
                                   const QList<SaleLine>& lines, const AllocationOptions& options)
{
    Allocation out;
    QSet<QString> tracked;
    QHash<QString, QString> names;
    // When the module is off, the tracked set stays empty and every line passes through unchanged.
    if (options.batchesModuleOn) {
        QStringList ids;
        for (const SaleLine& line : lines) {
            // Empty item ids, which are free-text lines, are never queried, and duplicate ids are
            // queried once.
            if (!line.itemId.isEmpty() && !ids.contains(line.itemId))
                ids << line.itemId;
        }
        // The ids are queried in groups of kBatchStockGroupSize so that each IN list stays
        // bounded; the business id is always the first parameter, followed by one placeholder per
        // id.
        for (qsizetype start = 0; start < ids.size(); start += kBatchStockGroupSize) {
            const QStringList group = ids.mid(start, kBatchStockGroupSize);
            QJsonArray params{businessId};
            for (const QString& id : group)
                params.append(id);
            Result<data::Rows> items = db.getAll(
                QStringLiteral(
                    "SELECT id, name FROM items WHERE user_id = ? AND id IN (%1) "
                    "AND COALESCE(type, '') <> 'service' AND COALESCE(tracking_mode, '') IN ('', 'batch')")
                    .arg(QStringList(group.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                params);
            if (!items)
                return items.error();
            for (const data::Row& row : *items) {
                tracked.insert(row.value(u"id").toString());
                names.insert(row.value(u"id").toString(), row.value(u"name").toString());
            }
        }
    }
    // This also covers lines whose items are all missing, belong to another business, are services
    // or are untracked.
    if (tracked.isEmpty()) {
        out.lines = lines;
        return out;
    }

    // A line split over batches shares its amount in the business currency's minor unit.
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, businessId);
    if (!unit)
        return unit.error();
    Result<QList<BatchStockRow>> stock =
        loadBatchStock(db, businessId, QStringList(tracked.cbegin(), tracked.cend()));
    if (!stock)
        return stock.error();
    QHash<QString, QList<BatchStockRow>> rowsByItem;
    for (const BatchStockRow& row : *stock)
        rowsByItem[row.itemId].append(row);

    QHash<QString, HeldQuantities> previous; // item -> batch -> quantity
    // Quantities are summed, so two previous lines of the same item and batch count as one
    // holding.
    for (const PreviousLine& line : options.previousLines)
        previous[line.itemId][line.batchId] += line.quantity;

    QHash<QString, HeldQuantities> held;
    QHash<QString, double> shortfalls;
    QStringList shortfallOrder;
    for (const SaleLine& line : lines) {
        if (!tracked.contains(line.itemId)) {
            out.lines.append(line);
            continue;
        }
        QString name = line.itemName.isEmpty() ? names.value(line.itemId) : line.itemName;
        // A quantity that is not finite or that rounds to 0 or less refuses the whole document;
        // the name falls back to a generic word when neither the line nor the item has one.
        if (!std::isfinite(line.quantity) || roundQuantity(line.quantity) <= 0) {
            return Error::invalid(tr("quantityRequired", {{"name", name.isEmpty() ? tr("thisItem") : name}}));
        }
        const QList<BatchStockRow>& rows = rowsByItem.value(line.itemId);
        const double quantity = roundQuantity(line.quantity);

        LinePlan plan;
        // operator[] creates an empty holding for items the previous document did not have.
        HeldQuantities& kept = previous[line.itemId];
        // A batch the document already held (its saved lines' stock is given back before this runs).
        const bool savedBatch = line.batchId && kept.contains(*line.batchId);
        // For example, if the previous document held 5 of batch B, a line asking 3 takes it
        // unchecked and leaves 2; a later line asking 4 of B fails this test and is planned
        // instead.
        if (line.batchId && kept.value(*line.batchId, 0.0) + kQuantityTolerance >= quantity) {
            kept[*line.batchId] = roundQuantity(kept.value(*line.batchId) - quantity);
            plan.parts.append({*line.batchId, quantity, false});
        } else {
            LinePlanOptions planOptions;
            planOptions.mode = options.mode;
            planOptions.today = options.today;
            planOptions.held = held.value(line.itemId);
            planOptions.chosenBatch = line.batchId;
            // A minimum or short-dated allowance applies only to automatic lines; a chosen batch
            // is planned without them.
            if (!line.batchId) {
                planOptions.minimum = options.minimum;
                planOptions.minimumMonths = options.minimumMonths;
                planOptions.allowShortDated = options.allowShortDated;
            }
            plan = planLine(rows, quantity, planOptions);
            if (plan.refused())
                return refusalError(plan.refusal, name, quantity, options.minimumMonths);
            if (savedBatch) {
                // An edited line that asks more of its saved batch than the document held is checked like
                // a new sale: the batch must hold it, never going below zero.
                const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const BatchStockRow& r) {
                    return r.batchId == *line.batchId;
                });
                // A batch missing from the rows counts as holding 0, so any quantity is refused as
                // short.
                const double onHand = row == rows.cend() ? 0.0 : row->onHand;
                const double available =
                    roundQuantity(onHand - held.value(line.itemId).value(*line.batchId, 0.0));
                if (available + kQuantityTolerance < quantity) {
                    PlanRefusal shortage;
                    shortage.kind = PlanRefusal::Kind::Short;
                    shortage.sellable = std::max(0.0, available);
                    return refusalError(shortage, name, quantity, options.minimumMonths);
                }
                // The saved holding is used up here, so later lines of the batch cannot take it
                // again without checks.
                kept[*line.batchId] = 0;
            }
        }

        // Only a lenient plan can end with a shortfall; shortfalls are totalled per item in the
        // order items first fall short.
        if (plan.shortfall > 0) {
            if (!shortfalls.contains(line.itemId))
                shortfallOrder << line.itemId;
            shortfalls[line.itemId] += plan.shortfall;
        }
        QList<double> quantities;
        for (const PlanPart& part : plan.parts)
            quantities << part.quantity;
        // splitAmount shares the line's amount over the part quantities in the business's minor
        // unit; a missing share reads as 0.
        const QList<double> amounts = documents::splitAmount(line.amount, quantities, *unit);
        for (qsizetype i = 0; i < plan.parts.size(); ++i) {
            const PlanPart& part = plan.parts.at(i);
            SaleLine split = line;
            split.batchId = part.batchId;
            split.quantity = part.quantity;
            split.amount = amounts.value(i);
            split.shortDated = part.shortDated;
            // A batch part takes the batch's number and its MRP, if any, and drops the expiry; a
            // No batch part keeps the line's own values.
            if (!part.batchId.isEmpty()) {
                const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const BatchStockRow& r) {
                    return r.batchId == part.batchId;
                });
                if (row != rows.cend()) {
                    split.batchNumber = row->batchNumber;
                    if (row->mrp)
                        split.mrp = row->mrp;
                }
                split.expiryDate.clear();
            }
            // Every part is added to held, including those from the saved-batch path, so later
            // lines of the same item plan around it.
            held[line.itemId][part.batchId] += part.quantity;
            out.lines.append(split);
        }
    }
    for (const QString& itemId : shortfallOrder)
        out.shortfalls.append({itemId, names.value(itemId), roundQuantity(shortfalls.value(itemId))});
    return out;
}

} // namespace core::inventory
