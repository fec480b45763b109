#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace core::data {
class Adapter;
}

namespace support {

// The books check: every cached or derived figure of one business against the formula it must equal.
// Each check reads committed rows only and answers one line per difference ("item 1a2b: stock 4 but
// formula 5"), so a failing test can print what went wrong. New documents (purchases, returns, expenses)
// add their checks to booksChecks() and every test that calls checkBooks() picks them up.
struct BooksCheck
{
    QString name;
    std::function<QStringList(core::data::Adapter& adapter, const QString& business)> run;
};

// The checks, in the order they run:
// - item stock: the cached stock_quantity of every item equals the stock formula (3 decimals);
// - batch on hand: each batch's derived on hand equals an independent sum of its movements, and the stock
//   rows of each item add up to its formula stock, and each batch's unit cost equals its purchases';
// - stock movement totals: every row of the business's totals equals the same sums made from its
//   documents and history (and no sum is missing a row);
// - party balances: current_balance equals the balance formula (cents);
// - cash chain: in each branch's cash, rows in created_at order carry balance = previous + movement;
// - bank balances: each account's current_balance = opening balance + deposits - withdrawals and transfers;
// - sale invoices: lines add up to the total, amount paid = the payments in against it, amount due = total
//   - paid (0 once returned), and the stored status agrees with the amounts;
// - payment postings: a cash payment has its cash row and a bank payment its bank row (same id, same
//   amount); other modes have neither;
// - cheques: a cheque has a bank row with its id exactly when it is cleared.
std::vector<BooksCheck>& booksChecks();

// The stock movement totals check alone (for tests of the totals themselves).
QStringList checkMovementTotals(core::data::Adapter& adapter, const QString& business);

// Runs every check; an empty list means the books are true.
QStringList checkBooks(core::data::Adapter& adapter, const QString& business);

} // namespace support
