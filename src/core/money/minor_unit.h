#pragma once

#include <QString>
#include <QtGlobal>

namespace core::money {

// The smallest unit a currency counts in, as its number of decimals (ISO 4217): 2 for most currencies
// (cents), 0 for JPY, KRW and VND, 3 for KWD, BHD and OMR. Money is rounded to this unit everywhere it is
// computed and stored; how many decimals a person chooses to see does not change it.
struct MinorUnit
{
    int digits = 2;

    // Minor units in one major unit: 10 to the power of digits (1, 100 or 1000).
    qint64 scale() const
    {
        qint64 factor = 1;
        for (int i = 0; i < digits; ++i)
            factor *= 10;
        return factor;
    }

    // Half a minor unit in major units: two amounts closer than this are the same amount.
    double halfStep() const { return 0.5 / static_cast<double>(scale()); }

    // The unit of an ISO 4217 currency code, as ICU knows it; 2 decimals for an unknown or empty code.
    static MinorUnit ofCurrency(const QString& code);

    friend bool operator==(const MinorUnit&, const MinorUnit&) = default;
};

} // namespace core::money
