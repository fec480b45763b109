/*
 * Drives one business through a seeded random mix of sales, payments, edits, cancels, returns,
 * deletes, cheque and bank moves, estimates and purchase moves. After each step it checks that the
 * books still hold. World holds the random source, the ids made during setup and the number
 * counters. Each operation is a lambda that picks its target through World, calls one core
 * operation, stores the outcome in the Status it is handed and returns a line for the failure
 * trail. Operations are drawn by weight from operations() plus those of linkedOperations() that
 * taken() admits. A second business sells alongside the first, and its books are checked too.
 */
#include "core/inventory/item_operations.h"
#include "core/money/bank_book.h"
#include "core/money/cash_book.h"
#include "core/money/cheques.h"
#include "core/money/money.h"
#include "core/purchases/purchase_moves.h"
#include "core/sales/estimates.h"
#include "core/sales/payments_in.h"
#include "core/settings/company_settings.h"
#include "sales_fixture.h"
#include "support/books_watch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <functional>

using core::Result;
using core::Status;
using namespace core::sales;

namespace {

// The state a run of random operations works on: the fixture, the ids it made, and the random source.
struct World
{
    // The random source below also feeds PurchaseMoves through pick(), so one seed replays the
    // whole run, purchases included.
    SalesFixture f;
    QRandomGenerator random;
    QStringList parties;
    QStringList plainItems;   // no batch tracking
    QStringList trackedItems; // batches
    QString service;
    QStringList accounts;
    // context() picks the empty entry or the fixed id at random for every operation.
    QStringList branches{QString(), QStringLiteral("b7a1c2d3-0000-4000-8000-00000000b001")};
    // Counters that keep receipt, invoice, cheque and transfer numbers apart within one run; each
    // only grows.
    int receipts = 0;
    int invoices = 0;
    int cheques = 0;
    int transfers = 0;
    // Both are emplaced by the test only after setup, so no operation may run before that.
    std::optional<PurchaseMoves> purchases;   // buying from the suppliers
    std::optional<support::BooksWatch> watch; // what each operation touched

    explicit World(quint32 seed) : random(seed) {}

    // Gives 0 to n - 1, and returns 0 for n <= 0 without asking the generator for an empty range.
    int pick(int n) { return n <= 0 ? 0 : int(random.bounded(n)); }
    // chance(30) holds when pick(100) gives 0 to 29, so 30 times in 100.
    bool chance(int percent) { return pick(100) < percent; }
    // The list must not be empty: pick gives 0, and at(0) needs an element.
    template <typename T> const T& any(const QList<T>& list) { return list.at(pick(int(list.size()))); }
    // Whole cents from 1 to maxCents: money(5000) gives 0.01 up to 50.00 and is never zero.
    double money(int maxCents) { return double(1 + pick(maxCents)) / 100.0; }

    SaleContext context()
    {
        // Starts from the fixture's context and varies branch and credit override, so each
        // operation runs both with and without them.
        SaleContext context = SalesFixture::context();
        context.activeBranch = any(branches);
        context.creditOverride = chance(50);
        return context;
    }

    // A row of the business picked at random by an SQL text over one table, or empty.
    QString anyId(const QString& sql)
    {
        // The SQL must have exactly one placeholder, which is bound to kBusiness. No rows gives an
        // empty id, which several operations below pass to the call unchanged.
        const host::Rows rows = support::mustQuery(f.db(), sql, {SalesFixture::kBusiness});
        return rows.isEmpty() ? QString() : rows.at(pick(int(rows.size()))).value(u"id").toString();
    }

    SaleLineInput line()
    {
        // kind 0 to 4 takes a plain item (half of the lines), 5 to 8 a tracked item (four in ten),
        // and 9 the service.
        const int kind = pick(10);
        const QString item = kind < 5 ? any(plainItems) : kind < 9 ? any(trackedItems) : service;
        // The quantity is 1 to 12, divided by 4 one time in five, so 3 can become 0.75. The price
        // is 0.01 to 50.00. Three lines in ten get a 0 to 24 percent discount, and half get 5, 12
        // or 18 percent tax.
        SaleLineInput l =
            SalesFixture::line(item, double(1 + pick(12)) / (chance(20) ? 4.0 : 1.0), money(5000),
                               chance(30) ? pick(25) : 0, chance(50) ? any(QList<double>{5, 12, 18}) : 0);
        // One line in ten drops the drawn item and becomes a free text line with only a name.
        if (chance(10)) {
            l.itemId.clear();
            l.itemName = QStringLiteral("Free text line");
        }
        return l;
    }

