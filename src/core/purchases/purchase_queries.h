#pragma once

#include "core/data/sql_query.h"
#include "core/result.h"
#include "host/result_row.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

namespace core::data {
class Adapter;
}

namespace core::purchases {

// The reads of the purchases page. Every query is limited to one business; values travel as placeholders.

// The list's filter; every condition given is ANDed.
struct PurchaseFilter
{
    QString status = {};     // compared with the display status
    QString supplierId = {}; // customer_id
    QString dateFrom = {};   // date >= ?
    QString dateTo = {};     // date <= ?
    QString search = {};     // invoice_number or customer_name contains the text (search rule)
    QString branchId = {};   // COALESCE(branch_id, user_id) = ? when not empty
    QString sort = {};       // "number", "amount", "supplier"; else by date, newest first
};

// The display status as one SQL CASE over the purchase alias `a`, with one placeholder for today's date:
// overdue when the status is not cancelled, returned, draft or ordered, more than 0.005 is due and the due
// date (the date when empty) is before today; a stored overdue reads as paid, partial or unpaid; otherwise
// the stored status.
QString displayStatusExpression(const QString& alias);

// The same rule over one stored row, for screens that hold one purchase.
QString displayStatus(const host::Row& purchase, const QDate& today);

// Whether a purchase row is partly received (its partly_received column as the queries compute it).
QString partlyReceivedExpression(const QString& alias);

// The purchases: every column plus display_status, partly_received (1/0) and branch_name, ordered by
// date DESC, created_at DESC (or by number, by amount from the largest, by supplier; each then by date and
// id); whole (limit 0) or a window.
data::SqlQuery purchaseListQuery(const QString& businessId, const PurchaseFilter& filter, const QDate& today,
                                 int limit = 0, int offset = 0);

// The number of matching purchases (column "count").
data::SqlQuery purchaseCountQuery(const QString& businessId, const PurchaseFilter& filter,
                                  const QDate& today);

// The page's figures over the matching purchases: total, paid, pending (amounts due above 0.005 of
// purchases neither cancelled nor returned), returned (totals of returned purchases).
data::SqlQuery purchaseFiguresQuery(const QString& businessId, const PurchaseFilter& filter,
                                    const QDate& today);

// One purchase with the list's columns.
data::SqlQuery purchaseQuery(const QString& businessId, const QString& purchaseId, const QDate& today);

// The lines of one purchase, in the order they were written.
data::SqlQuery purchaseLinesQuery(const QString& businessId, const QString& purchaseId);

// The payments out of one purchase, newest first.
data::SqlQuery purchasePaymentsQuery(const QString& businessId, const QString& purchaseId);

// The number of lines and of payments of one purchase (columns line_count, payment_count).
data::SqlQuery purchaseLinkCountsQuery(const QString& businessId, const QString& purchaseId);

// Which of the items are under batch tracking (see trackedItemIds), read now.
Result<QSet<QString>> trackedItems(data::Adapter& adapter, const QString& businessId,
                                   const QStringList& itemIds);

// The batches of the item, by id, with dates and MRP (for a received line's batch details).
Result<host::Rows> batchesByIds(data::Adapter& adapter, const QString& businessId,
                                const QStringList& batchIds);

} // namespace core::purchases
