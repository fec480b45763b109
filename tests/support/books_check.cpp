/*
 * Checks one business's stored books against what its source documents imply, and reports each
 * mismatch as a line of text. Each check queries through core::data::Adapter and rebuilds a stored
 * figure from the documents: cached stock, batch on-hand and cost, movement totals, party, cash
 * and bank balances, invoice amounts, payment postings or cheques. A BooksScope limits a check
 * either to the whole business or to given ids, mostly by adding a within() condition and its
 * parameters. booksChecks lists the named checks, including those from books_check_parts, and
 * checkBooks runs them in that order, prefixing each problem with the check's name. Money is
 * compared in whole minor units through books::Money, and quantities within small tolerances.
 */
#include "books_check.h"

#include "books_check_parts.h"
#include "core/data/adapter.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/stock_formula.h"
#include "core/sales/party_balance.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <unicode/ucurr.h>

namespace support {

namespace {

using books::Money;
using books::rows;
using books::within;
using books::withinAny;

// The formula stock of the business's items, or of the scope's.
host::Rows formulaStock(core::data::Adapter& adapter, QStringList& problems, const QString& business,
                        const BooksScope& scope)
{
    // For the whole business the shared formulaStockSql is used as it is. Otherwise the same
    // formula expression is placed in a query here, so within() can add the item filter. The unary
    // plus on user_id is the SQLite form that keeps the planner from using an index on that column
    // for this term.
    if (scope.everything)
        return rows(adapter, problems, core::inventory::formulaStockSql(), {business});
    QJsonArray params{business};
    const QString sql =
        QStringLiteral("SELECT i.id, i.type, i.stock_quantity, CASE WHEN COALESCE(i.type, '') = "
                       "'service' THEN 0 ELSE %1 END AS formula_stock FROM items i WHERE "
                       "+i.user_id = ?")
            .arg(core::inventory::formulaStockExpression()) +
        within(scope, scope.items, QStringLiteral("i.id"), params);
    return rows(adapter, problems, sql, params);
}

// Compares the cached items.stock_quantity with the formula stock. Only a gap over 0.0005 is
// reported, so 2.0004 against 2 passes and 2.001 against 2 fails.
QStringList itemStock(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    for (const host::Row& row : formulaStock(adapter, problems, business, scope)) {
        const double cached = row.value(u"stock_quantity").toDouble();
        const double formula = row.value(u"formula_stock").toDouble();
        if (std::fabs(cached - formula) > 0.0005)
            problems << QStringLiteral("item %1: stock %2 but formula %3")
                            .arg(row.value(u"id").toString())
                            .arg(cached)
                            .arg(formula);
    }
    return problems;
}

// Checks the batch stock reader in two ways. Each batch's on-hand and unit cost is compared with
// sums written out below. The reader's rows per item, added up, are compared with the item's
// formula stock.
QStringList batchOnHand(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    // Each batch's movements, summed here without the stock-row reader.
    const QString counted = core::inventory::purchaseCountsCondition(QStringLiteral("p"));
    const QString adjustment = core::inventory::historyAdjustmentExpression(QStringLiteral("h"));
    // "moved" is received purchases (received_quantity if set, else quantity) that meet the shared
    // purchase condition, minus sales that are not cancelled or returned, plus credit notes for
    // returns, minus purchase returns, plus stock_adjusted and batch_moved history, rounded to 3
    // decimals. "cost" is the average net price per received unit, with bonus lines counted in
    // quantity at price 0. For example, 10 at 5 plus 10 as bonus gives (50 + 0) / 20 = 2.5.
    const QString sql =
        QStringLiteral(
            "SELECT b.id, b.item_id, ROUND("
            " COALESCE((SELECT SUM(COALESCE(l.received_quantity, l.quantity)) FROM purchase_invoice_items l "
            "  JOIN purchase_invoices p ON p.id = l.invoice_id AND p.user_id = l.user_id "
            "  WHERE l.batch_id = b.id AND l.item_id = b.item_id AND l.user_id = b.user_id AND %1), 0)"
            " - COALESCE((SELECT SUM(l.quantity) FROM sale_invoice_items l "
            "  JOIN sale_invoices s ON s.id = l.invoice_id AND s.user_id = l.user_id "
            "  WHERE l.batch_id = b.id AND l.item_id = b.item_id AND l.user_id = b.user_id "
            "  AND COALESCE(s.status, '') NOT IN ('cancelled', 'returned')), 0)"
            " + COALESCE((SELECT SUM(l.quantity) FROM credit_note_items l "
            "  JOIN credit_notes c ON c.id = l.credit_note_id AND c.user_id = l.user_id "
            "  WHERE l.batch_id = b.id AND l.item_id = b.item_id AND l.user_id = b.user_id AND c.reason = "
            "'return'), 0)"
            " - COALESCE((SELECT SUM(l.quantity) FROM purchase_return_items l "
            "  WHERE l.batch_id = b.id AND l.item_id = b.item_id AND l.user_id = b.user_id), 0)"
            " + COALESCE((SELECT SUM(%2) FROM item_history h WHERE h.batch_id = b.id AND h.item_id = "
            "b.item_id "
            "  AND h.user_id = b.user_id AND h.action IN ('stock_adjusted', 'batch_moved')), 0), 3) AS "
            "moved, "
            " (SELECT CASE WHEN SUM(COALESCE(l.received_quantity, l.quantity)) > 0 THEN "
            "  SUM(COALESCE(l.received_quantity, l.quantity) * (CASE WHEN COALESCE(l.is_bonus, 0) = 1 THEN 0 "
            "  ELSE COALESCE(l.unit_price, 0) END) * (1 - COALESCE(l.discount_percent, 0) / 100.0)) "
            "  / SUM(COALESCE(l.received_quantity, l.quantity)) END FROM purchase_invoice_items l "
            "  JOIN purchase_invoices p ON p.id = l.invoice_id AND p.user_id = l.user_id "
            "  WHERE l.batch_id = b.id AND l.item_id = b.item_id AND l.user_id = b.user_id AND %1) AS cost, "
            " (SELECT COALESCE(i.purchase_price, 0) FROM items i WHERE i.id = b.item_id) AS price "
            "FROM item_batches b WHERE +b.user_id = ?")
            .arg(counted, adjustment);
    QJsonArray params{business};
    const QString scoped = sql + within(scope, scope.items, QStringLiteral("b.item_id"), params);
    QHash<QString, double> expected;
    QHash<QString, double> expectedCost;
    for (const host::Row& row : rows(adapter, problems, scoped, params)) {
        expected.insert(row.value(u"id").toString(), row.value(u"moved").toDouble());
        // A batch with no received quantity gets a NULL cost from the CASE, and the item's
        // purchase price is then expected instead.
        const QVariant cost = row.value(u"cost");
        expectedCost.insert(row.value(u"id").toString(),
                            cost.isNull() ? row.value(u"price").toDouble() : cost.toDouble());
    }

    const auto stock = scope.everything
                           ? core::inventory::loadBusinessBatchStock(adapter, business)
                           : core::inventory::loadBatchStock(
                                 adapter, business, QStringList(scope.items.cbegin(), scope.items.cend()));
    // When the reader fails, the only added problem is its error message, and the item totals
    // below are never compared.
    if (!stock)
        return problems << QStringLiteral("batch stock failed: ") + stock.error().message;
    QHash<QString, double> totals;
    for (const core::inventory::BatchStockRow& row : *stock) {
        // Every row, including the no-batch one, is added to its item's total before the skip,
        // because the item comparison below needs the full sum.
        totals[row.itemId] += row.onHand;
        if (row.isNoBatch())
            continue;
        // A batch the reader returns but the query did not find is also reported, with 0 shown as
        // the movement sum.
        if (!expected.contains(row.batchId) || std::fabs(expected.value(row.batchId) - row.onHand) > 0.0005)
            problems << QStringLiteral("batch %1: on hand %2 but movements %3")
                            .arg(row.batchId)
                            .arg(row.onHand)
                            .arg(expected.value(row.batchId));
        // The unit cost is rounded to 4 decimals; the sum here is not.
        if (std::fabs(expectedCost.value(row.batchId) - row.unitCost) > 0.00006)
            problems << QStringLiteral("batch %1: unit cost %2 but purchases give %3")
                            .arg(row.batchId)
                            .arg(row.unitCost)
                            .arg(expectedCost.value(row.batchId));
    }
    // Services are skipped because the formula forces their stock to 0. An item with no reader
    // rows is compared against a total of 0.
    for (const host::Row& row : formulaStock(adapter, problems, business, scope)) {
        if (row.value(u"type").toString() == QLatin1String("service"))
            continue;
        const QString id = row.value(u"id").toString();
        if (std::fabs(totals.value(id) - row.value(u"formula_stock").toDouble()) > 0.0005)
            problems << QStringLiteral("item %1: stock rows add up to %2 but formula %3")
                            .arg(id)
                            .arg(totals.value(id))
                            .arg(row.value(u"formula_stock").toDouble());
    }
    return problems;
}

// Whether two sums of the same REAL values, added in different orders, agree.
bool sameSum(double a, double b)
{
    // The tolerance is one part per million of the larger size, with a floor of 1e-6 below 1. For
    // example, 1000000 and 1000000.5 agree, but 10 and 10.0001 do not.
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace

// Rebuilds every (item, batch) row of stock_movement_totals from the documents and compares all
// four sums. Keys from both sides are used, so a row missing on either side is compared against
// zeros.
QStringList checkMovementTotals(core::data::Adapter& adapter, const QString& business,
                                const BooksScope& scope)
{
    QStringList problems;
    // Each (item, batch id as stored) summed from the documents themselves, by the stock formula's rules.
    const QString counted = core::inventory::purchaseCountsCondition(QStringLiteral("p"));
    const QString adjustment = core::inventory::historyAdjustmentExpression(QStringLiteral("h"));
    // The five parts use the same rules as the stock formula, and a missing batch becomes ''. q is
    // the signed quantity, m only the batch_moved history, v the net purchase value with bonus
    // lines at 0, and pq the received purchase quantity. %3 and %4 differ only in the table alias,
    // and each filters by a JSON array of item ids through json_each.
    const QString sql =
        QStringLiteral(
            "SELECT item_id, batch, SUM(q) AS q, SUM(m) AS m, SUM(v) AS v, SUM(pq) AS pq FROM ("
            " SELECT l.item_id, COALESCE(l.batch_id, '') AS batch, COALESCE(l.received_quantity, l.quantity) "
            "  AS q, 0 AS m, COALESCE(l.received_quantity, l.quantity) * (CASE WHEN COALESCE(l.is_bonus, 0) "
            "  = 1 THEN 0 ELSE COALESCE(l.unit_price, 0) END) * (1 - COALESCE(l.discount_percent, 0) / "
            "100.0) "
            "  AS v, COALESCE(l.received_quantity, l.quantity) AS pq FROM purchase_invoice_items l "
            "  JOIN purchase_invoices p ON p.id = l.invoice_id AND p.user_id = l.user_id "
            "  WHERE +l.user_id = ? AND l.item_id IS NOT NULL AND %1 %3"
            " UNION ALL SELECT l.item_id, COALESCE(l.batch_id, ''), -l.quantity, 0, 0, 0 FROM "
            "  sale_invoice_items l JOIN sale_invoices s ON s.id = l.invoice_id AND s.user_id = l.user_id "
            "  WHERE +l.user_id = ? AND l.item_id IS NOT NULL AND COALESCE(s.status, '') NOT IN "
            "  ('cancelled', 'returned') %3"
            " UNION ALL SELECT l.item_id, COALESCE(l.batch_id, ''), l.quantity, 0, 0, 0 FROM "
            "  credit_note_items l JOIN credit_notes c ON c.id = l.credit_note_id AND c.user_id = l.user_id "
            "  WHERE +l.user_id = ? AND l.item_id IS NOT NULL AND c.reason = 'return' %3"
            " UNION ALL SELECT l.item_id, COALESCE(l.batch_id, ''), -l.quantity, 0, 0, 0 FROM "
            "  purchase_return_items l WHERE +l.user_id = ? AND l.item_id IS NOT NULL %3"
            " UNION ALL SELECT h.item_id, COALESCE(h.batch_id, ''), %2, CASE WHEN h.action = 'batch_moved' "
            "  THEN %2 ELSE 0 END, 0, 0 FROM item_history h WHERE +h.user_id = ? AND h.item_id IS NOT NULL "
            "  AND h.action IN ('stock_adjusted', 'batch_moved') %4) GROUP BY item_id, batch")
            .arg(counted, adjustment,
                 scope.everything ? QString()
                                  : QStringLiteral("AND l.item_id IN (SELECT value FROM json_each(?))"),
                 scope.everything ? QString()
                                  : QStringLiteral("AND h.item_id IN (SELECT value FROM json_each(?))"));
    const QJsonArray items =
        QJsonArray::fromStringList(QStringList(scope.items.cbegin(), scope.items.cend()));
    QJsonArray params;
    // Each of the five parts binds the business and then, when scoped, the item array, in the
    // order of its placeholders.
    for (int part = 0; part < 5; ++part) {
        params.append(business);
        if (!scope.everything)
            params.append(items);
    }
    struct Sums
    {
        double q = 0, m = 0, v = 0, pq = 0;
    };
    QHash<QString, Sums> expected;
    for (const host::Row& row : rows(adapter, problems, sql, params))
        expected.insert(row.value(u"item_id").toString() + QLatin1Char('|') + row.value(u"batch").toString(),
                        {row.value(u"q").toDouble(), row.value(u"m").toDouble(), row.value(u"v").toDouble(),
                         row.value(u"pq").toDouble()});
    QHash<QString, Sums> stored;
    QJsonArray storedParams{business};
    const QString storedSql =
        QStringLiteral("SELECT item_id, batch_id, quantity, moved, purchase_value, purchase_quantity FROM "
                       "stock_movement_totals WHERE +user_id = ?") +
        within(scope, scope.items, QStringLiteral("item_id"), storedParams);
    for (const host::Row& row : rows(adapter, problems, storedSql, storedParams))
        stored.insert(row.value(u"item_id").toString() + QLatin1Char('|') + row.value(u"batch_id").toString(),
                      {row.value(u"quantity").toDouble(), row.value(u"moved").toDouble(),
                       row.value(u"purchase_value").toDouble(), row.value(u"purchase_quantity").toDouble()});
    // Without the union, a stored row with no documents, or documents with no stored row, would go
    // unchecked; default Sums stand in as zeros.
    QSet<QString> keys(expected.keyBegin(), expected.keyEnd());
    keys.unite(QSet<QString>(stored.keyBegin(), stored.keyEnd()));
    for (const QString& key : std::as_const(keys)) {
        const Sums want = expected.value(key);
        const Sums have = stored.value(key);
        if (!sameSum(want.q, have.q) || !sameSum(want.m, have.m) || !sameSum(want.v, have.v) ||
            !sameSum(want.pq, have.pq))
            problems << QStringLiteral("item|batch %1: totals %2 / %3 / %4 / %5 but documents give %6 / %7 / "
                                       "%8 / %9 (quantity / moved / purchase value / purchase quantity)")
                            .arg(key)
                            .arg(have.q)
                            .arg(have.m)
                            .arg(have.v)
                            .arg(have.pq)
                            .arg(want.q)
                            .arg(want.m)
                            .arg(want.v)
                            .arg(want.pq);
    }
    return problems;
}

namespace {

// Compares customers.current_balance with the shared party balance expression. Both are turned
// into integer minor units through Money before comparing, not compared as doubles.
QStringList partyBalances(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = books::moneyOf(adapter, business);
    QJsonArray params{business};
    const QString sql = QStringLiteral("SELECT c.id, c.current_balance, ") +
                        core::sales::partyBalanceExpression(QStringLiteral("c")) +
                        QStringLiteral(" AS formula FROM customers c WHERE +c.user_id = ?") +
                        within(scope, scope.parties, QStringLiteral("c.id"), params);
    for (const host::Row& row : rows(adapter, problems, sql, params)) {
        if (money.units(row.value(u"current_balance")) != money.units(row.value(u"formula")))
            problems << QStringLiteral("party %1: balance %2 but formula %3")
                            .arg(row.value(u"id").toString(), money.text(row.value(u"current_balance")),
                                 money.text(row.value(u"formula")));
    }
    return problems;
}

// Walks cash rows in created_at order from a known balance per cash scope: balance = previous + movement,
// and created_at strictly increasing.
void walkCash(const host::Rows& cash, const Money& money, QHash<QString, qint64>& last,
              QHash<QString, QString>& lastAt, QStringList& problems)
{
    for (const host::Row& row : cash) {
        const QString scope = row.value(u"scope").toString();
        // A scope seen for the first time starts from 0 unless cashChain seeded it from an earlier
        // row.
        const qint64 before = last.value(scope, 0);
        const qint64 amount = money.units(row.value(u"amount"));
        const QString type = row.value(u"type").toString();
        // "in" adds and "out" subtracts, while any other type sets the balance to the row's amount
        // outright. For example, 100 followed by in 25 gives 125, and 100 followed by out 25 gives
        // 75.
        const qint64 after = type == QLatin1String("in")    ? before + amount
                             : type == QLatin1String("out") ? before - amount
                                                            : amount;
        if (money.units(row.value(u"balance")) != after)
            problems << QStringLiteral("cash row %1: balance %2 but chain gives %3")
                            .arg(row.value(u"id").toString(), money.text(row.value(u"balance")),
                                 money.text(after));
        // The rows arrive sorted by created_at, so a repeat of the previous row's text is the one
        // ordering fault that can show here.
        if (lastAt.value(scope) == row.value(u"created_at").toString())
            problems << QStringLiteral("cash row %1: created_at not after the previous row")
                            .arg(row.value(u"id").toString());
        lastAt[scope] = row.value(u"created_at").toString();
        // The walk goes on from the computed balance, not the stored one, so a single wrong stored
        // balance is reported once and later rows are still judged by the chain.
        last[scope] = after;
    }
}

QStringList cashChain(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = books::moneyOf(adapter, business);
    QHash<QString, qint64> last;
    QHash<QString, QString> lastAt;
    const QString columns = QStringLiteral(
        "SELECT id, type, amount, balance, created_at, COALESCE(branch_id, user_id) AS scope FROM "
        "cash_transactions WHERE user_id = ?");
    // Ordering by scope and then created_at keeps each scope's rows together, so the per-scope
    // state in last and lastAt carries over correctly.
    if (scope.everything) {
        walkCash(rows(adapter, problems, columns + QStringLiteral(" ORDER BY scope, created_at"), {business}),
                 money, last, lastAt, problems);
        return problems;
    }
    // From the row before the earliest one the operation wrote or removed, to the end of that cash scope.
    for (const QString& from : scope.cashFrom) {
        // Each cashFrom entry is "scope|created_at". section(…, 1) keeps everything after the
        // first '|', so the timestamp part may itself contain '|'.
        const QString cashScope = from.section(QLatin1Char('|'), 0, 0);
        const QString at = from.section(QLatin1Char('|'), 1);
        const host::Rows before =
            rows(adapter, problems,
                 columns + QStringLiteral(" AND COALESCE(branch_id, user_id) = ? AND created_at < ? ORDER BY "
                                          "created_at DESC LIMIT 1"),
                 {business, cashScope, at});
        // Without an earlier row, the scope starts from 0 with no previous timestamp, as in the
        // full walk.
        if (!before.isEmpty()) {
            // The preceding row's stored balance is the starting point, so only rows from the
            // given time onward are checked.
            last.insert(cashScope, money.units(before.first().value(u"balance")));
            lastAt.insert(cashScope, before.first().value(u"created_at").toString());
        }
        walkCash(
            rows(adapter, problems,
                 columns +
                     QStringLiteral(
                         " AND COALESCE(branch_id, user_id) = ? AND created_at >= ? ORDER BY created_at"),
                 {business, cashScope, at}),
            money, last, lastAt, problems);
    }
    return problems;
}

QStringList bankBalances(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = books::moneyOf(adapter, business);
    QJsonArray params{business};
    // The formula is the opening balance plus deposits minus every other transaction type. For
    // example, an opening of 100, a deposit of 50 and a withdrawal of 30 give 120.
    const QString sql =
        QStringLiteral(
            "SELECT a.id, a.current_balance, COALESCE(a.opening_balance, 0) + COALESCE((SELECT "
            "SUM(CASE t.type WHEN 'deposit' THEN t.amount ELSE -t.amount END) FROM bank_transactions "
            "t WHERE t.account_id = a.id AND t.user_id = a.user_id), 0) AS formula FROM bank_accounts "
            "a WHERE +a.user_id = ?") +
        within(scope, scope.accounts, QStringLiteral("a.id"), params);
    for (const host::Row& row : rows(adapter, problems, sql, params)) {
        if (money.units(row.value(u"current_balance")) != money.units(row.value(u"formula")))
            problems << QStringLiteral("bank account %1: balance %2 but entries give %3")
                            .arg(row.value(u"id").toString(), money.text(row.value(u"current_balance")),
                                 money.text(row.value(u"formula")));
    }
    return problems;
}

QStringList saleInvoices(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = books::moneyOf(adapter, business);
    QJsonArray params{business};
    // "lines" sums the invoice's line amounts and "payments" its payment_ins, with no payments
    // counted as 0.
    const QString sql =
        QStringLiteral(
            "SELECT i.id, i.status, i.total, i.amount_paid, i.amount_due, (SELECT SUM(l.amount) FROM "
            "sale_invoice_items l WHERE l.invoice_id = i.id AND l.user_id = i.user_id) AS lines, "
            "(SELECT COALESCE(SUM(p.amount), 0) FROM payment_ins p WHERE p.invoice_id = i.id AND "
            "p.user_id = i.user_id) AS payments FROM sale_invoices i WHERE +i.user_id = ?") +
        within(scope, scope.invoices, QStringLiteral("i.id"), params);
    for (const host::Row& row : rows(adapter, problems, sql, params)) {
        const QString id = row.value(u"id").toString();
        const QString status = row.value(u"status").toString();
        const qint64 total = money.units(row.value(u"total"));
        const qint64 paid = money.units(row.value(u"amount_paid"));
        const qint64 due = money.units(row.value(u"amount_due"));
        auto fail = [&](const QString& what) {
            problems << QStringLiteral("invoice %1 (%2): ").arg(id, status) + what;
        };
        if (money.units(row.value(u"lines")) != total)
            fail(QStringLiteral("lines add up to %1, total %2")
                     .arg(money.text(row.value(u"lines")), money.text(total)));
        if (money.units(row.value(u"payments")) != paid)
            fail(QStringLiteral("paid %1 but payments %2")
                     .arg(money.text(paid), money.text(row.value(u"payments"))));
        // A returned invoice must show nothing due, whatever was paid. Every other status must owe
        // total minus paid, so a total of 500 with 200 paid leaves 300.
        const qint64 expectedDue = status == QLatin1String("returned") ? 0 : total - paid;
        if (due != expectedDue)
            fail(QStringLiteral("due %1 but should be %2").arg(money.text(due), money.text(expectedDue)));
        // Paid, partial and unpaid are what the amounts say.
        if (status == QLatin1String("paid") && due > 0)
            fail(QStringLiteral("paid with %1 due").arg(money.text(due)));
        // "partial" needs both something paid and something still due. For example, paid 0 with
        // 500 due fails, and so does paid 500 with 0 due.
        if (status == QLatin1String("partial") && (paid <= 0 || due <= 0))
            fail(QStringLiteral("partial with %1 paid and %2 due").arg(money.text(paid), money.text(due)));
        if (status == QLatin1String("unpaid") && paid > 0)
            fail(QStringLiteral("unpaid with %1 paid").arg(money.text(paid)));
    }
    return problems;
}

// Checks payment_ins and then payment_outs. A cash or bank row is matched to a payment only by
// having the same id, and must carry the absolute amount in the right direction.
QStringList paymentPostings(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = books::moneyOf(adapter, business);
    for (const bool in : {true, false}) {
        QJsonArray params{business};
        const QString sql =
            QStringLiteral(
                "SELECT p.id, p.payment_mode, p.amount, c.amount AS cash, c.type AS cash_type, b.amount "
                "AS bank, b.type AS bank_type FROM ") +
            (in ? QStringLiteral("payment_ins") : QStringLiteral("payment_outs")) +
            QStringLiteral(
                " p LEFT JOIN cash_transactions c ON c.id = p.id AND c.user_id = p.user_id LEFT JOIN "
                "bank_transactions b ON b.id = p.id AND b.user_id = p.user_id WHERE +p.user_id = ?") +
            within(scope, scope.payments, QStringLiteral("p.id"), params);
        for (const host::Row& row : rows(adapter, problems, sql, params)) {
            const QString mode = row.value(u"payment_mode").toString();
            const QString id = row.value(u"id").toString();
            const bool cash = !row.value(u"cash").isNull();
            const bool bank = !row.value(u"bank").isNull();
            const qint64 amount = money.units(row.value(u"amount"));
            // Money comes in for a payment in and goes out for a payment out; a negative amount turns it.
            const bool comesIn = in == (amount >= 0);
            const QString what = QStringLiteral("%1 payment %2 of %3").arg(mode, id, money.text(amount));
            if (mode == QLatin1String("cash")) {
                if (!cash)
                    problems << what + QStringLiteral(" without its cash row");
                else if (money.units(row.value(u"cash")) != std::llabs(amount) ||
                         row.value(u"cash_type").toString() !=
                             (comesIn ? QStringView(u"in") : QStringView(u"out")))
                    problems << what + QStringLiteral(": its cash row is %1 %2")
                                           .arg(row.value(u"cash_type").toString(),
                                                money.text(row.value(u"cash")));
            } else if (cash) {
                problems << what + QStringLiteral(" has a cash row");
            }
            if (mode == QLatin1String("bank")) {
                if (!bank)
                    problems << what + QStringLiteral(" without its bank row");
                else if (money.units(row.value(u"bank")) != std::llabs(amount) ||
                         row.value(u"bank_type").toString() !=
                             (comesIn ? QStringView(u"deposit") : QStringView(u"withdrawal")))
                    problems << what + QStringLiteral(": its bank row is %1 %2")
                                           .arg(row.value(u"bank_type").toString(),
                                                money.text(row.value(u"bank")));
            } else if (bank) {
                problems << what + QStringLiteral(" has a bank row");
            }
        }
    }
    return problems;
}

QStringList cheques(core::data::Adapter& adapter, const QString& business, const BooksScope& scope)
{
    QStringList problems;
    const Money money = books::moneyOf(adapter, business);
    QJsonArray params{business};
    const QString sql =
        QStringLiteral("SELECT c.id, c.status, c.amount, (SELECT amount FROM bank_transactions b "
                       "WHERE b.id = c.id AND b.user_id = c.user_id) AS posted FROM cheques c "
                       "WHERE +c.user_id = ?") +
        within(scope, scope.cheques, QStringLiteral("c.id"), params);
    for (const host::Row& row : rows(adapter, problems, sql, params)) {
        const bool cleared = row.value(u"status").toString() == QLatin1String("cleared");
        const bool posted = !row.value(u"posted").isNull();
        // Status and posting must agree both ways. A cleared cheque needs a bank row with its id,
        // and any other status must have none. The amounts are compared only when both hold.
        if (cleared != posted)
            problems << QStringLiteral("cheque %1 is %2 %3 a bank row")
                            .arg(row.value(u"id").toString(), row.value(u"status").toString(),
                                 posted ? QStringLiteral("with") : QStringLiteral("without"));
        else if (posted && money.units(row.value(u"posted")) != money.units(row.value(u"amount")))
            problems
                << QStringLiteral("cheque %1 posted a different amount").arg(row.value(u"id").toString());
    }
    return problems;
}

} // namespace

// An empty scope makes checkBooks return no problems without running any check. A scope with
// everything set is never empty.
bool BooksScope::isEmpty() const
{
    return !everything && items.isEmpty() && parties.isEmpty() && invoices.isEmpty() && payments.isEmpty() &&
           cheques.isEmpty() && chequeNumbers.isEmpty() && accounts.isEmpty() && cashFrom.isEmpty();
}

// Reads the earliest company_settings currency. After trimming and upper-casing, a code that is
// not three characters long, including the result of a missing row or a failed query, is replaced
// by USD.
int currencyDigits(core::data::Adapter& adapter, const QString& business)
{
    const auto row = adapter.get(
        QStringLiteral("SELECT currency FROM company_settings WHERE user_id = ? ORDER BY created_at LIMIT 1"),
        {business});
    QString currency = row && *row ? (*row)->value(u"currency").toString().trimmed().toUpper() : QString();
    if (currency.size() != 3)
        currency = QStringLiteral("USD");
    UErrorCode status = U_ZERO_ERROR;
    // utf16() gives a null-terminated UTF-16 buffer, as ICU's UChar pointer needs. The result is
    // the ISO 4217 minor-unit count, for example 2 for USD, 0 for JPY and 3 for KWD.
    const int digits =
        ucurr_getDefaultFractionDigits(reinterpret_cast<const UChar*>(currency.utf16()), &status);
    // If ICU reports an error, two digits are assumed.
    return U_FAILURE(status) ? 2 : digits;
}

std::vector<BooksCheck>& booksChecks()
{
    // The list is a function-local static, built on the first call and returned by reference.
    // Changes made by callers therefore last for later checkBooks runs, and the order here is the
    // order in which the checks run.
    static std::vector<BooksCheck> checks{
        {QStringLiteral("item stock"), {itemStock}},
        {QStringLiteral("batch on hand"), {batchOnHand}},
        {QStringLiteral("stock movement totals"), {checkMovementTotals}},
        {QStringLiteral("party balances"), {partyBalances}},
        {QStringLiteral("cash chain"), {cashChain}},
        {QStringLiteral("bank balances"), {bankBalances}},
        {QStringLiteral("sale invoices"), {saleInvoices}},
        {QStringLiteral("payment postings"), {paymentPostings}},
        {QStringLiteral("cheques"), {cheques}},
        {QStringLiteral("cheques and payments"), {books::chequePayments}},
        {QStringLiteral("payment parties"), {books::paymentParties}},
        {QStringLiteral("transfers"), {books::transfers}},
        {QStringLiteral("refunds"), {books::refunds}},
        {QStringLiteral("purchases"), {books::purchases}},
        {QStringLiteral("minor units"), {books::minorUnits}},
        {QStringLiteral("estimates"), {books::estimates}},
    };
    return checks;
}

QStringList checkBooks(core::data::Adapter& adapter, const QString& business, const BooksScope& scope,
                       QHash<QString, double>* spent)
{
    QStringList problems;
    if (scope.isEmpty())
        return problems;
    QElapsedTimer clock;
    for (const BooksCheck& check : booksChecks()) {
        // The clock restarts for each check. Nanoseconds divided by 1e6 give milliseconds, and +=
        // adds them up per name across repeated calls that share the same hash.
        clock.start();
        for (const QString& problem : check.run(adapter, business, scope))
            problems << check.name + QStringLiteral(": ") + problem;
        if (spent)
            (*spent)[check.name] += clock.nsecsElapsed() / 1e6;
    }
    return problems;
}

} // namespace support
