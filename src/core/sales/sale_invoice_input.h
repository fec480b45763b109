#pragma once

#include "core/documents/document_totals.h"

#include <QList>
#include <QString>
#include <optional>

namespace core::sales {

// What the invoice form (or the point of sale) hands to createInvoice and updateInvoice: plain values,
// as typed. The operations copy names and units from the items, compute every amount and split lines
// over batches themselves.

// One line as the form shows it.
struct SaleLineInput
{
    QString itemId;        // empty: a free-text line that touches no stock
    QString itemName = {}; // used only when the item is not found
    QString unit = {};
    QString description = {};
    double quantity = 0; // above 0
    double unitPrice = 0;
    double discountPercent = 0; // 0 to 100
    double taxPercent = 0;
    std::optional<double> mrp = std::nullopt;
    // A batch chosen on the line: an id, an empty text for No batch, or nothing to allocate first expiry
    // first.
    std::optional<QString> batchId = std::nullopt;
    QString batchNumber = {};
    QString expiryDate = {}; // the typed expiry of No batch stock
};

// The payment taken with a new invoice. `status` is "unpaid" (no payment), "partial" (the amount given)
// or "paid" (the whole total).
struct InitialPayment
{
    QString status = QStringLiteral("unpaid");
    double amount = 0;
    QString mode = QStringLiteral("cash"); // cash, bank, card, ach, cheque, other
    QString bankAccountId = {};            // mode bank: the account the money went into
    QString chequeNumber = {};
    QString chequeDate = {};
    QString bankName = {};
    QString referenceNumber = {};
};

// The header and lines of a sale invoice.
struct SaleInvoiceInput
{
    QString invoiceNumber; // drawn from the sale_invoice counter by the page before saving
    QString invoiceName = {};
    QString customerId = {}; // empty: a walk-in sale (point of sale only)
    QString date;            // YYYY-MM-DD
    QString dueDate = {};    // empty: the invoice date
    documents::DocumentDiscount discount = {};
    QString status = QStringLiteral("unpaid"); // the status asked for when nothing is paid
    QString notes = {};
    QString terms = {};
    QString transportName = {};
    QString deliveryDate = {};
    QString deliveryLocation = {};
    QString patientName = {};
    QString doctorName = {};
    QString prescriptionNumber = {};
    QList<SaleLineInput> lines;
    InitialPayment payment = {}; // createInvoice only
};

} // namespace core::sales