    SaleInvoiceInput invoiceInput()
    {
        QList<SaleLineInput> lines;
        for (int i = 0, n = 1 + pick(4); i < n; ++i)
            lines << line();
        // One invoice in twenty has an empty customer id. The INV number from f.invoice is
        // replaced just below.
        SaleInvoiceInput input = f.invoice(chance(5) ? QString() : any(parties), lines);
        // invoices also advances for the invoiceInput() calls made by edits and estimates, so the
        // B numbers of saved sales have gaps.
        input.invoiceNumber = QStringLiteral("B-%1").arg(++invoices);
        if (chance(3) && invoices > 1)
            input.invoiceNumber = QStringLiteral("b-%1").arg(invoices - 1); // a number in use
        // One invoice in five gets a 0 to 29 percent discount. Of the rest, 15 percent get an
        // amount discount. In one in ten of those the amount goes up to 10000.00, which can exceed
        // any total these lines reach (at most about 2832: four lines of 12 × 50 plus 18 percent
        // tax).
        if (chance(20))
            input.discount = core::documents::DocumentDiscount::ofPercent(pick(30));
        else if (chance(15))
            input.discount = core::documents::DocumentDiscount::ofAmount(money(chance(10) ? 1000000 : 2000));
        return input;
    }

    InitialPayment initialPayment()
    {
        static const QStringList statuses{QStringLiteral("unpaid"), QStringLiteral("partial"),
                                          QStringLiteral("paid")};
        InitialPayment p;
        p.status = any(statuses);
        // A zero amount one time in five; otherwise 0.01 to 200.00, whatever the invoice total is,
        // so the amount can exceed it.
        p.amount = chance(20) ? 0 : money(20000);
        p.mode = paymentMode();
        // The account and cheque fields are filled whatever the mode, and the cheque counter moves
        // on even for cash.
        p.bankAccountId = any(accounts);
        p.chequeNumber = QStringLiteral("Q%1").arg(++cheques);
        p.chequeDate = QStringLiteral("2026-09-10");
        return p;
    }

    QString paymentMode()
    {
        // cash is listed twice, so it is drawn two times in seven.
        static const QStringList modes{
            QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("bank"), QStringLiteral("cheque"),
            QStringLiteral("card"), QStringLiteral("ach"),  QStringLiteral("other")};
        return any(modes);
    }

