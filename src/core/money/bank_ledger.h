#pragma once

#include "core/result.h"
#include "ledger_context.h"

#include <QString>
#include <QStringList>

namespace core::data {
class Executor;
}

namespace core::money {

// The kinds of bank movement: money in, money out, and money out to another account of the business
// (whose other half is a deposit on that account).
enum class BankType { Deposit, Withdrawal, Transfer };

// The stored words "deposit", "withdrawal", "transfer", and back.
QString bankTypeKey(BankType type);
std::optional<BankType> bankTypeFromKey(const QString& key);

// Account types that may go below zero through postings: "credit" and "loan".
bool mayOverdraw(const QString& accountType);

// One bank movement to post.
struct BankEntry
{
    QString id = {}; // the document's own id; empty: a new id
    QString accountId;
    QString date; // business date, YYYY-MM-DD
    BankType type = BankType::Deposit;
    double amount = 0; // positive
    QString description;
    QString referenceNumber = {};
    QString relatedCustomerId = {};
    QString relatedCustomerName = {};
    QString relatedInvoiceId = {};
    QString relatedInvoiceNumber = {};
    BranchChoice branchId = std::nullopt; // see BranchChoice
};

// The bank ledger. Each account carries its live current_balance; each row records the account's balance
// right after it was posted, written once (later removals move current_balance, not the balance of other
// rows). Every function here runs inside the caller's write job and touches only rows and accounts of the
// context's business.

// Posts a movement on an account of the business and answers the row's id.
//
// Delta: +amount for a deposit, -amount otherwise. When the delta is negative, the account may not
// overdraw (see mayOverdraw) and the amount exceeds the balance in cents, fails with the
// insufficient-balance refusal ("Insufficient balance: available {{available}}", the balance with two
// decimals; see isInsufficientBalance) and writes nothing. Otherwise inserts the row with the new balance,
// sets the account's current_balance to it, and writes a transaction_history row ("bank", created,
// "{type} of {amount} - {description}", new values amount, type, accountId, balance). An account that is
// not the business's is NotFound; an amount that is not positive is Invalid.
Result<QString> postBankTransaction(data::Executor& db, const LedgerContext& context, const BankEntry& entry);

// The insufficient-balance refusal of an account holding `available`, and the test for it. The refusal
// names the account (record kind "bank_account").
Error insufficientBalanceError(double available, const QString& accountId);
bool isInsufficientBalance(const Error& error);

// The columns bank rows are removed by: the rows of one document (its id), or every row of an invoice or
// purchase.
enum class BankColumn { Id, RelatedInvoiceId };

// Removes every bank row of the business whose column equals `value`, giving each one's effect back to its
// account (a withdrawal or transfer adds its amount back, a deposit takes it off). Never fails on balance.
// Writes no history. Answers how many rows went.
Result<int> removeBankTransactions(data::Executor& db, const QString& organisationId, BankColumn column,
                                   const QString& value);

// As removeBankTransactions, for rows already chosen by id (the customer cascade's rows). Ids of other
// businesses are ignored. Works in groups of 500 ids.
Result<int> removeBankRows(data::Executor& db, const QString& organisationId, const QStringList& ids);

} // namespace core::money
