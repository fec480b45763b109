#pragma once

#include "core/documents/document_totals.h"

#include <QList>
#include <QtGlobal>

namespace core::documents {

// The lines of a sale invoice or estimate as printed documents and receipts show them: each line before
// the bill discount, and the discounts the document's figures imply. Every figure is in minor units of
// `unit` and comes from computeDocumentTotals over the lines without a bill discount.
//
// Line amounts exclude tax: a line shows subtotal - discount; the document subtotal is the sum of line
// subtotals; item discounts = subtotal - the sum of line amounts; bill discount = max(0, stored discount
// amount - item discounts).
//
// Line amounts include tax: a line shows subtotal - discount + tax, and its subtotal grossed up as subtotal
// + round(subtotal x tax% / 100); the document subtotal is the sum of grossed subtotals; item discounts =
// subtotal - the sum of line amounts; bill discount = max(0, the sum of line amounts - stored total).
struct DocumentLineFigures
{
    qint64 grossMinor = 0;  // the line's subtotal as shown (grossed up when amounts include tax)
    qint64 amountMinor = 0; // the line's amount as shown
};

struct DocumentLines
{
    MinorUnit unit;
    QList<DocumentLineFigures> lines;
    qint64 subtotalMinor = 0;
    qint64 itemDiscountsMinor = 0;
    qint64 billDiscountMinor = 0;
    qint64 amountsMinor = 0; // the sum of the line amounts shown

    // The discount a document prints in all: item discounts + bill discount.
    qint64 discountMinor() const { return itemDiscountsMinor + billDiscountMinor; }
};

DocumentLines computeDocumentLines(const QList<TotalsLine>& lines, qint64 storedDiscountMinor,
                                   qint64 storedTotalMinor, bool lineAmountsExcludeTax, MinorUnit unit = {});

} // namespace core::documents
