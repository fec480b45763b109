#pragma once

#include <QList>
#include <QtGlobal>

namespace core::documents {

// The money arithmetic of every item document (sale invoices, estimates, the point of sale, credit notes,
// purchase invoices and purchase returns). Everything is computed in integer cents; each product is
// formed in double precision and then rounded half up (roundCents), so a product whose exact decimal
// value ends in a half may land just below it and round down: 1.005 x 1 x 100 is 100.4999... and gives
// 100 cents. Prices exclude tax; tax is added per line on top of the discounted price.

// A double rounded to the nearest whole number, halves upwards (towards +infinity): 2.5 -> 3, -2.5 -> -2.
qint64 roundHalfUp(double value);

// Major units to cents: roundHalfUp(amount x 100).
qint64 toCents(double amount);

// Cents to major units.
inline double fromCents(qint64 cents)
{
    return static_cast<double>(cents) / 100.0;
}

// One line as the arithmetic sees it. A missing, non-finite or negative value counts as 0; the discount
// percentage is capped at 100.
struct TotalsLine
{
    double quantity = 0;
    double unitPrice = 0;
    double discountPercent = 0;
    double taxPercent = 0;
};

// The bill (document) discount: a percentage of the lines' nets when `percent` is above 0, else a fixed
// `amount`. Either way it is capped at the sum of the nets. Unsafe values count as 0 and the percentage
// is capped at 100.
struct DocumentDiscount
{
    double percent = 0;
    double amount = 0;

    static DocumentDiscount ofPercent(double value) { return {value, 0}; }
    static DocumentDiscount ofAmount(double value) { return {0, value}; }
};

// The figures of one line, in cents.
struct LineTotals
{
    qint64 subtotalCents = 0;         // round(quantity x unit price x 100)
    qint64 discountCents = 0;         // round(subtotal x discount% / 100)
    qint64 documentDiscountCents = 0; // the line's share of the bill discount
    qint64 taxableCents = 0;          // subtotal - discount - share
    qint64 taxCents = 0;              // round(taxable x tax% / 100)
    qint64 amountCents = 0;           // taxable + tax: what the stored line's `amount` holds

    qint64 netCents() const { return subtotalCents - discountCents; }
    double subtotal() const { return fromCents(subtotalCents); }
    double discount() const { return fromCents(discountCents); }
    double documentDiscount() const { return fromCents(documentDiscountCents); }
    double taxable() const { return fromCents(taxableCents); }
    double tax() const { return fromCents(taxCents); }
    double amount() const { return fromCents(amountCents); }
};

// The figures of a whole document, in cents, with its lines in their order.
struct DocumentTotals
{
    QList<LineTotals> lines;
    qint64 subtotalCents = 0;         // sum of line subtotals, before any discount
    qint64 documentDiscountCents = 0; // the bill discount
    qint64 discountTotalCents = 0;    // line discounts + bill discount (the stored discount_amount)
    qint64 taxTotalCents = 0;         // sum of line taxes (the stored tax_amount)
    qint64 totalCents = 0;            // nets - bill discount + taxes (the stored total)

    double subtotal() const { return fromCents(subtotalCents); }
    double documentDiscount() const { return fromCents(documentDiscountCents); }
    double discountTotal() const { return fromCents(discountTotalCents); }
    double taxTotal() const { return fromCents(taxTotalCents); }
    double total() const { return fromCents(totalCents); }
};

// The totals of a document's lines and its bill discount. The bill discount is shared over the lines in
// proportion to their nets by cumulative rounding (the running share is round(B x R / I) for the running
// sum R of nets), so the shares add up to the bill discount exactly; with no net at all nothing is shared.
// There is no rounding of the total to whole currency units. Never fails.
DocumentTotals computeDocumentTotals(const QList<TotalsLine>& lines, const DocumentDiscount& discount = {});

// Splits an amount over parts in proportion to their quantities, in cents: the running cents after each
// part are round(A x r / Q) for the running quantity r, the last part's exactly A, so the parts always add
// up to the amount. No quantity gives no part; one gives the amount itself. When the quantities add up to
// 0 (or are not finite) the amount is split evenly by count instead, with the remainder in the last part.
QList<double> splitAmount(double amount, const QList<double>& quantities);

// As splitAmount, in cents.
QList<qint64> splitCents(qint64 cents, const QList<double>& quantities);

} // namespace core::documents
