/*
 * Writes dates in the four DateFormat layouts. Every path ends in formatDate(QDate), which pads
 * the parts and joins them. The QDateTime overload first moves to local time. The string overload
 * takes a leading YYYY-MM-DD as written before trying full date-time parsing through readDateTime.
 */
#include "date_format.h"

#include <QRegularExpression>
#include <array>

namespace core::i18n {

namespace {

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString monthAbbreviation(int month)
{
    // English names whatever the interface language; callers pass 1..12 from a valid date, so at()
    // stays in range.
    static constexpr std::array<const char*, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QLatin1String(names.at(static_cast<size_t>(month - 1)));
}

QDateTime readDateTime(const QString& value)
{
    // Formats are tried in this order and the first valid reading wins.
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::RFC2822Date, Qt::TextDate}) {
        const QDateTime moment = QDateTime::fromString(value, format);
        if (moment.isValid())
            return moment;
    }
    return {};
}

} // namespace

QString formatDate(QDate date, DateFormat format)
{
    if (!date.isValid())
        return {};
    // Padded to four digits, so year 987 prints as 0987.
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString month = twoDigits(date.month());
    const QString day = twoDigits(date.day());
    switch (format) {
    case DateFormat::MonthDayYear:
        return month + QLatin1Char('/') + day + QLatin1Char('/') + year;
    case DateFormat::YearMonthDay:
        return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
    case DateFormat::DayMonthNameYear:
        return day + QLatin1Char('-') + monthAbbreviation(date.month()) + QLatin1Char('-') + year;
    case DateFormat::DayMonthYear:
        // Falls to the return below, which also covers any value not listed in the switch.
        break;
    }
    return day + QLatin1Char('/') + month + QLatin1Char('/') + year;
}

QString formatDate(const QDateTime& moment, DateFormat format)
{
    if (!moment.isValid())
        return {};
    // Converted to local time first: 2024-12-31 23:30 UTC in a UTC+2 zone writes as 01/01/2025 in
    // DD/MM/YYYY.
    return formatDate(moment.toLocalTime().date(), format);
}

QString formatDate(const QString& value, DateFormat format)
{
    static const QRegularExpression leadingDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    const QRegularExpressionMatch match = leadingDate.match(value);
    if (match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // An impossible leading date such as 2024-02-30 is returned as is, never passed on to
        // readDateTime.
        return date.isValid() ? formatDate(date, format) : value;
    }
    const QDateTime moment = readDateTime(value.trimmed());
    return moment.isValid() ? formatDate(moment, format) : value;
}

} // namespace core::i18n
