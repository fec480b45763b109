#pragma once

#include "batch_plan.h"
#include "core/result.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace core::data {
class Executor;
}

namespace core::inventory {

// One line of a document as allocation sees it. `fields` carries the line's other columns unchanged.
struct SaleLine
{
    QString itemId; // empty: a free-text line
    QString itemName;
    double quantity = 0;
    std::optional<QString> batchId; // a chosen batch; an empty text chooses No batch; nothing: automatic
    QString batchNumber;
    std::optional<double> mrp;
    QString expiryDate;
    double amount = 0;
    bool shortDated = false; // set on parts taken from short-dated stock
    QJsonObject fields;
};

// A line of the document being replaced (editing a saved document).
struct PreviousLine
{
    QString itemId;
    QString batchId; // empty for No batch
    double quantity = 0;
};

struct AllocationOptions
{
    AllocationMode mode = AllocationMode::Strict;
    QDate today;
    bool batchesModuleOn = false; // the profile's batches module
    QList<PreviousLine> previousLines;
    std::optional<QString> minimum; // the customer's minimum expiry (shelfLifeMinimum)
    int minimumMonths = 0;
    bool allowShortDated = false;
};

struct ItemShortfall
{
    QString itemId;
    QString itemName;
    double quantity = 0;
};

struct Allocation
{
    QList<SaleLine> lines;
    QList<ItemShortfall> shortfalls; // lenient mode
};

// The error code of a shelf-life refusal (besides its message it carries the short-dated quantity in
// Error::recordId as text, for the screen's "Use shorter batches").
inline constexpr char kShelfLifeErrorCode[] = "shelf_life";

// Splits the lines of one document over batches, in their order, inside the caller's write job:
// 1. lines whose item is missing, not the business's, or not under batch tracking (module off, a service,
//    or tracking mode "none") pass unchanged;
// 2. the tracked items' stock rows are read once; previous lines are collected per item and batch;
// 3. a tracked line whose quantity is not above 0 is refused ("Quantity for "{{name}}" must be greater
//    than zero."); a line naming a batch (or No batch) that the previous lines still hold at least its
//    quantity of keeps it without checks and uses that quantity up; any other line is planned (planLine)
//    with the quantities earlier lines of the same item hold and its chosen batch or the minimum; a line
//    that asks more of a batch the previous lines named than they still hold is refused as short when the
//    batch (its stock less what earlier lines hold) cannot cover it: an edit never takes a batch below
//    zero;
// 4. refusals become errors: an expired chosen batch "Batch {{batch}} of "{{name}}" has expired (Expiry:
//    {{date}}). Cannot sell expired items."; shelf life "Only {{sellable}} of {{name}} have {{count}}+
//    months left for this customer. {{shortDated}} more are in shorter batches." (code shelf_life);
//    otherwise "Insufficient sellable stock for "{{name}}". Sellable: {{sellable}}, Requested:
//    {{requested}}." with " Expired and not sold: {{gone}}." when expired stock exists;
// 5. each part becomes a line with its batch id, the batch's number (No batch: the line's own), the
//    batch's MRP when it has one (else the line's), its quantity, its share of the amount (splitAmount)
//    and no expiry when it is a batch; its quantity is added to the held quantities;
// 6. lenient shortfalls are summed per item.
Result<Allocation> allocateBatches(data::Executor& db, const QString& businessId,
                                   const QList<SaleLine>& lines, const AllocationOptions& options);

} // namespace core::inventory
