/*
 * Tests that money amounts stay under one upper bound and are rounded to the minor unit of each
 * business's currency, across sales, purchases, cash, bank and cheque operations. init() gives
 * every data row a new SalesFixture with two businesses. The helpers set a currency, build
 * numbered payments and take a snapshot of row counts and balances. overBoundIsRefused runs one
 * operation per row and expects the TooLarge error with no rows changed.
 * roundsInTheBusinessCurrency and paymentStoredInTheMinorUnit check stored totals, balances and
 * ledger rows against the rounded figure, and every test ends with VERIFY_BOOKS.
 */
#include "core/documents/document_totals.h"
#include "core/money/bank_book.h"
#include "core/money/cash_book.h"
#include "core/money/cheques.h"
#include "core/money/money_bound.h"
#include "core/purchases/purchase_operations.h"
#include "core/result.h"
#include "core/sales/payments_in.h"
#include "core/sales/sale_invoice_queries.h"
#include "core/sales/sales_fixture.h"
#include "core/settings/company_settings.h"

using core::Result;
using core::Status;
using namespace core::sales;

// Money as the books keep it: one upper bound that every operation refuses to pass (with nothing
// written), and amounts rounded in the minor unit of each business's own currency.
class TestMoneyUnits : public QObject
{
    Q_OBJECT

private:
    // Replaced in init() before every data row; reassigning the unique_ptr destroys the previous
    // fixture.
    std::unique_ptr<SalesFixture> f;
    // Numbers receipts and cheques within one data row; init() resets it, so numbering restarts at
    // 1 in each row.
    int m_receipts = 0;

    // A failed QVERIFY2 here only returns from this helper, so the calling test keeps running
    // after the failure is logged.
    void setCurrency(const QString& business, const QString& code)
    {
        const Status set = core::settings::updateCompanySettings(f->adapter(), business,
                                                                 {{QStringLiteral("currency"), code}});
        QVERIFY2(set.ok(), qPrintable(set.message()));
    }

    // An empty invoice makes a payment on account, and an empty account suits cash and cheque
    // modes. The counter is incremented before use, so the first receipt is REC-1 and a cheque
    // made with it is CHQ-1.
    PaymentInInput payment(const QString& party, double amount, const QString& mode,
                           const QString& invoice = {}, const QString& account = {})
    {
        PaymentInInput p;
        p.receiptNumber = QStringLiteral("REC-%1").arg(++m_receipts);
        p.customerId = party;
        p.date = SalesFixture::kToday;
        p.amount = amount;
        p.mode = mode;
        p.invoiceId = invoice;
        p.bankAccountId = account;
        if (mode == QLatin1String("cheque"))
            p.chequeNumber = QStringLiteral("CHQ-%1").arg(m_receipts);
        return p;
    }

    // Builds a ledger context for the business, defaulting to kBusiness, with a fixed user id and
    // name.
    static core::money::LedgerContext ledger(const QString& business = SalesFixture::kBusiness)
    {
        return {{business, QStringLiteral("user-1"), QStringLiteral("Asha Rao")}};
    }

    // Rows and balances that a refused operation must leave as they were, for both businesses.
    QStringList snapshot()
    {
        QStringList state;
        // The counts are not filtered by business, so a row written for either business changes
        // the snapshot.
        for (const char* table : {"sale_invoices", "sale_invoice_items", "payment_ins", "customers",
                                  "bank_accounts", "bank_transactions", "cash_transactions", "cheques"})
            state << QString::fromLatin1(table) + QLatin1Char('=') +
                         f->value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toString();
        // Listing balances in id order means a changed balance alters the snapshot even when no
        // row count changes.
        state << f->value(QStringLiteral("SELECT GROUP_CONCAT(current_balance) FROM (SELECT current_balance "
                                         "FROM customers ORDER BY id)"))
                     .toString();
        state << f->value(QStringLiteral("SELECT GROUP_CONCAT(current_balance) FROM (SELECT current_balance "
                                         "FROM bank_accounts ORDER BY id)"))
                     .toString();
        return state;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<SalesFixture>();
        m_receipts = 0;
    }

    void overBoundIsRefused_data();
    void overBoundIsRefused();
    void roundsInTheBusinessCurrency_data();
    void roundsInTheBusinessCurrency();
    void paymentStoredInTheMinorUnit_data();
    void paymentStoredInTheMinorUnit();
};

