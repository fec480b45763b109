#pragma once

#include "core/result.h"
#include "host/result_row.h"

#include <QString>
#include <optional>

namespace core::data {
class Executor;
}

namespace core::money {

// A transfer between two accounts of the business is two bank rows written together: a "transfer" row on
// the source account and a "deposit" row on the destination, with the same reference, date and amount.
// Neither half may exist without the other: whatever deletes one deletes both.

// The other half of a transfer row, inside the caller's write job; nothing for a row that is not part of a
// transfer (or whose other half is already gone).
//
// For a "transfer" row: the business's deposit on another account with the same non-empty reference, the
// same date and the same amount (within half a thousandth, finer than any currency's minor unit), that is
// no document's own posting; of several, the first written at or after the transfer row. For a "deposit":
// the transfer row it answers the same way; of several, the last written at or before the deposit.
Result<std::optional<host::Row>> transferPartner(data::Executor& db, const QString& organisationId,
                                                 const host::Row& row);

} // namespace core::money
