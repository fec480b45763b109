#pragma once

#include "format_settings.h"

#include <QString>

namespace core::i18n {

// Money as text in the company currency and locale with the user's number preferences.
//
// The amount is written in the locale's currency style (sign, symbol and blanks as the locale places
// them) with exactly settings.decimalPlaces fraction digits (clamped to 0..3), rounded half away from
// zero on the decimal value as written ("1.005" gives 1.01). Then the locale's decimal mark becomes
// settings.decimalSeparator and its group marks settings.thousandsSeparator; nothing else changes.
// An amount that rounds to zero shows no minus sign; NaN and infinities show as zero.
//
// A currency that is not a three-letter code logs "Invalid currency code: <code>" (once per code) and
// the amount is written in US dollars in the locale's own style, without the user's preferences. A
// locale tag that cannot be read is taken as "en-US". Never fails. Thread-safe; the ICU formatter of
// each locale, currency and precision is built once and reused.
QString formatCurrency(double amount, const FormatSettings& settings);

// Money in the locale's short compact notation with at most one fraction digit ("$12.3M", "$1.2K",
// "$950"), the user's separators put in as by formatCurrency. Falls back to formatCurrency when the
// compact form cannot be made, an invalid currency included.
QString formatCompactCurrency(double amount, const FormatSettings& settings);

// An amount for a narrow cell: the full text when it fits, else the compact one with the full text to
// show on hover.
struct AmountText
{
    QString text;    // what the cell shows
    QString toolTip; // the full text when `text` is the compact form, else empty
};

// formatCurrency's text when it is at most 12 characters long, else formatCompactCurrency's with the
// full text as tooltip.
AmountText amountText(double amount, const FormatSettings& settings);

} // namespace core::i18n
