/*
 * Works out and applies the closing of a partly received purchase's undelivered rest.
 * closeRestFigures is pure: it cuts each line to what arrived and scales the document discount by
 * the kept net. previewCloseRest feeds it the stored rows for a confirmation. closeRest, inside
 * one write job, computes the same figures from the untouched lines, then rewrites or deletes
 * lines and recomputes totals, payment status, stock and supplier effects before writing a history
 * row.
 */
#include "close_rest.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/documents/document_totals.h"
#include "core/inventory/stock_numbers.h"
#include "purchase_effects.h"
#include "purchase_text.h"
#include "purchase_totals.h"

#include <QJsonObject>
#include <algorithm>

namespace core::purchases {

namespace {

using inventory::kQuantityTolerance;

// The quantity a line keeps when the rest is closed; nothing when it drops out.
std::optional<double> keptQuantity(const host::Row& line)
{
    // A line with no received_quantity keeps its whole quantity, and closeRest leaves it alone.
    const double quantity = line.value(u"quantity").toDouble();
    const QVariant received = line.value(u"received_quantity");
    if (received.isNull())
        return quantity;
    // When nothing beyond kQuantityTolerance arrived, the line drops out and closeRest deletes it.
    if (received.toDouble() <= kQuantityTolerance)
        return std::nullopt;
    // The kept quantity is capped at the ordered quantity, so an over-receipt never raises the
    // line.
    return std::min(received.toDouble(), quantity);
}

documents::TotalsLine totalsLine(const host::Row& line, double quantity)
{
    return {quantity, line.value(u"unit_price").toDouble(), line.value(u"discount_percent").toDouble(),
            line.value(u"tax_percent").toDouble()};
}

// Sums the lines' nets in cents with no document discount applied.
qint64 netCents(const QList<documents::TotalsLine>& lines)
{
    qint64 net = 0;
    for (const documents::LineTotals& line : documents::computeDocumentTotals(lines).lines)
        net += line.netCents();
    return net;
}

} // namespace

CloseRestFigures closeRestFigures(const host::Rows& stored, double storedDiscountAmount, double amountPaid)
{
    // In id order, as recomputePurchaseTotals shares the document discount.
    host::Rows lines = stored;
    std::sort(lines.begin(), lines.end(), [](const host::Row& a, const host::Row& b) {
        return a.value(u"id").toString() < b.value(u"id").toString();
    });
    const qint64 oldDiscount = documentDiscountInForce(lines, storedDiscountAmount);
    QList<documents::TotalsLine> all;
    QList<documents::TotalsLine> kept;
    // `all` prices every line at its ordered quantity; `kept` holds only the surviving lines at
    // their kept quantities, in the same id order.
    for (const host::Row& line : lines) {
        all << totalsLine(line, line.value(u"quantity").toDouble());
        if (const std::optional<double> quantity = keptQuantity(line))
            kept << totalsLine(line, *quantity);
    }
    // The all-lines net is at least one cent, so lines that net to zero never divide by zero.
    const qint64 allNet = std::max<qint64>(1, netCents(all));
    CloseRestFigures figures;
    // Example: a discount in force of 1000 cents, with a kept net of 30000 out of 40000 for all
    // lines, gives 1000 * 30000 / 40000 = 750 cents.
    figures.documentDiscountCents =
        documents::roundHalfUp(double(oldDiscount) * double(netCents(kept)) / double(allNet));
    const documents::DocumentTotals totals = documents::computeDocumentTotals(
        kept, documents::DocumentDiscount::ofAmount(documents::fromCents(figures.documentDiscountCents)));
    figures.total = totals.total();
    // Worked in cents; a paid amount above the new total gives a negative amount due.
    figures.amountDue = documents::fromCents(totals.totalCents - documents::toCents(amountPaid));
    return figures;
}

Result<CloseRestFigures> previewCloseRest(data::Adapter& adapter, const QString& businessId,
                                          const QString& purchaseId)
{
    // Reads through the adapter outside any write job, with no status or waiting check, so a
    // preview answers figures even for a purchase closeRest would refuse.
    const auto header =
        adapter.get(QStringLiteral("SELECT discount_amount, amount_paid FROM purchase_invoices "
                                   "WHERE id = ? AND user_id = ?"),
                    {purchaseId, businessId});
    if (!header)
        return header.error();
    if (!*header)
        return Error::notFound(purchaseText("errors.notFound"));
    // The rowid order does not matter here, because closeRestFigures sorts by id.
    const auto lines =
        adapter.getAll(QStringLiteral("SELECT * FROM purchase_invoice_items WHERE invoice_id = ? "
                                      "AND user_id = ? ORDER BY rowid"),
                       {purchaseId, businessId});
    if (!lines)
        return lines.error();
    return closeRestFigures(*lines, (*header)->value(u"discount_amount").toDouble(),
                            (*header)->value(u"amount_paid").toDouble());
}

Status closeRest(data::Adapter& adapter, const PurchaseContext& context, const QString& purchaseId)
{
    const QString& business = context.businessId();
    return adapter.write([&](data::Executor& db) -> Status {
        // Header and lines are read inside the job, so the figures and the writes see the same
        // rows.
        const auto header = readPurchase(db, business, purchaseId);
        if (!header)
            return header.error();
        if (!*header)
            return Error::notFound(purchaseText("errors.notFound"));
        const host::Row& purchase = **header;
        const QString status = purchase.value(u"status").toString();
        const auto lines = readPurchaseLines(db, business, purchaseId);
        if (!lines)
            return lines.error();
        // The close is refused unless at least one line is partly received and the purchase is
        // neither cancelled nor returned.
        bool waiting = false;
        for (const host::Row& line : *lines)
            waiting = waiting || lineIsPartlyReceived(line);
        if (!waiting || status == QLatin1String("cancelled") || status == QLatin1String("returned"))
            return Error::refused(purchaseText("receipt.nothingToClose"));

        // The figures are computed first, from the lines as stored, because once lines are cut the
        // all-lines net that scales the discount is gone.
        const CloseRestFigures figures = closeRestFigures(
            *lines, purchase.value(u"discount_amount").toDouble(), purchase.value(u"amount_paid").toDouble());
        const QString now = Clock::timestamp();
        QStringList items;
        for (const host::Row& line : *lines) {
            // Every line's item goes into the effects recompute, including the lines left
            // untouched.
            items << line.value(u"item_id").toString();
            const QVariant received = line.value(u"received_quantity");
            if (received.isNull())
                continue;
            const QString id = line.value(u"id").toString();
            const std::optional<double> kept = keptQuantity(line);
            // A kept line gets its cut quantity with received_quantity cleared; a line that
            // received nothing is deleted.
            const auto changed =
                kept ? db.execute(QStringLiteral("UPDATE purchase_invoice_items SET quantity = ?, "
                                                 "received_quantity = NULL WHERE id = ? AND user_id = ?"),
                                  {roundQty(*kept), id, business})
                     : db.execute(
                           QStringLiteral("DELETE FROM purchase_invoice_items WHERE id = ? AND user_id = ?"),
                           {id, business});
            if (!changed)
                return changed.error();
        }
        // Each step runs only when the one before succeeded, and the first failure is returned
        // from the job.
        Status done = recomputePurchaseTotals(db, business, purchaseId, figures.documentDiscountCents, now);
        if (done)
            done = rederivePaymentStatus(db, business, purchaseId, true);
        // The supplier passed on is the purchase's customer_id; the collected items are those
        // whose stock is recomputed.
        if (done)
            done = recomputeDocumentEffects(db, business, items, {purchase.value(u"customer_id").toString()},
                                            now);
        if (!done)
            return done;
        // The old total comes from the header read before the changes, the new one from a fresh
        // read after recomputePurchaseTotals.
        const double oldTotal = purchase.value(u"total").toDouble();
        const auto after =
            db.get(QStringLiteral("SELECT total FROM purchase_invoices WHERE id = ? AND user_id = ?"),
                   {purchaseId, business});
        if (!after)
            return after.error();
        const double newTotal = (*after)->value(u"total").toDouble();
        return writePurchaseHistory(
            db, context, purchaseId, QStringLiteral("updated"),
            QStringLiteral("Closed the rest: Total: %1 -> %2").arg(moneyText(oldTotal), moneyText(newTotal)),
            QJsonObject{{QStringLiteral("total"), oldTotal}},
            QJsonObject{{QStringLiteral("total"), newTotal}});
    });
}

} // namespace core::purchases
