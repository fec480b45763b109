#pragma once

#include "core/data/sql_query.h"
#include "core/documents/document_totals.h"
#include "core/result.h"
#include "host/result_row.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::sales {

// The reads of sale invoices: the list with its effective status, totals, one invoice with its lines, and
// the figures shown on the detail and on printed documents.

// The effective status of an invoice row aliased `alias`, as an SQL expression with one placeholder for
// today's local date (YYYY-MM-DD): an invoice that is not cancelled, returned, draft or ordered, with more
// than 0.005 due and a due date (its date when it has none; first ten characters) before today is
// "overdue"; a stored overdue otherwise reads paid (nothing due), partial (something paid) or unpaid; any
// other status reads as stored.
QString effectiveStatusExpression(const QString& alias);

struct InvoiceFilter
{
    QString status = {}; // compared with the effective status; empty: all
    QString customerId = {};
    QString dateFrom = {}; // inclusive, on `date`
    QString dateTo = {};
    QString search = {};       // invoice number or party name containing the text (search rule)
    QString viewedBranch = {}; // the branch being viewed (the business id for the main branch); empty: all
};

// The invoices of the business for the filter, with a column `effective_status`, by date descending then
// newest entry first. `limit` above 0 reads a page of that many rows from `offset`.
data::SqlQuery invoiceListQuery(const QString& organisationId, const InvoiceFilter& filter,
                                const QDate& today, int limit = 0, int offset = 0);

// The number of invoices for the filter (column `count`).
data::SqlQuery invoiceCountQuery(const QString& organisationId, const InvoiceFilter& filter,
                                 const QDate& today);

// The totals for the filter: columns `revenue` (totals of invoices not returned or cancelled), `paid`
// (amounts paid of all) and `unpaid` (amounts due of invoices not returned or cancelled whose status is
// unpaid or that have something due).
data::SqlQuery invoiceTotalsQuery(const QString& organisationId, const InvoiceFilter& filter,
                                  const QDate& today);

// One invoice with its lines (in stored order) and the number of its payments in.
struct InvoiceWithLines
{
    host::Row header;
    host::Rows lines;
    int paymentCount = 0;
};

// NotFound ("Invoice not found") when the invoice is not the business's.
Result<InvoiceWithLines> loadInvoice(data::Adapter& adapter, const QString& organisationId,
                                     const QString& id);

// The figures of the detail and of documents. The stored line amounts carry the bill discount; these show
// the lines before it, from computeDocumentTotals over the lines without a document discount.
struct InvoiceFigureLine
{
    double gross = 0;  // lines include tax: subtotal + its tax; lines exclude tax: the subtotal
    double amount = 0; // lines include tax: net + tax; lines exclude tax: net
};

struct InvoiceFigures
{
    QList<InvoiceFigureLine> lines;
    double subtotal = 0;
    double itemDiscounts = 0; // shown as "Item discounts" when above 0
    double billDiscount = 0;  // shown as "Bill discount" when above 0
    std::optional<double> billDiscountPercent;
    double tax = 0;   // the stored tax: "Includes tax" after the total, or "Tax" before it
    double total = 0; // always the stored total
    bool linesExcludeTax = false;
};

// `linesExcludeTax` is the invoice setting that says whether line amounts exclude tax (unset: include).
// The figures are rounded in `unit`, the minor unit of the business's currency.
InvoiceFigures invoiceFigures(const host::Row& header, const host::Rows& lines, bool linesExcludeTax,
                              money::MinorUnit unit = {});

// The bill discount restored when the invoice is reopened: the stored percentage when above 0, else an
// amount of max(0, stored discount_amount - the lines' own discounts), rounded to `unit`.
documents::DocumentDiscount restoredBillDiscount(const host::Row& header, const host::Rows& lines,
                                                 money::MinorUnit unit = {});

} // namespace core::sales
