/*
 * Maintains item batches once they exist and reports on batch stock. correctBatch edits a batch's
 * number, dates and MRP in one write, refuses details that would duplicate another batch of the
 * item, and copies the new number onto the invoice and return lines that reference the batch, with
 * the new MRP going only to lines that carried the old one. deleteBatch removes a batch only when
 * no line or history row refers to it, moving it to trash first. The reports load all batch stock
 * of a business through loadBusinessBatchStock and filter it into negative rows needing attention,
 * stock expiring within a window and expired stock. The last three functions read the latest MRP,
 * the batches sharing a number and the batch ids with movements.
 */
#include "batch_records.h"

#include "batch_expiry.h"
#include "batch_identity.h"
#include "batch_plan.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/i18n/catalog.h"
#include "core/safety/trash_writer.h"
#include "stock_numbers.h"

#include <algorithm>
#include <cmath>

namespace core::inventory {

namespace {

// Prefixes the key with the batch section of the inventory catalog, so tr("readDates") looks up
// "inventory:batch.readDates".
QString tr(const char* key)
{
    return i18n::text(QStringLiteral("inventory:batch.") + QLatin1String(key));
}

// The line tables that hold a batch_id together with a copy of batch_number and mrp; correctBatch
// and deleteBatch both walk this list.
const char* const kLineTables[] = {"sale_invoice_items", "purchase_invoice_items", "credit_note_items",
                                   "purchase_return_items"};

bool readableDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    // An empty text counts as readable so that a date can be cleared; otherwise only the first ten
    // characters are checked.
    return trimmed.isEmpty() || data::isBusinessDate(trimmed.left(10));
}

QString mrpKey(const QVariant& mrp)
{
    // Prices become two-decimal text so that 49.999 and 50 both give "50.00"; NULL gives an empty
    // key, which differs from any price.
    return mrp.isNull() ? QString() : QString::number(roundTo(mrp.toDouble(), 2), 'f', 2);
}

bool tracked(const BatchStockRow& row)
{
    // An empty tracking mode counts as batch-tracked.
    return row.trackingMode.isEmpty() || row.trackingMode == QLatin1String("batch");
}

} // namespace

