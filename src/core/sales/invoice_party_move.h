#pragma once

#include "core/result.h"

#include <QString>

namespace core::data {
class Executor;
}

namespace core::sales {

// Moving a sale invoice to another party takes its money with it: its payments in, the received cheques
// of its cheque payments (matched by the old party and the trimmed number, any status but cancelled or
// bounced), the refunds of its return, and the cash and bank rows of all of these (and those naming the
// invoice) now name the new party. So both balances keep their formula, the new party owes only what is
// still unpaid, and deleting the old party with its documents never reaches the moved invoice's money.
//
// Runs inside the caller's write job, scoped to the business; the balances are the caller's to recompute.
// Nothing happens when the parties are the same.
Status moveInvoiceMoney(data::Executor& tx, const QString& organisationId, const QString& invoiceId,
                        const QString& oldPartyId, const QString& newPartyId, const QString& newPartyName);

} // namespace core::sales
