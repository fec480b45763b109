#pragma once

#include "core/result.h"

namespace core::money {

// The largest amount of money the books take, either way, in major units of any currency. Every amount a
// business operation is given or computes (prices times quantities, document totals, payments, opening
// balances, cash and bank entries, cheques) stays within it, so that its minor units, and sums of many
// of them, always fit the integers they are counted in.
inline constexpr double kMaxAmount = 999'999'999'999.99;

// Whether `amount` is finite and at most kMaxAmount either way.
bool withinMoneyBound(double amount);

// The refusal of an amount beyond the bound ("Amounts can be at most 999,999,999,999.99."), with the
// code TooLarge.
Error amountTooLargeError();

// Nothing when every amount is within the bound, else amountTooLargeError().
Status checkMoneyBound(std::initializer_list<double> amounts);

} // namespace core::money