Status correctBatch(data::Adapter& adapter, const InventoryContext& context, const QString& batchId,
                    const BatchCorrection& correction)
{
    // Input is checked before any database work, so bad input never opens a write.
    if ((correction.manufactureDate && !readableDate(*correction.manufactureDate)) ||
        (correction.expiryDate && !readableDate(*correction.expiryDate)))
        return Error::invalid(tr("readDates"));
    // mrp is an optional of an optional: an empty outer value leaves the MRP as it is, an empty
    // inner value clears it, and a given value must be finite and not negative.
    if (correction.mrp && *correction.mrp && (!std::isfinite(**correction.mrp) || **correction.mrp < 0))
        return Error::invalid(tr("mrpNumber"));

    return adapter.write([&](data::Executor& db) -> Status {
        Result<std::optional<data::Row>> read =
            db.get(QStringLiteral("SELECT * FROM item_batches WHERE id = ? AND user_id = ?"),
                   {batchId, context.businessId()});
        if (!read)
            return read.error();
        // The lookup is limited to this business, so a batch of another business reads as not
        // found.
        if (!*read)
            return Error::notFound(tr("noLongerExists"));
        const data::Row& batch = **read;

        // Cut as storedBatchDate does: a blank date becomes NULL, otherwise its first ten
        // characters are kept.
        auto cutDate = [](const QString& d) {
            const QString c = d.trimmed().left(10);
            return c.isEmpty() ? QVariant() : QVariant(c);
        };
        // Each field keeps its stored value when its correction is absent; a blank batch number is
        // stored as NULL.
        const QVariant number = correction.batchNumber ? (correction.batchNumber->trimmed().isEmpty()
                                                              ? QVariant()
                                                              : QVariant(correction.batchNumber->trimmed()))
                                                       : batch.value(u"batch_number");
        const QVariant made = correction.manufactureDate ? cutDate(*correction.manufactureDate)
                                                         : batch.value(u"manufacture_date");
        const QVariant expiry =
            correction.expiryDate ? cutDate(*correction.expiryDate) : batch.value(u"expiry_date");
        const QVariant oldMrp = batch.value(u"mrp");
        const QVariant mrp =
            correction.mrp ? (*correction.mrp ? QVariant(roundTo(**correction.mrp, 2)) : QVariant()) : oldMrp;

        const QString itemId = batch.value(u"item_id").toString();
        Result<data::Rows> others =
            db.getAll(QStringLiteral("SELECT batch_number, expiry_date, mrp FROM item_batches "
                                     "WHERE item_id = ? AND user_id = ? AND id <> ?"),
                      {itemId, context.businessId(), batchId});
        if (!others)
            return others.error();
        // The duplicate test follows the identity key: the number trimmed and lower-cased, the
        // expiry's first ten characters and the MRP as two-decimal text, among the item's other
        // batches.
        const QString numberKey = number.toString().trimmed().toLower();
        for (const data::Row& other : *others) {
            if (other.value(u"batch_number").toString().trimmed().toLower() == numberKey &&
                other.value(u"expiry_date").toString().left(10) == expiry.toString() &&
                mrpKey(other.value(u"mrp")) == mrpKey(mrp))
                return Error::withCode(ErrorCode::Duplicate, tr("duplicateDetails"));
        }

        // A null variant becomes JSON null; any other converts according to its type.
        auto json = [](const QVariant& v) {
            return v.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue::fromVariant(v);
        };
        Result<data::Rows> updated = db.execute(
            QStringLiteral(
                "UPDATE item_batches SET batch_number = ?, manufacture_date = ?, expiry_date = ?, mrp = ?, "
                "updated_at = ? WHERE id = ? AND user_id = ?"),
            {json(number), json(made), json(expiry), json(mrp), Clock::timestamp(), batchId,
             context.businessId()});
        if (!updated)
            return updated.error();

        // Compared through mrpKey, so saving 50 over a stored 50.00 does not count as a change.
        const bool mrpChanged = mrpKey(oldMrp) != mrpKey(mrp);
        for (const char* table : kLineTables) {
            const QString t = QLatin1String(table);
            // Every line of the batch takes the new number, NULL included when the number is
            // cleared.
            Result<data::Rows> lines = db.execute(
                QStringLiteral("UPDATE %1 SET batch_number = ? WHERE batch_id = ? AND user_id = ?").arg(t),
                {json(number), batchId, context.businessId()});
            if (!lines)
                return lines.error();
            if (!mrpChanged)
                continue;
            // Only lines whose MRP equals the batch's old MRP at two decimals are repriced, and
            // lines sold at another MRP keep theirs; when the batch had no MRP, only lines without
            // one take the new value.
            lines =
                oldMrp.isNull()
                    ? db.execute(QStringLiteral("UPDATE %1 SET mrp = ? WHERE batch_id = ? AND user_id = ? "
                                                "AND mrp IS NULL")
                                     .arg(t),
                                 {json(mrp), batchId, context.businessId()})
                    : db.execute(QStringLiteral("UPDATE %1 SET mrp = ? WHERE batch_id = ? AND user_id = ? "
                                                "AND ROUND(mrp, 2) = ROUND(?, 2)")
                                     .arg(t),
                                 {json(mrp), batchId, context.businessId(), oldMrp.toDouble()});
            if (!lines)
                return lines.error();
        }
        return {};
    });
}

