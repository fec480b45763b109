#include "batch_stock.h"

#include "core/data/adapter.h"
#include "stock_formula.h"
#include "stock_numbers.h"

#include <QSet>
#include <functional>

namespace core::inventory {

namespace {

using Reader = std::function<Result<data::Rows>(const QString&, const QJsonArray&)>;

// The stock rows of the items matching `itemCondition` (a fixed fragment over the alias i). With
// `scanMovements` every movement of the business is read once and grouped (the whole business); without,
// each selected item's movements are found through the item_id indexes (a few items).
QString batchStockSql(const QString& itemCondition, bool scanMovements)
{
    const QString counted = purchaseCountsCondition(QStringLiteral("d"));
    const QString adjustment = historyAdjustmentExpression(QStringLiteral("l"));
    // Each source: its FROM with the line alias l, and its WHERE.
    const QString from =
        scanMovements
            ? QStringLiteral("FROM %1 l ")
            : QStringLiteral("FROM sel JOIN %1 l ON l.item_id = sel.id AND l.user_id = sel.user_id ");
    const QString owner = scanMovements ? QStringLiteral("l.user_id = ?") : QStringLiteral("1");
    auto source = [&](const char* table) { return from.arg(QLatin1String(table)); };
    const QString movements =
        QStringLiteral(
            "mv (item_id, batch_id, qty, pvalue, pqty) AS ("
            " SELECT l.item_id, l.batch_id, COALESCE(l.received_quantity, l.quantity), "
            "  COALESCE(l.received_quantity, l.quantity) * (CASE WHEN COALESCE(l.is_bonus, 0) = 1 THEN 0 "
            "  ELSE COALESCE(l.unit_price, 0) END) * (1 - COALESCE(l.discount_percent, 0) / 100.0), "
            "  COALESCE(l.received_quantity, l.quantity) %1"
            "  JOIN purchase_invoices d ON d.id = l.invoice_id AND d.user_id = l.user_id WHERE %6 AND %7 "
            " UNION ALL SELECT l.item_id, l.batch_id, -l.quantity, 0, 0 %2"
            "  JOIN sale_invoices d ON d.id = l.invoice_id AND d.user_id = l.user_id "
            "  WHERE %6 AND COALESCE(d.status, '') NOT IN ('cancelled', 'returned') "
            " UNION ALL SELECT l.item_id, l.batch_id, l.quantity, 0, 0 %3"
            "  JOIN credit_notes d ON d.id = l.credit_note_id AND d.user_id = l.user_id "
            "  WHERE %6 AND d.reason = 'return' "
            " UNION ALL SELECT l.item_id, l.batch_id, -l.quantity, 0, 0 %4 WHERE %6 "
            " UNION ALL SELECT l.item_id, l.batch_id, %8, 0, 0 %5"
            "  WHERE %6 AND l.action IN ('stock_adjusted', 'batch_moved')), ")
            .arg(source("purchase_invoice_items"), source("sale_invoice_items"), source("credit_note_items"),
                 source("purchase_return_items"), source("item_history"), owner, counted, adjustment);
    return QStringLiteral(
               "WITH sel AS (SELECT i.id, i.user_id, i.name, i.unit, i.tracking_mode, i.opening_stock, "
               "  i.purchase_price, i.batch_number, i.manufacture_date, i.expiry_date, i.mrp FROM items i "
               "  WHERE %1 AND COALESCE(i.type, '') <> 'service'), %2"
               "g AS (SELECT item_id, batch_id, SUM(qty) AS qty, SUM(pvalue) AS pvalue, SUM(pqty) AS pqty "
               "  FROM mv GROUP BY item_id, batch_id), "
               "agg AS (SELECT g.item_id, b.id AS batch_id, SUM(g.qty) AS qty, SUM(g.pvalue) AS pvalue, "
               "  SUM(g.pqty) AS pqty FROM g LEFT JOIN item_batches b ON b.id = g.batch_id "
               "  AND b.item_id = g.item_id GROUP BY g.item_id, b.id) "
               "SELECT sel.id AS item_id, sel.name AS item_name, sel.unit AS unit, sel.tracking_mode AS "
               "tracking_mode, "
               "  b.id AS batch_id, b.batch_number AS batch_number, b.manufacture_date AS manufacture_date, "
               "  b.expiry_date AS expiry_date, b.mrp AS mrp, b.created_at AS created_at, "
               "  COALESCE(a.qty, 0) AS on_hand, CASE WHEN COALESCE(a.pqty, 0) > 0 THEN a.pvalue / a.pqty "
               "  ELSE COALESCE(sel.purchase_price, 0) END AS unit_cost, 0 AS no_batch "
               "  FROM sel JOIN item_batches b ON b.item_id = sel.id AND b.user_id = sel.user_id "
               "  LEFT JOIN agg a ON a.item_id = sel.id AND a.batch_id = b.id "
               "UNION ALL SELECT sel.id, sel.name, sel.unit, sel.tracking_mode, NULL, sel.batch_number, "
               "  sel.manufacture_date, sel.expiry_date, sel.mrp, NULL, "
               "  COALESCE(sel.opening_stock, 0) + COALESCE(a.qty, 0), COALESCE(sel.purchase_price, 0), 1 "
               "  FROM sel LEFT JOIN agg a ON a.item_id = sel.id AND a.batch_id IS NULL "
               "ORDER BY item_name, item_id, no_batch, created_at, batch_id")
        .arg(itemCondition, movements);
}

QString text(const data::Row& row, QStringView column)
{
    return row.value(column).toString();
}

BatchStockRow toStockRow(const data::Row& row)
{
    BatchStockRow out;
    out.itemId = text(row, u"item_id");
    out.itemName = text(row, u"item_name");
    out.unit = text(row, u"unit");
    out.trackingMode = text(row, u"tracking_mode");
    out.batchId = text(row, u"batch_id");
    out.batchNumber = text(row, u"batch_number");
    out.manufactureDate = text(row, u"manufacture_date");
    out.expiryDate = text(row, u"expiry_date");
    const QVariant mrp = row.value(u"mrp");
    if (!mrp.isNull() && mrp.toDouble() > 0)
        out.mrp = mrp.toDouble();
    out.createdAt = text(row, u"created_at");
    out.onHand = roundQuantity(row.value(u"on_hand").toDouble());
    out.unitCost = roundTo(row.value(u"unit_cost").toDouble(), 4);
    return out;
}

Result<QList<BatchStockRow>> readRows(const Reader& read, const QString& sql, const QJsonArray& params,
                                      QList<BatchStockRow>& into)
{
    Result<data::Rows> rows = read(sql, params);
    if (!rows)
        return rows.error();
    for (const data::Row& row : *rows)
        into.append(toStockRow(row));
    return into;
}

Result<QList<BatchStockRow>> loadItems(const Reader& read, const QString& businessId,
                                       const QStringList& itemIds)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& id : itemIds) {
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    QList<BatchStockRow> all;
    for (qsizetype start = 0; start < distinct.size(); start += kBatchStockGroupSize) {
        const QStringList group = distinct.mid(start, kBatchStockGroupSize);
        QJsonArray params{businessId};
        QStringList marks;
        for (const QString& id : group) {
            params.append(id);
            marks.append(QStringLiteral("?"));
        }
        const Result<QList<BatchStockRow>> read_ = readRows(
            read,
            batchStockSql(
                QStringLiteral("i.user_id = ? AND i.id IN (%1)").arg(marks.join(QStringLiteral(", "))),
                false),
            params, all);
        if (!read_)
            return read_.error();
    }
    if (distinct.size() > kBatchStockGroupSize) {
        // Groups each come sorted; the whole answer keeps the same order.
        std::stable_sort(all.begin(), all.end(), [](const BatchStockRow& a, const BatchStockRow& b) {
            if (a.itemName != b.itemName)
                return a.itemName < b.itemName;
            return a.itemId < b.itemId;
        });
    }
    return all;
}

Reader executorReader(data::Executor& db)
{
    return [&db](const QString& sql, const QJsonArray& params) { return db.getAll(sql, params); };
}

Reader adapterReader(data::Adapter& adapter)
{
    return [&adapter](const QString& sql, const QJsonArray& params) { return adapter.getAll(sql, params); };
}

} // namespace

