/*
 * Builds the per-batch stock rows of items from three sources: their items, their batches and
 * their movement totals. Callers pass an Executor or an Adapter, and each is wrapped as a Reader
 * so both forms share one path. That path runs stockPartsSql (in groups of ids for loadItems),
 * feeds every result set to one StockAssembler, and calls finish once to get ordered, rounded
 * rows. StockAssembler keeps items, batches and two id-to-index maps between add calls. A total
 * can therefore only land on items and batches added by its own read or an earlier one.
 * batchStockSql computes the rows in a single SQL statement instead, for live queries.
 */
#include "batch_stock.h"

#include "core/data/adapter.h"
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

// Whether a total's purchases give a unit cost: its counted purchase quantity is above 0 (the totals are
// sums of REAL values, so what is left after lines come and go is compared at quantity precision).
bool hasPurchaseQuantity(double quantity)
{
    // Example: a purchase quantity that sums to 0.0004 after lines were changed rounds to 0 and
    // counts as none. The caller then uses the item's purchase price instead of dividing a tiny
    // value by a tiny quantity.
    return roundQuantity(quantity) > 0;
}

// The stock rows of the items matching `itemCondition` (a fixed fragment over the alias i), as one SQL
// text: the movement totals summed per item and batch row, joined to the items and their batches.
QString batchStockSql(const QString& itemCondition)
{
    // sel picks the item rows, and agg sums totals per item and matched batch. The LEFT JOIN
    // leaves batch_id NULL when a total's batch is not a batch of the same item. The first branch
    // gives one row per batch. The second gives the No batch row: opening stock plus every total
    // left with a NULL batch_id. no_batch 0 and 1 put the batch rows before the No batch row in
    // the ORDER BY. The unit cost here is not rounded.
    return QStringLiteral(
               "WITH sel AS (SELECT i.id, i.user_id, i.name, i.unit, i.tracking_mode, i.opening_stock, "
               "  i.purchase_price, i.batch_number, i.manufacture_date, i.expiry_date, i.mrp FROM items i "
               "  WHERE %1 AND COALESCE(i.type, '') <> 'service'), "
               "agg AS (SELECT t.item_id, b.id AS batch_id, SUM(t.quantity) AS qty, SUM(t.purchase_value) AS "
               "  pvalue, SUM(t.purchase_quantity) AS pqty FROM stock_movement_totals t "
               "  JOIN sel ON sel.id = t.item_id AND sel.user_id = t.user_id "
               "  LEFT JOIN item_batches b ON b.id = t.batch_id AND b.item_id = t.item_id "
               "  AND b.user_id = t.user_id GROUP BY t.item_id, b.id) "
               "SELECT sel.id AS item_id, sel.name AS item_name, sel.unit AS unit, sel.tracking_mode AS "
               "  tracking_mode, b.id AS batch_id, b.batch_number AS batch_number, b.manufacture_date AS "
               "  manufacture_date, b.expiry_date AS expiry_date, b.mrp AS mrp, b.created_at AS created_at, "
               "  COALESCE(a.qty, 0) AS on_hand, CASE WHEN ROUND(COALESCE(a.pqty, 0), 3) > 0 THEN a.pvalue / "
               "  a.pqty ELSE COALESCE(sel.purchase_price, 0) END AS unit_cost, 0 AS no_batch "
               "  FROM sel JOIN item_batches b ON b.item_id = sel.id AND b.user_id = sel.user_id "
               "  LEFT JOIN agg a ON a.item_id = sel.id AND a.batch_id = b.id "
               "UNION ALL SELECT sel.id, sel.name, sel.unit, sel.tracking_mode, NULL, sel.batch_number, "
               "  sel.manufacture_date, sel.expiry_date, sel.mrp, NULL, "
               "  COALESCE(sel.opening_stock, 0) + COALESCE(a.qty, 0), COALESCE(sel.purchase_price, 0), 1 "
               "  FROM sel LEFT JOIN agg a ON a.item_id = sel.id AND a.batch_id IS NULL "
               "ORDER BY item_name, item_id, no_batch, created_at, batch_id")
        .arg(itemCondition);
}

// One read (one snapshot) of three parts told apart by `kind`: 1 the items (not services), 2 their
// batches, 3 their movement totals. `items`, `batches` and `totals` are fixed fragments over the aliases
// i, b and t; each takes its own copy of the parameters. They are put together by StockAssembler.
QString stockPartsSql(const QString& items, const QString& batches, const QString& totals)
{
    // Every branch pads to eleven columns so UNION ALL lines up. Kind 2 holds c1 batch id, c2 item
    // id, c3 number, c4 and c5 dates, c6 MRP and c7 created_at. Kind 3 holds c1 item id, c2 batch
    // id, c3 quantity, c4 purchase value and c5 purchase quantity.
    return QStringLiteral(
               "SELECT 1 AS kind, i.id AS c1, i.name AS c2, i.unit AS c3, i.tracking_mode AS c4, "
               "  i.opening_stock AS c5, i.purchase_price AS c6, i.batch_number AS c7, "
               "  i.manufacture_date AS c8, i.expiry_date AS c9, i.mrp AS c10 FROM items i "
               "  WHERE %1 AND COALESCE(i.type, '') <> 'service' "
               "UNION ALL SELECT 2, b.id, b.item_id, b.batch_number, b.manufacture_date, b.expiry_date, "
               "  b.mrp, b.created_at, NULL, NULL, NULL FROM item_batches b WHERE %2 "
               "UNION ALL SELECT 3, t.item_id, t.batch_id, t.quantity, t.purchase_value, "
               "t.purchase_quantity, "
               "  NULL, NULL, NULL, NULL, NULL FROM stock_movement_totals t WHERE %3")
        .arg(items, batches, totals);
}

