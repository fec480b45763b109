#pragma once

#include <QString>
#include <cmath>

namespace core::inventory {

// Stock arithmetic rounds quantities to 3 decimals and compares them with a tolerance of 0.0005; unit
// costs carry 4 decimals, money 2.
constexpr double kQuantityTolerance = 0.0005;

inline double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double rounded = std::round(scaled);
    // Halves upwards, also below zero (-0.0005 -> -0.0), as the rest of the arithmetic does.
    return ((scaled - rounded == 0.5) ? rounded + 1.0 : rounded) / scale + 0.0;
}

inline double roundQuantity(double value)
{
    return roundTo(value, 3);
}

// A quantity as history texts and messages write it: at most 3 decimals, no trailing zeros ("5", "2.5",
// "-0.125").
inline QString quantityText(double value)
{
    return QString::number(roundQuantity(value), 'g', 15);
}

// A quantity change with its sign: "+5", "-2.5".
inline QString signedQuantityText(double delta)
{
    return (delta > 0 ? QStringLiteral("+") : QString()) + quantityText(delta);
}

} // namespace core::inventory
