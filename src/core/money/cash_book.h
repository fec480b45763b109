#pragma once

#include "cash_ledger.h"
#include "core/data/sql_query.h"
#include "core/result.h"

#include <QString>

namespace core::data {
class Adapter;
}

namespace core::money {

// The cash page's own operations and queries. Each operation is one write job of its own.

// Records a manual movement (the balance adjustment: an "in" or an "out") with a new id, through
// postCashTransaction. Answers the new row's id.
Result<QString> createCashTransaction(data::Adapter& adapter, const LedgerContext& context, CashEntry entry);

// Deletes one cash entry of the business.
//
// Not found (or another business's): NotFound. A document's own posting is refused (checkLedgerRowMayGo).
// Otherwise the entry goes to the trash ("Cash entry", with `forGood` as in deleteWithTrash), a
// transaction_history row "Deleted cash {type} of {amount}" (old values type, amount, description) is
// written, and the row is removed with removeCashTransactions, shifting the later balances of its scope.
Status deleteCashTransaction(data::Adapter& adapter, const LedgerContext& context, const QString& id,
                             bool forGood = false);

// One row, column `balance`: the cash in hand. With a branch (its id; the business id for the main
// branch): the balance of that scope's newest row, 0 when it has none. With no branch: the sum over every
// scope of the business of its newest row's balance.
data::SqlQuery cashBalanceQuery(const QString& organisationId, const QString& branchId);

// What the cash list shows.
struct CashFilter
{
    QString branchId = {}; // empty: every branch
    QString search = {};   // found in the description or the party's name by the search rule
    std::optional<CashType> type = std::nullopt;
};

// The newest 200 cash rows of the business (of the branch's scope when one is given), by date DESC,
// created_at DESC, narrowed by the search and type; every column, plus branch_name (the branch's name,
// empty for the main cash).
data::SqlQuery cashEntriesQuery(const QString& organisationId, const CashFilter& filter);

// The cash in hand, read now (see cashBalanceQuery).
Result<double> readCashBalance(data::Adapter& adapter, const QString& organisationId,
                               const QString& branchId);

} // namespace core::money