data::SqlQuery businessBatchStockQuery(const QString& businessId)
{
    QJsonArray params;
    for (int i = 0; i < 6; ++i)
        params.append(businessId);
    return {batchStockSql(QStringLiteral("i.user_id = ?"), true), params};
}

Result<QList<BatchStockRow>> loadBatchStock(data::Executor& db, const QString& businessId,
                                            const QStringList& itemIds)
{
    return loadItems(executorReader(db), businessId, itemIds);
}

Result<QList<BatchStockRow>> loadBatchStock(data::Adapter& adapter, const QString& businessId,
                                            const QStringList& itemIds)
{
    return loadItems(adapterReader(adapter), businessId, itemIds);
}

Result<QList<BatchStockRow>> loadBusinessBatchStock(data::Executor& db, const QString& businessId)
{
    QList<BatchStockRow> all;
    const data::SqlQuery query = businessBatchStockQuery(businessId);
    return readRows(executorReader(db), query.sql, query.params, all);
}

Result<QList<BatchStockRow>> loadBusinessBatchStock(data::Adapter& adapter, const QString& businessId)
{
    QList<BatchStockRow> all;
    const data::SqlQuery query = businessBatchStockQuery(businessId);
    return readRows(adapterReader(adapter), query.sql, query.params, all);
}

double totalOnHand(const QList<BatchStockRow>& rows)
{
    double sum = 0;
    for (const BatchStockRow& row : rows)
        sum += row.onHand;
    return roundQuantity(sum);
}

} // namespace core::inventory
