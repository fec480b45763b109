/*
 * Converts DateFormat to and from its stored name through the one kNames table, so both directions
 * agree.
 */
#include "format_settings.h"

#include <array>
#include <utility>

namespace core::i18n {

namespace {

constexpr std::array<std::pair<DateFormat, const char*>, 4> kNames = {{
    {DateFormat::DayMonthYear, "DD/MM/YYYY"},
    {DateFormat::MonthDayYear, "MM/DD/YYYY"},
    {DateFormat::YearMonthDay, "YYYY-MM-DD"},
    {DateFormat::DayMonthNameYear, "DD-MMM-YYYY"},
}};

} // namespace

DateFormat dateFormatFromText(const QString& text)
{
    // Exact, case-sensitive match; "dd/mm/yyyy" or empty text falls to DayMonthYear.
    for (const auto& [format, name] : kNames) {
        if (text == QLatin1String(name))
            return format;
    }
    return DateFormat::DayMonthYear;
}

QString dateFormatText(DateFormat format)
{
    for (const auto& [each, name] : kNames) {
        if (each == format)
            return QLatin1String(name);
    }
    // A value not in the table writes as the first entry's name, DD/MM/YYYY.
    return QLatin1String(kNames.front().second);
}

} // namespace core::i18n