void TestMoneyUnits::overBoundIsRefused_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("amount");

    // 1,000,000,000,000 is one cent above 999,999,999,999.99, so the "payment" and "cash
    // adjustment" rows test the exact edge.
    const double justOver = 1'000'000'000'000.0;
    // 1e17 and 1e20 are far past the bound, to test values large enough to distort a sum.
    QTest::newRow("invoice price 1e17") << "invoice" << 1e17;
    QTest::newRow("invoice price 1e20") << "invoice" << 1e20;
    // This row splits the amount across lines, so no single price is too large, but the invoice
    // total is.
    QTest::newRow("invoice total a cent over") << "invoice total" << justOver;
    QTest::newRow("invoice partial payment 1e17") << "invoice payment" << 1e17;
    QTest::newRow("invoice bill discount 1e17") << "invoice discount" << 1e17;
    QTest::newRow("payment on account 1e17") << "payment" << 1e17;
    QTest::newRow("payment on account just over") << "payment" << justOver;
    QTest::newRow("customer opening balance 1e17") << "customer" << 1e17;
    // A negative opening balance of the same size must be refused too, so the bound applies on
    // both sides of zero.
    QTest::newRow("customer opening balance -1e17") << "customer" << -1e17;
    QTest::newRow("bank account opening 1e17") << "account" << 1e17;
    QTest::newRow("cash in 1e17") << "cash" << 1e17;
    QTest::newRow("cash adjustment just over") << "cash adjustment" << justOver;
    QTest::newRow("bank deposit 1e17") << "bank" << 1e17;
    QTest::newRow("cheque 1e17") << "cheque" << 1e17;
    QTest::newRow("purchase price 1e17") << "purchase" << 1e17;
    QTest::newRow("purchase total a cent over") << "purchase total" << justOver;
}

