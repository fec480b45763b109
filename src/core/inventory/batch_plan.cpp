/*
 * Decides which stock rows of one item a sale line draws on. availability sorts the rows into
 * first-expiry order and splits them into candidates, short-dated rows and expired rows, working
 * out what each still offers after the quantities held by earlier lines. greedyPlan then takes
 * from the candidates in that order. planLine combines the two with the chosen-batch, shelf-life
 * and strict or lenient rules, and returns parts, a shortfall or a refusal. Each sum and
 * difference is rounded with roundQuantity so that totals do not drift.
 */
#include "batch_plan.h"

#include "batch_expiry.h"
#include "stock_numbers.h"

#include <algorithm>
#include <cmath>

namespace core::inventory {

Availability availability(const QList<BatchStockRow>& rows, const HeldQuantities& held, const QDate& today,
                          const std::optional<QString>& minimum)
{
    Availability out;
    // Sorting first means candidates and shortDated keep first-expiry order, which greedyPlan
    // relies on.
    for (const BatchStockRow& row : inFirstExpiryOrder(rows)) {
        // A batch that no earlier line used holds 0, so on hand 10 with 4 held leaves 6 available.
        const double available = roundQuantity(row.onHand - held.value(row.batchId, 0.0));
        // Each row of the list gets an entry, including expired and exhausted rows, so later
        // lookups by batch id find a value.
        out.available.insert(row.batchId, available);
        // The test uses on hand, not the available amount, so an expired row that earlier lines
        // fully hold is still named.
        if (isExpired(row.expiryDate, today)) {
            if (row.onHand > 0)
                out.expired.append(row);
            continue;
        }
        // Rows with nothing left, or with more held than on hand, join neither list.
        if (available <= 0)
            continue;
        if (!minimum || meetsMinimum(row.expiryDate, *minimum)) {
            out.candidates.append(row);
            out.sellable += available;
        } else {
            out.shortDated.append(row);
            out.shortDatedQuantity += available;
        }
    }
    // The totals are rounded once more after summing, because repeated additions such as 0.1 + 0.2
    // carry binary noise.
    out.sellable = roundQuantity(out.sellable);
    out.shortDatedQuantity = roundQuantity(out.shortDatedQuantity);
    return out;
}

GreedyPlan greedyPlan(const Availability& availability, double quantity)
{
    GreedyPlan plan;
    // Walking stops once nothing remains: with candidates offering 3 and 5 and a quantity of 6,
    // the parts are 3 and 3.
    double remaining = roundQuantity(quantity);
    for (const BatchStockRow& row : availability.candidates) {
        if (remaining <= 0)
            break;
        // available.value gives 0 for an id it does not hold, and a part of 0 is skipped.
        const double take = roundQuantity(std::min(remaining, availability.available.value(row.batchId)));
        if (take <= 0)
            continue;
        plan.parts.append({row.batchId, take, false});
        remaining = roundQuantity(remaining - take);
    }
    // With candidates offering 3 and 2 and a quantity of 7, the parts 3 and 2 become 3 and 4 with
    // a shortfall of 2; with no candidates, the whole 7 becomes one No batch part.
    if (remaining > 0) {
        plan.shortfall = remaining;
        if (plan.parts.isEmpty())
            plan.parts.append({QString(), remaining, false});
        else
            plan.parts.last().quantity = roundQuantity(plan.parts.last().quantity + remaining);
    }
    return plan;
}

namespace {

// Carries the expired rows so the message can name stock that exists but cannot be sold.
PlanRefusal shortRefusal(double sellable, const Availability& stock)
{
    PlanRefusal refusal;
    refusal.kind = PlanRefusal::Kind::Short;
    refusal.sellable = roundQuantity(sellable);
    refusal.expiredRows = stock.expired;
    return refusal;
}

// Short-dated rows for a sale that may use them: latest expiry first, rows without expiry after dated ones.
QList<BatchStockRow> latestExpiryFirst(QList<BatchStockRow> rows)
{
    // Dated rows come before undated ones and later dates come first, so the rows nearest the
    // customer's minimum are used before shorter ones.
    std::stable_sort(rows.begin(), rows.end(), [](const BatchStockRow& a, const BatchStockRow& b) {
        const QString ea = expiryKey(a.expiryDate);
        const QString eb = expiryKey(b.expiryDate);
        if (ea.isEmpty() != eb.isEmpty())
            return eb.isEmpty();
        return ea > eb;
    });
    return rows;
}

} // namespace

LinePlan planLine(const QList<BatchStockRow>& rows, double quantity, const LinePlanOptions& options)
{
    LinePlan plan;
    // NaN, infinity and any quantity that rounds to 0 or less give an empty plan with no refusal.
    if (!std::isfinite(quantity) || roundQuantity(quantity) <= 0)
        return plan;
    quantity = roundQuantity(quantity);

    // Held quantities and the minimum are not consulted for a chosen batch.
    if (options.chosenBatch) {
        const auto chosen = std::find_if(rows.cbegin(), rows.cend(), [&](const BatchStockRow& row) {
            return row.batchId == *options.chosenBatch;
        });
        if (chosen == rows.cend()) {
            plan.refusal.kind = PlanRefusal::Kind::UnknownBatch;
            return plan;
        }
        // The expired row is copied into the refusal so the message can show it.
        if (isExpired(chosen->expiryDate, options.today)) {
            plan.refusal.kind = PlanRefusal::Kind::ExpiredChoice;
            plan.refusal.chosen = *chosen;
            return plan;
        }
        plan.parts.append({chosen->batchId, quantity, false});
        return plan;
    }

    const Availability stock = availability(rows, options.held, options.today, options.minimum);
    const GreedyPlan greedy = greedyPlan(stock, quantity);
    // A plan that the candidates fully cover is used as it is, in either mode.
    if (greedy.shortfall <= 0) {
        plan.parts = greedy.parts;
        return plan;
    }

    // This branch applies only when stock below the customer's minimum could help with the
    // shortfall.
    if (options.minimum && stock.shortDatedQuantity > 0) {
        const double reachable = roundQuantity(stock.sellable + stock.shortDatedQuantity);
        // Example: candidates offer 6, short-dated rows offer 3 and the quantity is 10; reachable
        // is 9, which is less than 10, so strict mode refuses Short with sellable 9.
        if (options.mode == AllocationMode::Strict && reachable < quantity) {
            plan.refusal = shortRefusal(reachable, stock);
            return plan;
        }
        // Both amounts are reported so the user can choose to allow short-dated stock.
        if (!options.allowShortDated) {
            plan.refusal.kind = PlanRefusal::Kind::ShelfLife;
            plan.refusal.sellable = stock.sellable;
            plan.refusal.shortDated = stock.shortDatedQuantity;
            return plan;
        }
        // The candidates are walked again instead of reusing greedy.parts, because the greedy plan
        // has already folded its shortfall into its last part.
        double remaining = quantity;
        for (const BatchStockRow& row : stock.candidates) {
            const double take = roundQuantity(std::min(remaining, stock.available.value(row.batchId)));
            if (take > 0) {
                plan.parts.append({row.batchId, take, false});
                remaining = roundQuantity(remaining - take);
            }
        }
        // Continuing the example in lenient mode with permission: the candidates give 6, the
        // short-dated rows give 3 marked short-dated, and 1 remains.
        for (const BatchStockRow& row : latestExpiryFirst(stock.shortDated)) {
            if (remaining <= 0)
                break;
            const double take = roundQuantity(std::min(remaining, stock.available.value(row.batchId)));
            if (take > 0) {
                plan.parts.append({row.batchId, take, true});
                remaining = roundQuantity(remaining - take);
            }
        }
        if (remaining > 0) {
            // When expired stock exists, the partial plan is dropped and the refusal reports the
            // reachable total of candidates plus short-dated rows.
            if (!stock.expired.isEmpty()) {
                plan.parts.clear();
                plan.refusal = shortRefusal(reachable, stock);
                return plan;
            }
            // In strict mode, reaching this point means reachable already covered the quantity, so
            // a remainder is kept as a shortfall only in lenient mode.
            plan.shortfall = remaining;
            if (plan.parts.isEmpty())
                plan.parts.append({QString(), remaining, false});
            else
                plan.parts.last().quantity = roundQuantity(plan.parts.last().quantity + remaining);
        }
        return plan;
    }

    // When short-dated rows cannot help, strict mode or any expired stock refuses with the
    // candidates' total.
    if (options.mode == AllocationMode::Strict || !stock.expired.isEmpty()) {
        plan.refusal = shortRefusal(stock.sellable, stock);
        return plan;
    }
    // Lenient mode keeps the greedy parts, whose last part already carries the shortfall.
    plan.parts = greedy.parts;
    plan.shortfall = greedy.shortfall;
    return plan;
}

} // namespace core::inventory
