#pragma once

#include "core/result.h"
#include "host/result_row.h"
#include "purchase_types.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

namespace core::data {
class Executor;
}

namespace core::purchases {

// How a plan is checked: whole (each planned line's parts add up exactly to its quantity) or remaining
// (no line receives more than is still to come).
enum class PlanMode { Whole, Remaining };

// Checks a receipt plan against the purchase's lines (by id), failing with the first refusal (Invalid),
// each naming the item: a line missing or listed twice ("A line of this purchase is no longer there. Open
// the purchase again."); in whole mode a line without parts; a quantity that is not a positive number; a
// negative bonus, price or MRP; a discount outside 0 to 100; a date present but not a real YYYY-MM-DD date;
// whole mode, parts not adding up to the line quantity; remaining mode, parts above the quantity minus
// `receivedSoFar` of the line. Sums are compared after rounding to 3 decimals.
Status validateReceiptPlan(const QHash<QString, host::Row>& lines, const ReceiptPlan& plan, PlanMode mode,
                           const QHash<QString, double>& receivedSoFar = {});

// The receipt plan of a purchase received at creation or edited after receipt: for each non-bonus input
// line whose item is tracked and which has batch identity (batch number, expiry date or MRP above 0) or a
// batch id, one part with the whole quantity and the line's batch details and bonus. A batch id with empty
// details takes the details of that batch of the business. `lineIds` are the stored ids of the inputs, in
// the same order.
Result<ReceiptPlan> receiptPlanFromLines(data::Executor& db, const QString& businessId,
                                         const QList<PurchaseLineInput>& inputs, const QStringList& lineIds,
                                         const QSet<QString>& tracked);

// The functions below read a line as its JSON object (host::Row::toJsonObject()).

// Where a part's goods go: the batch id (NULL for No batch) and the batch number and MRP copied onto the
// line.
struct ResolvedBatch
{
    QJsonValue batchId;
    QJsonValue batchNumber;
    QJsonValue mrp;

    bool sameAs(const QJsonObject& line) const;
};

// The batch of a part of `line`: for a tracked item, a part with batch identity (batch number or expiry
// date given, or an MRP above 0 typed by the user) finds or creates its batch; without identity the goods
// go to No batch with the part's number and MRP. An untracked line keeps its own batch fields. Runs inside
// the caller's write job.
Result<ResolvedBatch> resolvePartBatch(data::Executor& db, const QString& businessId, const QJsonObject& line,
                                       bool tracked, const ReceiptPart& part, const QString& now);

// Whether a part changes the line's trade price or discount.
bool partChangesPrice(const QJsonObject& line, const ReceiptPart& part);

// The part's unit price and discount: its own when given, else the line's.
double partPrice(const QJsonObject& line, const ReceiptPart& part);
double partDiscount(const QJsonObject& line, const ReceiptPart& part);

// The cost of one unit of a part, bonus goods included: quantity x price x (1 - discount / 100) / (quantity +
// bonus), rounded to 4 decimals; nothing unless quantity and price are above 0.
std::optional<double> partCostPerUnit(double quantity, double price, double discountPercent, double bonus);

} // namespace core::purchases
