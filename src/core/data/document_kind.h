#pragma once

#include <QString>
#include <optional>

namespace core::data {

// The kinds of numbered document. Each has its own counter in sequence_counters, keyed by its key word.
enum class DocumentKind {
    SaleInvoice,     // sale_invoice, INV-
    PurchaseInvoice, // purchase_invoice, PUR-
    Estimate,        // estimate, EST-
    CreditNote,      // credit_note, CN-
    PurchaseReturn,  // purchase_return, DN-
    PaymentIn,       // payment_in, REC-
    PaymentOut,      // payment_out, PAY-
    Expense,         // expense, EXP-
    Cheque,          // cheque, CHQ- (a counter no document draws from)
};

// The kind's key word, as counters are keyed ("sale_invoice").
QString documentKindKey(DocumentKind kind);

// The kind with that key word, or nothing for an unknown word.
std::optional<DocumentKind> documentKindFromKey(const QString& key);

// The prefix a counter of this kind starts with ("INV-").
QString defaultDocumentPrefix(DocumentKind kind);

} // namespace core::data