    PaymentInInput paymentInput(const QString& invoice, const QString& party, double due)
    {
        PaymentInInput p;
        p.receiptNumber = QStringLiteral("R-%1").arg(++receipts);
        p.customerId = party;
        p.date = SalesFixture::kToday;
        // The amount is mostly a share of what is due, from 1 to 100 percent and never under 0.01.
        // For example, a due of 80 with pick(100) = 49 gives 80 × 50 / 100 = 40.00. One time in
        // ten, or whenever nothing is due, it is instead a free amount up to 200.00.
        p.amount = chance(10) || due <= 0
                       ? money(20000)
                       : std::max(0.01, core::money::roundMoney(due * (1 + pick(100)) / 100.0));
        p.mode = paymentMode();
        p.invoiceId = invoice;
        // Unlike initialPayment(), only bank payments name an account, and only cheque payments
        // take a cheque number.
        p.bankAccountId = p.mode == QLatin1String("bank") ? any(accounts) : QString();
        if (p.mode == QLatin1String("cheque"))
            p.chequeNumber = QStringLiteral("Q%1").arg(++cheques);
        return p;
    }
};

using Operation = std::function<QString(World&, Status&)>;

// A purchase move as a books operation: a move that found nothing says so, and a refusal the move may not
// meet fails the run like any unexpected failure.
Operation purchase(PurchaseMoves::Move (PurchaseMoves::*move)(), const char* idle)
{
    // The move is called through the member pointer on the shared PurchaseMoves, so purchases must
    // already be emplaced.
    return [move, idle](World& w, Status& status) {
        const PurchaseMoves::Move done = ((*w.purchases).*move)();
        // A move that found nothing leaves status as the caller made it, which is ok by default,
        // so it counts as done.
        if (done.what.isEmpty())
            return QString::fromLatin1(idle);
        status = done.outcome;
        // When unexpectedRefusal names the move's refusal, its message replaces the move's own
        // outcome with an error that starts with unexpected:.
        if (const QString wrong = PurchaseMoves::unexpectedRefusal(done); !wrong.isEmpty())
            status = core::Error{QStringLiteral("unexpected: ") + wrong};
        return done.what;
    };
}

// weight is relative: an operation's chance of being drawn is its weight divided by the sum of all
// weights in the table.
struct WeightedOperation
{
    const char* name;
    int weight;
    Operation run;
};

// The operations a run draws from, by weight. Returns and expenses add theirs here.
QList<WeightedOperation> operations()
{
    // The weights here sum to 131. All eight linked operations are in taken()'s fixed list, so the
    // full table sums to 151 and a sale is drawn about one time in five.
    return {
        {"sale", 30,
         [](World& w, Status& status) {
             SaleInvoiceInput input = w.invoiceInput();
             input.payment = w.initialPayment();
             // A refused sale is recorded but does not end the run; only a status whose code is
             // failed does.
             const Result<QString> id = createInvoice(w.f.adapter(), w.context(), input);
             status = id ? Status() : Status(id.error());
             return QStringLiteral("sale %1 of %2 lines, %3 %4")
                 .arg(input.invoiceNumber)
                 .arg(input.lines.size())
                 .arg(input.payment.status, input.payment.mode);
         }},
        {"payment", 18,
         [](World& w, Status& status) {
             // Most payments go to an invoice that still owes and has a customer. The other 15
             // percent, and any draw that finds no such invoice, pay on account for a random party
             // with nothing due.
             const QString invoice =
                 w.chance(85) ? w.anyId(QStringLiteral(
                                    "SELECT id FROM sale_invoices WHERE user_id = ? AND amount_due > 0 "
                                    "AND customer_id IS NOT NULL"))
                              : QString();
             QString party = w.any(w.parties);
             double due = 0;
             if (!invoice.isEmpty()) {
                 const host::Row row = w.f.row(QStringLiteral("sale_invoices"), invoice);
                 // The payer is the invoice's own customer, and due sets the range of
                 // paymentInput's share.
                 party = row.value(u"customer_id").toString();
                 due = row.value(u"amount_due").toDouble();
             }
             const PaymentInInput input = w.paymentInput(invoice, party, due);
             const Result<QString> id = createPayment(w.f.adapter(), w.context(), input);
             status = id ? Status() : Status(id.error());
             return QStringLiteral("payment %1 of %2 by %3")
                 .arg(input.receiptNumber)
                 .arg(input.amount)
                 .arg(input.mode);
         }},
        {"edit invoice", 8,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ?"));
             if (id.isEmpty())
                 return QStringLiteral("edit: nothing to edit");
             SaleInvoiceInput input = w.invoiceInput();
             // The invoice keeps its customer, so an edit never moves it; moving is the linked
             // move invoice operation.
             input.customerId = w.f.row(QStringLiteral("sale_invoices"), id).value(u"customer_id").toString();
             status = updateInvoice(w.f.adapter(), w.context(), id, input);
             return QStringLiteral("edit invoice %1 to %2 lines").arg(id).arg(input.lines.size());
         }},
        {"edit payment", 5,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM payment_ins WHERE user_id = ?"));
             if (id.isEmpty())
                 return QStringLiteral("edit payment: none");
             const host::Row row = w.f.row(QStringLiteral("payment_ins"), id);
             const QString invoice = row.value(u"invoice_id").toString();
             // room is the payment's current amount plus what its invoice still owes: a payment of
             // 30 on an invoice owing 20 gives room 50.
             double room = row.value(u"amount").toDouble();
             if (!invoice.isEmpty())
                 room += w.f.row(QStringLiteral("sale_invoices"), invoice).value(u"amount_due").toDouble();
             PaymentInInput input = w.paymentInput(invoice, row.value(u"customer_id").toString(), room);
             // The receipt number stays the row's own; the R number drawn by paymentInput is
             // dropped, though its counter has moved on.
             input.receiptNumber = row.value(u"receipt_number").toString();
             status = updatePayment(w.f.adapter(), w.context(), id, input);
             return QStringLiteral("edit payment %1 to %2 by %3").arg(id).arg(input.amount).arg(input.mode);
         }},
        {"delete payment", 4,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM payment_ins WHERE user_id = ?"));
             // id is empty when no payment exists; that call's outcome is recorded like any other.
             status = deletePayment(w.f.adapter(), w.context(), id);
             return QStringLiteral("delete payment %1").arg(id);
         }},
        {"cancel", 3,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ?"));
             // Cancels with a reason text; the other statuses are set by the linked status by hand
             // operation.
             status = updateInvoiceStatus(w.f.adapter(), w.context(), id, QStringLiteral("cancelled"),
                                          QStringLiteral("x"));
             return QStringLiteral("cancel %1").arg(id);
         }},
        {"return", 3,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ?"));
             // The reason is fixed; stock goes back in seven returns in ten, and half of the
             // returns refund.
             const ReturnOptions options{QStringLiteral("Damaged"), w.chance(70), w.chance(50)};
             status = returnInvoice(w.f.adapter(), w.context(), id, options);
             return QStringLiteral("return %1 (restock %2, refund %3)")
                 .arg(id)
                 .arg(options.restock)
                 .arg(options.refund);
         }},
        {"delete invoice", 4,
         [](World& w, Status& status) {
             const QString id = w.anyId(
                 QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ? AND status <> 'returned'"));
             status = deleteInvoice(w.f.adapter(), w.context(), id);
             return QStringLiteral("delete invoice %1").arg(id);
         }},
        {"cheque", 10,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM cheques WHERE user_id = ?"));
             static const QStringList statuses{QStringLiteral("cleared"), QStringLiteral("cleared"),
                                               QStringLiteral("pending"), QStringLiteral("bounced")};
             // cleared is listed twice, so half of the moves go to cleared.
             const QString to = w.any(statuses);
             const Result<bool> changed = core::money::changeChequeStatus(
                 w.f.adapter(), w.context().ledger(), id, to, w.chance(90) ? w.any(w.accounts) : QString());
             status = changed ? Status() : Status(changed.error());
             return QStringLiteral("cheque %1 to %2").arg(id, to);
         }},
        {"details", 2,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ?"));
             status =
                 updateInvoiceDetails(w.f.adapter(), w.context(), id, QStringLiteral("Label"), std::nullopt);
             return QStringLiteral("details of %1").arg(id);
         }},
        {"restock", 8,
         [](World& w, Status& status) {
             // Half of the draws restock a plain item by 5 to 34 units; the other half add a new
             // batch to a tracked item.
             if (w.chance(50)) {
                 const QString item = w.any(w.plainItems);
                 const Result<double> done =
                     core::inventory::adjustStock(w.f.adapter(), SalesFixture::inventory(), item,
                                                  double(5 + w.pick(30)), QStringLiteral("restock"));
                 status = done ? Status() : Status(done.error());
                 return QStringLiteral("restock %1").arg(item);
             }
             const QString item = w.any(w.trackedItems);
             // One batch in ten expires before the fixture's today. The rest expire on the 28th of
             // a month of a later year, with the month padded to two digits.
             const QString expiry =
                 w.chance(10) ? QStringLiteral("2026-08-01")
                              : QStringLiteral("2027-%1-28").arg(1 + w.pick(12), 2, 10, QLatin1Char('0'));
             // addBatch stops the process with qFatal on failure, so status stays ok on this path.
             // Lot numbers L0 to L999 can repeat on the same item.
             w.f.addBatch(item, QStringLiteral("L%1").arg(w.pick(1000)), expiry, double(5 + w.pick(30)));
             return QStringLiteral("new batch of %1 expiring %2").arg(item, expiry);
         }},
        {"estimate", 3,
         [](World& w, Status& status) {
             // Borrows invoiceInput() for customer, discount and lines, which also advances the
             // invoice counter: B-7 becomes estimate E-B-7.
             const SaleInvoiceInput lines = w.invoiceInput();
             EstimateInput input;
             input.estimateNumber = QStringLiteral("E-%1").arg(lines.invoiceNumber);
             input.customerId = lines.customerId;
             input.date = SalesFixture::kToday;
             input.status = w.chance(70) ? QStringLiteral("accepted") : QStringLiteral("sent");
             input.discount = lines.discount;
             input.lines = lines.lines;
             const Result<QString> id = createEstimate(w.f.adapter(), w.context(), input);
             status = id ? Status() : Status(id.error());
             return QStringLiteral("estimate %1 of %2 lines")
                 .arg(input.estimateNumber)
                 .arg(input.lines.size());
         }},
        {"convert estimate", 3,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM estimates WHERE user_id = ?"));
             if (id.isEmpty())
                 return QStringLiteral("convert: no estimate");
             EstimateConversion conversion{id};
             // Half of the conversions name a customer of their own choosing instead of the
             // estimate's.
             if (w.chance(50))
                 conversion.customerId = w.any(w.parties);
             // Half allow short-dated batches and half do not.
             conversion.allowShortDated = w.chance(50);
             const Result<QString> invoice = convertEstimateToInvoice(w.f.adapter(), w.context(), conversion);
             status = invoice ? Status() : Status(invoice.error());
             return QStringLiteral("convert estimate %1").arg(id);
         }},
        {"purchase", 8, purchase(&PurchaseMoves::create, "purchase: none")},
        {"receive purchase", 6, purchase(&PurchaseMoves::receive, "receive: nothing to receive")},
        {"close rest", 2, purchase(&PurchaseMoves::closeRest, "close the rest: nothing partly received")},
        {"edit purchase", 2, purchase(&PurchaseMoves::edit, "edit purchase: none")},
        {"cancel or delete purchase", 2, purchase(&PurchaseMoves::cancelOrDelete, "cancel purchase: none")},
        {"purchase payment", 3, purchase(&PurchaseMoves::pay, "purchase payment: nothing due")},
        {"purchase refusal", 1, purchase(&PurchaseMoves::refusal, "purchase refusal: none")},
        {"cash out", 3,
         [](World& w, Status& status) {
             core::money::CashEntry entry;
             entry.date = SalesFixture::kToday;
             entry.type = core::money::CashType::Out;
             entry.amount = w.money(5000);
             entry.description = QStringLiteral("Tea for the shop");
             const Result<QString> id =
                 core::money::createCashTransaction(w.f.adapter(), w.context().ledger(), entry);
             status = id ? Status() : Status(id.error());
             return QStringLiteral("cash out %1").arg(entry.amount);
         }},
        {"transfer", 3,
         [](World& w, Status& status) {
             core::money::ManualBankEntry entry;
             // With the two accounts from setup, from is 0 or 1 and the target is 1 - from, so
             // money always moves between two different accounts. Both indexes must exist.
             const int from = w.pick(2);
             entry.accountId = w.accounts.at(from);
             entry.transferToAccountId = w.accounts.at(1 - from);
             entry.type = core::money::BankType::Transfer;
             entry.date = SalesFixture::kToday;
             entry.amount = w.money(30000);
             entry.description = QStringLiteral("Move between accounts");
             // Three transfers in ten carry a T- reference, which the linked delete transfer query
             // matches.
             if (w.chance(30))
                 entry.referenceNumber = QStringLiteral("T-%1").arg(++w.transfers);
             const Result<QString> id =
                 core::money::createBankTransaction(w.f.adapter(), w.context().ledger(), entry);
             status = id ? Status() : Status(id.error());
             return QStringLiteral("transfer %1 (%2)").arg(entry.amount).arg(entry.referenceNumber);
         }},
    };
}