std::optional<double> positiveMrp(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    const double mrp = value.toDouble();
    return mrp > 0 ? std::optional<double>(mrp) : std::nullopt;
}

// Builds stock rows from the parts of one or more reads: a total counts for its batch when that batch
// belongs to the same item, else for the item's No batch row. Cheaper than joining and sorting in SQL.
class StockAssembler
{
public:
    // Rows of stockPartsSql; columns 0 kind, 1..10 c1..c10. Items first, then batches, then the totals,
    // whatever order the rows came in.
    void add(const data::Rows& rows)
    {
        // Rows are grouped by kind so every item is added before its batches, and every batch
        // before its totals. addBatch and addTotal find owners by id and would drop rows whose
        // owner came later. Other kinds are dropped. The pointers stay valid only while `rows`
        // lives, which covers this call.
        std::array<QList<const data::Row*>, 3> parts;
        for (const data::Row& row : rows) {
            const qlonglong kind = row.at(0).value<qlonglong>();
            if (kind >= 1 && kind <= 3)
                parts[std::size_t(kind - 1)].append(&row);
        }
        m_items.reserve(m_items.size() + std::size_t(parts[0].size()));
        m_batches.reserve(m_batches.size() + std::size_t(parts[1].size()));
        for (const data::Row* itemRow : parts[0])
            addItem(*itemRow);
        for (const data::Row* batchRow : parts[1])
            addBatch(*batchRow);
        for (const data::Row* totalRow : parts[2])
            addTotal(*totalRow);
    }

    // Rows are moved out, so all state is cleared afterwards and the assembler is empty again.
    // Call it once, after the last add.
    QList<BatchStockRow> finish()
    {
        // Sorting an index list leaves m_items in place, so the indexes in m_itemAt stay valid.
        // Names compare by QString::compare, so case and code units decide the order.
        std::vector<qsizetype> order(m_items.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = qsizetype(i);
        std::sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
            const BatchStockRow& x = m_items[std::size_t(a)].noBatch;
            const BatchStockRow& y = m_items[std::size_t(b)].noBatch;
            if (const int byName = x.itemName.compare(y.itemName); byName != 0)
                return byName < 0;
            return x.itemId < y.itemId;
        });
        QList<BatchStockRow> out;
        out.reserve(qsizetype(m_items.size() + m_batches.size()));
        for (const qsizetype index : order) {
            Item& item = m_items[std::size_t(index)];
            std::sort(item.batches.begin(), item.batches.end(), [this](qsizetype a, qsizetype b) {
                const BatchStockRow& x = m_batches[std::size_t(a)].row;
                const BatchStockRow& y = m_batches[std::size_t(b)].row;
                if (const int byCreated = x.createdAt.compare(y.createdAt); byCreated != 0)
                    return byCreated < 0;
                return x.batchId < y.batchId;
            });
            for (const qsizetype b : item.batches) {
                Batch& batch = m_batches[std::size_t(b)];
                // Example: purchases of 4 and 6 units worth 100 and 180 give 280 over 10, a unit
                // cost of 28. A batch with no counted purchase quantity takes the item's purchase
                // price.
                batch.row.onHand = roundQuantity(batch.quantity);
                batch.row.unitCost =
                    roundTo(hasPurchaseQuantity(batch.valuedQuantity) ? batch.value / batch.valuedQuantity
                                                                      : item.purchasePrice,
                            4);
                out.append(std::move(batch.row));
            }
            // Adds the opening stock to the totals that named no batch, or a batch of another
            // item. The No batch row's unit cost is always the purchase price.
            item.noBatch.onHand = roundQuantity(item.openingStock + item.quantity);
            item.noBatch.unitCost = roundTo(item.purchasePrice, 4);
            out.append(std::move(item.noBatch));
        }
        m_items.clear();
        m_batches.clear();
        m_itemAt.clear();
        m_batchAt.clear();
        return out;
    }

