#pragma once

#include "core/result.h"
#include "host/result_row.h"
#include "purchase_types.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace core::data {
class Executor;
}

namespace core::purchases {

// The building blocks the purchase operations share. Each runs inside the caller's write job and touches
// only rows of the business.

// The purchase header of the business, or nothing when it is gone or another business's.
Result<std::optional<host::Row>> readPurchase(data::Executor& db, const QString& businessId,
                                              const QString& purchaseId);

// The purchase's lines in the order they were written (rowid).
Result<host::Rows> readPurchaseLines(data::Executor& db, const QString& businessId,
                                     const QString& purchaseId);

// Whether a purchase header counts for stock: not cancelled or returned, and received_at set (or, for a
// legacy row with stock_on_receipt 0 or NULL, the status received, paid or partial).
bool purchaseCountsForStock(const host::Row& header);

// Whether a line of a purchase is still waiting for goods: received_quantity not NULL and below quantity
// minus 0.0005.
bool lineIsPartlyReceived(const host::Row& line);

// Which of the items are under batch tracking: the business profile's batch module is on, the item is the
// business's, not a service, and its tracking mode is empty or "batch".
Result<QSet<QString>> trackedItemIds(data::Executor& db, const QString& businessId,
                                     const QStringList& itemIds);

// Whether the business profile's batch module is on.
Result<bool> batchModuleOn(data::Executor& db, const QString& businessId);

// Recomputes the stock of the items and the balance of the parties from their formulas.
Status recomputeDocumentEffects(data::Executor& db, const QString& businessId, const QStringList& itemIds,
                                const QStringList& partyIds, const QString& now);

// Writes one invoice_history row of type "purchase" for the purchase.
Status writePurchaseHistory(data::Executor& db, const PurchaseContext& context, const QString& purchaseId,
                            const QString& action, const QString& description,
                            std::optional<QJsonObject> oldValues, std::optional<QJsonObject> newValues);

// Refuses item ids that belong to another business ("Item not found", NotFound). Unknown ids (items that
// were deleted) pass: the line keeps its stored name.
Status checkItemsOfBusiness(data::Executor& db, const QString& businessId, const QStringList& itemIds);

// Inserts a purchase_invoice_items row from column values (fixed column names of this module, never outside
// input); a new id is given when `columns` has none. Answers the id.
Result<QString> insertPurchaseLine(data::Executor& db, QJsonObject columns);

// Money with two decimals as history texts write it ("12.5" -> "12.50").
QString moneyText(double amount);

// Quantities rounded to 3 decimals.
double roundQty(double value);

} // namespace core::purchases
