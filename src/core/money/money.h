#pragma once

#include <cmath>
#include <cstdint>

namespace core::money {

// Money is stored as REAL in major units with two decimals; sums and comparisons of balances are done
// in whole cents so that a running balance never drifts by a fraction of a cent.

// The amount in cents, rounded half away from zero (12.345 gives 1235, -0.005 gives -1).
inline std::int64_t toCents(double amount)
{
    return std::llround(amount * 100.0);
}

inline double fromCents(std::int64_t cents)
{
    return double(cents) / 100.0;
}

// The amount rounded to two decimals.
inline double roundMoney(double amount)
{
    return fromCents(toCents(amount));
}

// Two amounts that differ by less than half a cent are the same amount.
inline bool sameMoney(double a, double b)
{
    return std::fabs(a - b) < 0.005;
}

} // namespace core::money
