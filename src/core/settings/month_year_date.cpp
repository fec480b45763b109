/*
 * Turns a typed expiry or manufacture date into an ISO date string. It tries a full date first,
 * then month-and-year and year-and-month layouts, and then range-checks the result and picks the
 * first or last day of that month.
 */
#include "month_year_date.h"

#include <QDate>
#include <QRegularExpression>

namespace core::settings {

std::optional<QString> parseMonthYearDate(const QString& typed, MonthDay day)
{
    static const QRegularExpression fullDate(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    static const QRegularExpression monthYear(QStringLiteral("^([0-9]{1,2})[/-]([0-9]{4}|[0-9]{2})$"));
    static const QRegularExpression yearMonth(QStringLiteral("^([0-9]{4})[/-]([0-9]{1,2})$"));

    const QString text = typed.trimmed();
    if (const QRegularExpressionMatch full = fullDate.match(text); full.hasMatch()) {
        const QDate date(full.captured(1).toInt(), full.captured(2).toInt(), full.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        // The 1900 to 2999 year range below is not applied to a full date; only a real calendar
        // date is required.
        return text;
    }
    int month = 0;
    int year = 0;
    if (const QRegularExpressionMatch monthFirst = monthYear.match(text); monthFirst.hasMatch()) {
        month = monthFirst.captured(1).toInt();
        const QString yearText = monthFirst.captured(2);
        // A two-digit year is read in the 2000s: 03/28 gives 2028.
        year = yearText.size() == 2 ? 2000 + yearText.toInt() : yearText.toInt();
    } else if (const QRegularExpressionMatch yearFirst = yearMonth.match(text); yearFirst.hasMatch()) {
        year = yearFirst.captured(1).toInt();
        month = yearFirst.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    if (month < 1 || month > 12 || year < 1900 || year > 2999)
        return std::nullopt;
    QDate date(year, month, 1);
    // For the last day of 2028-02, the first is 2028-02-01, a month on is 2028-03-01, and one day
    // back gives 2028-02-29.
    if (day == MonthDay::Last)
        date = date.addMonths(1).addDays(-1);
    return date.toString(Qt::ISODate);
}

} // namespace core::settings
