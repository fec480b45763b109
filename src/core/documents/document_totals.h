#pragma once

#include "core/money/minor_unit.h"
#include "core/money/money.h"

#include <QList>
#include <QtGlobal>

namespace core::documents {

// The money arithmetic of every item document (sale invoices, estimates, the point of sale, credit notes,
// purchase invoices and purchase returns). Everything is computed in integer minor units of the company
// currency (cents for most currencies, whole yen, thousandths of a dinar; see money::MinorUnit, which
// defaults to cents); the fields named ...Cents hold those units. Each product is formed in double
// precision and then rounded half up (roundHalfUp), so a product whose exact decimal value ends in a half
// may land just below it and round down: 1.005 x 1 x 100 is 100.4999... and gives 100 cents. Prices
// exclude tax; tax is added per line on top of the discounted price.

using money::MinorUnit;

// A double rounded to the nearest whole number, halves upwards (towards +infinity): 2.5 -> 3, -2.5 -> -2.
// Never undefined: NaN gives 0, a value beyond the 64-bit range the nearest end of it.
qint64 roundHalfUp(double value);

// Major units to minor units the way the arithmetic rounds: roundHalfUp(amount x scale). (Minor units
// back to major units: money::fromMinor.)
qint64 roundToMinor(double amount, MinorUnit unit);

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

// The figures of one line, in minor units of `unit`.
struct LineTotals
{
    MinorUnit unit;
    qint64 subtotalCents = 0;         // round(quantity x unit price x scale)
    qint64 discountCents = 0;         // round(subtotal x discount% / 100)
    qint64 documentDiscountCents = 0; // the line's share of the bill discount
    qint64 taxableCents = 0;          // subtotal - discount - share
    qint64 taxCents = 0;              // round(taxable x tax% / 100)
    qint64 amountCents = 0;           // taxable + tax: what the stored line's `amount` holds

    qint64 netCents() const { return subtotalCents - discountCents; }
    double subtotal() const { return money::fromMinor(subtotalCents, unit); }
    double discount() const { return money::fromMinor(discountCents, unit); }
    double documentDiscount() const { return money::fromMinor(documentDiscountCents, unit); }
    double taxable() const { return money::fromMinor(taxableCents, unit); }
    double tax() const { return money::fromMinor(taxCents, unit); }
    double amount() const { return money::fromMinor(amountCents, unit); }
};

// The figures of a whole document, in minor units of `unit`, with its lines in their order. Figures
// beyond any amount the books take are held at a ceiling instead of overflowing; withinBound() says
// whether the document stays within money::kMaxAmount, and a save refuses it otherwise.
struct DocumentTotals
{
    MinorUnit unit;
    QList<LineTotals> lines;
    qint64 subtotalCents = 0;         // sum of line subtotals, before any discount
    qint64 documentDiscountCents = 0; // the bill discount
    qint64 discountTotalCents = 0;    // line discounts + bill discount (the stored discount_amount)
    qint64 taxTotalCents = 0;         // sum of line taxes (the stored tax_amount)
    qint64 totalCents = 0;            // nets - bill discount + taxes (the stored total)

    double subtotal() const { return money::fromMinor(subtotalCents, unit); }
    double documentDiscount() const { return money::fromMinor(documentDiscountCents, unit); }
    double discountTotal() const { return money::fromMinor(discountTotalCents, unit); }
    double taxTotal() const { return money::fromMinor(taxTotalCents, unit); }
    double total() const { return money::fromMinor(totalCents, unit); }

    // Whether the subtotal and the total are at most money::kMaxAmount (every other figure is below one
    // of them).
    bool withinBound() const;
};

// The totals of a document's lines and its bill discount. The bill discount is shared over the lines in
// proportion to their nets by cumulative rounding (the running share is round(B x R / I) for the running
// sum R of nets), so the shares add up to the bill discount exactly; with no net at all nothing is shared.
// Everything is rounded to `unit`, the minor unit of the company currency. There is no rounding of the
// total to whole currency units. Never fails.
DocumentTotals computeDocumentTotals(const QList<TotalsLine>& lines, const DocumentDiscount& discount = {},
                                     MinorUnit unit = {});

// Splits an amount over parts in proportion to their quantities, in cents: the running cents after each
// part are round(A x r / Q) for the running quantity r, the last part's exactly A, so the parts always add
// up to the amount. No quantity gives no part; one gives the amount itself. When the quantities add up to
// 0 (or are not finite) the amount is split evenly by count instead, with the remainder in the last part.
// The parts are rounded to `unit`.
QList<double> splitAmount(double amount, const QList<double>& quantities, MinorUnit unit = {});

// As splitAmount, in minor units.
QList<qint64> splitCents(qint64 cents, const QList<double>& quantities);

} // namespace core::documents
