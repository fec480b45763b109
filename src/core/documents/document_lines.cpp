/*
 * Turns the per-line totals of computeDocumentTotals into the figures a printed document shows,
 * then derives the bill discount from the stored document figures instead of recomputing it.
 */
#include "document_lines.h"

#include <algorithm>
#include <cmath>

namespace core::documents {

DocumentLines computeDocumentLines(const QList<TotalsLine>& lines, qint64 storedDiscountMinor,
                                   qint64 storedTotalMinor, bool lineAmountsExcludeTax, MinorUnit unit)
{
    const DocumentTotals totals = computeDocumentTotals(lines, {}, unit);
    DocumentLines result;
    result.unit = unit;
    for (qsizetype i = 0; i < totals.lines.size(); ++i) {
        const LineTotals& line = totals.lines.at(i);
        DocumentLineFigures shown;
        if (lineAmountsExcludeTax) {
            shown.grossMinor = line.subtotalCents;
            shown.amountMinor = line.netCents();
        } else {
            // The percentage as the arithmetic reads it: unsafe values count as 0.
            const double raw = lines.at(i).taxPercent;
            const double taxPercent = std::isfinite(raw) && raw > 0 ? raw : 0.0;
            // The grossed subtotal rounds the tax on the line subtotal by itself, while the amount
            // adds line.taxCents, so the two can differ by more than the line discount.
            shown.grossMinor =
                line.subtotalCents + roundHalfUp(double(line.subtotalCents) * taxPercent / 100.0);
            shown.amountMinor = line.netCents() + line.taxCents;
        }
        result.subtotalMinor += shown.grossMinor;
        result.amountsMinor += shown.amountMinor;
        result.lines << shown;
    }
    result.itemDiscountsMinor = result.subtotalMinor - result.amountsMinor;
    if (lineAmountsExcludeTax)
        result.billDiscountMinor = std::max<qint64>(0, storedDiscountMinor - result.itemDiscountsMinor);
    else
        result.billDiscountMinor = std::max<qint64>(0, result.amountsMinor - storedTotalMinor);
    return result;
}

} // namespace core::documents
