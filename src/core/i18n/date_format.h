#pragma once

#include "format_settings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace core::i18n {

// A date written in the user's date format: "25/12/2024", "12/25/2024", "2024-12-25" or
// "25-Dec-2024" (English month abbreviations in every language), day and month always two digits.
// An invalid date gives an empty text.
QString formatDate(QDate date, DateFormat format);

// The local calendar date of `moment` written as formatDate(QDate) does; empty when invalid.
QString formatDate(const QDateTime& moment, DateFormat format);

// A stored value written as a date. A value that starts with a real date "YYYY-MM-DD" (a business
// date, or the date part of a timestamp, taken as written) gives that date. Otherwise the value is
// read as an ISO 8601, RFC 2822 or Qt text date-time and its local date is written. A value that
// reads as neither, an impossible date such as "2024-02-30" included, is returned unchanged.
QString formatDate(const QString& value, DateFormat format);

} // namespace core::i18n
