/*
 * Keeps a purchase's stored money figures in step with its lines. documentDiscountInForce
 * separates the document-level discount from the line discounts contained in a stored
 * discount_amount. recomputePurchaseTotals takes a document discount in cents, runs the shared
 * document arithmetic, and writes each line's amount and the header totals. rederivePaymentStatus
 * then reads the stored amount_due and amount_paid in SQL to settle the status. All of them work
 * through the caller's executor, so their writes belong to the caller's job.
 */
#include "purchase_totals.h"

#include "core/data/adapter.h"
#include "core/documents/document_totals.h"
#include "core/money/business_minor_unit.h"

#include <QList>

namespace core::purchases {

namespace {

documents::TotalsLine totalsLine(const host::Row& row)
{
    return {row.value(u"quantity").toDouble(), row.value(u"unit_price").toDouble(),
            row.value(u"discount_percent").toDouble(), row.value(u"tax_percent").toDouble()};
}

} // namespace

qint64 documentDiscountInForce(const host::Rows& lines, double storedDiscountAmount)
{
    QList<documents::TotalsLine> totalsLines;
    for (const host::Row& row : lines)
        totalsLines << totalsLine(row);
    // The line discounts are recomputed from the rows rather than read from the database, so they
    // match the arithmetic that produced discount_amount.
    qint64 lineDiscounts = 0;
    for (const documents::LineTotals& line : documents::computeDocumentTotals(totalsLines).lines)
        lineDiscounts += line.discountCents;
    // For example, a stored discount of 12.50 with line discounts of 1000 cents leaves 250 cents.
    // The result is clamped at 0, so line discounts above the stored figure give no negative
    // discount.
    return std::max<qint64>(0, documents::toCents(storedDiscountAmount) - lineDiscounts);
}

Status recomputePurchaseTotals(data::Executor& db, const QString& businessId, const QString& purchaseId,
                               qint64 discountCents, const QString& now)
{
    // Ordered by id so that totals.lines, computed in this same order, pairs with the rows by
    // index in the update loop below.
    const auto lines =
        db.getAll(QStringLiteral("SELECT id, quantity, unit_price, discount_percent, tax_percent "
                                 "FROM purchase_invoice_items WHERE invoice_id = ? AND user_id = ? "
                                 "ORDER BY id"),
                  {purchaseId, businessId});
    if (!lines)
        return lines.error();
    QList<documents::TotalsLine> totalsLines;
    for (const host::Row& row : *lines)
        totalsLines << totalsLine(row);
    const Result<money::MinorUnit> unit = money::businessMinorUnit(db, businessId);
    if (!unit)
        return unit.error();
    // The document discount goes in as an amount rather than a percent, together with the
    // business's minor unit.
    const documents::DocumentTotals totals = documents::computeDocumentTotals(
        totalsLines, documents::DocumentDiscount::ofAmount(documents::fromCents(discountCents)), *unit);
    // Line i of the totals belongs to row i of the query; the pairing depends on both lists
    // keeping the query's order.
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const auto updated = db.execute(
            QStringLiteral("UPDATE purchase_invoice_items SET amount = ? WHERE id = ? AND user_id = ?"),
            {totals.lines.at(i).amount(), lines->at(i).value(u"id").toString(), businessId});
        if (!updated)
            return updated.error();
    }
    // amount_due is computed in SQL against the stored amount_paid, so payments are not re-read
    // here. The total is therefore bound twice, once for the total column and once for the
    // subtraction, which is rounded to 3 decimals.
    const auto header = db.execute(
        QStringLiteral(
            "UPDATE purchase_invoices SET subtotal = ?, tax_amount = ?, discount_amount = ?, total = ?, "
            "amount_due = ROUND(? - COALESCE(amount_paid, 0), 3), updated_at = ? "
            "WHERE id = ? AND user_id = ?"),
        {totals.subtotal(), totals.taxTotal(), totals.discountTotal(), totals.total(), totals.total(), now,
         purchaseId, businessId});
    return header ? Status() : Status(header.error());
}

Status rederivePaymentStatus(data::Executor& db, const QString& businessId, const QString& purchaseId,
                             bool includeReceived)
{
    // When includeReceived is false, the third placeholder repeats 'paid', which leaves only paid
    // and partial rows eligible. Examples: amount_due 0.0004 becomes paid; amount_due 5 with
    // amount_paid 2 becomes partial; amount_due 5 with nothing paid becomes received.
    const auto updated = db.execute(
        QStringLiteral("UPDATE purchase_invoices SET status = CASE "
                       "WHEN COALESCE(amount_due, 0) < 0.0005 THEN 'paid' "
                       "WHEN COALESCE(amount_paid, 0) >= 0.0005 THEN 'partial' ELSE 'received' END "
                       "WHERE id = ? AND user_id = ? AND status IN ('paid', 'partial', ?)"),
        {purchaseId, businessId, includeReceived ? QStringLiteral("received") : QStringLiteral("paid")});
    return updated ? Status() : Status(updated.error());
}

} // namespace core::purchases
