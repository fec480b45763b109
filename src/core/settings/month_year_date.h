#pragma once

#include <QString>
#include <optional>

namespace core::settings {

// Which day of the month a month-and-year input stands for.
enum class MonthDay { First, Last };

// Reads a typed date as month and year, for expiry and manufacture dates. Accepted, after trimming:
// a full date YYYY-MM-DD (a real date, returned as typed); month and four-digit year (3/2028, 03-2028);
// four-digit year and month (2028/3, 2028-03); month and two-digit year, read as 20YY (03/28). The month
// has one or two digits and is 1 to 12, the year is 1900 to 2999, and the parts are separated by a slash
// or a dash. The answer is the first or last day of that month as YYYY-MM-DD; nothing for anything else.
std::optional<QString> parseMonthYearDate(const QString& typed, MonthDay day = MonthDay::Last);

} // namespace core::settings
