/*
 * Lists items that still hold stock past their expiry date, and sets or clears one item's expiry
 * date. The query compares the first ten characters of the stored date, with slashes and dots
 * turned into dashes, against today's ISO date as text. That comparison orders correctly only for
 * year-month-day dates. The setter validates the date before opening the transaction, then checks
 * the item's business, updates the row and writes a history entry in that same transaction.
 */
#include "expired_stock.h"

#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/business_date.h"
#include "core/data/record_history.h"
#include "core/i18n/catalog.h"

namespace core::settings {

data::SqlQuery expiredStockQuery(const QString& organisationId, const QDate& today)
{
    // The comparison is textual. Anything after the tenth character, such as a time part, is
    // ignored.
    return {QStringLiteral("SELECT id, name, expiry_date, stock_quantity, unit FROM items "
                           "WHERE user_id = ? AND COALESCE(type, '') <> 'service' AND is_active = 1 "
                           "AND COALESCE(tracking_mode, '') <> 'none' AND stock_quantity > 0 "
                           "AND expiry_date IS NOT NULL AND TRIM(expiry_date) <> '' "
                           // An older build's 2026/09/01 is read as that day, as sales read it.
                           "AND replace(replace(substr(expiry_date, 1, 10), '/', '-'), '.', '-') < ? "
                           "ORDER BY expiry_date, name LIMIT 200"),
            {organisationId, today.toString(Qt::ISODate)}};
}

Status setItemExpiryDate(data::Adapter& adapter, const identity::AuthorStamp& author,
                         const QString& activeBranchId, const QString& itemId,
                         const std::optional<QString>& expiryDate)
{
    // An empty optional clears the date and skips validation. A given date that fails the check
    // returns before any database work.
    if (expiryDate) {
        if (Status valid = data::checkBusinessDate(*expiryDate); !valid)
            return valid;
    }
    return adapter.writeTransaction([&](data::Executor& db) -> Status {
        // The lookup is scoped to the author's business, so an item of another business reads as
        // gone. The update below then only needs the id.
        const Result<std::optional<host::Row>> item = db.get(
            QStringLiteral("SELECT id FROM items WHERE id = ? AND user_id = ?"), {itemId, author.businessId});
        if (!item)
            return item.error();
        if (!*item)
            return Error{i18n::text(QStringLiteral("business:batchCard.itemGone"))};
        // One timestamp serves both updated_at and the history event, so the two match.
        const QString now = Clock::timestamp();
        const Result<host::Rows> updated =
            db.execute(QStringLiteral("UPDATE items SET expiry_date = ?, updated_at = ? WHERE id = ?"),
                       {expiryDate ? QJsonValue(*expiryDate) : QJsonValue(QJsonValue::Null), now, itemId});
        if (!updated)
            return updated.error();
        // The expiry date has no phrase of its own in an item's trail.
        data::HistoryEvent event;
        event.recordId = itemId;
        event.action = QStringLiteral("updated");
        event.description = QStringLiteral("Item updated (no changes detected)");
        event.at = now;
        // The history write's status is the transaction's result, so a failed history entry fails
        // the whole call.
        return data::writeItemHistory(db, author, event, activeBranchId);
    });
}

} // namespace core::settings
