#pragma once

#include "core/documents/document_totals.h"
#include "core/result.h"
#include "sale_context.h"
#include "sale_invoice_input.h"

#include <QDate>
#include <QList>
#include <QString>

namespace core::data {
class Adapter;
} // namespace core::data

namespace core::sales {

// Estimates (quotations): priced like sale invoices by computeDocumentTotals, but saving one moves no
// stock and changes no balance. Each operation is one write job scoped to the context's business: an
// estimate, party or item of another business is not found, never read or changed. Refusals carry ready,
// translated messages and leave nothing written.

// The statuses an estimate can be saved with (converted is set only by converting).
inline constexpr const char* kEstimateStatuses[] = {"draft", "sent", "accepted", "rejected", "expired"};

// The header and lines of an estimate as the form hands them over. Line batches are ignored for
// stock (an estimate holds no stock); a line's batch number and MRP are kept as typed.
struct EstimateInput
{
    QString estimateNumber;  // drawn from the estimate counter by the page; kept when updating
    QString customerId = {}; // empty: a walk-in customer
    QString date;            // YYYY-MM-DD
    QString validUntil = {}; // YYYY-MM-DD; empty: the date + 30 days
    QString status = QStringLiteral("draft");
    documents::DocumentDiscount discount = {};
    QString notes = {};
    QString terms = {};
    QString patientName = {};
    QString doctorName = {};
    QString prescriptionNumber = {};
    QList<SaleLineInput> lines;
};

// createEstimate: refuses no lines ("Please add at least one item to the estimate"), a line without item,
// with quantity 0 or less or a negative price ("Please fix invalid items before creating estimate"), a
// status other than those above, a party of another business, and a number the business already uses
// ignoring case. Inserts the header (party name, or "Walk-in Customer"; the active branch), the lines with
// their line amounts and the `created` history row. Answers the new id.
Result<QString> createEstimate(data::Adapter& adapter, const SaleContext& context,
                               const EstimateInput& estimate);

// updateEstimate: the stored estimate ("Estimate not found") gets every header field but its number, and
// its lines are replaced; history `updated`. A converted estimate stays converted with its invoice.
Status updateEstimate(data::Adapter& adapter, const SaleContext& context, const QString& id,
                      const EstimateInput& estimate);

// updateEstimateStatus: sets one of the statuses above, history `status_changed`. Refused: a converted
// estimate (deleting its invoice gives it back), and accepting or rejecting a sent estimate that has
// expired (isEstimateExpired).
Status updateEstimateStatus(data::Adapter& adapter, const SaleContext& context, const QString& id,
                            const QString& status);

// What converting needs besides the stored estimate.
struct EstimateConversion
{
    QString estimateId;
    QString customerId = {}; // a party chosen now (required when the estimate has none)
    QString dueDate = {};    // empty: today
    QString patientName = {};
    QString doctorName = {};
    QString prescriptionNumber = {};
    bool allowShortDated = false; // the shelf-life rule may take the rest from shorter batches
};

// convertEstimateToInvoice, in one write job: refuses an estimate that is not the business's, one that
// is converted already or not accepted, and one without a party ("Choose a customer before converting
// this estimate to an invoice"). Draws the next sale_invoice number, inserts an unpaid invoice dated today
// with the estimate's amounts, bill discount, texts, the prescription fields given and the estimate's
// branch, its lines through the stock check and batch split of sale invoices (every line on automatic
// batch choice; the party's shelf-life rule), which also takes the stock; adds the total to the party's
// balance; sets the estimate converted with the invoice, party and its name; writes the invoice's
// `created` row ("Invoice <number> created from Estimate <estimate number>") and the estimate's
// `converted` row. Any refusal (stock, shelf life, credit limit) leaves nothing written, the counter
// included. Answers the new invoice id.
Result<QString> convertEstimateToInvoice(data::Adapter& adapter, const SaleContext& context,
                                         const EstimateConversion& conversion);

// deleteEstimate: moves the estimate with its lines to the trash (kind estimate), deletes them and writes
// the `deleted` history row. `forGood` as in deleteWithTrash.
Status deleteEstimate(data::Adapter& adapter, const SaleContext& context, const QString& id,
                      bool forGood = false);

// Whether an estimate counts as expired: status `expired`, or `draft` or `sent` with a validity date
// before today.
bool isEstimateExpired(const QString& status, const QString& validUntil, const QDate& today);

// Whether a sent estimate is marked "Expiring Soon": 0 to 3 days from today to its validity date.
bool isEstimateExpiringSoon(const QString& status, const QString& validUntil, const QDate& today);

// Whether the status actions offer accepting and rejecting (a sent estimate that has not expired),
// sending (a draft, expired or not) and converting (an accepted estimate, even past its date).
bool estimateMaySend(const QString& status);
bool estimateMayDecide(const QString& status, const QString& validUntil, const QDate& today);
bool estimateMayConvert(const QString& status);

} // namespace core::sales
