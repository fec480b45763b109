#pragma once

#include "core/result.h"

#include <QString>

namespace core::data {
class Executor;
}

namespace core::money {

// Whether a cash or bank row of the business may be deleted on its own, inside the deleting write job.
//
// A row that is a document's own posting (a payment in or out, an expense, a cheque or a loan) is refused
// with "This entry belongs to {{kind}} {{number}}. Delete it there.", naming the document (record kind =
// its trash key, record id = its id). A row posted by a loan payment is refused the same way, naming the
// loan payment, until deleting a loan payment from the loan lands: deleting only its ledger row would leave
// the loan's outstanding amount and instalment count wrong.
Status checkLedgerRowMayGo(data::Executor& db, const QString& organisationId, const QString& rowId);

} // namespace core::money
