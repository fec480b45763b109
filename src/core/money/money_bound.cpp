/*
 * Checks amounts against kMaxAmount and builds the TooLarge refusal that names the bound.
 */
#include "money_bound.h"

#include "core/i18n/catalog.h"

#include <QLocale>
#include <cmath>

namespace core::money {

bool withinMoneyBound(double amount)
{
    // NaN and infinities fail here, as does any magnitude above the bound.
    return std::isfinite(amount) && std::fabs(amount) <= kMaxAmount;
}

Error amountTooLargeError()
{
    // The bound is printed in the English locale, so the message shows comma grouping and two
    // decimals whatever the user's locale.
    const QString largest = QLocale(QLocale::English).toString(kMaxAmount, 'f', 2);
    return Error::withCode(ErrorCode::TooLarge, i18n::text(QStringLiteral("common:money.tooLarge"),
                                                           {{QStringLiteral("max"), largest}}));
}

Status checkMoneyBound(std::initializer_list<double> amounts)
{
    // Stops at the first amount out of bounds; an empty list passes.
    for (double amount : amounts) {
        if (!withinMoneyBound(amount))
            return amountTooLargeError();
    }
    return {};
}

} // namespace core::money
