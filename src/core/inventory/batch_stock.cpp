#include "batch_stock.h"

#include "core/data/adapter.h"
#include "stock_formula.h"
#include "stock_numbers.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace core::inventory {

namespace {

using Reader = std::function<Result<data::Rows>(const QString&, const QJsonArray&)>;

// The movements CTE `mv (item_id, batch_id, qty, pvalue, pqty)`, followed by a comma. With
// `scanMovements` every movement of the business is read once (the business id is its placeholders);
// without, each item of `sel` has its movements found through the item_id indexes.
QString movementsCte(bool scanMovements)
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
    return QStringLiteral(
               "mv (item_id, batch_id, qty, pvalue, pqty) AS NOT MATERIALIZED ("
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
}

// The stock rows of the items matching `itemCondition` (a fixed fragment over the alias i). With
// `scanMovements` every movement of the business is read once and grouped (the whole business); without,
// each selected item's movements are found through the item_id indexes (a few items).
QString batchStockSql(const QString& itemCondition, bool scanMovements)
{
    const QString movements = movementsCte(scanMovements);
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

// The columns of a stock row, found once per result.
struct StockColumns
{
    qsizetype itemId, itemName, unit, trackingMode, batchId, batchNumber, manufactureDate, expiryDate, mrp,
        createdAt, onHand, unitCost;

    explicit StockColumns(const data::Row& row)
        : itemId(row.indexOf(u"item_id")), itemName(row.indexOf(u"item_name")), unit(row.indexOf(u"unit")),
          trackingMode(row.indexOf(u"tracking_mode")), batchId(row.indexOf(u"batch_id")),
          batchNumber(row.indexOf(u"batch_number")), manufactureDate(row.indexOf(u"manufacture_date")),
          expiryDate(row.indexOf(u"expiry_date")), mrp(row.indexOf(u"mrp")),
          createdAt(row.indexOf(u"created_at")), onHand(row.indexOf(u"on_hand")),
          unitCost(row.indexOf(u"unit_cost"))
    {
    }
};

BatchStockRow toStockRow(const data::Row& row, const StockColumns& c)
{
    const auto text = [&row](qsizetype column) { return row.at(column).toString(); };
    BatchStockRow out;
    out.itemId = text(c.itemId);
    out.itemName = text(c.itemName);
    out.unit = text(c.unit);
    out.trackingMode = text(c.trackingMode);
    out.batchId = text(c.batchId);
    out.batchNumber = text(c.batchNumber);
    out.manufactureDate = text(c.manufactureDate);
    out.expiryDate = text(c.expiryDate);
    const QVariant& mrp = row.at(c.mrp);
    if (!mrp.isNull() && mrp.toDouble() > 0)
        out.mrp = mrp.toDouble();
    out.createdAt = text(c.createdAt);
    out.onHand = roundQuantity(row.at(c.onHand).toDouble());
    out.unitCost = roundTo(row.at(c.unitCost).toDouble(), 4);
    return out;
}

Result<QList<BatchStockRow>> readRows(const Reader& read, const QString& sql, const QJsonArray& params,
                                      QList<BatchStockRow>& into)
{
    Result<data::Rows> rows = read(sql, params);
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return into;
    const StockColumns columns(rows->first());
    into.reserve(into.size() + rows->size());
    for (const data::Row& row : *rows)
        into.append(toStockRow(row, columns));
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

// The whole business's stock rows from one read (one snapshot) of three parts told apart by `kind`: 1 the
// business's items (not services), 2 its batches, 3 the movements summed per item and batch id. They are
// put together here: a sum counts for its batch when that batch belongs to the same item, else for the
// item's No batch row. Cheaper than joining and sorting them in SQL.
QString businessPartsSql()
{
    return QStringLiteral(
               "WITH %1"
               "g AS (SELECT item_id, batch_id, SUM(qty) AS qty, SUM(pvalue) AS pvalue, SUM(pqty) AS pqty "
               "  FROM mv GROUP BY item_id, batch_id) "
               "SELECT 1 AS kind, i.id AS c1, i.name AS c2, i.unit AS c3, i.tracking_mode AS c4, "
               "  i.opening_stock AS c5, i.purchase_price AS c6, i.batch_number AS c7, i.manufacture_date AS "
               "c8, "
               "  i.expiry_date AS c9, i.mrp AS c10 FROM items i "
               "  WHERE i.user_id = ? AND COALESCE(i.type, '') <> 'service' "
               "UNION ALL SELECT 2, b.id, b.item_id, b.batch_number, b.manufacture_date, b.expiry_date, "
               "b.mrp, "
               "  b.created_at, NULL, NULL, NULL FROM item_batches b WHERE b.user_id = ? "
               "UNION ALL SELECT 3, item_id, batch_id, qty, pvalue, pqty, NULL, NULL, NULL, NULL, NULL FROM "
               "g")
        .arg(movementsCte(true));
}

std::optional<double> positiveMrp(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const double mrp = value.toDouble();
    return mrp > 0 ? std::optional<double>(mrp) : std::nullopt;
}

Result<QList<BatchStockRow>> loadBusinessRows(const Reader& read, const QString& businessId)
{
    QJsonArray params;
    for (int i = 0; i < 7; ++i)
        params.append(businessId);
    const Result<data::Rows> rows = read(businessPartsSql(), params);
    if (!rows)
        return rows.error();

    struct Item
    {
        BatchStockRow noBatch;
        double purchasePrice = 0;
        double openingStock = 0;
        double quantity = 0;
        QList<qsizetype> batches;
    };
    struct Batch
    {
        BatchStockRow row;
        qsizetype item = -1;
        double quantity = 0, value = 0, valuedQuantity = 0;
    };
    std::vector<Item> items;
    std::vector<Batch> batches;
    QHash<QString, qsizetype> itemAt;
    QHash<QString, qsizetype> batchAt;
    const auto text = [](const data::Row& row, qsizetype column) { return row.at(column).toString(); };

    // Columns: 0 kind, 1..10 c1..c10. Items first, then batches, then the sums, whatever order the
    // rows came in.
    std::array<QList<const data::Row*>, 3> parts;
    for (const data::Row& row : *rows) {
        const qlonglong kind = row.at(0).value<qlonglong>();
        if (kind >= 1 && kind <= 3)
            parts[std::size_t(kind - 1)].append(&row);
    }
    items.reserve(std::size_t(parts[0].size()));
    batches.reserve(std::size_t(parts[1].size()));
    itemAt.reserve(parts[0].size());
    batchAt.reserve(parts[1].size());
    for (const data::Row* itemRow : parts[0]) {
        const data::Row& row = *itemRow;
        Item item;
        item.noBatch.itemId = text(row, 1);
        item.noBatch.itemName = text(row, 2);
        item.noBatch.unit = text(row, 3);
        item.noBatch.trackingMode = text(row, 4);
        item.openingStock = row.at(5).toDouble();
        item.purchasePrice = row.at(6).toDouble();
        item.noBatch.batchNumber = text(row, 7);
        item.noBatch.manufactureDate = text(row, 8);
        item.noBatch.expiryDate = text(row, 9);
        item.noBatch.mrp = positiveMrp(row.at(10));
        itemAt.insert(item.noBatch.itemId, qsizetype(items.size()));
        items.push_back(std::move(item));
    }
    for (const data::Row* batchRow : parts[1]) {
        const data::Row& row = *batchRow;
        const auto owner = itemAt.constFind(text(row, 2));
        if (owner == itemAt.cend())
            continue; // a batch of a service or of an unknown item has no row
        Item& item = items[std::size_t(*owner)];
        Batch batch;
        batch.item = *owner;
        batch.row.itemId = item.noBatch.itemId;
        batch.row.itemName = item.noBatch.itemName;
        batch.row.unit = item.noBatch.unit;
        batch.row.trackingMode = item.noBatch.trackingMode;
        batch.row.batchId = text(row, 1);
        batch.row.batchNumber = text(row, 3);
        batch.row.manufactureDate = text(row, 4);
        batch.row.expiryDate = text(row, 5);
        batch.row.mrp = positiveMrp(row.at(6));
        batch.row.createdAt = text(row, 7);
        batchAt.insert(batch.row.batchId, qsizetype(batches.size()));
        item.batches.append(qsizetype(batches.size()));
        batches.push_back(std::move(batch));
    }
    for (const data::Row* sumRow : parts[2]) {
        const data::Row& row = *sumRow;
        const QString itemId = text(row, 1);
        const QString batchId = text(row, 2);
        const double quantity = row.at(3).toDouble();
        const auto batch = batchId.isEmpty() ? batchAt.cend() : batchAt.constFind(batchId);
        if (batch != batchAt.cend() && batches[std::size_t(*batch)].row.itemId == itemId) {
            Batch& into = batches[std::size_t(*batch)];
            into.quantity += quantity;
            into.value += row.at(4).toDouble();
            into.valuedQuantity += row.at(5).toDouble();
            continue;
        }
        const auto item = itemAt.constFind(itemId);
        if (item != itemAt.cend())
            items[std::size_t(*item)].quantity += quantity;
    }

    std::vector<qsizetype> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::sort(order.begin(), order.end(), [&items](qsizetype a, qsizetype b) {
        const BatchStockRow& x = items[std::size_t(a)].noBatch;
        const BatchStockRow& y = items[std::size_t(b)].noBatch;
        if (const int byName = x.itemName.compare(y.itemName); byName != 0)
            return byName < 0;
        return x.itemId < y.itemId;
    });
    QList<BatchStockRow> out;
    out.reserve(qsizetype(items.size() + batches.size()));
    for (const qsizetype index : order) {
        Item& item = items[std::size_t(index)];
        std::sort(item.batches.begin(), item.batches.end(), [&batches](qsizetype a, qsizetype b) {
            const BatchStockRow& x = batches[std::size_t(a)].row;
            const BatchStockRow& y = batches[std::size_t(b)].row;
            if (const int byCreated = x.createdAt.compare(y.createdAt); byCreated != 0)
                return byCreated < 0;
            return x.batchId < y.batchId;
        });
        for (const qsizetype b : item.batches) {
            Batch& batch = batches[std::size_t(b)];
            batch.row.onHand = roundQuantity(batch.quantity);
            batch.row.unitCost = roundTo(
                batch.valuedQuantity > 0 ? batch.value / batch.valuedQuantity : item.purchasePrice, 4);
            out.append(std::move(batch.row));
        }
        item.noBatch.onHand = roundQuantity(item.openingStock + item.quantity);
        item.noBatch.unitCost = roundTo(item.purchasePrice, 4);
        out.append(std::move(item.noBatch));
    }
    return out;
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
    return loadBusinessRows(executorReader(db), businessId);
}

Result<QList<BatchStockRow>> loadBusinessBatchStock(data::Adapter& adapter, const QString& businessId)
{
    return loadBusinessRows(adapterReader(adapter), businessId);
}

double totalOnHand(const QList<BatchStockRow>& rows)
{
    double sum = 0;
    for (const BatchStockRow& row : rows)
        sum += row.onHand;
    return roundQuantity(sum);
}

} // namespace core::inventory
