#pragma once

#include "core/result.h"
#include "host/result_row.h"
#include "ledger_context.h"

#include <QString>
#include <QStringList>

namespace core::data {
class Executor;
}

namespace core::money {

// The kinds of cash movement: money received, money paid, and a row that sets the balance to its amount
// (only read from older data; nothing here creates one on its own).
enum class CashType { In, Out, Adjustment };

// The stored words "in", "out", "adjustment", and back (any other word reads as nothing).
QString cashTypeKey(CashType type);
std::optional<CashType> cashTypeFromKey(const QString& key);

// One cash movement to post.
struct CashEntry
{
    QString id = {}; // the document's own id; empty: a new id
    QString date;    // business date, YYYY-MM-DD
    CashType type = CashType::In;
    double amount = 0; // positive; for an adjustment the balance it sets
    QString description;
    QString category = {};
    QString relatedCustomerId = {};
    QString relatedCustomerName = {};
    QString relatedInvoiceId = {};
    QString relatedInvoiceNumber = {};
    BranchChoice branchId = std::nullopt; // see BranchChoice
};

// The cash ledger: one row per movement, each carrying the running balance of its scope right after it.
// A scope is the cash of one branch: rows with the same COALESCE(branch_id, user_id) of one business.
// Within a scope rows are ordered by created_at, which is strictly increasing; for consecutive rows
// balance = previous balance + delta (delta +amount for "in", -amount for "out", amount - previous balance
// for "adjustment"; the first row starts from 0). Every function here runs inside the caller's write job,
// touches only rows of the context's business, and keeps that chain true.

// Appends a movement at the end of its scope and answers its id.
//
// created_at is now, or the scope's newest created_at plus one millisecond when now is not later (two
// posts in one millisecond, or a clock behind the newest row). The balance is computed in cents. Writes a
// transaction_history row ("cash", created, "Cash {type} of {amount} - {description}", new values amount,
// type, category, balance) stamped with the row's created_at. Refuses nothing on balance: cash may go
// below zero. An amount that is not a positive number is Invalid; a failed statement is returned and the
// caller must roll back.
Result<QString> postCashTransaction(data::Executor& db, const LedgerContext& context, const CashEntry& entry);

// The columns cash rows are removed by: the rows of one document (its id), or every row of an invoice or
// purchase.
enum class CashColumn { Id, RelatedInvoiceId };

// Removes every cash row of the business whose column equals `value`, taking each "in" or "out" out of the
// balance of the later rows of its scope up to the next adjustment (which sets the balance anew, so the
// rows from it on keep theirs). Removing an adjustment leaves later balances as they are.
// Writes no history. Answers how many rows went.
Result<int> removeCashTransactions(data::Executor& db, const QString& organisationId, CashColumn column,
                                   const QString& value);

// As removeCashTransactions, for rows already chosen by id (the customer cascade's rows). Ids of other
// businesses are ignored. Works in groups of 500 ids.
Result<int> removeCashRows(data::Executor& db, const QString& organisationId, const QStringList& ids);

} // namespace core::money
