/*
 * Checks whether a document number is already used by one owner for one kind of document.
 * numberColumn maps the kind to its table, number column and message key. isDocumentNumberTaken
 * queries through the caller's executor, ignoring case, and ensureDocumentNumberFree turns a match
 * into an Error with the kind's message. Cheque has no table, so both its query and its message
 * fall back to the generic unexpected-error text.
 */
#include "document_number_uniqueness.h"

#include "adapter.h"
#include "core/i18n/catalog.h"

#include <QLoggingCategory>

namespace core::data {

namespace {

Q_LOGGING_CATEGORY(lcUniqueness, "korvane.numbering")

struct NumberColumn
{
    const char* table = nullptr;
    const char* column = nullptr;
    const char* messageKey = nullptr;
};

NumberColumn numberColumn(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::SaleInvoice:
        return {"sale_invoices", "invoice_number", "sales:errors.invoiceNumberExists"};
    case DocumentKind::PurchaseInvoice:
        return {"purchase_invoices", "invoice_number", "layout:errors.purchaseInvoiceExists"};
    case DocumentKind::Estimate:
        return {"estimates", "estimate_number", "sales:errors.estimateNumberExists"};
    case DocumentKind::CreditNote:
        return {"credit_notes", "credit_note_number", "sales:errors.creditNoteNumberExists"};
    case DocumentKind::PurchaseReturn:
        return {"purchase_returns", "return_number", "purchases:errors.returnNumberExists"};
    case DocumentKind::PaymentIn:
        return {"payment_ins", "receipt_number", "sales:errors.receiptNumberExists"};
    case DocumentKind::PaymentOut:
        return {"payment_outs", "payment_number", "purchases:errors.paymentNumberExists"};
    case DocumentKind::Expense:
        return {"expenses", "expense_number", "purchases:errors.expenseNumberExists"};
    case DocumentKind::Cheque:
        break;
    }
    // Cheque, and any value outside the switch, gets an entry whose pointers are all null.
    return {};
}

} // namespace

Result<bool> isDocumentNumberTaken(Executor& db, DocumentKind kind, const QString& ownerId,
                                   const QString& number)
{
    const NumberColumn where = numberColumn(kind);
    // With no table to search, a warning is logged and a generic error is returned instead of
    // running a query.
    if (!where.table) {
        qCWarning(lcUniqueness) << "no document carries numbers of" << documentKindKey(kind);
        return Error{i18n::text(QStringLiteral("layout:errors.unexpected"))};
    }
    // Table and column names come from the list above, never from the caller. Selecting id (not in the
    // (user_id, number) index) lets the planner take the LOWER(number) index where one exists.
    const QString sql = QStringLiteral("SELECT id FROM %1 WHERE user_id = ? AND LOWER(%2) = LOWER(?) LIMIT 1")
                            .arg(QLatin1String(where.table), QLatin1String(where.column));
    // LOWER is applied to both sides, so "inv-7" matches a stored "INV-7". Inside a write job the
    // executor also sees numbers that job has not yet committed.
    Result<std::optional<Row>> found = db.get(sql, {ownerId, number});
    if (!found)
        return found.error();
    // True when any row was found; LIMIT 1 stops the search at the first match.
    return found->has_value();
}

Status ensureDocumentNumberFree(Executor& db, DocumentKind kind, const QString& ownerId,
                                const QString& number)
{
    Result<bool> taken = isDocumentNumberTaken(db, kind, ownerId, number);
    if (!taken)
        return taken.error();
    // A taken number becomes an error with the kind's own message. A failed query is passed on
    // unchanged.
    if (*taken)
        return Error{documentNumberExistsMessage(kind, number)};
    return {};
}

QString documentNumberExistsMessage(DocumentKind kind, const QString& number)
{
    const NumberColumn where = numberColumn(kind);
    if (!where.messageKey)
        return i18n::text(QStringLiteral("layout:errors.unexpected"));
    // The number fills the message's "number" placeholder.
    return i18n::text(QString::fromLatin1(where.messageKey), {{QStringLiteral("number"), number}});
}

} // namespace core::data
