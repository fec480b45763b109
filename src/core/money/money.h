#pragma once

#include "core/money/minor_unit.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace core::money {

// Money is stored as REAL in major units, rounded to the minor unit of the company currency (cents for
// most currencies; see MinorUnit); sums and comparisons of balances are done in whole minor units so that
// a running balance never drifts by a fraction of a unit. Every function here takes the unit and defaults
// to cents.

// A double rounded to the nearest whole number, halves away from zero, as an integer. Never undefined: a
// value beyond the 64-bit range gives the nearest end of it, NaN gives 0.
inline std::int64_t roundAwayFromZero(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::round(value));
}

// The amount in minor units, rounded half away from zero (12.345 gives 1235 cents, -0.005 gives -1).
inline std::int64_t toMinor(double amount, MinorUnit unit = {})
{
    return roundAwayFromZero(amount * static_cast<double>(unit.scale()));
}

inline double fromMinor(std::int64_t minor, MinorUnit unit = {})
{
    return double(minor) / static_cast<double>(unit.scale());
}

// The amount in cents (the minor unit of a two-decimal currency).
inline std::int64_t toCents(double amount)
{
    return toMinor(amount);
}

inline double fromCents(std::int64_t cents)
{
    return fromMinor(cents);
}

// The amount rounded to the minor unit (two decimals unless the unit says otherwise).
inline double roundMoney(double amount, MinorUnit unit = {})
{
    return fromMinor(toMinor(amount, unit), unit);
}

// Two amounts that differ by less than half a minor unit are the same amount.
inline bool sameMoney(double a, double b, MinorUnit unit = {})
{
    return std::fabs(a - b) < unit.halfStep();
}

} // namespace core::money
