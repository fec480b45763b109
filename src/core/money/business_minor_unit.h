#pragma once

#include "core/data/adapter.h"
#include "core/money/minor_unit.h"
#include "core/result.h"

namespace core::money {

// The minor unit of the business's company currency (company settings; US dollars, 2 decimals, until
// the business has saved its settings). Read inside the caller's write job, so an operation rounds with
// the currency it is written in. Fails when the database fails.
Result<MinorUnit> businessMinorUnit(data::Executor& db, const QString& organisationId);

// The same, read on its own for a screen (how many decimals an amount input takes).
Result<MinorUnit> businessMinorUnit(data::Adapter& adapter, const QString& organisationId);

} // namespace core::money
