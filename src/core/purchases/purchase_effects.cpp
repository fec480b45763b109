/*
 * Implements the helpers the purchase operations share. Each takes the caller's Executor, so its
 * reads and writes run inside the caller's write job, and each scopes its queries by user_id.
 * Reads return rows for the callers to inspect with purchaseCountsForStock and
 * lineIsPartlyReceived. trackedItemIds and checkItemsOfBusiness both remove duplicate and empty
 * ids and query in groups. insertPurchaseLine builds its INSERT from the column object it is
 * given.
 */
#include "purchase_effects.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/inventory/stock_formula.h"
#include "core/inventory/stock_numbers.h"
#include "core/sales/party_balance.h"
#include "core/settings/business_profile_store.h"
#include "purchase_text.h"

namespace core::purchases {

Result<std::optional<host::Row>> readPurchase(data::Executor& db, const QString& businessId,
                                              const QString& purchaseId)
{
    // Filtering by user_id as well as id means another business's purchase reads the same as a
    // missing one.
    return db.get(QStringLiteral("SELECT * FROM purchase_invoices WHERE id = ? AND user_id = ?"),
                  {purchaseId, businessId});
}

Result<host::Rows> readPurchaseLines(data::Executor& db, const QString& businessId, const QString& purchaseId)
{
    // rowid order is insertion order, which the receipt and edit code relies on to keep lines in
    // the order they were written.
    return db.getAll(
        QStringLiteral("SELECT * FROM purchase_invoice_items WHERE invoice_id = ? AND user_id = ? "
                       "ORDER BY rowid"),
        {purchaseId, businessId});
}

bool purchaseCountsForStock(const host::Row& header)
{
    // The checks run in order. Cancelled or returned is refused even when received_at is set. A
    // set received_at wins next. Only then comes the legacy status fallback, where a NULL
    // stock_on_receipt reads as 0.
    const QString status = header.value(u"status").toString();
    if (status == QLatin1String("cancelled") || status == QLatin1String("returned"))
        return false;
    if (!header.value(u"received_at").toString().isEmpty())
        return true;
    return header.value(u"stock_on_receipt").toInt() == 0 &&
           (status == QLatin1String("received") || status == QLatin1String("paid") ||
            status == QLatin1String("partial"));
}

bool lineIsPartlyReceived(const host::Row& line)
{
    const QVariant received = line.value(u"received_quantity");
    // A NULL received_quantity means the line is fully received. The tolerance absorbs rounding:
    // with quantity 10, a received figure of 9.9996 is not below 9.9995, so the line counts as
    // received.
    return !received.isNull() &&
           received.toDouble() < line.value(u"quantity").toDouble() - inventory::kQuantityTolerance;
}

Result<bool> batchModuleOn(data::Executor& db, const QString& businessId)
{
    const data::SqlQuery query = settings::companyProfileQuery(businessId);
    const auto rows = db.getAll(query.sql, query.params);
    if (!rows)
        return rows.error();
    // The profile is read from whatever rows the settings query returns, and only its batches flag
    // is answered.
    return settings::readCompanyProfileRow(*rows).profile().batchesOn();
}

Result<QSet<QString>> trackedItemIds(data::Executor& db, const QString& businessId,
                                     const QStringList& itemIds)
{
    QSet<QString> tracked;
    QStringList ids;
    // Empty ids (lines without an item) and repeats are dropped before any query.
    for (const QString& id : itemIds) {
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    // With no ids the profile is not read at all, and with the batch module off no item counts as
    // tracked.
    if (ids.isEmpty())
        return tracked;
    const Result<bool> on = batchModuleOn(db, businessId);
    if (!on)
        return on.error();
    if (!*on)
        return tracked;
    // Ids are queried in groups of 500 so each statement binds at most 501 parameters. For
    // example, 1200 ids run as groups of 500, 500 and 200.
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QStringList group = ids.mid(from, 500);
        QJsonArray params{businessId};
        QStringList marks;
        for (const QString& id : group) {
            params.append(id);
            marks << QStringLiteral("?");
        }
        // Only the ? marks are spliced into the SQL; the ids themselves are bound. COALESCE makes
        // a NULL type or tracking mode count as empty, so such items are tracked unless they are
        // services.
        const auto rows = db.getAll(QStringLiteral("SELECT id FROM items WHERE user_id = ? AND id IN (%1) "
                                                   "AND COALESCE(type, '') <> 'service' "
                                                   "AND COALESCE(tracking_mode, '') IN ('', 'batch')")
                                        .arg(marks.join(QLatin1Char(','))),
                                    params);
        if (!rows)
            return rows.error();
        for (const host::Row& row : *rows)
            tracked.insert(row.value(u"id").toString());
    }
    return tracked;
}

Status recomputeDocumentEffects(data::Executor& db, const QString& businessId, const QStringList& itemIds,
                                const QStringList& partyIds, const QString& now)
{
    // Stock is recomputed first, and a failure there returns before any party balance is touched.
    const Status stock = inventory::recomputeItemStock(db, businessId, itemIds, now);
    if (!stock)
        return stock;
    return sales::recomputeCustomerBalance(db, businessId, partyIds, now);
}

Status writePurchaseHistory(data::Executor& db, const PurchaseContext& context, const QString& purchaseId,
                            const QString& action, const QString& description,
                            std::optional<QJsonObject> oldValues, std::optional<QJsonObject> newValues)
{
    // The history time is taken from Clock at this call, not from the caller's now.
    return data::writeInvoiceHistory(
        db, context.author, data::InvoiceHistoryType::Purchase,
        {purchaseId, action, description, std::move(oldValues), std::move(newValues), Clock::timestamp()});
}

Status checkItemsOfBusiness(data::Executor& db, const QString& businessId, const QStringList& itemIds)
{
    QStringList ids;
    for (const QString& id : itemIds) {
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    // The query looks only for ids owned by some other business, so ids with no row at all pass.
    // The first foreign id found in any group stops the check with NotFound. An empty list runs no
    // query and succeeds.
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QStringList group = ids.mid(from, 500);
        QJsonArray params{businessId};
        QStringList marks;
        for (const QString& id : group) {
            params.append(id);
            marks << QStringLiteral("?");
        }
        const auto foreign =
            db.get(QStringLiteral("SELECT id FROM items WHERE user_id <> ? AND id IN (%1) LIMIT 1")
                       .arg(marks.join(QLatin1Char(','))),
                   params);
        if (!foreign)
            return foreign.error();
        if (*foreign)
            return Error::notFound(purchaseText("errors.itemNotFound"));
    }
    return {};
}

Result<QString> insertPurchaseLine(data::Executor& db, QJsonObject columns)
{
    // A caller may pass its own id; otherwise a fresh record id is added before the column list is
    // built.
    if (!columns.contains(QStringLiteral("id")))
        columns.insert(QStringLiteral("id"), data::newRecordId());
    QStringList marks;
    QJsonArray values;
    // Values are appended while iterating the object, and column names come from keys().
    // QJsonObject iterates and lists keys in the same sorted order, so each value lines up with
    // its column.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        marks << QStringLiteral("?");
        values.append(*it);
    }
    const auto inserted = db.execute(
        QStringLiteral("INSERT INTO purchase_invoice_items (") + columns.keys().join(QStringLiteral(", ")) +
            QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
        values);
    if (!inserted)
        return inserted.error();
    // The answered id is the one actually inserted, whether given or generated.
    return columns.value(QStringLiteral("id")).toString();
}

QString moneyText(double amount)
{
    // Fixed notation with two decimals, so 12.5 gives "12.50" and 3 gives "3.00".
    return QString::number(amount, 'f', 2);
}

double roundQty(double value)
{
    return inventory::roundQuantity(value);
}

} // namespace core::purchases