// An amount beyond 999,999,999,999.99 is refused with the bound's message and nothing is written: it no
// longer overflows into a negative total, balance or cash sum.
void TestMoneyUnits::overBoundIsRefused()
{
    QFETCH(QString, operation);
    QFETCH(double, amount);

    // Parties in both businesses, the account and the product are made before the snapshot, so
    // these setup rows are part of the baseline.
    const QString party = f->party(QStringLiteral("Meera Stores"), 10);
    f->party(QStringLiteral("Other Stores"), 20, SalesFixture::kOther);
    const QString account = f->account(QStringLiteral("Current"), 100);
    const QString item = f->product(QStringLiteral("Tea"), 50);
    const QStringList before = snapshot();

    Status result;
    if (operation.startsWith(QLatin1String("invoice"))) {
        // Each invoice variant starts from one valid line (quantity 1, price 10) and changes only
        // the field under test.
        SaleInvoiceInput input = f->invoice(party, {SalesFixture::line(item, 1, 10)});
        if (operation == QLatin1String("invoice"))
            input.lines.first().unitPrice = amount;
        else if (operation == QLatin1String("invoice total"))
            input.lines = {SalesFixture::line(item, 2, amount / 2), SalesFixture::line(item, 1, 0.01)};
        else if (operation == QLatin1String("invoice discount"))
            input.discount = core::documents::DocumentDiscount::ofAmount(amount);
        else {
            input.payment.status = QStringLiteral("partial");
            input.payment.amount = amount;
        }
        result = Status(createInvoice(f->adapter(), SalesFixture::context(), input).error());
        if (operation == QLatin1String("invoice discount")) {
            // A bill discount beyond the bound is refused rather than capped at the nets.
            QVERIFY(!result.ok());
        }
    } else if (operation == QLatin1String("payment")) {
        const Result<QString> id = createPayment(f->adapter(), SalesFixture::context(),
                                                 payment(party, amount, QStringLiteral("cash")));
        // A default Status counts as success, so an accepted payment reaches the !result.ok()
        // check below and fails it.
        result = id ? Status() : Status(id.error());
    } else if (operation == QLatin1String("customer")) {
        NewParty newParty;
        newParty.fields.name = QStringLiteral("Huge");
        newParty.fields.type = QStringLiteral("customer");
        newParty.openingBalance = amount;
        const Result<QString> id = createCustomer(f->adapter(), SalesFixture::kBusiness, newParty);
        result = id ? Status() : Status(id.error());
    } else if (operation == QLatin1String("account")) {
        core::money::AccountInput input;
        input.name = QStringLiteral("Huge");
        input.bankName = QStringLiteral("Test Bank");
        input.accountNumber = QStringLiteral("87654321");
        input.accountType = QStringLiteral("checking");
        input.openingBalance = amount;
        const Result<QString> id = core::money::createAccount(f->adapter(), ledger(), input);
        result = id ? Status() : Status(id.error());
    } else if (operation.startsWith(QLatin1String("cash"))) {
        core::money::CashEntry entry;
        entry.date = SalesFixture::kToday;
        entry.type = operation == QLatin1String("cash") ? core::money::CashType::In
                                                        : core::money::CashType::Adjustment;
        entry.amount = amount;
        entry.description = QStringLiteral("Counted");
        const Result<QString> id = core::money::createCashTransaction(f->adapter(), ledger(), entry);
        result = id ? Status() : Status(id.error());
    } else if (operation == QLatin1String("bank")) {
        core::money::ManualBankEntry entry;
        entry.accountId = account;
        entry.date = SalesFixture::kToday;
        entry.amount = amount;
        entry.description = QStringLiteral("Deposit");
        const Result<QString> id = core::money::createBankTransaction(f->adapter(), ledger(), entry);
        result = id ? Status() : Status(id.error());
    } else if (operation == QLatin1String("cheque")) {
        core::money::ChequeInput cheque;
        cheque.chequeNumber = QStringLiteral("000123");
        cheque.customerId = party;
        cheque.customerName = QStringLiteral("Meera Stores");
        cheque.bankName = QStringLiteral("Test Bank");
        cheque.date = SalesFixture::kToday;
        cheque.amount = amount;
        const Result<QString> id = core::money::createCheque(f->adapter(), ledger(), cheque);
        result = id ? Status() : Status(id.error());
    } else if (operation.startsWith(QLatin1String("purchase"))) {
        // The purchase context reuses the sales context's author and leaves the second field
        // empty.
        const core::purchases::PurchaseContext buyer{SalesFixture::context().author, QString()};
        core::purchases::PurchaseHeaderInput header;
        header.supplierId = party;
        header.date = SalesFixture::kToday;
        header.status = QStringLiteral("ordered");
        core::purchases::PurchaseLineInput line;
        line.itemId = item;
        line.itemName = QStringLiteral("Tea");
        // For "purchase" the one line carries the whole amount. For "purchase total" the line is 2
        // × amount/2, which plus the 0.01 line gives 1,000,000,000,000.01, as in the invoice total
        // case.
        line.quantity = operation == QLatin1String("purchase") ? 1 : 2;
        line.unitPrice = operation == QLatin1String("purchase") ? amount : amount / 2;
        core::purchases::PurchaseLineInput cent = line;
        cent.quantity = 1;
        cent.unitPrice = 0.01;
        const auto purchase = core::purchases::createOrder(f->adapter(), buyer, header, {line, cent});
        result = purchase ? Status() : Status(purchase.error());
    } else {
        // Catches a data row whose operation name matches none of the branches above.
        QFAIL("unknown operation");
    }

    // The error code, the exact message and the printed bound are all checked, so a refusal for
    // another reason does not pass.
    QVERIFY2(!result.ok(), "an amount beyond the bound was accepted");
    QCOMPARE(result.code(), QString::fromLatin1(core::ErrorCode::TooLarge));
    QCOMPARE(result.message(), core::money::amountTooLargeError().message);
    QVERIFY(result.message().contains(QStringLiteral("999,999,999,999.99")));
    // An identical snapshot shows that the refused operation wrote nothing in either business, not
    // even partly.
    QCOMPARE(snapshot(), before);
    VERIFY_BOOKS(*f);
}

void TestMoneyUnits::roundsInTheBusinessCurrency_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QList<double>>("line"); // quantity, price, discount %, tax %, as many lines as `count`
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("total");

    // 105 less 10 % is 94.5; in a currency with no minor digits the test expects 94, not 95.
    QTest::newRow("yen: 105 less 10 % is 94") << "JPY" << QList<double>{1, 105, 10, 0} << 1 << 94.0;
    QTest::newRow("won: 105 less 10 % is 94") << "KRW" << QList<double>{1, 105, 10, 0} << 1 << 94.0;
    // Two lines of 1.065 make 2.130, which is kept because the currency has three decimals.
    QTest::newRow("dinar: 1.065 twice is 2.130") << "KWD" << QList<double>{1, 1.065, 0, 0} << 2 << 2.13;
    // 3 × 0.333 = 0.999, plus 5 % tax 0.04995, gives 1.04895, kept to the thousandth as 1.049.
    QTest::newRow("rial: tax to the thousandth") << "OMR" << QList<double>{3, 0.333, 0, 5} << 1 << 1.049;
    // The same line as the yen row keeps 94.50 in a two-decimal currency.
    QTest::newRow("dollar: 105 less 10 % is 94.50") << "USD" << QList<double>{1, 105, 10, 0} << 1 << 94.5;
}

