/*
 * Builds the SQL text of the stock formula and runs the UPDATEs that cache it in
 * items.stock_quantity. The fragments take a table alias through QString::arg and are pasted into
 * larger statements; the ledger also uses them. `formulaStockExpression` sums the documents
 * themselves for checks. `totalsStockExpression`, which the recompute functions write, reads the
 * movement totals instead. Every write runs on the Executor of the caller's write job.
 */
#include "stock_formula.h"

#include "core/data/adapter.h"

#include <QJsonDocument>
#include <QSet>

namespace core::inventory {

QString purchaseCountsCondition(const QString& a)
{
    // COALESCE makes a NULL status count as neither cancelled nor returned, and an empty
    // received_at is treated like NULL.
    return QStringLiteral(
               "(COALESCE(%1.status, '') NOT IN ('cancelled', 'returned') AND "
               "((%1.received_at IS NOT NULL AND %1.received_at <> '') OR "
               "(COALESCE(%1.stock_on_receipt, 0) = 0 AND %1.status IN ('received', 'paid', 'partial'))))")
        .arg(a);
}

QString historyAdjustmentExpression(const QString& a)
{
    // Invalid JSON, or a missing `adjustment` key, contributes 0 rather than NULL, so the SUM
    // around it stays numeric.
    return QStringLiteral("CASE WHEN json_valid(%1.new_values) THEN "
                          "COALESCE(CAST(json_extract(%1.new_values, '$.adjustment') AS REAL), 0) ELSE 0 END")
        .arg(a);
}

QString formulaStockExpression()
{
    // Each subquery is wrapped in COALESCE(..., 0), so an item with no documents of a kind adds 0.
    // The two-argument arg fills %1 and %2 in one pass, so text inside the fragments is not
    // substituted again.
    return QStringLiteral(
               "ROUND(COALESCE(i.opening_stock, 0)"
               " + COALESCE((SELECT SUM(COALESCE(l.received_quantity, l.quantity)) FROM "
               "purchase_invoice_items l"
               "   JOIN purchase_invoices d ON d.id = l.invoice_id AND d.user_id = i.user_id"
               "   WHERE l.item_id = i.id AND l.user_id = i.user_id AND %1), 0)"
               " - COALESCE((SELECT SUM(l.quantity) FROM sale_invoice_items l"
               "   JOIN sale_invoices d ON d.id = l.invoice_id AND d.user_id = i.user_id"
               "   WHERE l.item_id = i.id AND l.user_id = i.user_id"
               "   AND COALESCE(d.status, '') NOT IN ('cancelled', 'returned')), 0)"
               " + COALESCE((SELECT SUM(l.quantity) FROM credit_note_items l"
               "   JOIN credit_notes d ON d.id = l.credit_note_id AND d.user_id = i.user_id"
               "   WHERE l.item_id = i.id AND l.user_id = i.user_id AND d.reason = 'return'), 0)"
               " - COALESCE((SELECT SUM(l.quantity) FROM purchase_return_items l"
               "   WHERE l.item_id = i.id AND l.user_id = i.user_id), 0)"
               " + COALESCE((SELECT SUM(%2) FROM item_history h"
               "   WHERE h.item_id = i.id AND h.user_id = i.user_id AND h.action = 'stock_adjusted'), 0), 3)")
        .arg(purchaseCountsCondition(QStringLiteral("d")), historyAdjustmentExpression(QStringLiteral("h")));
}

QString formulaStockSql()
{
    // The ? is the business id. Rows come ordered by id, and a service reports 0 as its formula
    // stock.
    return QStringLiteral(
               "SELECT i.id, i.type, i.stock_quantity, CASE WHEN COALESCE(i.type, '') = 'service' "
               "THEN 0 ELSE %1 END AS formula_stock FROM items i WHERE i.user_id = ? ORDER BY i.id")
        .arg(formulaStockExpression());
}

QString totalsStockExpression()
{
    // Each totals row adds its quantity minus its moved part, as the header describes.
    return QStringLiteral(
        "ROUND(COALESCE(i.opening_stock, 0) + COALESCE((SELECT SUM(t.quantity - t.moved) FROM "
        "stock_movement_totals t WHERE t.user_id = i.user_id AND t.item_id = i.id), 0), 3)");
}

namespace {

// `itemCondition` is a fixed fragment of this file over the alias i, its values in `params`.
Status recomputeWhere(data::Executor& db, const QString& itemCondition, const QJsonArray& params,
                      const QString& now)
{
    // `now` goes first because the SET clause's ? comes before the WHERE clause's placeholders;
    // the condition's own values follow in their order.
    QJsonArray productParams{now};
    for (const QJsonValue& v : params)
        productParams.append(v);
    // COALESCE on type makes an item with NULL type count as a product.
    Result<data::Rows> products =
        db.execute(QStringLiteral("UPDATE items AS i SET stock_quantity = %1, updated_at = ? WHERE %2 "
                                  "AND COALESCE(i.type, '') <> 'service'")
                       .arg(totalsStockExpression(), itemCondition),
                   productParams);
    if (!products)
        return products.error();
    // Only services whose stock is not already 0 are touched; a NULL stock counts as not 0 and is
    // set to 0. The same parameters fit because the placeholder layout matches the first UPDATE.
    Result<data::Rows> services =
        db.execute(QStringLiteral("UPDATE items AS i SET stock_quantity = 0, updated_at = ? WHERE %1 "
                                  "AND i.type = 'service' AND COALESCE(i.stock_quantity, 1) <> 0")
                       .arg(itemCondition),
                   productParams);
    if (!services)
        return services.error();
    return {};
}

} // namespace

Status recomputeItemStock(data::Executor& db, const QString& businessId, const QStringList& itemIds,
                          const QString& now)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& id : itemIds) {
        // Empty ids are dropped and the first occurrence keeps its place.
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    // Example: 1200 ids go as one JSON array text in a single parameter, and json_each turns it
    // into rows. With 300 ids the loop below builds one IN list of 300 marks after the business
    // id. With no ids nothing is executed.
    if (distinct.size() > kStockIdGroupSize) {
        // Many items: one statement over the elements of a JSON array text (SQLite's json_each).
        const QString ids = QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(distinct)).toJson(QJsonDocument::Compact));
        return recomputeWhere(db,
                              QStringLiteral("i.user_id = ? AND i.id IN (SELECT value FROM json_each(?))"),
                              {businessId, ids}, now);
    }
    for (qsizetype start = 0; start < distinct.size(); start += kStockIdGroupSize) {
        const QStringList group = distinct.mid(start, kStockIdGroupSize);
        QJsonArray params{businessId};
        QStringList marks;
        for (const QString& id : group) {
            params.append(id);
            marks.append(QStringLiteral("?"));
        }
        const Status done = recomputeWhere(
            db, QStringLiteral("i.user_id = ? AND i.id IN (%1)").arg(marks.join(QStringLiteral(", "))),
            params, now);
        // Stops at the first failed group and returns its error.
        if (!done)
            return done;
    }
    return {};
}

Status recomputeBusinessStock(data::Executor& db, const QString& businessId, const QString& now)
{
    // Covers every item of the business, services included, in one pair of UPDATEs.
    return recomputeWhere(db, QStringLiteral("i.user_id = ?"), {businessId}, now);
}

} // namespace core::inventory
