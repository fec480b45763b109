#pragma once

#include <QString>

namespace core::i18n {

// How dates are written on screen.
enum class DateFormat {
    DayMonthYear,     // "DD/MM/YYYY": 25/12/2024 (the default)
    MonthDayYear,     // "MM/DD/YYYY": 12/25/2024
    YearMonthDay,     // "YYYY-MM-DD": 2024-12-25
    DayMonthNameYear, // "DD-MMM-YYYY": 25-Dec-2024
};

// The stored name of a date format ("DD/MM/YYYY", ...) as a DateFormat; any other text, empty
// included, is the default DayMonthYear.
DateFormat dateFormatFromText(const QString& text);

// The stored name of `format`, the inverse of dateFormatFromText.
QString dateFormatText(DateFormat format);

// Everything that shapes money and dates on screen: the company's currency and number locale, and
// the user's own number and date preferences. The defaults are the ones used before either settings
// record exists.
struct FormatSettings
{
    QString currency = QStringLiteral("USD"); // ISO 4217 code of the company currency
    QString locale = QStringLiteral("en-US"); // BCP 47 tag whose currency style is used
    // The user's marks, put in place of the locale's own; empty keeps the locale's mark.
    QString decimalSeparator = QStringLiteral(".");
    QString thousandsSeparator = QStringLiteral(",");
    int decimalPlaces = 2; // fraction digits of full amounts, 0 to 3
    DateFormat dateFormat = DateFormat::DayMonthYear;

    friend bool operator==(const FormatSettings&, const FormatSettings&) = default;
};

} // namespace core::i18n