Status deleteBatch(data::Adapter& adapter, const InventoryContext& context, const QString& batchId,
                   bool forGood)
{
    return adapter.write([&](data::Executor& db) -> Status {
        Result<std::optional<data::Row>> read =
            db.get(QStringLiteral("SELECT id FROM item_batches WHERE id = ? AND user_id = ?"),
                   {batchId, context.businessId()});
        if (!read)
            return read.error();
        if (!*read)
            return Error::notFound(tr("noLongerExists"));
        // A single EXISTS over a UNION ALL of the four line tables and item_history, with five
        // placeholders, one per subquery, each bound to the batch id.
        QStringList uses;
        for (const char* table : kLineTables)
            uses << QStringLiteral("SELECT 1 FROM %1 WHERE batch_id = ?").arg(QLatin1String(table));
        uses << QStringLiteral("SELECT 1 FROM item_history WHERE batch_id = ?");
        Result<std::optional<data::Row>> used =
            db.get(QStringLiteral("SELECT EXISTS (%1) AS used").arg(uses.join(QStringLiteral(" UNION ALL "))),
                   {batchId, batchId, batchId, batchId, batchId});
        if (!used)
            return used.error();
        // Any reference refuses the deletion, and the refusal names the batch so the caller can
        // point at it.
        if (*used && (**used).value(u"used").toInt() != 0)
            return Error::refused(tr("hasMovements"), QStringLiteral("item_batch"), batchId);
        // The trash copy is made before the row is deleted, and a failure there stops the delete;
        // forGood is passed through to the trash context.
        Result<std::optional<QString>> moved = safety::moveToTrash(
            db, safety::TrashKind::ItemBatch, batchId, safety::TrashContext{context.author, forGood});
        if (!moved)
            return moved.error();
        Result<data::Rows> deleted =
            db.execute(QStringLiteral("DELETE FROM item_batches WHERE id = ? AND user_id = ?"),
                       {batchId, context.businessId()});
        return deleted ? Status() : Status(deleted.error());
    });
}

Result<QList<AttentionRow>> rowsNeedingAttention(data::Adapter& adapter, const QString& businessId,
                                                 const QDate& today)
{
    Result<QList<BatchStockRow>> stock = loadBusinessBatchStock(adapter, businessId);
    if (!stock)
        return stock.error();
    // Rows are grouped by item so that each negative row can be checked against the item's other
    // rows.
    QHash<QString, QList<BatchStockRow>> byItem;
    for (const BatchStockRow& row : *stock)
        byItem[row.itemId].append(row);
    QList<AttentionRow> rows;
    for (const BatchStockRow& row : *stock) {
        // Only batch-tracked rows below zero need attention.
        if (!tracked(row) || row.onHand >= 0)
            continue;
        // The negative row is left out of the rows that could cover it.
        QList<BatchStockRow> others;
        for (const BatchStockRow& other : byItem.value(row.itemId)) {
            if (other.batchId != row.batchId)
                others.append(other);
        }
        // Asks whether the item's other unexpired rows could cover the deficit with no holds and
        // no minimum: on hand -4 with another row holding 5 plans 4 from that row, so the deficit
        // can be covered.
        const GreedyPlan plan = greedyPlan(availability(others, {}, today, std::nullopt), -row.onHand);
        // The parts must also be non-empty, because a deficit that rounds to 0 gives no parts and
        // a shortfall of 0.
        rows.append({row, !plan.parts.isEmpty() && plan.shortfall <= 0});
    }
    // The most negative rows come first, and the stable sort keeps load order for equal amounts.
    std::stable_sort(rows.begin(), rows.end(), [](const AttentionRow& a, const AttentionRow& b) {
        return a.row.onHand < b.row.onHand;
    });
    // At most 200 rows are returned, those with the largest deficits.
    if (rows.size() > 200)
        rows.resize(200);
    return rows;
}

namespace {

Result<QList<ExpiryRow>> stockedRows(data::Adapter& adapter, const QString& businessId, const QDate& today)
{
    Result<QList<BatchStockRow>> stock = loadBusinessBatchStock(adapter, businessId);
    if (!stock)
        return stock.error();
    QList<ExpiryRow> rows;
    for (const BatchStockRow& row : *stock) {
        if (!tracked(row) || row.onHand <= 0)
            continue;
        // Value is on hand times unit cost rounded to cents; days left is empty for an undated
        // row.
        rows.append({row, roundTo(row.onHand * row.unitCost, 2), daysLeft(row.expiryDate, today)});
    }
    return rows;
}

} // namespace