// The same invoice is rounded in each business's own currency: the business in yen owes 94 and settles
// it by paying 94, while the business in dollars (the second one, untouched) owes 94.50. The invoice, the
// party balance and the cash row agree with the total in that unit.
void TestMoneyUnits::roundsInTheBusinessCurrency()
{
    QFETCH(QString, currency);
    QFETCH(QList<double>, line);
    QFETCH(int, count);
    QFETCH(double, total);

    // Only the first business changes currency; the second keeps its existing setting as a
    // reference.
    setCurrency(SalesFixture::kBusiness, currency);
    const QString party = f->party(QStringLiteral("Meera Stores"));
    const QString otherParty = f->party(QStringLiteral("Other Stores"), 0, SalesFixture::kOther);
    const QString item = f->product(QStringLiteral("Tea"), 50);
    const QString otherItem = f->product(QStringLiteral("Tea"), 50, {}, SalesFixture::kOther);

    // count identical lines are built from the single data row's quantity, price, discount and
    // tax.
    const QList<SaleLineInput> lines(
        count, SalesFixture::line(item, line.at(0), line.at(1), line.at(2), line.at(3)));
    const Result<QString> invoice =
        createInvoice(f->adapter(), SalesFixture::context(), f->invoice(party, lines));
    QVERIFY2(invoice.ok(), qPrintable(invoice.error().message));
    // The second business gets the same lines with its own product, since item belongs to the
    // first business.
    QList<SaleLineInput> otherLines = lines;
    for (SaleLineInput& each : otherLines)
        each.itemId = otherItem;
    const Result<QString> otherInvoice = createInvoice(
        f->adapter(), SalesFixture::context(SalesFixture::kOther), f->invoice(otherParty, otherLines));
    QVERIFY2(otherInvoice.ok(), qPrintable(otherInvoice.error().message));

    const host::Row stored = f->row(QStringLiteral("sale_invoices"), *invoice);
    QCOMPARE(stored.value(u"total").toDouble(), total);
    QCOMPARE(stored.value(u"amount_due").toDouble(), total);
    QCOMPARE(f->balance(party), total);
    // The stored line amounts are summed and compared with sameMoney in the currency's unit, not
    // with exact double equality.
    const double lineSum =
        f->value(QStringLiteral("SELECT SUM(amount) FROM sale_invoice_items WHERE invoice_id = ?"),
                 {*invoice})
            .toDouble();
    const core::money::MinorUnit unit = core::money::MinorUnit::ofCurrency(currency);
    QVERIFY(core::money::sameMoney(lineSum, total, unit));

    // The detail's figures are in the same unit: no bill discount appears out of a rounding difference.
    const host::Rows storedLines = support::mustQuery(
        f->db(), QStringLiteral("SELECT * FROM sale_invoice_items WHERE invoice_id = ?"), {*invoice});
    // Taking figures in the same unit stops a rounding difference between subtotal and total from
    // appearing as a bill discount.
    const InvoiceFigures figures = invoiceFigures(stored, storedLines, false, unit);
    QCOMPARE(figures.billDiscount, 0.0);
    QVERIFY(core::money::sameMoney(figures.subtotal - figures.itemDiscounts, total, unit));

    // The second business keeps dollars and cents.
    QList<core::documents::TotalsLine> cents;
    for (int i = 0; i < count; ++i)
        cents << core::documents::TotalsLine{line.at(0), line.at(1), line.at(2), line.at(3)};
    // The reference total is computed with no currency unit, which is what the second business's
    // stored total must match.
    const double otherTotal = core::documents::computeDocumentTotals(cents).total();
    QCOMPARE(f->row(QStringLiteral("sale_invoices"), *otherInvoice).value(u"total").toDouble(), otherTotal);

    // Paying exactly the total settles the invoice.
    const Result<QString> paid = createPayment(f->adapter(), SalesFixture::context(),
                                               payment(party, total, QStringLiteral("cash"), *invoice));
    QVERIFY2(paid.ok(), qPrintable(paid.error().message));
    const host::Row settled = f->row(QStringLiteral("sale_invoices"), *invoice);
    QCOMPARE(settled.value(u"status").toString(), QStringLiteral("paid"));
    QCOMPARE(settled.value(u"amount_due").toDouble(), 0.0);
    QCOMPARE(f->balance(party), 0.0);
    // The cash balance must equal the amount paid, so the cash row carries the rounded amount.
    QCOMPARE(f->cashBalance(), total);
    VERIFY_BOOKS(*f);
}

