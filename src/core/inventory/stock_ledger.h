#pragma once

#include "core/result.h"

#include <QList>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::inventory {

// Every movement of one item's stock, as the stock ledger lists it.
struct LedgerEntry
{
    enum class Kind { Purchase, Sale, SalesReturn, Adjusted, Moved, SupplierReturn, Opening };

    Kind kind = Kind::Opening;
    QString date;      // the local calendar date, YYYY-MM-DD (timestamps converted)
    QString sortKey;   // the stored date or timestamp, for the order within a day
    QString reference; // document number; empty for manual rows and the opening row
    QString party;     // supplier, customer or user name
    double quantity = 0;
    std::optional<double> price;
    QString status; // the document's status, "approved", "completed", or empty
    bool counted = false;
    std::optional<double> balance; // counted rows only: the running balance up to this row
    QString batchId;               // the batch the line names (a batch of this item), else empty
    QString batchLabel;
};

// The item's movements from six sources: purchase lines (received quantity when given, else quantity; a
// received quantity of 0 left out), sale lines (negative), return credit note lines, stock_adjusted and
// batch_moved history rows, purchase return lines (negative), and the opening stock when not 0. Newest
// first by date; on one date the opening row comes last. Counted rows follow the stock formula; the balance
// runs from the oldest counted row upward (6 decimals), so the newest balance equals the formula stock.
// Every read is limited to the business; an item of another business has no entries.
Result<QList<LedgerEntry>> loadStockLedger(data::Adapter& adapter, const QString& businessId,
                                           const QString& itemId);

} // namespace core::inventory