private:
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
        double quantity = 0, value = 0, valuedQuantity = 0;
    };

    static QString text(const data::Row& row, qsizetype column) { return row.at(column).toString(); }

    // Registers the item's index so that batches and totals of this and later add calls can find
    // it.
    void addItem(const data::Row& row)
    {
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
        m_itemAt.insert(item.noBatch.itemId, qsizetype(m_items.size()));
        m_items.push_back(std::move(item));
    }

    // Copies the owner's name, unit and tracking mode into the batch row, so each output row
    // stands alone.
    void addBatch(const data::Row& row)
    {
        const auto owner = m_itemAt.constFind(text(row, 2));
        if (owner == m_itemAt.cend())
            return; // a batch of a service or of an unknown item has no row
        Item& item = m_items[std::size_t(*owner)];
        Batch batch;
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
        m_batchAt.insert(batch.row.batchId, qsizetype(m_batches.size()));
        item.batches.append(qsizetype(m_batches.size()));
        m_batches.push_back(std::move(batch));
    }

    // Example: a total for item A naming A's batch b1 goes to b1. A total for item B that names
    // b1, or names an empty or unknown batch, goes to B's No batch quantity. A total of an item
    // not loaded is dropped. Value and purchase quantity are kept only for batches.
    void addTotal(const data::Row& row)
    {
        const QString itemId = text(row, 1);
        const QString batchId = text(row, 2);
        const double quantity = row.at(3).toDouble();
        const auto batch = batchId.isEmpty() ? m_batchAt.cend() : m_batchAt.constFind(batchId);
        if (batch != m_batchAt.cend() && m_batches[std::size_t(*batch)].row.itemId == itemId) {
            Batch& into = m_batches[std::size_t(*batch)];
            into.quantity += quantity;
            into.value += row.at(4).toDouble();
            into.valuedQuantity += row.at(5).toDouble();
            return;
        }
        const auto item = m_itemAt.constFind(itemId);
        if (item != m_itemAt.cend())
            m_items[std::size_t(*item)].quantity += quantity;
    }

    // Rows are kept in arrival order. Item::batches and the two maps hold indexes into these
    // vectors.
    std::vector<Item> m_items;
    std::vector<Batch> m_batches;
    QHash<QString, qsizetype> m_itemAt;
    QHash<QString, qsizetype> m_batchAt;
};

// Empty and repeated ids are dropped first, so no group names an id twice; an empty list makes no
// read and yields no rows. Example: 1200 distinct ids make three reads of 500, 500 and 200 ids.
// One assembler gathers them all, so the order holds across groups. A failed read returns its
// error.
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
    StockAssembler assembler;
    for (qsizetype start = 0; start < distinct.size(); start += kBatchStockGroupSize) {
        const QStringList group = distinct.mid(start, kBatchStockGroupSize);
        QJsonArray ids;
        QStringList marks;
        for (const QString& id : group) {
            ids.append(id);
            marks.append(QStringLiteral("?"));
        }
        const QString set = marks.join(QStringLiteral(", "));
        QJsonArray params;
        // Each fragment has its own placeholders. For ids a and b the marks are "?, ?" and the
        // parameters are business, a, b, business, a, b, business, a, b.
        for (int part = 0; part < 3; ++part) {
            params.append(businessId);
            for (const QJsonValue& id : std::as_const(ids))
                params.append(id);
        }
        const Result<data::Rows> rows =
            read(stockPartsSql(QStringLiteral("i.user_id = ? AND i.id IN (%1)").arg(set),
                               QStringLiteral("b.user_id = ? AND b.item_id IN (%1)").arg(set),
                               QStringLiteral("t.user_id = ? AND t.item_id IN (%1)").arg(set)),
                 params);
        if (!rows)
            return rows.error();
        assembler.add(*rows);
    }
    return assembler.finish();
}

// One read with no id lists, so the three fragments take three copies of the business id.
Result<QList<BatchStockRow>> loadBusinessRows(const Reader& read, const QString& businessId)
{
    const Result<data::Rows> rows =
        read(stockPartsSql(QStringLiteral("i.user_id = ?"), QStringLiteral("b.user_id = ?"),
                           QStringLiteral("t.user_id = ?")),
             {businessId, businessId, businessId});
    if (!rows)
        return rows.error();
    StockAssembler assembler;
    assembler.add(*rows);
    return assembler.finish();
}

// The Reader holds a reference to db, so it must not outlive it; it is only used inside the
// loading call.
Reader executorReader(data::Executor& db)
{
    return [&db](const QString& sql, const QJsonArray& params) { return db.getAll(sql, params); };
}

Reader adapterReader(data::Adapter& adapter)
{
    return [&adapter](const QString& sql, const QJsonArray& params) { return adapter.getAll(sql, params); };
}

} // namespace

// Uses the single-statement SQL rather than the assembler, so a live query gets rows joined and
// ordered by SQL.
data::SqlQuery businessBatchStockQuery(const QString& businessId)
{
    return {batchStockSql(QStringLiteral("i.user_id = ?")), {businessId}};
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

// Each row is already rounded; the sum is rounded again so drift from adding doubles does not
// show. An empty list gives 0.
double totalOnHand(const QList<BatchStockRow>& rows)
{
    double sum = 0;
    for (const BatchStockRow& row : rows)
        sum += row.onHand;
    return roundQuantity(sum);
}

} // namespace core::inventory
