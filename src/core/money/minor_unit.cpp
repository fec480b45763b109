/*
 * Maps a currency code to its minor-unit digits through ICU, falling back to the two-decimal
 * default for anything it cannot read.
 */
#include "minor_unit.h"

#include <unicode/ucurr.h>

namespace core::money {

MinorUnit MinorUnit::ofCurrency(const QString& code)
{
    // The code is trimmed and upper-cased first, so " usd" and "USD" agree; anything but three
    // letters A to Z gives the default.
    const QString iso = code.trimmed().toUpper();
    if (iso.size() != 3)
        return {};
    for (const QChar c : iso) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return {};
    }
    // ICU takes the code as a zero-terminated UTF-16 array.
    const UChar currency[4] = {static_cast<UChar>(iso.at(0).unicode()),
                               static_cast<UChar>(iso.at(1).unicode()),
                               static_cast<UChar>(iso.at(2).unicode()), 0};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t digits = ucurr_getDefaultFractionDigits(currency, &status);
    // An ICU failure, or a digit count outside 0 to 3, also gives the default.
    if (U_FAILURE(status) || digits < 0 || digits > 3)
        return {};
    return {static_cast<int>(digits)};
}

} // namespace core::money
