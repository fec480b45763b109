#pragma once

#include "core/data/sql_query.h"
#include "core/identity/author_stamp.h"
#include "core/result.h"

#include <QDate>
#include <QString>
#include <optional>

namespace core::data {
class Adapter;
}

namespace core::settings {

// The items that still hold stock past their expiry date, shown before batch tracking is turned on:
// items of the business that are not services, active, not tracked as "none", with stock above 0 and an
// expiry date before `today`; by expiry date, then name; at most 200. Columns: id, name, expiry_date,
// stock_quantity, unit.
data::SqlQuery expiredStockQuery(const QString& organisationId, const QDate& today);

// Gives an item of the author's business a new expiry date (a real YYYY-MM-DD day; other text is
// Invalid), or none, and records the edit in its history, in one transaction. Refused with "This item no longer exists." when the item is gone.
Status setItemExpiryDate(data::Adapter& adapter, const identity::AuthorStamp& author,
                         const QString& activeBranchId, const QString& itemId,
                         const std::optional<QString>& expiryDate);

} // namespace core::settings
