/*
 * Turns stored expiry texts into YYYY-MM-DD keys and answers expiry questions about stock rows:
 * whether a row is expired, how many days it has left, its near-expiry state, a customer's
 * shelf-life minimum, its display label and its place in first-expiry order. Every function that
 * reads a date goes through dateKey, so a text that data::isBusinessDate rejects behaves as no
 * date everywhere. Dates are compared as plain strings of these keys, which order as dates because
 * every key has the same YYYY-MM-DD shape. The comparator and inFirstExpiryOrder set the order in
 * which sale planning takes stock.
 */
#include "batch_expiry.h"

#include "core/data/business_date.h"
#include "core/i18n/catalog.h"

#include <algorithm>
#include <tuple>

namespace core::inventory {

namespace {

// The date as a YYYY-MM-DD key that compares as the date: its first ten characters read as year, month
// and day, a stored "2026/09/01" or "2026.09.01" read as 2026-09-01; empty without a readable date.
QString dateKey(const QString& date)
{
    // Only the first ten characters are kept, so a stored "2026-09-01T10:00" keys as 2026-09-01.
    QString key = date.trimmed().left(10);
    // Both separators map to '-', so "2026/09/01", "2026.09.01" and even a mixed "2026/09.01" all
    // reach 2026-09-01.
    key.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('.'), QLatin1Char('-'));
    // A text that still fails the check gives an empty key, which every caller treats as no
    // expiry.
    return data::isBusinessDate(key) ? key : QString();
}

QString todayKey(const QDate& today)
{
    // Qt's ISO form of a QDate is YYYY-MM-DD, the same shape as a date key, so the two compare
    // correctly as text.
    return today.toString(Qt::ISODate);
}

} // namespace

QString expiryKey(const QString& date)
{
    return dateKey(date);
}

bool isExpired(const QString& expiryDate, const QDate& today)
{
    const QString key = dateKey(expiryDate);
    // The strict less-than keeps stock expiring today unexpired: expiry 2026-09-01 with today
    // 2026-09-01 is false. An empty key is never expired.
    return !key.isEmpty() && key < todayKey(today);
}

std::optional<int> daysLeft(const QString& expiryDate, const QDate& today)
{
    // An empty key from an unreadable date parses to no QDate, so no day count is returned.
    const std::optional<QDate> date = data::businessDate(dateKey(expiryDate));
    if (!date)
        return std::nullopt;
    // daysTo counts from today to the expiry: today 2026-09-01 with expiry 2026-09-04 gives 3, and
    // with expiry 2026-08-30 gives -2.
    return static_cast<int>(today.daysTo(*date));
}

ExpiryState expiryState(const QString& expiryDate, const QDate& today, int nearExpiryDays)
{
    if (dateKey(expiryDate).isEmpty())
        return ExpiryState::None;
    // Expiry is tested before nearness because an expired date has negative days left, which would
    // also pass days <= nearExpiryDays.
    if (isExpired(expiryDate, today))
        return ExpiryState::Expired;
    const std::optional<int> days = daysLeft(expiryDate, today);
    // With nearExpiryDays 30 and today 2026-09-01, an expiry of 2026-10-01 (30 days) is Near and
    // 2026-10-02 is Ok; an expiry of today gives 0 days and is Near.
    if (days && *days <= nearExpiryDays)
        return ExpiryState::Near;
    return ExpiryState::Ok;
}

std::optional<QString> shelfLifeMinimum(const QString& businessType, const QVariant& minShelfLifeMonths,
                                        const QDate& today)
{
    // Any other business type, or a null value, gives no minimum; the type is only trimmed, so its
    // case must match exactly.
    if (businessType.trimmed() != QLatin1String("pharmacy") || minShelfLifeMonths.isNull())
        return std::nullopt;
    bool ok = false;
    const double months = minShelfLifeMonths.toDouble(&ok);
    // The round trip through int rejects fractions: 6.5 casts to 6, which differs from 6.5, so
    // there is no minimum; 0 and 121 fail the range test.
    if (!ok || months != static_cast<double>(static_cast<int>(months)) || months < 1 || months > 120)
        return std::nullopt;
    // QDate::addMonths keeps the day, clamped to the target month's last day.
    return today.addMonths(static_cast<int>(months)).toString(Qt::ISODate);
}

bool meetsMinimum(const QString& expiryDate, const QString& minimum)
{
    const QString key = dateKey(expiryDate);
    // The minimum is compared as given, so it must already be a YYYY-MM-DD text such as
    // shelfLifeMinimum returns; an expiry of 2027-02-28 meets a minimum of 2027-02-28.
    return !key.isEmpty() && key >= minimum;
}

QString monthYearText(const QString& date)
{
    const std::optional<QDate> parsed = data::businessDate(dateKey(date));
    return parsed ? parsed->toString(QStringLiteral("MM/yyyy")) : QString();
}

QString batchLabel(const BatchStockRow& row)
{
    const QString number = row.batchNumber.trimmed();
    // The numbered No batch text passes the trimmed number to the catalog as its "number"
    // argument.
    if (row.isNoBatch()) {
        return number.isEmpty()
                   ? i18n::text(QStringLiteral("inventory:batch.noBatch"))
                   : i18n::text(QStringLiteral("inventory:batch.noBatchNumbered"), {{"number", number}});
    }
    return number.isEmpty() ? i18n::text(QStringLiteral("inventory:batch.unnumbered")) : number;
}

QString batchHistoryLabel(const BatchStockRow& row)
{
    const QString number = row.batchNumber.trimmed();
    if (row.isNoBatch())
        return number.isEmpty() ? QStringLiteral("No batch") : QStringLiteral("No batch (%1)").arg(number);
    return number.isEmpty() ? QStringLiteral("Unnumbered batch") : number;
}

bool firstExpiryBefore(const BatchStockRow& a, const BatchStockRow& b)
{
    // Rank 0 is an undated No batch row, 1 is any dated row and 2 is an undated batch row, so an
    // undated No batch row comes before even the earliest dated batch.
    auto rank = [](const BatchStockRow& row) {
        const bool dated = !dateKey(row.expiryDate).isEmpty();
        if (row.isNoBatch() && !dated)
            return 0;
        return dated ? 1 : 2;
    };
    const int ra = rank(a);
    const int rb = rank(b);
    if (ra != rb)
        return ra < rb;
    // Only dated rows compare by date key; at equal dates the No batch row goes first.
    if (ra == 1) {
        const QString ea = dateKey(a.expiryDate);
        const QString eb = dateKey(b.expiryDate);
        if (ea != eb)
            return ea < eb;
        if (a.isNoBatch() != b.isNoBatch())
            return a.isNoBatch();
    }
    // Remaining ties, including two rows of rank 0 or 2, fall back to created at and then batch
    // id, compared as a tuple.
    return std::tie(a.createdAt, a.batchId) < std::tie(b.createdAt, b.batchId);
}

QList<BatchStockRow> inFirstExpiryOrder(QList<BatchStockRow> rows)
{
    // The stable sort keeps the given order for rows the comparator treats as equal, that is, rows
    // with the same created at and batch id.
    std::stable_sort(rows.begin(), rows.end(), firstExpiryBefore);
    return rows;
}

} // namespace core::inventory