// Whether a run takes one of the operations of linkedOperations(), a currency ("yen", "dinar") or moving
// paid purchases to another supplier ("move paid purchase"): those that keep the books are always taken,
// the others when KORVANE_BOOKS_MORE names them ("all", or names separated by commas).
bool taken(const QString& name)
{
    // Every linked operation's name is in this list, together with both currencies and moving paid
    // purchases, so all of them are taken whatever the environment says.
    static const QStringList keepTheBooks{QStringLiteral("move invoice"),
                                          QStringLiteral("edit cheque"),
                                          QStringLiteral("cancel cheque"),
                                          QStringLiteral("delete cheque"),
                                          QStringLiteral("delete transfer"),
                                          QStringLiteral("delete returned invoice"),
                                          QStringLiteral("status by hand"),
                                          QStringLiteral("payment on another's invoice"),
                                          QStringLiteral("yen"),
                                          QStringLiteral("dinar"),
                                          QStringLiteral("move paid purchase")};
    // An unset variable splits into one empty string, which matches no name.
    const QStringList more = qEnvironmentVariable("KORVANE_BOOKS_MORE").split(QLatin1Char(','));
    return keepTheBooks.contains(name) || more.contains(QLatin1String("all")) || more.contains(name);
}

// Operations that broke the books before their fixes: moving invoices between customers, cheque edits,
// cancels and deletes, deleting one half of a transfer, deleting returned (and refunded) invoices, setting
// paid, partial or unpaid by hand, and paying another customer's invoice.
QList<WeightedOperation> linkedOperations()
{
    return {
        {"move invoice", 4,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ?"));
             if (id.isEmpty())
                 return QStringLiteral("move: nothing to move");
             const QString from =
                 w.f.row(QStringLiteral("sale_invoices"), id).value(u"customer_id").toString();
             // others drops the current customer, so an invoice that had a party always changes
             // hands. An invoice with no customer removes nothing and gets any party.
             QStringList others = w.parties;
             others.removeAll(from);
             SaleInvoiceInput input = w.invoiceInput();
             input.customerId = w.any(others);
             status = updateInvoice(w.f.adapter(), w.context(), id, input);
             return QStringLiteral("move invoice %1 from %2 to %3").arg(id, from, input.customerId);
         }},
        {"edit cheque", 3,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM cheques WHERE user_id = ?"));
             if (id.isEmpty())
                 return QStringLiteral("edit cheque: none");
             // Rebuilds the cheque from its row, then changes exactly one thing, chosen by
             // pick(4): the number, the customer, the amount or the notes.
             const host::Row row = w.f.row(QStringLiteral("cheques"), id);
             core::money::ChequeInput cheque;
             cheque.chequeNumber = row.value(u"cheque_number").toString();
             cheque.type = row.value(u"type").toString();
             cheque.customerId = row.value(u"customer_id").toString();
             // The customer name stays the row's even when the customer id changes.
             cheque.customerName = row.value(u"customer_name").toString();
             cheque.bankName = QStringLiteral("State Bank");
             cheque.date = row.value(u"date").toString();
             cheque.amount = row.value(u"amount").toDouble();
             const int change = w.pick(4);
             if (change == 0)
                 cheque.chequeNumber = QStringLiteral("Q%1").arg(++w.cheques);
             else if (change == 1)
                 cheque.customerId = w.any(w.parties);
             else if (change == 2)
                 cheque.amount = w.money(20000);
             else
                 cheque.notes = QStringLiteral("Checked with the bank");
             status = core::money::updateCheque(w.f.adapter(), w.context().ledger(), id, cheque);
             return QStringLiteral("edit cheque %1 (%2 change %3)")
                 .arg(id, row.value(u"status").toString())
                 .arg(change);
         }},
        {"cancel cheque", 3,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM cheques WHERE user_id = ?"));
             const Result<bool> changed = core::money::changeChequeStatus(
                 w.f.adapter(), w.context().ledger(), id, QStringLiteral("cancelled"), QString());
             status = changed ? Status() : Status(changed.error());
             return QStringLiteral("cancel cheque %1").arg(id);
         }},
        {"delete cheque", 2,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM cheques WHERE user_id = ?"));
             status = core::money::deleteCheque(w.f.adapter(), w.context().ledger(), id);
             return QStringLiteral("delete cheque %1").arg(id);
         }},
        {"delete transfer", 2,
         [](World& w, Status& status) {
             // Matches transfer rows and deposits whose reference starts with TRF- or T-, so
             // either half of a transfer can be deleted on its own.
             const QString id = w.anyId(QStringLiteral(
                 "SELECT id FROM bank_transactions WHERE user_id = ? AND (type = 'transfer' OR (type "
                 "= 'deposit' AND (reference_number LIKE 'TRF-%' OR reference_number LIKE 'T-%')))"));
             if (id.isEmpty())
                 return QStringLiteral("delete transfer: none");
             status = core::money::deleteBankTransaction(w.f.adapter(), w.context().ledger(), id);
             return QStringLiteral("delete transfer row %1").arg(id);
         }},
        {"delete returned invoice", 3,
         [](World& w, Status& status) {
             const QString id = w.anyId(
                 QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ? AND status = 'returned'"));
             if (id.isEmpty())
                 return QStringLiteral("delete returned: none");
             status = deleteInvoice(w.f.adapter(), w.context(), id);
             return QStringLiteral("delete returned invoice %1").arg(id);
         }},
        {"status by hand", 2,
         [](World& w, Status& status) {
             const QString id = w.anyId(QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ?"));
             // Sets the status with no reason argument, unlike cancel.
             const QString to = w.any(
                 QStringList{QStringLiteral("paid"), QStringLiteral("partial"), QStringLiteral("unpaid")});
             status = updateInvoiceStatus(w.f.adapter(), w.context(), id, to);
             return QStringLiteral("status of %1 set to %2 by hand").arg(id, to);
         }},
        {"payment on another's invoice", 1,
         [](World& w, Status& status) {
             const QString invoice =
                 w.anyId(QStringLiteral("SELECT id FROM sale_invoices WHERE user_id = ? AND amount_due > 0 "
                                        "AND customer_id IS NOT NULL"));
             if (invoice.isEmpty())
                 return QStringLiteral("payment on another's invoice: none");
             const host::Row row = w.f.row(QStringLiteral("sale_invoices"), invoice);
             QStringList others = w.parties;
             // others drops the invoice's customer, so the payer is always someone else.
             others.removeAll(row.value(u"customer_id").toString());
             const PaymentInInput input =
                 w.paymentInput(invoice, w.any(others), row.value(u"amount_due").toDouble());
             const Result<QString> id = createPayment(w.f.adapter(), w.context(), input);
             // A success is the wrong outcome here and is turned into an error status; a refusal
             // keeps the call's own error.
             status = id ? Status(core::Error{QStringLiteral("unexpected: paid another customer's invoice")})
                         : Status(id.error());
             return QStringLiteral("payment %1 on another customer's invoice %2")
                 .arg(input.receiptNumber, invoice);
         }},
    };
}

} // namespace

