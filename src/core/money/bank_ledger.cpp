/*
 * Posts bank entries and removes them while keeping each account's current_balance in step.
 * postBankTransaction checks the amount and converts it to the business's minor unit. Unless the
 * account is credit or loan, it refuses an outgoing amount above the balance. It then inserts the
 * row with the resulting running balance, updates the account and writes a history row. Deposits
 * add to the balance, while withdrawals and transfers subtract from it. Removal goes through
 * removeBankRows, which hands the ids to removeInGroups; for each group, removeGroup first
 * reverses the rows' effects on their accounts and then deletes the rows.
 */
#include "bank_ledger.h"

#include "business_minor_unit.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/history_text.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "ledger_rows.h"
#include "money.h"
#include "money_bound.h"

#include <QJsonObject>

namespace core::money {

namespace {

// Tags refusal errors with this record kind so isInsufficientBalance can recognise them.
const QString kAccountKind = QStringLiteral("bank_account");

// params holds the organisation id followed by the ids. restoreParams is params (for the SUM
// subquery), then the organisation id (for the outer WHERE), then params again (for the account id
// subquery), matching the order of the marks.
Result<int> removeGroup(data::Executor& db, const QString& organisationId, const QStringList& ids)
{
    const QString marks = placeholders(ids.size());
    QJsonArray params{organisationId};
    for (const QString& id : ids)
        params.append(id);
    // Each account gets back the sum of its removed rows' effects, then the rows go.
    QJsonArray restoreParams = params;
    restoreParams.append(organisationId);
    for (const QJsonValue& value : params)
        restoreParams.append(value);
    // Only accounts owning a removed row are updated. For example, a removed deposit of 50 and a
    // removed withdrawal of 20 on one account sum to -50 + 20 = -30, so a balance of 100 becomes
    // 70. This must run before the DELETE, because its subqueries read the rows.
    const auto restored = db.execute(
        QStringLiteral("UPDATE bank_accounts SET current_balance = ROUND(COALESCE(current_balance, 0) + ("
                       "SELECT SUM(CASE b.type WHEN 'deposit' THEN -b.amount ELSE b.amount END) "
                       "FROM bank_transactions b WHERE b.user_id = ? AND b.id IN (") +
            marks +
            QStringLiteral(") AND b.account_id = bank_accounts.id), 3) WHERE user_id = ? AND id IN ("
                           "SELECT account_id FROM bank_transactions WHERE user_id = ? AND id IN (") +
            marks + QStringLiteral("))"),
        restoreParams);
    if (!restored)
        return restored.error();
    const auto deleted =
        db.execute(QStringLiteral("DELETE FROM bank_transactions WHERE user_id = ? AND id IN (") + marks +
                       QStringLiteral(") RETURNING id"),
                   params);
    if (!deleted)
        return deleted.error();
    // The count comes from RETURNING, so it counts only rows that actually existed for this
    // business.
    return int(deleted->size());
}

} // namespace

// Transfer leaves the switch and reaches the final return, which also covers any value the switch
// does not list.
QString bankTypeKey(BankType type)
{
    switch (type) {
    case BankType::Deposit:
        return QStringLiteral("deposit");
    case BankType::Withdrawal:
        return QStringLiteral("withdrawal");
    case BankType::Transfer:
        break;
    }
    return QStringLiteral("transfer");
}

// Tries each type against bankTypeKey, so the two functions stay inverse; an unknown key gives
// nullopt.
std::optional<BankType> bankTypeFromKey(const QString& key)
{
    for (BankType type : {BankType::Deposit, BankType::Withdrawal, BankType::Transfer}) {
        if (bankTypeKey(type) == key)
            return type;
    }
    return std::nullopt;
}

// Credit and loan accounts may go below zero; every other type is refused an overdraft.
bool mayOverdraw(const QString& accountType)
{
    return accountType == QLatin1String("credit") || accountType == QLatin1String("loan");
}

// The available balance is rounded and shown with 2 decimals in the refusal message.
Error insufficientBalanceError(double available, const QString& accountId)
{
    return Error::refused(
        i18n::text(QStringLiteral("cashbank:errors.insufficientBalance"),
                   {{QStringLiteral("available"), QString::number(roundMoney(available), 'f', 2)}}),
        kAccountKind, accountId);
}

bool isInsufficientBalance(const Error& error)
{
    return error.is(ErrorCode::Refused) && error.recordKind == kAccountKind;
}

Result<QString> postBankTransaction(data::Executor& db, const LedgerContext& context, const BankEntry& entry)
{
    // Raw amounts are checked first. After rounding to the business's unit, an amount that becomes
    // 0 minor units is refused again.
    if (!std::isfinite(entry.amount) || entry.amount <= 0)
        return Error::invalid(i18n::text(QStringLiteral("cashbank:errors.amountPositive")));
    if (!withinMoneyBound(entry.amount))
        return amountTooLargeError();
    const QString& organisationId = context.organisationId();
    // The amount and the balance are kept in the minor unit of the business's currency.
    const Result<MinorUnit> unit = businessMinorUnit(db, organisationId);
    if (!unit)
        return unit.error();
    const double amount = roundMoney(entry.amount, *unit);
    if (toMinor(amount, *unit) <= 0)
        return Error::invalid(i18n::text(QStringLiteral("cashbank:errors.amountPositive")));
    const auto account =
        db.get(QStringLiteral(
                   "SELECT current_balance, account_type FROM bank_accounts WHERE id = ? AND user_id = ?"),
               {entry.accountId, organisationId});
    if (!account)
        return account.error();
    if (!*account)
        return Error::notFound(i18n::text(QStringLiteral("cashbank:errors.accountNotFound")));

    const double stored = (*account)->value(u"current_balance").toDouble();
    if (!withinMoneyBound(stored))
        return amountTooLargeError();
    const std::int64_t balanceCents = toMinor(stored, *unit);
    const std::int64_t amountCents = toMinor(amount, *unit);
    // Withdrawals and transfers both take money out. With a two-decimal unit and a balance of
    // 30.00, withdrawing 30.00 leaves 0. Withdrawing 30.01 is refused on a savings account but
    // allowed on a credit account, leaving -0.01.
    const bool outgoing = entry.type != BankType::Deposit;
    if (outgoing && !mayOverdraw((*account)->value(u"account_type").toString()) && amountCents > balanceCents)
        return insufficientBalanceError(fromMinor(balanceCents, *unit), entry.accountId);

    // Both are within the bound, so the sum fits; a balance beyond the bound is refused.
    const double balance =
        fromMinor(outgoing ? balanceCents - amountCents : balanceCents + amountCents, *unit);
    if (!withinMoneyBound(balance))
        return amountTooLargeError();
    // A given id is kept so a caller can know the row's id beforehand; an empty one gets a new id.
    const QString id = entry.id.isEmpty() ? data::newRecordId() : entry.id;
    const std::optional<QString> branch = resolveBranch(entry.branchId, context);
    const QString now = Clock::timestamp();
    const QString type = bankTypeKey(entry.type);

    // The row stores the account's balance after this entry as its running balance.
    const auto inserted = db.execute(
        QStringLiteral(
            "INSERT INTO bank_transactions (id, user_id, account_id, date, type, amount, description, "
            "reference_number, related_customer_id, related_customer_name, related_invoice_id, "
            "related_invoice_number, balance, branch_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, organisationId, entry.accountId, entry.date, type, amount, entry.description,
         textOrNull(entry.referenceNumber), textOrNull(entry.relatedCustomerId),
         textOrNull(entry.relatedCustomerName), textOrNull(entry.relatedInvoiceId),
         textOrNull(entry.relatedInvoiceNumber), balance,
         branch ? QJsonValue(*branch) : QJsonValue(QJsonValue::Null), now, now});
    if (!inserted)
        return inserted.error();
    // The account takes the same balance that the row records.
    const auto moved = db.execute(
        QStringLiteral(
            "UPDATE bank_accounts SET current_balance = ?, updated_at = ? WHERE id = ? AND user_id = ?"),
        {balance, now, entry.accountId, organisationId});
    if (!moved)
        return moved.error();

    const Status history =
        data::writeTransactionHistory(db, context.author, data::TransactionHistoryType::Bank,
                                      {id, QStringLiteral("created"),
                                       type + QStringLiteral(" of ") + data::history_text::number(amount) +
                                           QStringLiteral(" - ") + entry.description,
                                       std::nullopt,
                                       QJsonObject{{QStringLiteral("amount"), amount},
                                                   {QStringLiteral("type"), type},
                                                   {QStringLiteral("accountId"), entry.accountId},
                                                   {QStringLiteral("balance"), balance}},
                                       now});
    if (!history)
        return history.error();
    return id;
}

// Selects the rows by their own id or by related_invoice_id, then removes them through
// removeBankRows so balances are restored.
Result<int> removeBankTransactions(data::Executor& db, const QString& organisationId, BankColumn column,
                                   const QString& value)
{
    const QString name =
        column == BankColumn::Id ? QStringLiteral("id") : QStringLiteral("related_invoice_id");
    const Result<QStringList> ids =
        ledgerRowIds(db, QStringLiteral("bank_transactions"), organisationId, name, value);
    if (!ids)
        return ids.error();
    return removeBankRows(db, organisationId, *ids);
}

// Groups keep each statement's list of placeholders bounded; the count is the total number of rows
// deleted.
Result<int> removeBankRows(data::Executor& db, const QString& organisationId, const QStringList& ids)
{
    return removeInGroups(ids,
                          [&](const QStringList& group) { return removeGroup(db, organisationId, group); });
}

} // namespace core::money
