/*
 * Computes document money in integer minor units. roundHalfUp is the one rounding rule every
 * product passes through. computeDocumentTotals works in two passes: the first finds each line's
 * subtotal, discount and the sum of nets, and the second shares the bill discount and adds each
 * line's tax. splitCents and splitAmount divide an amount by quantity using the same cumulative
 * rounding. Inputs are reduced to non-negative finite values and running sums are held at
 * kCeiling, so no path fails.
 */
#include "document_totals.h"

#include "core/money/money_bound.h"

#include <algorithm>
#include <cmath>

namespace core::documents {

namespace {

// A value the arithmetic may use: missing, non-finite and negative values count as 0.
double safe(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0.0;
}

double safePercent(double value)
{
    return std::min(safe(value), 100.0);
}

// Where figures stop growing: far above any amount within money::kMaxAmount in any minor unit (10^15
// thousandths), and far enough below the 64-bit range that the sum of two capped figures still fits.
constexpr qint64 kCeiling = 100'000'000'000'000'000;

// A non-negative figure held at the ceiling.
qint64 capped(qint64 value)
{
    return std::min(value, kCeiling);
}

} // namespace

qint64 roundHalfUp(double value)
{
    if (std::isnan(value))
        return 0;
    // Example: -2.5 rounds to -3 here, and -2.5 - (-3) is 0.5, so it becomes -2. For 2.5 the
    // difference is -0.5, so 3 stands.
    double rounded = std::round(value); // halves away from zero
    if (value - rounded == 0.5)         // a negative half went down: take it up
        rounded += 1.0;
    return money::roundAwayFromZero(rounded); // whole already; held within the 64-bit range
}

qint64 roundToMinor(double amount, MinorUnit unit)
{
    return roundHalfUp(amount * static_cast<double>(unit.scale()));
}

qint64 toCents(double amount)
{
    // A default MinorUnit, which is cents.
    return roundToMinor(amount, {});
}

bool DocumentTotals::withinBound() const
{
    // The bound is converted with the document's own unit, so the limit in major units is the same
    // for every currency.
    const qint64 largest = roundToMinor(money::kMaxAmount, unit);
    return subtotalCents <= largest && totalCents <= largest;
}

DocumentTotals computeDocumentTotals(const QList<TotalsLine>& lines, const DocumentDiscount& discount,
                                     MinorUnit unit)
{
    DocumentTotals totals;
    totals.unit = unit;
    totals.lines.reserve(lines.size());
    const double scale = static_cast<double>(unit.scale());
    qint64 netSum = 0;
    for (const TotalsLine& input : lines) {
        LineTotals line;
        line.unit = unit;
        // Nets can only be at most the subtotal, because the discount percentage is at most 100;
        // netSum therefore stays non-negative.
        line.subtotalCents = capped(roundHalfUp(safe(input.quantity) * safe(input.unitPrice) * scale));
        line.discountCents =
            roundHalfUp(static_cast<double>(line.subtotalCents) * safePercent(input.discountPercent) / 100.0);
        netSum = capped(netSum + line.netCents());
        totals.lines.append(line);
    }

    const double percent = safePercent(discount.percent);
    // A positive percentage wins over a fixed amount. The amount is then clamped to the nets, so a
    // discount of 50.00 on nets of 30.00 gives 30.00.
    qint64 bill = percent > 0 ? roundHalfUp(static_cast<double>(netSum) * percent / 100.0)
                              : roundToMinor(safe(discount.amount), unit);
    bill = std::clamp<qint64>(bill, 0, std::max<qint64>(netSum, 0));

    qint64 runningNet = 0;
    qint64 previousShare = 0;
    for (qsizetype i = 0; i < totals.lines.size(); ++i) {
        LineTotals& line = totals.lines[i];
        runningNet = capped(runningNet + line.netCents());
        // Example: nets of 300 and 700 with a bill discount of 100 give running shares
        // round(100x300/1000)=30 and 100, so the lines take 30 and 70.
        const qint64 runningShare =
            netSum == 0 ? 0
                        : roundHalfUp(static_cast<double>(bill) * static_cast<double>(runningNet) /
                                      static_cast<double>(netSum));
        line.documentDiscountCents = runningShare - previousShare;
        previousShare = runningShare;
        line.taxableCents = line.netCents() - line.documentDiscountCents;
        line.taxCents = capped(
            roundHalfUp(static_cast<double>(line.taxableCents) * safe(lines.at(i).taxPercent) / 100.0));
        line.amountCents = line.taxableCents + line.taxCents;

        totals.subtotalCents = capped(totals.subtotalCents + line.subtotalCents);
        totals.discountTotalCents = capped(totals.discountTotalCents + line.discountCents);
        totals.taxTotalCents = capped(totals.taxTotalCents + line.taxCents);
    }
    totals.documentDiscountCents = bill;
    totals.discountTotalCents += bill;
    // The total is built from netSum, which is itself capped, and not by adding up the lines'
    // amounts.
    totals.totalCents = netSum - bill + totals.taxTotalCents;
    return totals;
}

QList<qint64> splitCents(qint64 cents, const QList<double>& quantities)
{
    QList<qint64> parts;
    if (quantities.isEmpty())
        return parts;
    if (quantities.size() == 1)
        return {cents};
    double total = 0;
    for (double quantity : quantities)
        total += quantity;
    // Quantities that add up to 0 or to a non-finite value are split by count: each part weighs 1.
    const bool byCount = !std::isfinite(total) || total == 0;
    if (byCount)
        total = static_cast<double>(quantities.size());

    parts.reserve(quantities.size());
    double running = 0;
    qint64 previous = 0;
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        running += byCount ? 1.0 : quantities.at(i);
        const qint64 runningCents =
            i == quantities.size() - 1 ? cents : roundHalfUp(static_cast<double>(cents) * running / total);
        parts.append(runningCents - previous);
        previous = runningCents;
    }
    return parts;
}

QList<double> splitAmount(double amount, const QList<double>& quantities, MinorUnit unit)
{
    // A single quantity returns the amount untouched, without rounding it to `unit`.
    if (quantities.size() == 1)
        return {amount};
    QList<double> amounts;
    for (qint64 part : splitCents(roundToMinor(amount, unit), quantities))
        amounts.append(fromMinor(part, unit));
    return amounts;
}

} // namespace core::documents
