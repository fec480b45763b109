#pragma once

#include <QHash>
#include <QSet>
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
//
// A check runs over everything, or over a scope: the rows one operation touched (BooksWatch records them)
// and what hangs off them, so that a long run can check after every operation at the cost of what the
// operation changed rather than of the whole database.
struct BooksScope
{
    bool everything = true;
    QSet<QString> items;
    QSet<QString> parties;
    QSet<QString> invoices; // sale invoices and purchases
    QSet<QString> payments; // payments in and out
    QSet<QString> cheques;
    QSet<QString> chequeNumbers; // trimmed, of cheques and cheque payments
    QSet<QString> accounts;      // bank accounts
    QSet<QString> cashFrom; // per cash scope (branch or business): "scope|created_at" of the earliest row
                            // written or removed

    static BooksScope all() { return {}; }
    static BooksScope none()
    {
        BooksScope scope;
        scope.everything = false;
        return scope;
    }
    bool isEmpty() const;
};

using BooksCheckRun = std::function<QStringList(core::data::Adapter& adapter, const QString& business,
                                                const BooksScope& scope)>;

struct BooksCheck
{
    // Runs the check over everything, or over a scope.
    struct Runner
    {
        BooksCheckRun check;
        QStringList operator()(core::data::Adapter& adapter, const QString& business,
                               const BooksScope& scope = BooksScope::all()) const
        {
            return check(adapter, business, scope);
        }
    };

    QString name;
    Runner run;
};

// The checks, in the order they run:
// - item stock: the cached stock_quantity of every item equals the stock formula (3 decimals);
// - batch on hand: each batch's derived on hand equals an independent sum of its movements, and the stock
//   rows of each item add up to its formula stock, and each batch's unit cost equals its purchases';
// - stock movement totals: every row of the business's totals equals the same sums made from its
//   documents and history (and no sum is missing a row);
// - party balances: current_balance equals the balance formula;
// - cash chain: in each branch's cash, rows in created_at order carry balance = previous + movement;
// - bank balances: each account's current_balance = opening balance + deposits - withdrawals and transfers;
// - sale invoices: lines add up to the total, amount paid = the payments in against it, amount due = total
//   - paid (0 once returned), and the stored status agrees with the amounts;
// - payment postings: a cash payment has its cash row and a bank payment its bank row (same id, same
//   amount, in for a payment in and out for a payment out); other modes have neither;
// - cheques: a cheque has a bank row with its id exactly when it is cleared;
// - cheques and payments: every pending or cleared received cheque that pays an invoice (or whose number a
//   payment uses) matches exactly one cheque payment in (party, number, amount), and every cheque payment
//   has exactly one live (pending or cleared) cheque of its party and number with its amount (a received
//   cheque with neither an invoice nor any payment of its number is one entered by hand);
// - payment parties: a payment's party is the party of the invoice or purchase it pays, and a live
//   received cheque's the party of its invoice;
// - transfers: each transfer row has its deposit on another account (same reference, amount and date),
//   and each deposit half of a transfer ("TRF-" reference, no document of its own) its transfer row;
// - refunds: every refund payment out (number "REF-") names (refunded_invoice_id) one returned sale
//   invoice of its party, its cash row names the same invoice, and an invoice is refunded at most once;
// - purchases: amount paid = the payments out against it, amount due = total - paid, and paid, partial
//   and the other open statuses agree with the amounts;
// - minor units: every stored amount of payments, invoices, purchases, cheques, cash and bank rows is a
//   whole number of the business currency's minor unit (0, 2 or 3 decimals: ISO 4217 by ICU).
// Money is compared in that minor unit.
std::vector<BooksCheck>& booksChecks();

// The decimals of the business's currency (company settings; USD when none is set).
int currencyDigits(core::data::Adapter& adapter, const QString& business);

// The stock movement totals check alone (for tests of the totals themselves).
QStringList checkMovementTotals(core::data::Adapter& adapter, const QString& business,
                                const BooksScope& scope = BooksScope::all());

// Runs every check; an empty list means the books are true. `spent`, when given, gathers the time each
// check took, in milliseconds, by check name.
QStringList checkBooks(core::data::Adapter& adapter, const QString& business,
                       const BooksScope& scope = BooksScope::all(), QHash<QString, double>* spent = nullptr);

} // namespace support
