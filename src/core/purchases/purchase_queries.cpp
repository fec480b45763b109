/*
 * Builds the SQL for listing, counting, summing and reading purchases, plus the batch-tracking
 * lookups. The list, count and figures queries share whereOf, so they filter the same way. The
 * list and detail queries select listColumns, which embeds the display-status expression. That
 * expression compares dates against one bound placeholder, so every query that uses it binds
 * today's ISO date at the matching position. displayStatus applies the same rule in C++ to a row
 * already read.
 */
#include "purchase_queries.h"

#include "core/data/adapter.h"
#include "core/data/text_search.h"
#include "core/inventory/item_queries.h"
#include "core/settings/business_profile_store.h"

namespace core::purchases {

namespace {

// A WHERE clause with its parameters in placeholder order.
struct Where
{
    QString sql;
    QJsonArray params;
};

// The filter's WHERE over alias p; today is the first value when the status is filtered.
Where whereOf(const QString& businessId, const PurchaseFilter& filter, const QDate& today)
{
    // Always scoped to the business; every further condition is ANDed onto it.
    QStringList conditions{QStringLiteral("p.user_id = ?")};
    QJsonArray params{businessId};
    if (!filter.status.isEmpty()) {
        // The display-status expression carries one placeholder for today, so today is bound
        // before the status.
        conditions << displayStatusExpression(QStringLiteral("p")) + QStringLiteral(" = ?");
        params << today.toString(Qt::ISODate) << filter.status;
    }
    if (!filter.supplierId.isEmpty()) {
        conditions << QStringLiteral("p.customer_id = ?");
        params << filter.supplierId;
    }
    if (!filter.dateFrom.isEmpty()) {
        conditions << QStringLiteral("p.date >= ?");
        params << filter.dateFrom;
    }
    if (!filter.dateTo.isEmpty()) {
        conditions << QStringLiteral("p.date <= ?");
        params << filter.dateTo;
    }
    // No condition is added when containsAny yields no SQL; its parameters are appended in its own
    // order.
    if (const data::SqlCondition search = data::containsAny(
            {QStringLiteral("p.invoice_number"), QStringLiteral("p.customer_name")}, filter.search);
        !search.sql.isEmpty()) {
        conditions << search.sql;
        for (const QJsonValue& value : search.params)
            params << value;
    }
    if (!filter.branchId.isEmpty()) {
        // A purchase without a branch counts as the business's own, so filtering by the business
        // id finds it.
        conditions << QStringLiteral("COALESCE(p.branch_id, p.user_id) = ?");
        params << filter.branchId;
    }
    return {conditions.join(QStringLiteral(" AND ")), params};
}

// Every order ends with date, creation time and id, so rows with equal keys keep a stable order
// across pages. An unknown sort means newest first.
QString orderOf(const QString& sort)
{
    const QString byDate = QStringLiteral("p.date DESC, p.created_at DESC, p.id");
    if (sort == QLatin1String("number"))
        return QStringLiteral("p.invoice_number COLLATE NOCASE DESC, ") + byDate;
    if (sort == QLatin1String("amount"))
        return QStringLiteral("p.total DESC, ") + byDate;
    if (sort == QLatin1String("supplier"))
        return QStringLiteral("p.customer_name COLLATE NOCASE, ") + byDate;
    return byDate;
}

// Holds one placeholder, for today, from the display-status expression. The branch name is looked
// up within the same business and is null when no branch matches.
QString listColumns()
{
    return QStringLiteral(
               "p.*, %1 AS display_status, %2 AS partly_received, "
               "(SELECT b.name FROM branches b WHERE b.id = p.branch_id AND b.user_id = p.user_id) "
               "AS branch_name")
        .arg(displayStatusExpression(QStringLiteral("p")), partlyReceivedExpression(QStringLiteral("p")));
}

} // namespace

// A purchase that is not cancelled, returned, draft or ordered, has more than 0.005 due, and whose
// due date (or date, when due_date is null or empty) falls before today shows as overdue. A stored
// overdue that no longer qualifies shows paid, partial or unpaid from its amounts: 0 due gives
// paid, and 20 due with 30 paid gives partial. Any other status shows as stored.
QString displayStatusExpression(const QString& a)
{
    return QStringLiteral(
               "(CASE WHEN COALESCE(%1.status, '') NOT IN ('cancelled', 'returned', 'draft', 'ordered') "
               "AND COALESCE(%1.amount_due, 0) > 0.005 "
               "AND substr(COALESCE(NULLIF(%1.due_date, ''), %1.date), 1, 10) < ? THEN 'overdue' "
               "WHEN %1.status = 'overdue' THEN (CASE WHEN COALESCE(%1.amount_due, 0) <= 0.005 THEN 'paid' "
               "WHEN COALESCE(%1.amount_paid, 0) > 0.005 THEN 'partial' ELSE 'unpaid' END) "
               "ELSE %1.status END)")
        .arg(a);
}

// Applies the same rule as the SQL to a row in hand. ISO date strings compare correctly as text,
// and a null status reads as empty, which is not in the excluded list.
QString displayStatus(const host::Row& purchase, const QDate& today)
{
    const QString status = purchase.value(u"status").toString();
    const double due = purchase.value(u"amount_due").toDouble();
    const double paid = purchase.value(u"amount_paid").toDouble();
    static const QStringList never = {QStringLiteral("cancelled"), QStringLiteral("returned"),
                                      QStringLiteral("draft"), QStringLiteral("ordered")};
    QString dueDate = purchase.value(u"due_date").toString();
    if (dueDate.isEmpty())
        dueDate = purchase.value(u"date").toString();
    if (!never.contains(status) && due > 0.005 && dueDate.left(10) < today.toString(Qt::ISODate))
        return QStringLiteral("overdue");
    if (status == QLatin1String("overdue"))
        return due <= 0.005   ? QStringLiteral("paid")
               : paid > 0.005 ? QStringLiteral("partial")
                              : QStringLiteral("unpaid");
    return status;
}

// Gives 1 when an open purchase has a line received in part. A null received_quantity counts as
// not started, not as short.
QString partlyReceivedExpression(const QString& a)
{
    return QStringLiteral(
               "(CASE WHEN COALESCE(%1.status, '') NOT IN ('cancelled', 'returned') AND EXISTS ("
               "SELECT 1 FROM purchase_invoice_items l WHERE l.invoice_id = %1.id AND l.user_id = %1.user_id "
               "AND l.received_quantity IS NOT NULL AND l.received_quantity < l.quantity - 0.0005) "
               "THEN 1 ELSE 0 END)")
        .arg(a);
}

// Today is bound first for the select list's placeholder, then the WHERE's parameters follow. A
// limit of 0 or less returns every row and ignores the offset.
data::SqlQuery purchaseListQuery(const QString& businessId, const PurchaseFilter& filter, const QDate& today,
                                 int limit, int offset)
{
    const Where where = whereOf(businessId, filter, today);
    QJsonArray params;
    params << today.toString(Qt::ISODate);
    for (const QJsonValue& value : where.params)
        params << value;
    QString sql = QStringLiteral("SELECT ") + listColumns() +
                  QStringLiteral(" FROM purchase_invoices p WHERE ") + where.sql +
                  QStringLiteral(" ORDER BY ") + orderOf(filter.sort);
    if (limit > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        params << limit << offset;
    }
    return {sql, params};
}

// Selects no display columns, so there is no leading today.
data::SqlQuery purchaseCountQuery(const QString& businessId, const PurchaseFilter& filter, const QDate& today)
{
    const Where where = whereOf(businessId, filter, today);
    return {QStringLiteral("SELECT COUNT(*) AS count FROM purchase_invoices p WHERE ") + where.sql,
            where.params};
}

// Pending skips cancelled and returned purchases and dues of 0.005 or less. Paid and total sum
// every matched row, and returned sums the totals of returned purchases.
data::SqlQuery purchaseFiguresQuery(const QString& businessId, const PurchaseFilter& filter,
                                    const QDate& today)
{
    const Where where = whereOf(businessId, filter, today);
    return {QStringLiteral(
                "SELECT COALESCE(SUM(p.total), 0) AS total, COALESCE(SUM(p.amount_paid), 0) AS paid, "
                "COALESCE(SUM(CASE WHEN COALESCE(p.status, '') NOT IN ('cancelled', 'returned') "
                "AND p.amount_due > 0.005 THEN p.amount_due ELSE 0 END), 0) AS pending, "
                "COALESCE(SUM(CASE WHEN p.status = 'returned' THEN p.total ELSE 0 END), 0) AS returned "
                "FROM purchase_invoices p WHERE ") +
                where.sql,
            where.params};
}

// Bound in order: today, purchase id, business.
data::SqlQuery purchaseQuery(const QString& businessId, const QString& purchaseId, const QDate& today)
{
    return {QStringLiteral("SELECT ") + listColumns() +
                QStringLiteral(" FROM purchase_invoices p WHERE p.id = ? AND p.user_id = ?"),
            {today.toString(Qt::ISODate), purchaseId, businessId}};
}

// The left join keeps lines without a batch, with their batch dates null; lines come back in rowid
// order.
data::SqlQuery purchaseLinesQuery(const QString& businessId, const QString& purchaseId)
{
    return {QStringLiteral("SELECT l.*, b.manufacture_date AS batch_manufacture_date, "
                           "b.expiry_date AS batch_expiry_date FROM purchase_invoice_items l "
                           "LEFT JOIN item_batches b ON b.id = l.batch_id AND b.user_id = l.user_id "
                           "WHERE l.invoice_id = ? AND l.user_id = ? ORDER BY l.rowid"),
            {purchaseId, businessId}};
}

data::SqlQuery purchasePaymentsQuery(const QString& businessId, const QString& purchaseId)
{
    return {QStringLiteral("SELECT * FROM payment_outs WHERE invoice_id = ? AND user_id = ? "
                           "ORDER BY date DESC, created_at DESC"),
            {purchaseId, businessId}};
}

data::SqlQuery purchaseLinkCountsQuery(const QString& businessId, const QString& purchaseId)
{
    return {QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM purchase_invoice_items WHERE invoice_id = ? AND user_id = ?) "
                "AS line_count, (SELECT COUNT(*) FROM payment_outs WHERE invoice_id = ? AND user_id = ?) "
                "AS payment_count"),
            {purchaseId, businessId, purchaseId, businessId}};
}

