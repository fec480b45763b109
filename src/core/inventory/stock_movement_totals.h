#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace core::data {
class Executor;
}

namespace core::inventory {

// The running totals of stock movements, one row per (business, item, batch id as the line stores it, ''
// for none) in the table `stock_movement_totals`, kept by SQLite triggers on every table that moves stock,
// so they are right after any write, whatever wrote it:
//   quantity          counted purchase lines (received_quantity, else quantity) - counted sale lines
//                     + return credit note lines - purchase return lines + `adjustment` of stock_adjusted
//                     and batch_moved history rows;
//   moved             the batch_moved part of quantity (an item's total leaves it out);
//   purchase_value    counted purchase quantity x unit price (0 for bonus lines) x (1 - discount% / 100);
//   purchase_quantity counted purchase quantity.
// A line counts by its document exactly as in the stock formula (purchase counting for stock, sale neither
// cancelled nor returned, credit note with reason `return`); a line whose document is missing counts
// nothing until the document arrives, so lines and documents may be written and deleted in any order.
// Lines without item or business count for nobody. Which batch row a total belongs to (its batch id must
// be a batch of the same item, else No batch) is decided by the reader, so creating or deleting batches
// never touches the totals. Rows whose movements are all gone stay with totals of (about) 0.
//
// Totals are sums of REAL values: compare them with the quantity tolerance, never exactly.

// The table's name.
QString stockTotalsTable();

// The statements that create the table (if missing) and every trigger, in order.
QStringList stockTotalsSchemaStatements();

// The names of the triggers this build installs. Their names carry the version of their rules, so a build
// with other rules finds the old ones missing and installs (and refills) anew.
QStringList stockTotalsTriggerNames();

// Statements that drop every trigger of the totals, of this or any earlier version (names starting with
// the common prefix, as read from the schema: pass the names found).
QStringList dropStockTotalsTriggerStatements(const QStringList& installedNames);

// The LIKE pattern that finds the totals' triggers of any version in sqlite_master.
QString stockTotalsTriggerPattern();

// The statements that refill the totals from the documents, set-based: for one business (one placeholder,
// the business id, in each statement) or, with an empty id, for every business (no placeholders).
QStringList refillStockTotalsStatements(bool oneBusiness);

// The tables whose rows the totals are made of (lines, their documents and item history).
QStringList stockTotalsSourceTables();

// While a bulk rewrite of one business's movements runs (a restore), the triggers are dropped so rows go
// in without per-row work; resumeStockTotals puts them back and refills that business's totals in one
// pass. Both run inside the caller's write job, so a failure rolls the triggers back with everything else.
// Only the business named may change in between (deleting every row of it included).
Status suspendStockTotals(data::Executor& db);
Status resumeStockTotals(data::Executor& db, const QString& businessId);

} // namespace core::inventory
