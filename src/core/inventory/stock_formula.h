#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace core::data {
class Executor;
}

namespace core::inventory {

// The stock formula. An item's cached stock_quantity is
//   opening_stock (NULL as 0)
//   + purchase lines whose invoice counts for stock (received_quantity when not NULL, else quantity)
//   - sale lines of invoices that are neither cancelled nor returned
//   + credit note lines whose credit note's reason is 'return'
//   - every purchase return line
//   + `adjustment` of the item's stock_adjusted history rows whose new_values is valid JSON,
// rounded to 3 decimals. A purchase invoice counts when its status is neither cancelled nor returned and
// either received_at is set, or stock_on_receipt is 0 or NULL and the status is received, paid or partial.
// Lines and documents count only when they belong to the item's business; a line whose item_id is NULL
// counts for nobody. A service always holds 0.

// How many ids one statement names at most.
constexpr qsizetype kStockIdGroupSize = 500;

// Rewrites stock_quantity and updated_at (= `now`) of the given items of the business from the formula,
// set-based, never one statement per item: one UPDATE per kStockIdGroupSize distinct non-empty ids (one
// over a JSON id set when there are more), each item's movements read from its few movement totals
// (stock_movement_totals.h), never from its history. Then one UPDATE zeroes the services whose stock is
// not 0. Ids of other businesses or unknown ids change nothing. Runs inside the caller's write job; every
// operation that writes stock lines calls it after its writes.
Status recomputeItemStock(data::Executor& db, const QString& businessId, const QStringList& itemIds,
                          const QString& now);

// As recomputeItemStock, for every item of the business.
Status recomputeBusinessStock(data::Executor& db, const QString& businessId, const QString& now);

// A read of what the formula gives for every item of the business, summed from the documents themselves
// (not from the movement totals), without writing anything: columns id, type, stock_quantity (the cached
// value) and formula_stock. For checks and reports.
QString formulaStockSql();

// The SQL expression of an item's formula stock summed from its documents and history, for an `items` row
// aliased `i`. Its one placeholder-free text can be used in UPDATE ... SET and in SELECT lists alike.
QString formulaStockExpression();

// The same value from the item's movement totals (what recomputeItemStock writes): opening stock plus its
// totals without the batch moves, rounded to 3 decimals. Placeholder-free, over an `items` row aliased `i`.
QString totalsStockExpression();

// The SQL fragment for "this purchase invoice counts for stock", over a purchase_invoices alias.
QString purchaseCountsCondition(const QString& alias);

// The numeric `adjustment` of an item_history row's new_values, over an item_history alias (the one
// place that reads history JSON in SQL).
QString historyAdjustmentExpression(const QString& alias);

} // namespace core::inventory