// Returns the ids among itemIds that take batches: none when the business profile has batches off;
// otherwise items that are not services and whose tracking mode is empty or batch. Empty ids are
// skipped, and when no ids remain no query runs.
Result<QSet<QString>> trackedItems(data::Adapter& adapter, const QString& businessId,
                                   const QStringList& itemIds)
{
    QSet<QString> tracked;
    const data::SqlQuery profile = settings::companyProfileQuery(businessId);
    const auto profileRows = adapter.getAll(profile.sql, profile.params);
    if (!profileRows)
        return profileRows.error();
    if (!settings::readCompanyProfileRow(*profileRows).profile().batchesOn())
        return tracked;
    QStringList marks;
    QJsonArray params{businessId};
    for (const QString& id : itemIds) {
        if (id.isEmpty())
            continue;
        marks << QStringLiteral("?");
        params << id;
    }
    if (marks.isEmpty())
        return tracked;
    const auto rows = adapter.getAll(QStringLiteral("SELECT id FROM items WHERE user_id = ? AND id IN (%1) "
                                                    "AND COALESCE(type, '') <> 'service' "
                                                    "AND COALESCE(tracking_mode, '') IN ('', 'batch')")
                                         .arg(marks.join(QLatin1Char(','))),
                                     params);
    if (!rows)
        return rows.error();
    for (const host::Row& row : *rows)
        tracked.insert(row.value(u"id").toString());
    return tracked;
}

// Returns the business's batch rows for the given ids. Empty ids are skipped, and when none remain
// an empty list is returned without a query.
Result<host::Rows> batchesByIds(data::Adapter& adapter, const QString& businessId,
                                const QStringList& batchIds)
{
    QStringList marks;
    QJsonArray params{businessId};
    for (const QString& id : batchIds) {
        if (id.isEmpty())
            continue;
        marks << QStringLiteral("?");
        params << id;
    }
    if (marks.isEmpty())
        return host::Rows();
    return adapter.getAll(QStringLiteral("SELECT * FROM item_batches WHERE user_id = ? AND id IN (%1)")
                              .arg(marks.join(QLatin1Char(','))),
                          params);
}

} // namespace core::purchases
