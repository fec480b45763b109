#pragma once

#include "batch_stock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace core::inventory {

// Expiry of stock. Dates are compared as dates: the first ten characters read as year, month and day (a
// stored "2026/09/01" reads as 2026-09-01); a date that cannot be read counts as none. `today` is the
// local date; stock expiring today is not expired.

// The date as a YYYY-MM-DD text that compares as the date (see above); empty without a readable date.
QString expiryKey(const QString& date);

// The expiry date is readable and earlier than today.
bool isExpired(const QString& expiryDate, const QDate& today);

// Whole calendar days from today to the expiry date (negative once past); nothing without a readable date.
std::optional<int> daysLeft(const QString& expiryDate, const QDate& today);

enum class ExpiryState { None, Expired, Near, Ok };

// None without expiry, Expired, Near when the days left are at most `nearExpiryDays`, else Ok.
ExpiryState expiryState(const QString& expiryDate, const QDate& today, int nearExpiryDays);

// The customer's minimum expiry for a sale: only for a pharmacy, when the party's min_shelf_life_months
// is a whole number from 1 to 120; today plus that many months (same day, clamped to the month's last day)
// as YYYY-MM-DD. Nothing otherwise. (2026-08-31 with 6 months gives 2027-02-28.)
std::optional<QString> shelfLifeMinimum(const QString& businessType, const QVariant& minShelfLifeMonths,
                                        const QDate& today);

// A row meets a minimum when its expiry date is not empty and on or after it; without expiry it does not.
bool meetsMinimum(const QString& expiryDate, const QString& minimum);

// A batch date as shown: MM/YYYY; empty for an empty or unreadable date.
QString monthYearText(const QString& date);

// The label of a row, in the interface language: a batch's number or "Unnumbered batch"; the No batch row
// "No batch", or "No batch (<number>)" when the item has a No batch number.
QString batchLabel(const BatchStockRow& row);

// The same words in English, for history descriptions.
QString batchHistoryLabel(const BatchStockRow& row);

// First-expiry order (the order sales take stock in): the No batch row without expiry first; then every
// row with an expiry date, earlier first, at the same date No batch before batches, then by created at
// and batch id; then batch rows without expiry, by created at and batch id.
bool firstExpiryBefore(const BatchStockRow& a, const BatchStockRow& b);

// The rows sorted in first-expiry order (stable).
QList<BatchStockRow> inFirstExpiryOrder(QList<BatchStockRow> rows);

} // namespace core::inventory