Result<QList<ExpiryRow>> expiringStock(data::Adapter& adapter, const QString& businessId, const QDate& today,
                                       int windowDays)
{
    Result<QList<ExpiryRow>> rows = stockedRows(adapter, businessId, today);
    if (!rows)
        return rows;
    QList<ExpiryRow> expiring;
    for (const ExpiryRow& row : *rows) {
        // Undated and expired rows are left out; a row expiring today has 0 days and is included
        // for any window of 0 or more.
        if (row.daysLeft && !isExpired(row.row.expiryDate, today) && *row.daysLeft <= windowDays)
            expiring.append(row);
    }
    std::stable_sort(expiring.begin(), expiring.end(),
                     [](const ExpiryRow& a, const ExpiryRow& b) { return *a.daysLeft < *b.daysLeft; });
    return expiring;
}

Result<QList<ExpiryRow>> expiredStock(data::Adapter& adapter, const QString& businessId, const QDate& today)
{
    Result<QList<ExpiryRow>> rows = stockedRows(adapter, businessId, today);
    if (!rows)
        return rows;
    QList<ExpiryRow> expired;
    for (const ExpiryRow& row : *rows) {
        if (isExpired(row.row.expiryDate, today))
            expired.append(row);
    }
    std::stable_sort(expired.begin(), expired.end(), [](const ExpiryRow& a, const ExpiryRow& b) {
        // The most recently expired rows come first, comparing date keys as text.
        return expiryKey(a.row.expiryDate) > expiryKey(b.row.expiryDate);
    });
    return expired;
}

Result<std::optional<double>> latestMrp(data::Adapter& adapter, const QString& businessId,
                                        const QString& itemId)
{
    // The newest batch with an MRP above 0 wins; without one, the item's own MRP is used when it
    // is above 0, and otherwise the result is NULL.
    Result<std::optional<data::Row>> row = adapter.get(
        QStringLiteral(
            "SELECT COALESCE((SELECT b.mrp FROM item_batches b WHERE b.item_id = i.id AND b.user_id = "
            "i.user_id "
            "AND b.mrp > 0 ORDER BY b.created_at DESC, b.rowid DESC LIMIT 1), "
            "CASE WHEN i.mrp > 0 THEN i.mrp END) AS mrp FROM items i WHERE i.id = ? AND i.user_id = ?"),
        {itemId, businessId});
    if (!row)
        return row.error();
    // A missing item and an item without a positive MRP both give an empty value rather than an
    // error.
    if (!*row || (**row).value(u"mrp").isNull())
        return std::optional<double>();
    return std::optional<double>((**row).value(u"mrp").toDouble());
}

Result<host::Rows> batchesWithNumber(data::Adapter& adapter, const QString& businessId, const QString& itemId,
                                     const QString& batchNumber)
{
    // Both sides are trimmed and lower-cased in SQL, so " AB12" finds a batch stored as "ab12";
    // rows come back in creation order.
    return adapter.getAll(
        QStringLiteral("SELECT * FROM item_batches WHERE user_id = ? AND item_id = ? "
                       "AND lower(trim(batch_number)) = lower(trim(?)) ORDER BY created_at, rowid"),
        {businessId, itemId, batchNumber});
}

Result<QStringList> batchesWithMovements(data::Adapter& adapter, const QString& businessId,
                                         const QString& itemId)
{
    // Builds one query of five selects joined by UNION, which also drops duplicate ids; each
    // select binds the business id and then the item id, so the parameters are appended in that
    // order.
    QString sql;
    QJsonArray params;
    for (const char* table : {"sale_invoice_items", "purchase_invoice_items", "credit_note_items",
                              "purchase_return_items", "item_history"}) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ");
        sql += QStringLiteral(
                   "SELECT batch_id FROM %1 WHERE user_id = ? AND item_id = ? AND batch_id IS NOT NULL")
                   .arg(QLatin1String(table));
        params.append(businessId);
        params.append(itemId);
    }
    Result<data::Rows> rows = adapter.getAll(sql, params);
    if (!rows)
        return rows.error();
    QStringList ids;
    for (const data::Row& row : *rows)
        ids << row.value(u"batch_id").toString();
    return ids;
}

} // namespace core::inventory
