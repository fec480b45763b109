#pragma once

#include "core/money/ledger_context.h"
#include "core/result.h"

namespace ui::shell {
struct AppContext;
}

namespace ui::money {

// Who posts from the screens: the active member's author stamp and the branch new rows are written with.
// Fails when nobody is signed in.
core::Result<core::money::LedgerContext> ledgerContext(const shell::AppContext& context);

// Reads a typed amount with the user's marks (widgets::typedAmount): nothing when empty, not a number, or
// beyond the money bound.
std::optional<double> typedAmount(const QString& typed);

} // namespace ui::money