void TestMoneyUnits::paymentStoredInTheMinorUnit_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("stored");

    // 10.006 rounds up to 10.01 in cents, and 10.004 in the next row rounds down to 10.00.
    QTest::newRow("dollar, cash: 10.006 is 10.01") << "USD"
                                                   << "cash" << 10.006 << 10.01;
    QTest::newRow("dollar, bank: 10.004 is 10.00") << "USD"
                                                   << "bank" << 10.004 << 10.0;
    // With no minor digits, 10.6 becomes 11 and 10.4 becomes 10.
    QTest::newRow("yen, cash: 10.6 is 11") << "JPY"
                                           << "cash" << 10.6 << 11.0;
    QTest::newRow("yen, bank: 10.4 is 10") << "JPY"
                                           << "bank" << 10.4 << 10.0;
    // Three-decimal currencies: 1.0654 becomes 1.065 and 1.0656 becomes 1.066.
    QTest::newRow("dinar, cash: 1.0654 is 1.065") << "KWD"
                                                  << "cash" << 1.0654 << 1.065;
    QTest::newRow("dinar, bank: 1.0656 is 1.066") << "BHD"
                                                  << "bank" << 1.0656 << 1.066;
    QTest::newRow("rial, cheque: 1.0654 is 1.065") << "OMR"
                                                   << "cheque" << 1.0654 << 1.065;
    // 99.5 becomes 100 for a cheque in a currency without minor digits.
    QTest::newRow("yen, cheque: 99.5 is 100") << "JPY"
                                              << "cheque" << 99.5 << 100.0;
}

// A payment's stored amount is rounded to the minor unit of the business's currency, and its cash or bank
// row carries exactly that amount; the party balance and the running balance follow it.
void TestMoneyUnits::paymentStoredInTheMinorUnit()
{
    QFETCH(QString, currency);
    QFETCH(QString, mode);
    QFETCH(double, typed);
    QFETCH(double, stored);

    setCurrency(SalesFixture::kBusiness, currency);
    // The second business is set to USD explicitly, so its currency is fixed in every row.
    setCurrency(SalesFixture::kOther, QStringLiteral("USD"));
    const QString party = f->party(QStringLiteral("Meera Stores"));
    // An opening balance of 0 makes the account's balance after the payment equal to the stored
    // amount.
    const QString account = f->account(QStringLiteral("Current"), 0);
    const bool bank = mode == QLatin1String("bank");

    // The account id is passed only in bank mode; cash and cheque payments go without one.
    const Result<QString> id = createPayment(f->adapter(), SalesFixture::context(),
                                             payment(party, typed, mode, {}, bank ? account : QString()));
    QVERIFY2(id.ok(), qPrintable(id.error().message));
    QCOMPARE(f->row(QStringLiteral("payment_ins"), *id).value(u"amount").toDouble(), stored);
    // A payment on account with no invoice leaves the customer in credit by the stored, rounded
    // amount, so the balance is its negative.
    QCOMPARE(f->balance(party), -stored);
    // A cheque payment is checked against the cheques row found by its number and business, then
    // the test returns before the cash and bank checks.
    if (mode == QLatin1String("cheque")) {
        // The pending cheque carries the payment's own amount.
        const QString number = f->row(QStringLiteral("payment_ins"), *id).value(u"cheque_number").toString();
        QCOMPARE(
            f->value(QStringLiteral("SELECT amount FROM cheques WHERE cheque_number = ? AND user_id = ?"),
                     {number, SalesFixture::kBusiness})
                .toDouble(),
            stored);
        VERIFY_BOOKS(*f);
        return;
    }
    // Bank payments are checked in bank_transactions and the other modes in cash_transactions,
    // fetched through f->row with the payment's id.
    const QString ledgerTable =
        bank ? QStringLiteral("bank_transactions") : QStringLiteral("cash_transactions");
    QCOMPARE(f->row(ledgerTable, *id).value(u"amount").toDouble(), stored);
    // The running balance equals the stored amount because this payment is the only entry in that
    // account or cash book.
    QCOMPARE(f->row(ledgerTable, *id).value(u"balance").toDouble(), stored);
    QCOMPARE(bank ? f->accountBalance(account) : f->cashBalance(), stored);
    VERIFY_BOOKS(*f);
}

QTEST_GUILESS_MAIN(TestMoneyUnits)
#include "tst_money_units.moc"
