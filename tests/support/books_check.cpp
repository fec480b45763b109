#include "books_check.h"

#include "core/data/adapter.h"
#include "core/inventory/batch_stock.h"
#include "core/inventory/stock_formula.h"
#include "core/sales/party_balance.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace support {

namespace {

qint64 cents(const QVariant& value)
{
    return std::llround(value.toDouble() * 100.0);
}

QString money(qint64 value)
{
    return QString::number(double(value) / 100.0, 'f', 2);
}

host::Rows rows(core::data::Adapter& adapter, QStringList& problems, const QString& sql,
                const QJsonArray& params)
{
    const auto read = adapter.getAll(sql, params);
    if (!read) {
        problems << QStringLiteral("read failed: ") + read.error().message;
        return {};
    }
    return *read;
}

QStringList itemStock(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    for (const host::Row& row : rows(adapter, problems, core::inventory::formulaStockSql(), {business})) {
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

QStringList batchOnHand(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    // Each batch's movements, summed here without the stock-row reader.
    const QString counted = core::inventory::purchaseCountsCondition(QStringLiteral("p"));
    const QString adjustment = core::inventory::historyAdjustmentExpression(QStringLiteral("h"));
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
            "FROM item_batches b WHERE b.user_id = ?")
            .arg(counted, adjustment);
    QHash<QString, double> expected;
    QHash<QString, double> expectedCost;
    for (const host::Row& row : rows(adapter, problems, sql, {business})) {
        expected.insert(row.value(u"id").toString(), row.value(u"moved").toDouble());
        const QVariant cost = row.value(u"cost");
        expectedCost.insert(row.value(u"id").toString(),
                            cost.isNull() ? row.value(u"price").toDouble() : cost.toDouble());
    }

    const auto stock = core::inventory::loadBusinessBatchStock(adapter, business);
    if (!stock)
        return problems << QStringLiteral("batch stock failed: ") + stock.error().message;
    QHash<QString, double> totals;
    for (const core::inventory::BatchStockRow& row : *stock) {
        totals[row.itemId] += row.onHand;
        if (row.isNoBatch())
            continue;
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
    for (const host::Row& row : rows(adapter, problems, core::inventory::formulaStockSql(), {business})) {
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
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace

QStringList checkMovementTotals(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    // Each (item, batch id as stored) summed from the documents themselves, by the stock formula's rules.
    const QString counted = core::inventory::purchaseCountsCondition(QStringLiteral("p"));
    const QString adjustment = core::inventory::historyAdjustmentExpression(QStringLiteral("h"));
    const QString sql =
        QStringLiteral(
            "SELECT item_id, batch, SUM(q) AS q, SUM(m) AS m, SUM(v) AS v, SUM(pq) AS pq FROM ("
            " SELECT l.item_id, COALESCE(l.batch_id, '') AS batch, COALESCE(l.received_quantity, l.quantity) "
            "  AS q, 0 AS m, COALESCE(l.received_quantity, l.quantity) * (CASE WHEN COALESCE(l.is_bonus, 0) "
            "  = 1 THEN 0 ELSE COALESCE(l.unit_price, 0) END) * (1 - COALESCE(l.discount_percent, 0) / "
            "100.0) "
            "  AS v, COALESCE(l.received_quantity, l.quantity) AS pq FROM purchase_invoice_items l "
            "  JOIN purchase_invoices p ON p.id = l.invoice_id AND p.user_id = l.user_id "
            "  WHERE l.user_id = ? AND l.item_id IS NOT NULL AND %1"
            " UNION ALL SELECT l.item_id, COALESCE(l.batch_id, ''), -l.quantity, 0, 0, 0 FROM "
            "  sale_invoice_items l JOIN sale_invoices s ON s.id = l.invoice_id AND s.user_id = l.user_id "
            "  WHERE l.user_id = ? AND l.item_id IS NOT NULL AND COALESCE(s.status, '') NOT IN "
            "  ('cancelled', 'returned')"
            " UNION ALL SELECT l.item_id, COALESCE(l.batch_id, ''), l.quantity, 0, 0, 0 FROM "
            "  credit_note_items l JOIN credit_notes c ON c.id = l.credit_note_id AND c.user_id = l.user_id "
            "  WHERE l.user_id = ? AND l.item_id IS NOT NULL AND c.reason = 'return'"
            " UNION ALL SELECT l.item_id, COALESCE(l.batch_id, ''), -l.quantity, 0, 0, 0 FROM "
            "  purchase_return_items l WHERE l.user_id = ? AND l.item_id IS NOT NULL"
            " UNION ALL SELECT h.item_id, COALESCE(h.batch_id, ''), %2, CASE WHEN h.action = 'batch_moved' "
            "  THEN %2 ELSE 0 END, 0, 0 FROM item_history h WHERE h.user_id = ? AND h.item_id IS NOT NULL "
            "  AND h.action IN ('stock_adjusted', 'batch_moved')) GROUP BY item_id, batch")
            .arg(counted, adjustment);
    struct Sums
    {
        double q = 0, m = 0, v = 0, pq = 0;
    };
    QHash<QString, Sums> expected;
    for (const host::Row& row :
         rows(adapter, problems, sql, {business, business, business, business, business}))
        expected.insert(row.value(u"item_id").toString() + QLatin1Char('|') + row.value(u"batch").toString(),
                        {row.value(u"q").toDouble(), row.value(u"m").toDouble(), row.value(u"v").toDouble(),
                         row.value(u"pq").toDouble()});
    QHash<QString, Sums> stored;
    for (const host::Row& row :
         rows(adapter, problems,
              QStringLiteral(
                  "SELECT item_id, batch_id, quantity, moved, purchase_value, purchase_quantity FROM "
                  "stock_movement_totals WHERE user_id = ?"),
              {business}))
        stored.insert(row.value(u"item_id").toString() + QLatin1Char('|') + row.value(u"batch_id").toString(),
                      {row.value(u"quantity").toDouble(), row.value(u"moved").toDouble(),
                       row.value(u"purchase_value").toDouble(), row.value(u"purchase_quantity").toDouble()});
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

QStringList partyBalances(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    const QString sql = QStringLiteral("SELECT c.id, c.current_balance, ROUND(") +
                        core::sales::partyBalanceExpression(QStringLiteral("c")) +
                        QStringLiteral(", 2) AS formula FROM customers c WHERE c.user_id = ?");
    for (const host::Row& row : rows(adapter, problems, sql, {business})) {
        if (cents(row.value(u"current_balance")) != cents(row.value(u"formula")))
            problems << QStringLiteral("party %1: balance %2 but formula %3")
                            .arg(row.value(u"id").toString(), money(cents(row.value(u"current_balance"))),
                                 money(cents(row.value(u"formula"))));
    }
    return problems;
}

QStringList cashChain(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    QHash<QString, qint64> last;
    QHash<QString, QString> lastAt;
    const QString sql =
        QStringLiteral("SELECT id, type, amount, balance, created_at, COALESCE(branch_id, user_id) "
                       "AS scope FROM cash_transactions WHERE user_id = ? ORDER BY scope, created_at");
    for (const host::Row& row : rows(adapter, problems, sql, {business})) {
        const QString scope = row.value(u"scope").toString();
        const qint64 before = last.value(scope, 0);
        const qint64 amount = cents(row.value(u"amount"));
        const QString type = row.value(u"type").toString();
        const qint64 after = type == QLatin1String("in")    ? before + amount
                             : type == QLatin1String("out") ? before - amount
                                                            : amount;
        if (cents(row.value(u"balance")) != after)
            problems << QStringLiteral("cash row %1: balance %2 but chain gives %3")
                            .arg(row.value(u"id").toString(), money(cents(row.value(u"balance"))),
                                 money(after));
        if (lastAt.value(scope) == row.value(u"created_at").toString())
            problems << QStringLiteral("cash row %1: created_at not after the previous row")
                            .arg(row.value(u"id").toString());
        lastAt[scope] = row.value(u"created_at").toString();
        last[scope] = after;
    }
    return problems;
}

QStringList bankBalances(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    const QString sql = QStringLiteral(
        "SELECT a.id, a.current_balance, ROUND(COALESCE(a.opening_balance, 0) + COALESCE((SELECT SUM(CASE "
        "t.type "
        "WHEN 'deposit' THEN t.amount ELSE -t.amount END) FROM bank_transactions t WHERE t.account_id = a.id "
        "AND t.user_id = a.user_id), 0), 2) AS formula FROM bank_accounts a WHERE a.user_id = ?");
    for (const host::Row& row : rows(adapter, problems, sql, {business})) {
        if (cents(row.value(u"current_balance")) != cents(row.value(u"formula")))
            problems << QStringLiteral("bank account %1: balance %2 but entries give %3")
                            .arg(row.value(u"id").toString(), money(cents(row.value(u"current_balance"))),
                                 money(cents(row.value(u"formula"))));
    }
    return problems;
}

QStringList saleInvoices(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    const QString sql = QStringLiteral(
        "SELECT i.id, i.status, i.total, i.amount_paid, i.amount_due, "
        "(SELECT ROUND(SUM(l.amount), 2) FROM sale_invoice_items l WHERE l.invoice_id = i.id AND l.user_id = "
        "i.user_id) "
        "AS lines, (SELECT ROUND(COALESCE(SUM(p.amount), 0), 2) FROM payment_ins p WHERE p.invoice_id = i.id "
        "AND p.user_id = i.user_id) AS payments FROM sale_invoices i WHERE i.user_id = ?");
    for (const host::Row& row : rows(adapter, problems, sql, {business})) {
        const QString id = row.value(u"id").toString();
        const QString status = row.value(u"status").toString();
        const qint64 total = cents(row.value(u"total"));
        const qint64 paid = cents(row.value(u"amount_paid"));
        const qint64 due = cents(row.value(u"amount_due"));
        auto fail = [&](const QString& what) {
            problems << QStringLiteral("invoice %1 (%2): ").arg(id, status) + what;
        };
        if (cents(row.value(u"lines")) != total)
            fail(QStringLiteral("lines add up to %1, total %2")
                     .arg(money(cents(row.value(u"lines"))), money(total)));
        if (cents(row.value(u"payments")) != paid)
            fail(QStringLiteral("paid %1 but payments %2")
                     .arg(money(paid), money(cents(row.value(u"payments")))));
        const qint64 expectedDue = status == QLatin1String("returned") ? 0 : total - paid;
        if (due != expectedDue)
            fail(QStringLiteral("due %1 but should be %2").arg(money(due), money(expectedDue)));
        if (status == QLatin1String("paid") && due > 0)
            fail(QStringLiteral("paid with %1 due").arg(money(due)));
        if (status == QLatin1String("partial") && (paid <= 0 || due <= 0))
            fail(QStringLiteral("partial with %1 paid and %2 due").arg(money(paid), money(due)));
        if (status == QLatin1String("unpaid") && paid > 0)
            fail(QStringLiteral("unpaid with %1 paid").arg(money(paid)));
    }
    return problems;
}

QStringList paymentPostings(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    for (const char* table : {"payment_ins", "payment_outs"}) {
        const QString sql =
            QStringLiteral(
                "SELECT p.id, p.payment_mode, p.amount, (SELECT amount FROM cash_transactions c WHERE c.id = "
                "p.id AND c.user_id = p.user_id) AS cash, (SELECT amount FROM bank_transactions b "
                "WHERE b.id = p.id AND b.user_id = p.user_id) AS bank FROM ") +
            QLatin1String(table) + QStringLiteral(" p WHERE p.user_id = ?");
        for (const host::Row& row : rows(adapter, problems, sql, {business})) {
            const QString mode = row.value(u"payment_mode").toString();
            const QString id = row.value(u"id").toString();
            const bool cash = !row.value(u"cash").isNull();
            const bool bank = !row.value(u"bank").isNull();
            if (mode == QLatin1String("cash") &&
                (!cash || cents(row.value(u"cash")) != cents(row.value(u"amount"))))
                problems << QStringLiteral("cash payment %1 without its cash row").arg(id);
            if (mode != QLatin1String("cash") && cash)
                problems << QStringLiteral("%1 payment %2 has a cash row").arg(mode, id);
            if (mode == QLatin1String("bank") && bank &&
                cents(row.value(u"bank")) != cents(row.value(u"amount")))
                problems << QStringLiteral("bank payment %1 posted a different amount").arg(id);
            if (mode != QLatin1String("bank") && bank)
                problems << QStringLiteral("%1 payment %2 has a bank row").arg(mode, id);
        }
    }
    return problems;
}

QStringList cheques(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    const QString sql =
        QStringLiteral("SELECT c.id, c.status, c.amount, (SELECT amount FROM bank_transactions b "
                       "WHERE b.id = c.id AND b.user_id = c.user_id) AS posted FROM cheques c "
                       "WHERE c.user_id = ?");
    for (const host::Row& row : rows(adapter, problems, sql, {business})) {
        const bool cleared = row.value(u"status").toString() == QLatin1String("cleared");
        const bool posted = !row.value(u"posted").isNull();
        if (cleared != posted)
            problems << QStringLiteral("cheque %1 is %2 %3 a bank row")
                            .arg(row.value(u"id").toString(), row.value(u"status").toString(),
                                 posted ? QStringLiteral("with") : QStringLiteral("without"));
        else if (posted && cents(row.value(u"posted")) != cents(row.value(u"amount")))
            problems
                << QStringLiteral("cheque %1 posted a different amount").arg(row.value(u"id").toString());
    }
    return problems;
}

} // namespace

std::vector<BooksCheck>& booksChecks()
{
    static std::vector<BooksCheck> checks{
        {QStringLiteral("item stock"), itemStock},
        {QStringLiteral("batch on hand"), batchOnHand},
        {QStringLiteral("stock movement totals"), checkMovementTotals},
        {QStringLiteral("party balances"), partyBalances},
        {QStringLiteral("cash chain"), cashChain},
        {QStringLiteral("bank balances"), bankBalances},
        {QStringLiteral("sale invoices"), saleInvoices},
        {QStringLiteral("payment postings"), paymentPostings},
        {QStringLiteral("cheques"), cheques},
    };
    return checks;
}

QStringList checkBooks(core::data::Adapter& adapter, const QString& business)
{
    QStringList problems;
    for (const BooksCheck& check : booksChecks()) {
        for (const QString& problem : check.run(adapter, business))
            problems << check.name + QStringLiteral(": ") + problem;
    }
    return problems;
}

} // namespace support