// The books test: thousands of random sales, payments, edits, cancels, returns, deletes, cheque moves,
// transfers and purchases (created, received in batches, closed, paid, edited, cancelled, deleted) from one
// seed, in a business counting in dollars (2 decimals), yen (0) or dinar (3); after every operation the
// books of what it touched hold, and every few hundred operations and at the end the books of everything.
// The seed comes from KORVANE_BOOKS_SEED (else it is random) and is printed on failure;
// KORVANE_BOOKS_OPERATIONS sets how many operations run, KORVANE_BOOKS_FULL_EVERY how often everything is
// checked, KORVANE_BOOKS_MORE adds operations (taken()); KORVANE_KEEP_TEST_DB names a folder that receives
// the final database.
class TestBooks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // share scales the operation count, so yen and dinar run half as many operations as dollars.
    void randomOperationsKeepTheBooks_data()
    {
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("share"); // of the operations, in percent
        QTest::newRow("dollars") << QStringLiteral("USD") << 100;
        QTest::newRow("yen") << QStringLiteral("JPY") << 50;
        QTest::newRow("dinar") << QStringLiteral("KWD") << 50;
    }

    void randomOperationsKeepTheBooks()
    {
        QFETCH(QString, currency);
        QFETCH(int, share);
        bool given = false;
        // toUInt sets given only for a valid number. An unset or unreadable value falls back to a
        // random seed, which every failure context prints so the run can be repeated.
        quint32 seed = qEnvironmentVariable("KORVANE_BOOKS_SEED").toUInt(&given);
        if (!given)
            seed = QRandomGenerator::global()->generate();
        // 2000 by default; yen and dinar get 2000 × 50 / 100 = 1000.
        const int count = (qEnvironmentVariableIsSet("KORVANE_BOOKS_OPERATIONS")
                               ? qEnvironmentVariableIntValue("KORVANE_BOOKS_OPERATIONS")
                               : 2000) *
                          share / 100;
        // Never below 1. With the default, everything is checked after operations 249, 499, 749
        // and so on.
        const int fullEvery = qEnvironmentVariableIsSet("KORVANE_BOOKS_FULL_EVERY")
                                  ? std::max(1, qEnvironmentVariableIntValue("KORVANE_BOOKS_FULL_EVERY"))
                                  : 250;
        const QString money = currency == QLatin1String("JPY")   ? QStringLiteral("yen")
                              : currency == QLatin1String("KWD") ? QStringLiteral("dinar")
                                                                 : QString();
        // A currency run goes ahead only when taken() admits its name.
        if (!money.isEmpty() && !taken(money))
            QSKIP(qPrintable(QStringLiteral("amounts in %1: KORVANE_BOOKS_MORE=%1").arg(money)));
        World w(seed);
        QVERIFY(core::settings::updateCompanySettings(w.f.adapter(), SalesFixture::kBusiness,
                                                      {{QStringLiteral("currency"), currency}})
                    .ok());
        // Confirms the setting took effect: 0 decimals for yen, 3 for dinar and 2 otherwise.
        QCOMPARE(support::currencyDigits(w.f.adapter(), SalesFixture::kBusiness),
                 currency == QLatin1String("JPY")   ? 0
                 : currency == QLatin1String("KWD") ? 3
                                                    : 2);
        // Six parties with opening balances 0, 10, up to 50; only the last has a credit limit, of
        // 500.
        for (int i = 0; i < 6; ++i)
            w.parties << w.f.party(QStringLiteral("Party %1").arg(i), i * 10.0, SalesFixture::kBusiness,
                                   i == 5 ? std::optional<double>(500) : std::nullopt);
        for (int i = 0; i < 4; ++i)
            w.plainItems << w.f.product(QStringLiteral("Plain %1").arg(i), 40);
        // Each tracked item starts with two batches: 20 units with an mrp of 30 and the later
        // expiry, and 10 units that expire sooner.
        for (int i = 0; i < 3; ++i) {
            const QString item = w.f.trackedProduct(QStringLiteral("Tracked %1").arg(i));
            w.f.addBatch(item, QStringLiteral("A%1").arg(i), QStringLiteral("2027-03-31"), 20, 30.0);
            w.f.addBatch(item, QStringLiteral("B%1").arg(i), QStringLiteral("2026-12-31"), 10);
            w.trackedItems << item;
        }
        w.service =
            w.f.product(QStringLiteral("Delivery"), 0, {{QStringLiteral("type"), QStringLiteral("service")}});
        // Opening balances of 1000 and 0; the transfer operation needs exactly these two indexes.
        w.accounts << w.f.account(QStringLiteral("Current"), 1000)
                   << w.f.account(QStringLiteral("Savings"), 0);
        PurchaseMoves::Setup buying;
        buying.adapter = &w.f.adapter();
        buying.db = &w.f.db();
        buying.context = {{SalesFixture::kBusiness, QStringLiteral("user-1"), QStringLiteral("Asha Rao")},
                          QString()};
        for (const char* name : {"Medline", "Pharmco"}) {
            core::sales::NewParty supplier;
            supplier.fields.name = QLatin1String(name);
            supplier.fields.type = QStringLiteral("supplier");
            // Suppliers are made the same way as parties, only with type supplier, and purchases
            // choose among these two.
            buying.suppliers << *core::sales::createCustomer(w.f.adapter(), SalesFixture::kBusiness,
                                                             supplier);
        }
        buying.items = w.plainItems + w.trackedItems;
        buying.bankAccount = w.accounts.first();
        buying.date = SalesFixture::kToday;
        buying.movePaidPurchases = taken(QStringLiteral("move paid purchase"));
        // w's generator is declared before purchases, so it outlives the moves that call it; the
        // lambda draws from the same seeded stream as every other choice.
        w.purchases.emplace(buying, [&w](int n) { return w.pick(n); });
        // The second business sells too, on the same items' names; nothing it does may touch the first.
        const QString otherItem = w.f.product(QStringLiteral("Plain 0"), 1000, {}, SalesFixture::kOther);
        const QString otherParty = w.f.party(QStringLiteral("Party 0"), 0, SalesFixture::kOther);

        // Linked operations go after the base table; linked keeps their names for the coverage
        // check at the end.
        QList<WeightedOperation> table = operations();
        QStringList linked;
        for (const WeightedOperation& op : linkedOperations()) {
            if (taken(QLatin1String(op.name))) {
                table << op;
                linked << QLatin1String(op.name);
            }
        }
        // The watch is created only after setup, and each take() below collects what the last
        // operation touched.
        w.watch.emplace(w.f.db());
        QElapsedTimer clock;
        clock.start();
        QHash<QString, double> spent;      // milliseconds, by operation and check
        QHash<QString, double> spentOnAll; // in the checks of everything
        int totalWeight = 0;
        for (const WeightedOperation& op : table)
            totalWeight += op.weight;
        QStringList trail;
        QHash<QString, int> done;
        QHash<QString, int> refused;
        for (int i = 0; i < count; ++i) {
            // roll runs from 0 to totalWeight - 1. With sale at 30 and payment at 18, a roll of 35
            // is not below 30, so it drops to 5, which is below 18, and payment is chosen.
            int roll = w.pick(totalWeight);
            // The first entry is only a default: because roll < totalWeight, the loop always
            // breaks on some entry.
            const WeightedOperation* chosen = &table.first();
            for (const WeightedOperation& op : table) {
                if (roll < op.weight) {
                    chosen = &op;
                    break;
                }
                roll -= op.weight;
            }
            Status status;
            QElapsedTimer operationClock;
            operationClock.start();
            QString what = chosen->run(w, status);
            // Only the call itself is timed under operations; checkBooks adds its own keys to the
            // same map.
            spent[QStringLiteral("operations")] += operationClock.nsecsElapsed() / 1e6;
            if (!status.ok())
                what += QStringLiteral(" -> refused [%1] %2").arg(status.code(), status.message());
            (status.ok() ? done : refused)[QLatin1String(chosen->name)]++;
            trail << QStringLiteral("#%1 %2").arg(i).arg(what);
            // Keeps only the last twelve descriptions for the failure story.
            if (trail.size() > 12)
                trail.removeFirst();
            const QString context =
                QStringLiteral("seed %1, operation %2\n").arg(seed).arg(i) + trail.join(QLatin1Char('\n'));
            // A test message is cut at a thousand characters: a failure prints its whole story first.
            auto told = [&](bool ok, const QString& story) {
                if (!ok)
                    qWarning().noquote() << story;
                return ok;
            };
            // Any code other than failed is an allowed refusal; a failed status ends the run with
            // the trail printed.
            QVERIFY2(told(status.ok() || status.code() != QLatin1String("failed"), context),
                     "an operation failed");
            // Every 50 operations, starting with the first, the other business sells one unit of
            // its own item. The invoice is numbered O-<i>, which stays unique because i only
            // grows.
            if (i % 50 == 0) {
                const Result<QString> sale =
                    createInvoice(w.f.adapter(), SalesFixture::context(SalesFixture::kOther), [&] {
                        SaleInvoiceInput input =
                            w.f.invoice(otherParty, {SalesFixture::line(otherItem, 1, 10)});
                        input.invoiceNumber = QStringLiteral("O-%1").arg(i);
                        return input;
                    }());
                QVERIFY2(told(sale.ok(), context), "the other business's sale failed");
            }
            // What the operation touched, and now and then (and at the end) everything.
            const bool everything = i % fullEvery == fullEvery - 1 || i == count - 1;
            // take() runs even when everything is checked, so the next operation's scope holds
            // only what that operation touches.
            const support::BooksScope touched = w.watch->take();
            const support::BooksScope scope = everything ? support::BooksScope::all() : touched;
            QHash<QString, double>& times = everything ? spentOnAll : spent;
            // Both businesses are checked with the same scope, so a write that strays into the
            // other business shows up in its books.
            const QStringList problems =
                support::checkBooks(w.f.adapter(), SalesFixture::kBusiness, scope, &times) +
                support::checkBooks(w.f.adapter(), SalesFixture::kOther, scope, &times);
            QVERIFY2(
                told(problems.isEmpty(), context + QStringLiteral("\n") + problems.join(QLatin1Char('\n'))),
                "the books do not hold");
        }
        // The seed comes first, so a slow or odd run can be repeated; done and refused count
        // outcomes per operation name.
        qInfo().noquote() << "seed" << seed << currency << count << "operations in"
                          << QString::number(clock.elapsed() / 1000.0, 'f', 1) << "s; done" << done
                          << "refused" << refused;
        // Where the time went, in seconds: the operations and each check after them, and the full checks.
        auto seconds = [](const QHash<QString, double>& times) {
            QStringList parts;
            for (auto it = times.cbegin(); it != times.cend(); ++it)
                parts << it.key() + QLatin1Char(' ') + QString::number(it.value() / 1000.0, 'f', 1);
            parts.sort();
            return parts.join(QStringLiteral(", "));
        };
        qInfo().noquote() << "touched:" << seconds(spent) << "| everything:" << seconds(spentOnAll);
        // The run must have reached the interesting paths, not only refusals.
        for (const char* name :
             {"sale", "payment", "edit invoice", "edit payment", "delete payment", "cancel", "return",
              "delete invoice", "cheque", "purchase", "receive purchase", "close rest",
              "cancel or delete purchase", "purchase payment", "transfer"}) {
            // Runs shorter than 1000 operations skip these checks; the default counts, 2000 for
            // dollars and 1000 for each currency, all reach them.
            if (count >= 1000)
                QVERIFY2(done.value(QLatin1String(name)) > 0, name);
        }
        for (const QString& name : std::as_const(linked)) {
            if (count >= 1000)
                QVERIFY2(done.value(name) + refused.value(name) > 0, qPrintable(name));
        }

        const QString keep = qEnvironmentVariable("KORVANE_KEEP_TEST_DB");
        if (!keep.isEmpty()) {
            QVERIFY(QDir().mkpath(keep));
            const QString target = QDir(keep).filePath(QStringLiteral("books-%1.db").arg(seed));
            // VACUUM INTO will not write into a file that already holds data, so an earlier copy
            // for the same seed is removed first.
            QFile::remove(target);
            // Writes a compacted copy of the whole database; the seed in the file name ties it to
            // the run that made it.
            support::mustQuery(w.f.db(), QStringLiteral("VACUUM INTO ?"), {target});
            qInfo().noquote() << "database kept at" << target;
        }
    }
};

// Supplies a main with a QCoreApplication and no GUI; the moc include provides the Q_OBJECT code
// for TestBooks, which is declared in this .cpp.
QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
