#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace core::data {
class Executor;
}

namespace core::sales {

// The true balance of a party, as an SQL expression over the row `alias` of customers (positive: the
// business will receive, negative: it owes):
//   opening_balance (NULL as 0)
//   + totals of its sale invoices whose status is neither cancelled nor returned
//   - totals of its credit notes - amounts of its payments in
//   - totals of its purchase invoices whose status is received, paid or partial
//   + amounts of its payments out + totals of its purchase returns,
// each over documents of the party's own business. Not rounded.
QString partyBalanceExpression(const QString& alias);

// Sets current_balance of each distinct non-empty id among `customerIds` of the business to the formula,
// rounded to cents, and updated_at to `now`. One statement per 500 ids. Runs inside the caller's write job.
Status recomputeCustomerBalance(data::Executor& db, const QString& organisationId,
                                const QStringList& customerIds, const QString& now);

// Adds a signed amount to a party's current_balance (the increments documents apply as they change).
// Runs inside the caller's write job; a party of another business is NotFound.
Status updateCustomerBalance(data::Executor& db, const QString& organisationId, const QString& customerId,
                             double amount);

// The formula balance of one party of the business, rounded to cents; NotFound when there is none.
Result<double> formulaBalance(data::Executor& db, const QString& organisationId, const QString& customerId);

} // namespace core::sales
