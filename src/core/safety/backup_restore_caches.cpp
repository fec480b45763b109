/*
 * Brings a business's cached figures back in line with their formulas after a restore: items'
 * folded name keys, item stock, customer balances, each branch's running cash balance and bank
 * account balances. Every check compares the stored value with its formula within kSame, so only
 * items found to be off are sent on, and only rows found to be off are rewritten. Item stock and
 * customer balances are checked in SQL, and the ids found wrong go to the inventory and sales
 * recompute helpers. Bank balances are fixed by one UPDATE, while the cash chain and fold keys are
 * walked row by row here. All of it runs on the caller's executor.
 */
#include "backup_restore_caches.h"

#include "core/data/adapter.h"
#include "core/inventory/item_fold_keys.h"
#include "core/inventory/stock_formula.h"
#include "core/sales/party_balance.h"

#include <QStringList>
#include <cmath>

namespace core::safety {

namespace {

// Half of the finest unit any figure is kept in (quantities have 3 decimals, money at most 3).
constexpr double kSame = 0.0005;

// Runs the query and collects each row's `id` column as text. A failed query gives back its error.
Result<QStringList> idsOf(data::Executor& tx, const QString& sql, const QJsonArray& params)
{
    const Result<data::Rows> rows = tx.getAll(sql, params);
    if (!rows)
        return rows.error();
    QStringList ids;
    ids.reserve(rows->size());
    for (const data::Row& row : *rows)
        ids << row.value(u"id").toString();
    return ids;
}

Status itemStock(data::Executor& tx, const QString& businessId, const QString& now)
{
    // An item is wrong when its stock is null or differs from the movement totals by more than
    // kSame, and a service always counts as 0. For example, stored 10.000 against 10.0004 is left
    // alone, but against 10.001 it is recomputed.
    const Result<QStringList> wrong = idsOf(
        tx,
        QStringLiteral("SELECT i.id FROM items i WHERE i.user_id = ? AND (i.stock_quantity IS NULL OR "
                       "ABS(i.stock_quantity - CASE WHEN COALESCE(i.type, '') = 'service' THEN 0 ELSE %1 "
                       "END) > %2)")
            .arg(inventory::totalsStockExpression())
            .arg(kSame),
        {businessId});
    if (!wrong)
        return wrong.error();
    // When no item is off, the recompute helper is not called at all.
    if (wrong->isEmpty())
        return {};
    return inventory::recomputeItemStock(tx, businessId, *wrong, now);
}

Status partyBalances(data::Executor& tx, const QString& businessId, const QString& now)
{
    // The same test for customers, with the party balance expression written over the alias `c`.
    const Result<QStringList> wrong = idsOf(
        tx,
        QStringLiteral("SELECT c.id FROM customers c WHERE c.user_id = ? AND (c.current_balance IS NULL "
                       "OR ABS(c.current_balance - (%1)) > %2)")
            .arg(sales::partyBalanceExpression(QStringLiteral("c")))
            .arg(kSame),
        {businessId});
    if (!wrong)
        return wrong.error();
    if (wrong->isEmpty())
        return {};
    return sales::recomputeCustomerBalance(tx, businessId, *wrong, now);
}

Status bankBalances(data::Executor& tx, const QString& businessId)
{
    // `%1` is put into both SET and WHERE. A deposit adds its amount and any other type subtracts
    // it, and the sum is rounded to 3 decimals to match kSame.
    const QString formula = QStringLiteral(
        "ROUND(COALESCE(a.opening_balance, 0) + COALESCE((SELECT SUM(CASE t.type WHEN 'deposit' THEN "
        "t.amount ELSE -t.amount END) FROM bank_transactions t WHERE t.account_id = a.id AND t.user_id = "
        "a.user_id), 0), 3)");
    const Result<data::Rows> updated = tx.execute(
        QStringLiteral("UPDATE bank_accounts AS a SET current_balance = %1 WHERE a.user_id = ? AND "
                       "(a.current_balance IS NULL OR ABS(a.current_balance - %1) > %2)")
            .arg(formula)
            .arg(kSame),
        {businessId});
    if (!updated)
        return updated.error();
    return {};
}

// Each branch's cash rows in created_at order: balance = previous + amount ("in"), - amount ("out"), or
// the amount itself (an adjustment); the first row starts from 0. Counted in thousandths, so that no
// sum drifts.
Status cashChain(data::Executor& tx, const QString& businessId)
{
    // A row without a branch falls in the business's own scope. Within a scope, rows follow
    // created_at, and rowid breaks ties so rows with the same time keep their insert order.
    const Result<data::Rows> rows = tx.getAll(
        QStringLiteral("SELECT id, type, amount, balance, COALESCE(branch_id, user_id) AS scope FROM "
                       "cash_transactions WHERE user_id = ? ORDER BY scope, created_at, rowid"),
        {businessId});
    if (!rows)
        return rows.error();
    QString scope;
    qint64 balance = 0;
    for (const data::Row& row : *rows) {
        if (row.value(u"scope").toString() != scope) {
            scope = row.value(u"scope").toString();
            balance = 0;
        }
        // Amounts are counted in thousandths, so 0.1 then 0.2 become 100 + 200 = 300, which
        // compares exactly with the rounded stored balance.
        const qint64 amount = std::llround(row.value(u"amount").toDouble() * 1000.0);
        const QString type = row.value(u"type").toString();
        // Any other type leaves the running balance unchanged, and that balance is still checked
        // against the row.
        if (type == QLatin1String("in"))
            balance += amount;
        else if (type == QLatin1String("out"))
            balance -= amount;
        else if (type == QLatin1String("adjustment"))
            balance = amount;
        const QVariant stored = row.value(u"balance");
        // A null stored balance, or one that differs in thousandths, is rewritten; an equal one is
        // skipped.
        if (!stored.isNull() && std::llround(stored.toDouble() * 1000.0) == balance)
            continue;
        const Result<data::Rows> fixed = tx.execute(
            QStringLiteral("UPDATE cash_transactions SET balance = ? WHERE id = ? AND user_id = ?"),
            {double(balance) / 1000.0, row.value(u"id").toString(), businessId});
        if (!fixed)
            return fixed.error();
    }
    return {};
}

// Items' folded name and substitute keys, made from their names by the rule every item write follows.
Status itemFoldKeys(data::Executor& tx, const QString& businessId)
{
    const Result<data::Rows> rows = tx.getAll(
        QStringLiteral("SELECT id, name, generic_name, strength, name_fold, substitute_key FROM items WHERE "
                       "user_id = ?"),
        {businessId});
    if (!rows)
        return rows.error();
    for (const data::Row& row : *rows) {
        const inventory::ItemFoldKeys keys =
            inventory::itemFoldKeys(row.value(u"name").toString(), row.value(u"generic_name").toString(),
                                    row.value(u"strength").toString());
        const QVariant fold = row.value(u"name_fold");
        const QVariant substitute = row.value(u"substitute_key");
        // The row is skipped only when both keys are present and both match. A null in either key
        // rewrites both.
        if (!fold.isNull() && !substitute.isNull() && fold.toString() == keys.nameFold &&
            substitute.toString() == keys.substituteKey)
            continue;
        const Result<data::Rows> written = tx.execute(
            QStringLiteral("UPDATE items SET name_fold = ?, substitute_key = ? WHERE id = ? AND user_id = ?"),
            {keys.nameFold, keys.substituteKey, row.value(u"id").toString(), businessId});
        if (!written)
            return written.error();
    }
    return {};
}

} // namespace

// The steps run in a fixed order. The first failure is returned, and the later steps do not run.
Status recomputeRestoredCaches(data::Executor& tx, const QString& businessId, const QString& now)
{
    if (Status done = itemFoldKeys(tx, businessId); !done)
        return done;
    if (Status done = itemStock(tx, businessId, now); !done)
        return done;
    if (Status done = partyBalances(tx, businessId, now); !done)
        return done;
    if (Status done = cashChain(tx, businessId); !done)
        return done;
    return bankBalances(tx, businessId);
}

} // namespace core::safety
