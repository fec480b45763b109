/*
 * Builds one item's stock ledger: an entry for each document line or history row that touches its
 * stock, plus an opening entry, each with a running balance. A single UNION ALL query reads five
 * sources, and each row is mapped to a LedgerEntry kind. Batch labels come from the item's current
 * batch rows. Entries are sorted oldest first, and the balance is run over the counted ones. The
 * list is then reversed so the newest comes first.
 */
#include "stock_ledger.h"

#include "batch_expiry.h"
#include "batch_stock.h"
#include "core/data/adapter.h"
#include "core/data/history_reader.h"
#include "stock_formula.h"
#include "stock_numbers.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>

namespace core::inventory {

namespace {

// A stored date as the local calendar date: timestamps (longer than ten characters) are converted.
QString localDate(const QString& stored)
{
    // Date-only values pass through unchanged. A timestamp is parsed as ISO with milliseconds and
    // becomes its local calendar date; one that does not parse falls back to its first ten
    // characters.
    if (stored.size() <= 10)
        return stored;
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODateWithMs);
    return at.isValid() ? at.toLocalTime().date().toString(Qt::ISODate) : stored.left(10);
}

} // namespace

Result<QList<LedgerEntry>> loadStockLedger(data::Adapter& adapter, const QString& businessId,
                                           const QString& itemId)
{
    using Kind = LedgerEntry::Kind;
    // The item is looked up within the business; an unknown item gives an empty ledger, not an
    // error.
    Result<std::optional<data::Row>> item = adapter.get(
        QStringLiteral("SELECT opening_stock, created_at FROM items WHERE id = ? AND user_id = ?"),
        {itemId, businessId});
    if (!item)
        return item.error();
    if (!*item)
        return QList<LedgerEntry>();

    QHash<QString, QString> labels;
    Result<QList<BatchStockRow>> rows = loadBatchStock(adapter, businessId, {itemId});
    if (!rows)
        return rows.error();
    // Labels are kept for real batches only. Entries on the No batch row, or on a batch that no
    // longer has a row, get no batch fields.
    for (const BatchStockRow& row : *rows) {
        if (!row.isNoBatch())
            labels.insert(row.batchId, batchLabel(row));
    }

    // The column names come from the first SELECT. Sales and supplier returns are negative. A
    // purchase line counts only when its invoice counts for stock, and a sale only when not
    // cancelled or returned. batch_moved rows are listed but never counted. Purchase lines with a
    // received quantity of 0.0005 or less are left out.
    const QString sql =
        QStringLiteral(
            "SELECT 'purchase' AS kind, d.date AS at, d.invoice_number AS reference, d.customer_name AS party,"
            " COALESCE(l.received_quantity, l.quantity) AS quantity, l.unit_price AS price, d.status AS status,"
            " CASE WHEN %1 THEN 1 ELSE 0 END AS counted, l.batch_id AS batch_id"
            " FROM purchase_invoice_items l JOIN purchase_invoices d ON d.id = l.invoice_id AND d.user_id = l.user_id"
            " WHERE l.user_id = ? AND l.item_id = ? AND (l.received_quantity IS NULL OR l.received_quantity > 0.0005)"
            " UNION ALL SELECT 'sale', d.date, d.invoice_number, d.customer_name, -l.quantity, l.unit_price,"
            " d.status, CASE WHEN COALESCE(d.status, '') NOT IN ('cancelled', 'returned') THEN 1 ELSE 0 END,"
            " l.batch_id FROM sale_invoice_items l JOIN sale_invoices d ON d.id = l.invoice_id AND d.user_id = l.user_id"
            " WHERE l.user_id = ? AND l.item_id = ?"
            " UNION ALL SELECT 'sales_return', d.date, d.credit_note_number, d.customer_name, l.quantity,"
            " l.unit_price, 'approved', 1, l.batch_id FROM credit_note_items l"
            " JOIN credit_notes d ON d.id = l.credit_note_id AND d.user_id = l.user_id"
            " WHERE l.user_id = ? AND l.item_id = ? AND d.reason = 'return'"
            " UNION ALL SELECT CASE h.action WHEN 'stock_adjusted' THEN 'adjusted' ELSE 'moved' END, h.created_at,"
            " NULL, h.user_name, %2, NULL, 'completed', CASE h.action WHEN 'stock_adjusted' THEN 1 ELSE 0 END,"
            " h.batch_id FROM item_history h WHERE h.user_id = ? AND h.item_id = ?"
            " AND h.action IN ('stock_adjusted', 'batch_moved')"
            " UNION ALL SELECT 'supplier_return', d.date, d.return_number, d.customer_name, -l.quantity,"
            " l.unit_price, 'completed', 1, l.batch_id FROM purchase_return_items l"
            " JOIN purchase_returns d ON d.id = l.return_id AND d.user_id = l.user_id"
            " WHERE l.user_id = ? AND l.item_id = ?")
            .arg(purchaseCountsCondition(QStringLiteral("d")), historyAdjustmentExpression(QStringLiteral("h")));
    QJsonArray params;
    // Each of the five sources takes the business id then the item id, in the order the sources
    // appear in the query.
    for (int i = 0; i < 5; ++i) {
        params.append(businessId);
        params.append(itemId);
    }
    Result<data::Rows> found = adapter.getAll(sql, params);
    if (!found)
        return found.error();

    static const QHash<QString, Kind> kinds = {
        {QStringLiteral("purchase"), Kind::Purchase},     {QStringLiteral("sale"), Kind::Sale},
        {QStringLiteral("sales_return"), Kind::SalesReturn}, {QStringLiteral("adjusted"), Kind::Adjusted},
        {QStringLiteral("moved"), Kind::Moved},           {QStringLiteral("supplier_return"), Kind::SupplierReturn}};
    QList<LedgerEntry> entries;
    entries.reserve(found->size() + 1);
    for (const data::Row& row : *found) {
        LedgerEntry entry;
        // A kind missing from the map falls back to Adjusted.
        entry.kind = kinds.value(row.value(u"kind").toString(), Kind::Adjusted);
        // The raw stored text is kept for ordering within a day; the shown date is its local date.
        entry.sortKey = row.value(u"at").toString();
        entry.date = localDate(entry.sortKey);
        entry.reference = row.value(u"reference").toString();
        entry.party = row.value(u"party").toString();
        entry.quantity = row.value(u"quantity").toDouble();
        // Price stays unset for rows whose price is NULL, which includes every history row.
        if (!row.value(u"price").isNull())
            entry.price = row.value(u"price").toDouble();
        entry.status = row.value(u"status").toString();
        entry.counted = row.value(u"counted").toInt() == 1;
        const QString batch = row.value(u"batch_id").toString();
        if (labels.contains(batch)) {
            entry.batchId = batch;
            entry.batchLabel = labels.value(batch);
        }
        entries << entry;
    }
    const double opening = (*item)->value(u"opening_stock").toDouble();
    // An opening entry is added only when the opening stock is not 0, and it is dated by the
    // item's creation time.
    if (qAbs(opening) >= kQuantityTolerance) {
        LedgerEntry entry;
        entry.kind = Kind::Opening;
        entry.sortKey = (*item)->value(u"created_at").toString();
        entry.date = localDate(entry.sortKey);
        entry.quantity = opening;
        entry.counted = true;
        entries << entry;
    }

    // Oldest first to run the balance: by date, the opening row first on its date, then by stored time.
    std::stable_sort(entries.begin(), entries.end(), [](const LedgerEntry& a, const LedgerEntry& b) {
        // Within one local date the opening entry comes first, then entries ordered by their
        // stored text. A date-only value is a prefix of a timestamp on that date, so it sorts
        // before it. stable_sort keeps the query order for equal keys.
        if (a.date != b.date)
            return a.date < b.date;
        const bool aOpening = a.kind == Kind::Opening;
        const bool bOpening = b.kind == Kind::Opening;
        if (aOpening != bOpening)
            return aOpening;
        return a.sortKey < b.sortKey;
    });
    double balance = 0;
    for (LedgerEntry& entry : entries) {
        if (!entry.counted)
            continue;
        // Rounding at every step keeps floating error from building up. Uncounted entries keep
        // their default balance.
        balance = roundTo(balance + entry.quantity, 6);
        entry.balance = balance;
    }
    // The caller gets the newest entry first, with the current balance on top.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

} // namespace core::inventory
