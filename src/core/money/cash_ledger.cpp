/*
 * Keeps the cash ledger's per-scope running balance. Posting reads the scope's newest row,
 * computes the new balance in minor units of the business currency, and inserts a row whose
 * created_at is strictly later than the newest. It then writes a history row. Removal first
 * resolves a column value to row ids, then works in groups: one UPDATE shifts later balances in
 * each affected scope, and one DELETE drops the group.
 */
#include "cash_ledger.h"

#include "business_minor_unit.h"
#include "core/clock.h"
#include "core/data/adapter.h"
#include "core/data/history_text.h"
#include "core/data/record_history.h"
#include "core/data/record_id.h"
#include "core/i18n/catalog.h"
#include "core/i18n/search_fold.h"
#include "ledger_rows.h"
#include "money.h"
#include "money_bound.h"

#include <QJsonObject>

namespace core::money {

namespace {

QString newId()
{
    return data::newRecordId();
}

void appendAll(QJsonArray& params, const QStringList& values)
{
    for (const QString& value : values)
        params.append(value);
}

// The removed rows of a group that sit before the row being updated in its scope.
const char kRemovedBefore[] =
    "FROM cash_transactions r WHERE r.user_id = ? AND r.id IN (%1) "
    "AND COALESCE(r.branch_id, r.user_id) = COALESCE(cash_transactions.branch_id, cash_transactions.user_id) "
    "AND r.created_at < cash_transactions.created_at";

// ... and whose effect still reaches it: an adjustment between them set the balance anew.
const char kNoAdjustmentBetween[] =
    " AND NOT EXISTS (SELECT 1 FROM cash_transactions a WHERE a.user_id = r.user_id "
    "AND COALESCE(a.branch_id, a.user_id) = COALESCE(r.branch_id, r.user_id) AND a.type = 'adjustment' "
    "AND a.created_at > r.created_at AND a.created_at <= cash_transactions.created_at)";

// Removes one group of ids: shifts each later row of a scope once by the sum of what the group's rows
// before it contributed ("in" +amount, "out" -amount, an adjustment nothing), then deletes the group. An
// adjustment row sets the balance to its amount, so a removal shifts the rows after it up to the next
// adjustment and not beyond: the adjustment's own balance, and the chain after it, stay right.
Result<int> removeGroup(data::Executor& db, const QString& organisationId, const QStringList& ids)
{
    // The same placeholder list is used three times. The parameters repeat business id plus ids
    // three times to match: once for the subquery's removed-before set, once for the NOT IN, and
    // once for the EXISTS set.
    const QString marks = placeholders(ids.size());
    const QString before = QString::fromLatin1(kRemovedBefore).arg(marks);
    QJsonArray params{organisationId};
    appendAll(params, ids);
    params.append(organisationId);
    appendAll(params, ids);
    params.append(organisationId);
    appendAll(params, ids);
    // Example: A in 100 (balance 100), B out 30 (70), C in 50 (120). Removing B shifts C by
    // -(-30), giving 150, and A is untouched because nothing removed sits before it. Add an
    // adjustment D to 200 between B and C: D counts as the adjustment at or before itself, so D
    // keeps 200 and C keeps 250. The group's own rows are skipped because they are deleted next.
    // The result is rounded to three decimals.
    const auto shifted = db.execute(
        QStringLiteral(
            "UPDATE cash_transactions SET balance = ROUND(COALESCE(balance, 0) - (SELECT COALESCE(SUM("
            "CASE r.type WHEN 'in' THEN r.amount WHEN 'out' THEN -r.amount ELSE 0 END), 0) ") +
            before + QLatin1String(kNoAdjustmentBetween) +
            QStringLiteral("), 3) WHERE user_id = ? AND id NOT IN (") + marks +
            QStringLiteral(") AND EXISTS (SELECT 1 ") + before +
            QStringLiteral(" AND r.type IN ('in', 'out'))"),
        params);
    // The shift must run before the DELETE, because its subqueries read the removed rows' type,
    // amount and created_at.
    if (!shifted)
        return shifted.error();
    QJsonArray deleteParams{organisationId};
    appendAll(deleteParams, ids);
    // RETURNING id counts only rows of this business that really went, so ids of other businesses
    // or ids already gone add nothing.
    const auto deleted =
        db.execute(QStringLiteral("DELETE FROM cash_transactions WHERE user_id = ? AND id IN (") + marks +
                       QStringLiteral(") RETURNING id"),
                   deleteParams);
    if (!deleted)
        return deleted.error();
    return int(deleted->size());
}

} // namespace

QString cashTypeKey(CashType type)
{
    // There is no default case, so every path returns something; Adjustment falls out of the
    // switch to the final return.
    switch (type) {
    case CashType::In:
        return QStringLiteral("in");
    case CashType::Out:
        return QStringLiteral("out");
    case CashType::Adjustment:
        break;
    }
    return QStringLiteral("adjustment");
}

std::optional<CashType> cashTypeFromKey(const QString& key)
{
    // The match is exact and case-sensitive, so "IN" or " in" reads as nothing.
    for (CashType type : {CashType::In, CashType::Out, CashType::Adjustment}) {
        if (cashTypeKey(type) == key)
            return type;
    }
    return std::nullopt;
}

Result<QString> postCashTransaction(data::Executor& db, const LedgerContext& context, const CashEntry& entry)
{
    const bool adjustment = entry.type == CashType::Adjustment;
    // NaN, infinity and negative amounts are refused. Zero passes only for an adjustment, which
    // can set the balance to 0.
    if (!std::isfinite(entry.amount) || entry.amount < 0 || (!adjustment && entry.amount <= 0))
        return Error::invalid(i18n::text(QStringLiteral("cashbank:errors.amountPositive")));
    if (!withinMoneyBound(entry.amount))
        return amountTooLargeError();

    const QString& organisationId = context.organisationId();
    // The amount and the running balance are kept in the minor unit of the business's currency.
    const Result<MinorUnit> unit = businessMinorUnit(db, organisationId);
    if (!unit)
        return unit.error();
    const double amount = roundMoney(entry.amount, *unit);
    // Rounding can reach zero. For example, 0.004 in a two-decimal currency rounds to 0.00, and
    // toMinor gives 0, so a non-adjustment is refused after the first check passed.
    if (!adjustment && toMinor(amount, *unit) <= 0)
        return Error::invalid(i18n::text(QStringLiteral("cashbank:errors.amountPositive")));
    const QString id = entry.id.isEmpty() ? newId() : entry.id;
    const std::optional<QString> branch = resolveBranch(entry.branchId, context);
    // The main cash uses the business id as its scope, matching COALESCE(branch_id, user_id) for
    // rows with no branch_id.
    const QString scope = branch.value_or(organisationId);

    const auto newest = db.get(QStringLiteral("SELECT balance, created_at FROM cash_transactions "
                                              "WHERE user_id = ? AND COALESCE(branch_id, user_id) = ? "
                                              "ORDER BY created_at DESC LIMIT 1"),
                               {organisationId, scope});
    if (!newest)
        return newest.error();

    QDateTime at = Clock::nowUtc();
    std::int64_t balanceCents = 0;
    if (*newest) {
        const double stored = (*newest)->value(u"balance").toDouble();
        // A stored balance beyond the bound is refused before its conversion to minor units.
        if (!withinMoneyBound(stored))
            return amountTooLargeError();
        balanceCents = toMinor(stored, *unit);
        // This keeps created_at strictly increasing in the scope. For example, if the newest row
        // is 10:00:00.500 and now is 10:00:00.400, the new row gets 10:00:00.501. An unparsable
        // stored timestamp keeps now.
        const QDateTime last =
            QDateTime::fromString((*newest)->value(u"created_at").toString(), Qt::ISODateWithMs);
        if (last.isValid() && at <= last)
            at = last.addMSecs(1);
    }
    const std::int64_t amountCents = toMinor(amount, *unit);
    switch (entry.type) {
    case CashType::In:
        balanceCents += amountCents;
        break;
    case CashType::Out:
        balanceCents -= amountCents;
        break;
    case CashType::Adjustment:
        // An adjustment drops the previous balance and stores its own amount as the balance.
        balanceCents = amountCents;
        break;
    }
    // Both are within the bound, so the sum fits; a balance beyond the bound is refused.
    const double balance = fromMinor(balanceCents, *unit);
    if (!withinMoneyBound(balance))
        return amountTooLargeError();
    const QString createdAt = Clock::timestamp(at);
    const QString type = cashTypeKey(entry.type);

    // The description is stored in NFC form, and created_at and updated_at get the same value.
    const auto inserted = db.execute(
        QStringLiteral(
            "INSERT INTO cash_transactions (id, user_id, date, type, amount, description, category, "
            "related_customer_id, related_customer_name, related_invoice_id, related_invoice_number, "
            "balance, branch_id, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, organisationId, entry.date, type, amount, i18n::nfc(entry.description),
         textOrNull(entry.category), textOrNull(entry.relatedCustomerId),
         textOrNull(entry.relatedCustomerName), textOrNull(entry.relatedInvoiceId),
         textOrNull(entry.relatedInvoiceNumber), balance,
         branch ? QJsonValue(*branch) : QJsonValue(QJsonValue::Null), createdAt, createdAt});
    if (!inserted)
        return inserted.error();

    // The history row is stamped with the row's created_at, so both carry the same time even when
    // it was moved forward.
    const Status history = data::writeTransactionHistory(
        db, context.author, data::TransactionHistoryType::Cash,
        {id, QStringLiteral("created"),
         QStringLiteral("Cash ") + type + QStringLiteral(" of ") + data::history_text::number(amount) +
             QStringLiteral(" - ") + entry.description,
         std::nullopt,
         QJsonObject{{QStringLiteral("amount"), amount},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("category"), textOrNull(entry.category)},
                     {QStringLiteral("balance"), balance}},
         createdAt});
    if (!history)
        return history.error();
    return id;
}

Result<int> removeCashTransactions(data::Executor& db, const QString& organisationId, CashColumn column,
                                   const QString& value)
{
    // The column name comes only from the enum, never from caller text, before it reaches
    // ledgerRowIds.
    const QString name =
        column == CashColumn::Id ? QStringLiteral("id") : QStringLiteral("related_invoice_id");
    const Result<QStringList> ids =
        ledgerRowIds(db, QStringLiteral("cash_transactions"), organisationId, name, value);
    if (!ids)
        return ids.error();
    return removeCashRows(db, organisationId, *ids);
}

Result<int> removeCashRows(data::Executor& db, const QString& organisationId, const QStringList& ids)
{
    // Each group is removed with its own UPDATE and DELETE by removeGroup. A failing group's error
    // is what removeInGroups gets back.
    return removeInGroups(ids,
                          [&](const QStringList& group) { return removeGroup(db, organisationId, group); });
}

} // namespace core::money
