#pragma once

#include "core/inventory/batch_allocation.h"
#include "core/result.h"
#include "sale_context.h"
#include "sale_invoice_input.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace core::data {
class Executor;
}

namespace core::sales {

// One line as it will be stored: a form line, or one batch part of it.
struct StoredSaleLine
{
    SaleLineInput line; // the form line (its batch fields replaced by the part's)
    QString itemId;     // empty when the item is unknown to the business (stored as NULL)
    QString itemName;   // the item's name, else the typed one, else "Unknown Item"
    QString unit;       // the item's unit, else the typed one, else "pcs"
    double quantity = 0;
    double amount = 0; // its share of the line amount
    QString batchId;   // empty: No batch
    QString batchNumber;
    std::optional<double> mrp;
    QString expiryDate; // only without a batch
};

// What the stock check found and planned.
struct SaleStockPlan
{
    QList<StoredSaleLine> lines;
    QStringList itemIds;             // the known items on the lines
    QHash<QString, double> decrease; // product item id -> quantity sold (form lines)
};

// The stock check and batch split of sale lines, inside the caller's write job (today from the clock):
// 1. reads the business's items on the lines (unknown ids become lines without item);
// 2. refuses an expired item without batch tracking ("Item "{{name}}" has expired (Expiry: {{date}}).
//    Cannot sell expired items.", with the expiry-field hint when the profile hides that field) and a
//    product whose stock is below the line's quantity, each line on its own ("Insufficient stock for
//    "{{name}}". Available: {{available}}, Requested: {{requested}}");
// 3. with the batches module on, passes the lines to allocateBatches in strict mode with the party's shelf
//    life and `previous` (the stored lines of an invoice being edited); tracked items come back split;
// `lineAmounts` are the form lines' amounts in order; `allowShortDated` lets the shelf-life rule take the
// rest from shorter batches instead of refusing. Refusals are Refused (or Invalid) errors.
Result<SaleStockPlan> planSaleStock(data::Executor& db, const SaleContext& context, const QString& customerId,
                                    const QList<SaleLineInput>& lines, const QList<double>& lineAmounts,
                                    const QList<inventory::PreviousLine>& previous,
                                    bool allowShortDated = false);

// Takes the plan's quantities out of the cached stock of its products (one statement), inside the caller's
// write job: step 4 of the check, so that createInvoice needs no recompute.
Status decreaseSaleStock(data::Executor& db, const QString& organisationId, const SaleStockPlan& plan,
                         const QString& now);

// Inserts the stored lines of an invoice, a few statements for the whole document.
Status insertSaleLines(data::Executor& db, const QString& organisationId, const QString& invoiceId,
                       const QList<StoredSaleLine>& lines);

} // namespace core::sales
